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
  if [ "$want" = refused ] && [ $rc -ne 0 ] && ! grep -q "denied" <<<"$out"; then
    echo "failed, but not for want of a right: $sql: $out"; fails=1
  fi
}
# every trigger and routine runs with the rights of an account that exists: the one that loaded the schema
orphans=$(admin -N -e "SELECT COUNT(*) FROM (SELECT definer FROM information_schema.routines WHERE routine_schema = '$db'
                         UNION ALL SELECT definer FROM information_schema.triggers WHERE trigger_schema = '$db') x
                        WHERE NOT EXISTS (SELECT 1 FROM mysql.user u WHERE CONCAT(u.user, '@', u.host) = x.definer)")
[ "$orphans" = 0 ] || { echo "$orphans triggers or routines of a definer that does not exist"; fails=1; }

# what the windows send: the documents and opening stock post through the triggers, which write the balances
check allowed "START TRANSACTION;
  INSERT INTO tb_in_out_main (create_date, sign, in_store_id, guid) VALUES ('2024-03-01 10:00:00', 0, 1, 'G1');
  INSERT INTO tb_in_out_detail (goods_id, guid, quantity, amount) VALUES (5, 'G1', 2, 20), (6, 'G1', 1, 10);
  UPDATE tb_in_out_detail SET quantity = 3 WHERE guid = 'G1' AND goods_id = 5;
  UPDATE tb_in_out_main SET create_date = '2024-02-01 10:00:00' WHERE guid = 'G1';
  DELETE FROM tb_in_out_detail WHERE guid = 'G1' AND goods_id = 6;
  INSERT INTO tb_store_begin (store_id, goods_id, quantity, amount) VALUES (1, 5, 4, 40);
  UPDATE tb_store_begin SET quantity = 5 WHERE store_id = 1;
  COMMIT"
stock=$(admin -N "$db" -e "SELECT CONCAT(CAST(begin_quantity AS SIGNED), '/', CAST(in_quantity AS SIGNED))
                           FROM tb_stock_balance WHERE store_id = 1 AND goods_id = 5")
[ "$stock" = "5/3" ] || { echo "the balance of the client's postings is '$stock', not 5/3"; fails=1; }
check allowed "DELETE FROM tb_in_out_main WHERE guid = 'G1'; DELETE FROM tb_in_out_detail WHERE guid = 'G1';
  DELETE FROM tb_store_begin WHERE store_id = 1"
[ "$(admin -N "$db" -e "SELECT COUNT(*) FROM tb_stock_balance")" = 0 ] || { echo "deletes by the client left balances"; fails=1; }
# a document's lines saved set-based, through the staging table
check allowed "START TRANSACTION;
  INSERT INTO tb_in_out_main (create_date, sign, out_store_id, guid) VALUES ('2024-03-02 10:00:00', 11, 2, 'G2');
  CALL sp_bill_lines_begin();
  INSERT INTO tmp_bill_lines (op, goods_id, quantity, amount) VALUES ('I', 5, 2, 20), ('I', 6, 1, 10);
  CALL sp_save_bill_lines('G2');
  COMMIT"
[ "$(admin -N "$db" -e "SELECT COUNT(*) FROM tb_stock_balance WHERE store_id = 2")" = 2 ] || { echo "the client's set-based save left no balances"; fails=1; }
check allowed "CALL sp_bill_lines_begin();
  INSERT INTO tmp_bill_lines (op, id) SELECT 'D', id FROM tb_in_out_detail WHERE guid = 'G2';
  CALL sp_save_bill_lines('G2'); DELETE FROM tb_in_out_main WHERE guid = 'G2'"
[ "$(admin -N "$db" -e "SELECT COUNT(*) FROM tb_stock_balance WHERE store_id = 2")" = 0 ] || { echo "the client's set-based delete left balances"; fails=1; }
check allowed "INSERT INTO tb_user_log (a_time, module, action, user_name) VALUES (NOW(), '仓库', '浏览', 'x')"
check allowed "DELETE FROM tb_bill_no WHERE bill_no = 'none'"
check allowed "CALL sp_draw_bill_no(0, '2024-03-01', 'CGYK20240301', 0)"
check allowed "CALL sp_get_goods_store(1, 5, @q, @a); SELECT @q, @a"
check allowed "CALL sp_store_hz('2024-03-01', '2024-04-01', 0, '0', 0)"
check allowed "CALL sp_store_mx('2024-03-01', '2024-04-01', 0, '0', 0)"
check allowed "CALL sp_get_borrow_in(0, '0', 0); CALL sp_get_borrow_out(0, '0', 0)"
check allowed "CALL sp_clear_data(0, 0, 0, 0, 0, 0, 1, 1, 1)"
[ "$(admin -N "$db" -e "SELECT COUNT(*) FROM tb_user_log")" = 0 ] || { echo "the clearing left the log"; fails=1; }
# the balances, their locks, the clearing's mark and its progress are the server's; so are its inner procedures
for t in tb_stock_balance tb_stock_day tb_stock_month tb_stock_horizon tb_stock_lock tb_stock_setwise tb_clear_progress \
         tb_bill_no_lock tb_module tb_store_mx tb_borrow_goods; do
  check refused "INSERT INTO $t SELECT * FROM $t WHERE 1 = 0"
  check refused "UPDATE $t SET $(admin -N -e "SELECT column_name FROM information_schema.columns WHERE table_schema = '$db'
                                               AND table_name = '$t' AND is_generated = 'NEVER' LIMIT 1") = NULL WHERE 1 = 0"
  check refused "DELETE FROM $t WHERE 1 = 0"
done
check refused "INSERT INTO tb_stock_setwise VALUES (CONNECTION_ID())"
check refused "INSERT INTO tb_clear_progress VALUES (CONNECTION_ID(), 0, 0, 0)"
# the clearing window reads the progress of its clearing, uncommitted
check allowed "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED; SELECT step, done, total FROM tb_clear_progress"
# the mark of the lines sp_save_bill_lines writes, which their row triggers leave to it
check refused "INSERT INTO tb_in_out_detail (guid, goods_id, quantity, set_based) VALUES ('G1', 5, 1, 1)"
check refused "INSERT INTO tb_in_out_detail VALUES (NULL, NULL, NULL, 0, NULL, 5, NULL, NULL, 'G1', 1, 1, 1,
  NULL, NULL, NULL, NULL, NULL, NULL, 1)"
