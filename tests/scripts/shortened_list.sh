#!/usr/bin/env bash
# The package check fails on a list without a package the build needs, and names that package.
set -uo pipefail
src=${1:?source dir}; build=${2:?build dir}
list=$(mktemp); trap 'rm -f "$list"' EXIT
sed -E 's/(^| )libqt6opengl6-dev( |$)/\1\2/' "$src/scripts/packages" >"$list"
if grep -qw libqt6opengl6-dev "$list"; then echo "could not shorten the list"; exit 1; fi
out=$(python3 "$src/scripts/check-packages" --build "$build" --packages "$list" 2>&1); rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expected exit 1, got $rc"; exit 1; }
grep -q 'package libqt6opengl6-dev,' <<<"$out" || { echo "the missing package is not named"; exit 1; }
