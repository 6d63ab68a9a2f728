#!/usr/bin/env bash
# scripts/publish adds a file's update_list row with its digest, and refreshes that row when run again;
# names and addresses with quotes go in as they are.
set -uo pipefail
src=${1:?source dir}
: "${ZELVO_TEST_CNF:?run through scripts/test}"
tag=$$_$RANDOM; db=zelvo_publish_$tag; work=$(mktemp -d)
admin() { mariadb --defaults-file="$ZELVO_TEST_CNF" --default-character-set=utf8mb4 "$@"; }
cleanup() { admin -e "DROP DATABASE IF EXISTS $db"; rm -rf "$work"; }
trap cleanup EXIT
admin -e "CREATE DATABASE $db CHARACTER SET utf8mb4" && admin "$db" <"$src/database/schema.sql" || exit 1
publish() { ZELVO_PUBLISH_CNF="$ZELVO_TEST_CNF" ZELVO_PUBLISH_DB="$db" bash "$src/scripts/publish" "$@" >/dev/null; }
row() { admin -N "$db" -e "SELECT filename, filepath, downurl, sha256, executable, modify_time IS NOT NULL FROM update_list ORDER BY id" | tr '\t' '|'; }

fails=0
expect() { if [ "$1" != "$2" ]; then printf 'expected:\n%s\ngot:\n%s\n' "$1" "$2"; fails=1; fi; }

odd="it's \"x\"; DROP TABLE update_list; -- 甲.bin"
printf 'first' >"$work/$odd"
publish "$work/$odd" "https://files.example/a'b?x=1" "lib/$odd" || { echo "publish failed"; exit 1; }
expect "$odd|lib/$odd|https://files.example/a'b?x=1|$(printf first | sha256sum | cut -c1-64)|0|1" "$(row)"

# the same place again: the row is refreshed, not doubled; an executable file is marked so
printf '#!/bin/sh\n' >"$work/$odd"
chmod +x "$work/$odd"
publish "$work/$odd" "https://files.example/v2" "lib/$odd" || { echo "publish failed"; exit 1; }
expect "$odd|lib/$odd|https://files.example/v2|$(printf '#!/bin/sh\n' | sha256sum | cut -c1-64)|1|1" "$(row)"

# bad input is refused with a message and writes nothing
if publish "$work/missing" "https://files.example/m" 2>/dev/null; then echo "a missing file was published"; fails=1; fi
if publish "$work/$odd" "ftp://files.example/m" 2>/dev/null; then echo "a non-HTTP address was published"; fails=1; fi
expect 1 "$(admin -N "$db" -e "SELECT COUNT(*) FROM update_list")"
exit $fails