check refused "UPDATE tb_in_out_detail SET set_based = 1 - set_based WHERE 1 = 0"
check refused "UPDATE tb_in_out_detail d JOIN tb_in_out_main h ON h.guid = d.guid SET d.set_based = 1 WHERE 1 = 0"
check refused "UPDATE tb_user_log SET module = module WHERE 1 = 0"
check refused "DELETE FROM tb_user_log WHERE 1 = 0"
check refused "UPDATE tb_bill_no SET bill_no = bill_no WHERE 1 = 0"
check refused "INSERT INTO tb_bill_no SELECT * FROM tb_bill_no WHERE 1 = 0"
for r in "sp_stock_rebuild()" "sp_stock_roll(NULL)" "sp_stock_lock(1, NULL, NULL, NULL)" "sp_stock_begin(1, 1, 1, 1, 1)" \
         "sp_stock_move(1, 1, '2024-03-01', 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1)" "sp_stock_line(1, 0, 1, NULL, NOW(), 1, 1, 1)" \
         "sp_stock_lines(-1, 'G1', 0, 1, NULL, NOW())" "sp_stock_headers(1, 'G1', 1, 1, 1)" "sp_stock_save_new_lines('G1', @f)" \
         "sp_stock_balance_add(1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1)" "sp_borrow_goods_fill(0, '0', 0, 0)" \
         "sp_stock_save_lines('G1', @f)" "sp_stock_save_new_bulk(NULL, @f)" "sp_clear_progress(1, 1)"; do
  check refused "CALL $r"
done
check refused "SELECT fn_clear_data(0, 0, 0, 0, 0, 0, 0, 1, 0)"
check refused "SELECT fn_stock_save_lines('G1')"
check refused "SELECT fn_stock_save_new_lines('G1')"

check allowed "SELECT COUNT(*) FROM update_list"
check allowed "SELECT COUNT(*) FROM v_in_out_detail"
check allowed "UPDATE tb_goods SET goods_name = goods_name WHERE 1 = 0"
check allowed "DELETE FROM tb_in_out_detail WHERE 1 = 0"
# a temporary table of its own would hide a table of the schema from the triggers and procedures
check refused "CREATE TEMPORARY TABLE tb_stock_balance (store_id INT, goods_id INT)"
check refused "CREATE TEMPORARY TABLE tb_stock_setwise (connection_id BIGINT UNSIGNED PRIMARY KEY)"
# the result tables the server makes on the client's connection are the client's to use
check allowed "CALL sp_init_temp_tables(); INSERT INTO temp_store_goods (goods_id) VALUES (1); UPDATE temp_store_goods SET store_id = 2; SELECT COUNT(*) FROM temp_store_hz2; DROP TEMPORARY TABLE temp_store_goods"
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
