#!/usr/bin/env bash
# The client's account made by scripts/client-grants can do what the client does and nothing more.
set -uo pipefail
src=${1:?source dir}
: "${ZELVO_TEST_CNF:?run through scripts/test}" "${ZELVO_TEST_SOCKET:?}"
tag=$$_$RANDOM; db=zelvo_grants_$tag; account=zelvo_client_$tag; pw="p'w\\$RANDOM"
admin() { mariadb --defaults-file="$ZELVO_TEST_CNF" --default-character-set=utf8mb4 "$@"; }
cleanup() { admin -e "DROP DATABASE IF EXISTS $db; DROP USER IF EXISTS '$account'@'localhost', '$account'@'127.0.0.1';"; }
trap cleanup EXIT
admin -e "CREATE DATABASE $db CHARACTER SET utf8mb4" && admin "$db" <"$src/database/schema.sql" || exit 1
printf '%s\n' "$pw" | bash "$src/scripts/client-grants" "$ZELVO_TEST_CNF" "$db" "$account" || exit 1
# twice, as scripts/run does at every start
printf '%s\n' "$pw" | bash "$src/scripts/client-grants" "$ZELVO_TEST_CNF" "$db" "$account" || exit 1

fails=0
check() {
  local want=$1 sql=$2 out
  out=$(MYSQL_PWD=$pw mariadb --no-defaults --socket="$ZELVO_TEST_SOCKET" -u "$account" "$db" -e "$sql" 2>&1)
  local rc=$?
  if [ "$want" = allowed ] && [ $rc -ne 0 ]; then echo "refused but needed: $sql: $out"; fails=1; fi
  if [ "$want" = refused ] && [ $rc -eq 0 ]; then echo "allowed but must be refused: $sql"; fails=1; fi
}
check allowed "SELECT COUNT(*) FROM update_list"
check allowed "SELECT COUNT(*) FROM v_in_out_detail"
check allowed "UPDATE tb_goods SET goods_name = goods_name WHERE 1 = 0"
check allowed "DELETE FROM tb_in_out_detail WHERE 1 = 0"
check allowed "INSERT INTO tb_bill_no SELECT * FROM tb_bill_no WHERE 1 = 0"
check allowed "CREATE TEMPORARY TABLE t (x INT); INSERT INTO t VALUES (1); UPDATE t SET x = 2; DROP TEMPORARY TABLE t"
check allowed "CALL sp_store_goods(NULL, NULL, NULL)"
check refused "INSERT INTO update_list SELECT * FROM update_list WHERE 1 = 0"
check refused "UPDATE update_list SET id = id WHERE 1 = 0"
check refused "DELETE FROM update_list WHERE 1 = 0"
check refused "SELECT 1 INTO OUTFILE '/tmp/zelvo_grants_$tag'"
check refused "SELECT COUNT(*) FROM mysql.user"
check refused "CREATE TABLE x (y INT)"
check refused "DROP TABLE tb_goods"
check refused "GRANT SELECT ON $db.tb_goods TO '$account'@'127.0.0.1'"
rm -f "/tmp/zelvo_grants_$tag"
exit $fails
