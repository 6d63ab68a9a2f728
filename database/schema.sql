-- Stock management database: tables, view, stored procedures and seed rows.
-- Loads into the current database (no USE): mariadb --default-character-set=utf8mb4 ck_db < schema.sql

SET NAMES utf8mb4;

-- ---------------------------------------------------------------- catalogues

CREATE TABLE tb_store (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  store_no varchar(10) DEFAULT NULL,
  store_name varchar(30) DEFAULT NULL,
  pym varchar(30) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_store_no (store_no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_depart (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  depart_no varchar(10) DEFAULT NULL,
  depart_name varchar(30) DEFAULT NULL,
  pym varchar(30) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_depart_no (depart_no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_employee (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  emp_no varchar(10) DEFAULT NULL,
  emp_name varchar(30) DEFAULT NULL,
  depart_id int(11) DEFAULT NULL,
  pym varchar(30) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_emp_no (emp_no),
  KEY idx_emp_depart (depart_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_unit (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  unit_name varchar(30) DEFAULT NULL,
  pym varchar(30) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- category trees: class_no is the parent's code plus three digits, "000" at the top
CREATE TABLE tb_customer_class (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  class_no varchar(10) DEFAULT NULL,
  class_name varchar(30) DEFAULT NULL,
  parent_id int(11) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY uq_customer_class_no (class_no),
  KEY idx_customer_class_parent (parent_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_goods_class (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  class_no varchar(10) DEFAULT NULL,
  class_name varchar(30) DEFAULT NULL,
  parent_id int(11) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY uq_goods_class_no (class_no),
  KEY idx_goods_class_parent (parent_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_customer (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  del tinyint(1) DEFAULT 0,
  class_id int(11) DEFAULT NULL,
  customer_no varchar(10) DEFAULT NULL,
  customer_name varchar(50) DEFAULT NULL,
  pym varchar(50) DEFAULT NULL,
  contact varchar(20) DEFAULT NULL,
  tel varchar(20) DEFAULT NULL,
  mobil varchar(20) DEFAULT NULL,
  fax varchar(20) DEFAULT NULL,
  web_site varchar(50) DEFAULT NULL,
  bank varchar(100) DEFAULT NULL,
  bank_num varchar(30) DEFAULT NULL,
  tax_num varchar(30) DEFAULT NULL,
  memo varchar(255) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_customer_class (class_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_goods (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  del tinyint(1) DEFAULT 0,
  class_id int(11) DEFAULT NULL,
  goods_no varchar(20) DEFAULT NULL,
  goods_name varchar(50) DEFAULT NULL,
  pym varchar(50) DEFAULT NULL,
  unit varchar(10) DEFAULT NULL,
  barcode varchar(30) DEFAULT NULL,
  model varchar(50) DEFAULT NULL,
  specs varchar(50) DEFAULT NULL,
  in_price decimal(20,10) DEFAULT NULL,
  out_price decimal(20,10) DEFAULT NULL,
  price decimal(20,10) DEFAULT NULL,
  high_limit decimal(10,4) DEFAULT NULL,
  low_limit decimal(10,4) DEFAULT NULL,
  memo varchar(255) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_goods_barcode (barcode),
  KEY idx_goods_no (goods_no),
  KEY idx_goods_class (class_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- one row; the document prefixes are kept for print templates only
CREATE TABLE tb_company (
  id int(11) NOT NULL AUTO_INCREMENT,
  company_name varchar(50) DEFAULT NULL,
  contact varchar(30) DEFAULT NULL,
  address varchar(100) DEFAULT NULL,
  tel varchar(20) DEFAULT NULL,
  fax varchar(20) DEFAULT NULL,
  website varchar(50) DEFAULT NULL,
  email varchar(30) DEFAULT NULL,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  quantity_size int(11) DEFAULT 2,
  price_size int(11) DEFAULT 2,
  amount_size int(11) DEFAULT 2,
  CGYK_mark varchar(10) DEFAULT NULL,
  XSTH_mark varchar(10) DEFAULT NULL,
  SCYK_mark varchar(10) DEFAULT NULL,
  TLYK_mark varchar(10) DEFAULT NULL,
  JHYK_mark varchar(10) DEFAULT NULL,
  JCHY_mark varchar(10) DEFAULT NULL,
  CGTH_mark varchar(10) DEFAULT NULL,
  XSCH_mark varchar(10) DEFAULT NULL,
  SCCK_mark varchar(10) DEFAULT NULL,
  LLCK_mark varchar(10) DEFAULT NULL,
  JYHC_mark varchar(10) DEFAULT NULL,
  JHCK_mark varchar(10) DEFAULT NULL,
  KCPD_mark varchar(10) DEFAULT NULL,
  CKDB_mark varchar(10) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- users and rights

CREATE TABLE tb_role (
  id int(11) NOT NULL AUTO_INCREMENT,
  role_no varchar(10) DEFAULT NULL,
  role_name varchar(20) DEFAULT NULL,
  create_date datetime DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  create_id int(11) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_role_no (role_no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_role_rights (
  id int(11) NOT NULL AUTO_INCREMENT,
  role_id int(11) DEFAULT NULL,
  module varchar(30) DEFAULT NULL,
  create_date datetime DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  create_id int(11) DEFAULT NULL,
  can_read tinyint(1) DEFAULT 0,
  can_edit tinyint(1) DEFAULT 0,
  can_del tinyint(1) DEFAULT 0,
  can_print tinyint(1) DEFAULT 0,
  can_export tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_role_rights_role (role_id, module)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- module names from which a role's rights rows are made (server data)
CREATE TABLE tb_module (
  id int(11) NOT NULL AUTO_INCREMENT,
  module_name varchar(30) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- password holds a salted one-way hash text with its scheme marker
CREATE TABLE tb_user (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  role_id int(11) DEFAULT NULL,
  emp_id int(11) DEFAULT NULL,
  password varchar(255) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_user_emp (emp_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- log, numbering, templates, updates

CREATE TABLE tb_user_log (
  id int(11) NOT NULL AUTO_INCREMENT,
  a_time datetime DEFAULT NULL,
  module varchar(30) DEFAULT NULL,
  action varchar(30) DEFAULT NULL,
  user_name varchar(30) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_user_log_time (a_time)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- one row per document number handed out; the unique key refuses a number of a type drawn twice
CREATE TABLE tb_bill_no (
  id int(11) NOT NULL AUTO_INCREMENT,
  bill_no varchar(20) NOT NULL,
  sign int(11) DEFAULT NULL,
  bill_date date DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_bill_no (sign, bill_no),
  KEY idx_bill_no_day (sign, bill_date, id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- one row per document type and day, locked by each draw of that type and day: draws take turns
CREATE TABLE tb_bill_no_lock (
  sign int(11) NOT NULL,
  bill_date date NOT NULL,
  PRIMARY KEY (sign, bill_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_report (
  id int(11) NOT NULL AUTO_INCREMENT,
  formtype varchar(20) DEFAULT NULL,
  report_name varchar(50) DEFAULT NULL,
  report_path varchar(255) DEFAULT NULL,
  `default` tinyint(1) DEFAULT 0,
  print_all tinyint(1) DEFAULT 0,
  report_file longblob DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_report_formtype (formtype)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- files the launcher keeps current; sha256 is the expected digest of the download
CREATE TABLE update_list (
  id int(11) NOT NULL AUTO_INCREMENT,
  filename varchar(255) DEFAULT NULL,
  modify_time datetime DEFAULT NULL,
  filepath varchar(255) DEFAULT NULL,
  downurl varchar(255) DEFAULT NULL,
  sha256 char(64) DEFAULT NULL,
  executable tinyint(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- documents and opening stock

-- sign: 0-9 stock-in, 10-18 stock-out, 19 transfer, 20 stock count; lines join by guid
CREATE TABLE tb_in_out_main (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  in_store_id int(11) DEFAULT NULL,
  out_store_id int(11) DEFAULT NULL,
  customer_id int(11) DEFAULT NULL,
  depart_id int(11) DEFAULT NULL,
  verify_id int(11) DEFAULT NULL,
  emp_id int(11) DEFAULT NULL,
  verify_date datetime DEFAULT NULL,
  vierfy tinyint(1) DEFAULT 0,
  sign tinyint(4) DEFAULT NULL,
  memo varchar(255) DEFAULT NULL,
  in_out_class varchar(20) DEFAULT NULL,
  bill_no varchar(30) DEFAULT NULL,
  original_bill_no varchar(30) DEFAULT NULL,
  guid varchar(50) DEFAULT NULL,
  change_stamp bigint DEFAULT NULL,  -- drawn anew by every save of the document
  PRIMARY KEY (id),
  UNIQUE KEY uk_main_guid (guid),
  KEY idx_main_guid (guid, sign, in_store_id, out_store_id, create_date),
  KEY idx_main_sign (sign, id),
  KEY idx_main_date (create_date),
  KEY idx_main_bill_no (bill_no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_in_out_detail (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  main_id int(11) DEFAULT NULL,
  goods_id int(11) DEFAULT NULL,
  postion_id int(11) DEFAULT NULL,
  memo varchar(50) DEFAULT NULL,
  guid varchar(50) DEFAULT NULL,
  quantity decimal(20,10) DEFAULT NULL,
  price decimal(20,10) DEFAULT NULL,
  amount decimal(20,10) DEFAULT NULL,
  in_reason varchar(20) DEFAULT NULL,
  out_reason varchar(20) DEFAULT NULL,
  page_quantity decimal(20,10) DEFAULT NULL,
  page_amount decimal(20,10) DEFAULT NULL,
  real_quantity decimal(20,10) DEFAULT NULL,
  real_amount decimal(20,10) DEFAULT NULL,
  -- written by sp_save_bill_lines alone (the client's account has no right to it): 1 on the lines
  -- it inserts, flipped by every update it makes; the row triggers leave such a row to it
  set_based tinyint(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_detail_guid (guid),
  KEY idx_detail_goods (goods_id, guid),
  KEY idx_detail_goods_date (goods_id, create_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- at most one row per warehouse and goods
CREATE TABLE tb_store_begin (
  id int(11) NOT NULL AUTO_INCREMENT,
  create_date datetime DEFAULT NULL,
  crater_id int(11) DEFAULT NULL,
  is_stop tinyint(1) DEFAULT 0,
  store_id int(11) DEFAULT NULL,
  goods_id int(11) DEFAULT NULL,
  postion_id int(11) DEFAULT NULL,
  verify tinyint(1) DEFAULT 0,
  verify_date datetime DEFAULT NULL,
  verify_id int(11) DEFAULT NULL,
  quantity decimal(20,10) DEFAULT NULL,
  price decimal(20,10) DEFAULT NULL,
  amount decimal(20,10) DEFAULT NULL,
  del tinyint(1) DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY uq_store_begin (store_id, goods_id),
  KEY idx_store_begin_goods (goods_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- stock balances
-- Kept by the triggers below in the same transaction as every change of the documents and the
-- opening stock; never written by the client. A document line moves stock on one side of a
-- warehouse (receipt: stock-in types, a transfer's receiving side, a positive count difference;
-- issue: stock-out types, a transfer's issuing side, a negative count difference, negated).
-- A missing warehouse or goods id is kept as -1; a document without a date on 9999-12-31.
-- moves counts the contributions of a row, which goes when it reaches 0.

-- per warehouse and goods: opening stock, every receipt and issue, goods out on loan; the goods
-- key carries the opening stock, which the summaries sum per goods. No key carries the stock on
-- hand: every posting moves it, and a key on it would be written again with each.
CREATE TABLE tb_stock_balance (
  store_id int(11) NOT NULL,
  goods_id int(11) NOT NULL,
  begin_quantity decimal(30,10) NOT NULL DEFAULT 0,
  begin_amount decimal(30,10) NOT NULL DEFAULT 0,
  in_quantity decimal(30,10) NOT NULL DEFAULT 0,
  in_amount decimal(30,10) NOT NULL DEFAULT 0,
  out_quantity decimal(30,10) NOT NULL DEFAULT 0,
  out_amount decimal(30,10) NOT NULL DEFAULT 0,
  borrow_quantity decimal(30,10) NOT NULL DEFAULT 0,  -- borrowed in (4) less given back (14)
  borrow_amount decimal(30,10) NOT NULL DEFAULT 0,
  lend_quantity decimal(30,10) NOT NULL DEFAULT 0,    -- lent out (15) less returned (5)
  lend_amount decimal(30,10) NOT NULL DEFAULT 0,
  quantities int(11) NOT NULL DEFAULT 0,  -- contributions with a quantity (none: the stock shows none)
  amounts int(11) NOT NULL DEFAULT 0,     -- contributions with an amount
  moves int(11) NOT NULL DEFAULT 0,
  -- the stock on hand (none without a contribution with a quantity, or an amount), of the type of
  -- temp_store_goods' columns: the stock list copies it there unconverted; a posting beyond it is refused
  stock_quantity decimal(20,10) AS (IF(quantities = 0, NULL, begin_quantity + in_quantity - out_quantity)) STORED,
  stock_amount decimal(20,10) AS (IF(amounts = 0, NULL, begin_amount + in_amount - out_amount)) STORED,
  -- 1 when sp_store_goods hands the row on: a quantity (also one that went to 0, which the stock
  -- warning lists as under its lower limit) or an amount other than 0
  held tinyint(1) AS (stock_quantity IS NOT NULL OR IFNULL(stock_amount <> 0, 0)) STORED,
  PRIMARY KEY (store_id, goods_id),
  KEY idx_stock_balance_goods (goods_id, store_id, begin_quantity, begin_amount)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- receipts and issues of one day per warehouse and goods
CREATE TABLE tb_stock_day (
  day date NOT NULL,
  store_id int(11) NOT NULL,
  goods_id int(11) NOT NULL,
  in_quantity decimal(30,10) NOT NULL DEFAULT 0,
  in_amount decimal(30,10) NOT NULL DEFAULT 0,
  out_quantity decimal(30,10) NOT NULL DEFAULT 0,
  out_amount decimal(30,10) NOT NULL DEFAULT 0,
  moves int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (day, store_id, goods_id),
  KEY idx_stock_day_goods (goods_id, day)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- receipts and issues of all days before the first of a month, per warehouse and goods: one row
-- for every pair with earlier movements in every month from the first such month to the horizon,
-- so that the stock of any day is a month's rows plus the days of that month before it; keyed
-- by goods within a month, so that a month's rows are summed per goods in the order they are read
CREATE TABLE tb_stock_month (
  month date NOT NULL,
  store_id int(11) NOT NULL,
  goods_id int(11) NOT NULL,
  in_quantity decimal(30,10) NOT NULL DEFAULT 0,
  in_amount decimal(30,10) NOT NULL DEFAULT 0,
  out_quantity decimal(30,10) NOT NULL DEFAULT 0,
  out_amount decimal(30,10) NOT NULL DEFAULT 0,
  moves int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (month, goods_id, store_id),
  KEY idx_stock_month_goods (goods_id, store_id, month)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- the latest month of tb_stock_month (one row)
CREATE TABLE tb_stock_horizon (
  id int(11) NOT NULL,
  month date DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- one row per warehouse, locked by every posting into it: postings of one warehouse take turns,
-- and a posting that touches two takes the lower id first
CREATE TABLE tb_stock_lock (
  store_id int(11) NOT NULL,
  PRIMARY KEY (store_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- one row per connection while a statement keeps the balances set-based: the saving of a
-- document's lines (sp_save_bill_lines) or the clearing (sp_clear_data). The row triggers of the
-- lines, and the delete triggers of the headers and the opening stock, leave the balances to it.
-- Written only inside that statement, which takes it away again; the client's account cannot write it.
CREATE TABLE tb_stock_setwise (
  connection_id bigint(20) unsigned NOT NULL,
  PRIMARY KEY (connection_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- how far a connection's clearing (sp_clear_data) is: the group under way (1 to 9 in the order of
-- the clearing window, 10 the balances made again) and the ids passed of the tables that grow with
-- use, out of their span. Written only inside the clearing's statement, which takes it away again:
-- only a read of uncommitted rows sees it, as the clearing window does while the clearing runs on a
-- connection of its own. The client's account cannot write it.
CREATE TABLE tb_clear_progress (
  connection_id bigint(20) unsigned NOT NULL,
  step int(11) NOT NULL,
  done bigint(20) NOT NULL,
  total bigint(20) NOT NULL,
  PRIMARY KEY (connection_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- result tables
-- The procedures fill TEMPORARY tables of these names on the calling connection, which hide
-- these server tables there; so the server tables stay empty and clients never share rows.

CREATE TABLE tb_store_mx (
  id int(11) NOT NULL AUTO_INCREMENT,
  goods_id int(11) DEFAULT NULL,
  store_id int(11) DEFAULT NULL,
  reason varchar(20) DEFAULT NULL,
  create_date datetime DEFAULT NULL,
  bill_no varchar(30) DEFAULT NULL,
  customer varchar(50) DEFAULT NULL,
  quantity decimal(20,10) DEFAULT NULL,
  amount decimal(20,10) DEFAULT NULL,
  creator varchar(30) DEFAULT NULL,
  store_name varchar(30) DEFAULT NULL,
  original_bill_no varchar(30) DEFAULT NULL,
  memo varchar(255) DEFAULT NULL,
  emp_name varchar(30) DEFAULT NULL,
  detail_memo varchar(50) DEFAULT NULL,
  sign int(11) DEFAULT NULL,
  in_quantity decimal(20,10) DEFAULT NULL,
  in_amount decimal(20,10) DEFAULT NULL,
  out_quantity decimal(20,10) DEFAULT NULL,
  out_amount decimal(20,10) DEFAULT NULL,
  depart varchar(50) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_borrow_goods (
  id int(11) NOT NULL AUTO_INCREMENT,
  goods_id int(11) DEFAULT NULL,
  store_id int(11) DEFAULT NULL,
  quantity decimal(20,10) DEFAULT NULL,
  amount decimal(20,10) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- view

CREATE ALGORITHM=MERGE VIEW v_in_out_detail AS
SELECT d.id, d.goods_id, d.quantity, d.price, d.amount, d.memo, d.in_reason, d.out_reason,
       h.sign, h.create_date, h.bill_no, h.customer_id, c.customer_name, h.depart_id, p.depart_name,
       h.in_store_id, h.out_store_id
  FROM tb_in_out_detail d
  JOIN tb_in_out_main h ON h.guid = d.guid
  LEFT JOIN tb_customer c ON c.id = h.customer_id
  LEFT JOIN tb_depart p ON p.id = h.depart_id;

DELIMITER $$

-- ---------------------------------------------------------------- keeping the stock balances

-- The warehouse a line moves on its receiving and on its issuing side (NULL: none).
CREATE FUNCTION fn_stock_in_store(p_sign INT, p_store INT) RETURNS INT DETERMINISTIC
  RETURN IF(p_sign BETWEEN 0 AND 9 OR p_sign = 19 OR p_sign = 20, IFNULL(p_store, -1), NULL)$$

CREATE FUNCTION fn_stock_out_store(p_sign INT, p_store INT) RETURNS INT DETERMINISTIC
  RETURN IF(p_sign BETWEEN 10 AND 19, IFNULL(p_store, -1), NULL)$$

-- Locks up to four warehouses, lowest id first.
CREATE PROCEDURE sp_stock_lock(IN a INT, IN b INT, IN c INT, IN d INT)
BEGIN
  IF c IS NULL AND d IS NULL AND (a IS NULL OR b IS NULL OR a = b) THEN
    IF a IS NOT NULL OR b IS NOT NULL THEN
      INSERT INTO tb_stock_lock (store_id) VALUES (IFNULL(a, b)) ON DUPLICATE KEY UPDATE store_id = VALUES(store_id);
    END IF;
  ELSE
    INSERT INTO tb_stock_lock (store_id)
    SELECT DISTINCT t.x FROM (SELECT a AS x UNION ALL SELECT b UNION ALL SELECT c UNION ALL SELECT d) t
     WHERE t.x IS NOT NULL ORDER BY t.x
    ON DUPLICATE KEY UPDATE store_id = VALUES(store_id);
  END IF;
END$$

-- Adds the month p_target (a first of a month) and those between it and the horizon to
-- tb_stock_month, each from the month before and its days. Once a month, at the first posting.
CREATE PROCEDURE sp_stock_roll(IN p_target DATE)
BEGIN
  DECLARE v_h DATE;
  DECLARE v_n DATE;
  SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1;
  IF p_target IS NOT NULL AND (v_h IS NULL OR v_h < p_target) THEN
    SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1 FOR UPDATE;
    IF v_h IS NULL THEN
      INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
      SELECT p_target, store_id, goods_id, SUM(in_quantity), SUM(in_amount), SUM(out_quantity), SUM(out_amount),
             SUM(moves)
        FROM tb_stock_day WHERE day < p_target
       GROUP BY goods_id, store_id HAVING SUM(moves) <> 0;
      SET v_h = p_target;
    END IF;
    WHILE v_h < p_target DO
      SET v_n = v_h + INTERVAL 1 MONTH;
      INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
      SELECT v_n, x.store_id, x.goods_id, SUM(x.in_quantity), SUM(x.in_amount), SUM(x.out_quantity),
             SUM(x.out_amount), SUM(x.moves)
        FROM (SELECT store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves
                FROM tb_stock_month WHERE month = v_h
              UNION ALL
              SELECT store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves
                FROM tb_stock_day WHERE day >= v_h AND day < v_n) x
       GROUP BY x.goods_id, x.store_id HAVING SUM(x.moves) <> 0;
      SET v_h = v_n;
    END WHILE;
    UPDATE tb_stock_horizon SET month = v_h WHERE id = 1;
  END IF;
END$$

-- The month tb_stock_month must reach for a posting on p_day: the next month, at most the current
-- one (NULL for a document without a date). The days of the current month stay in tb_stock_day
-- alone, so that a posting of this month writes no month row; its first posting rolls the month.
CREATE FUNCTION fn_stock_target(p_day DATE) RETURNS DATE DETERMINISTIC
  RETURN IF(p_day >= '9999-12-01', NULL,
            LEAST(DATE_FORMAT(p_day, '%Y-%m-01') + INTERVAL 1 MONTH, DATE_FORMAT(CURDATE(), '%Y-%m-01')))$$

-- Adds to one balance row (made when missing). A stock beyond its columns (decimal(20,10), as the
-- stock list's) refuses the posting in words a clerk reads.
CREATE PROCEDURE sp_stock_balance_add(IN p_store INT, IN p_goods INT, IN gq DECIMAL(30,10), IN ga DECIMAL(30,10),
                                      IN iq DECIMAL(30,10), IN ia DECIMAL(30,10), IN oq DECIMAL(30,10), IN oa DECIMAL(30,10),
                                      IN bq DECIMAL(30,10), IN ba DECIMAL(30,10), IN lq DECIMAL(30,10), IN la DECIMAL(30,10),
                                      IN p_quantities INT, IN p_amounts INT, IN p_moves INT)
BEGIN
  DECLARE v_errno INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    GET DIAGNOSTICS CONDITION 1 v_errno = MYSQL_ERRNO;
    IF v_errno = 1264 THEN
      RESIGNAL SET MESSAGE_TEXT = '货品库存超出范围：库存数量和金额的整数部分最多10位，请修改后再保存!';
    END IF;
    RESIGNAL;
  END;
  INSERT INTO tb_stock_balance (store_id, goods_id, begin_quantity, begin_amount, in_quantity, in_amount, out_quantity,
                                out_amount, borrow_quantity, borrow_amount, lend_quantity, lend_amount, quantities, amounts, moves)
  VALUES (p_store, p_goods, gq, ga, iq, ia, oq, oa, bq, ba, lq, la, p_quantities, p_amounts, p_moves)
  ON DUPLICATE KEY UPDATE begin_quantity = begin_quantity + gq, begin_amount = begin_amount + ga,
                          in_quantity = in_quantity + iq, in_amount = in_amount + ia,
                          out_quantity = out_quantity + oq, out_amount = out_amount + oa,
                          borrow_quantity = borrow_quantity + bq, borrow_amount = borrow_amount + ba,
                          lend_quantity = lend_quantity + lq, lend_amount = lend_amount + la,
                          quantities = quantities + p_quantities, amounts = amounts + p_amounts,
                          moves = moves + p_moves;
END$$

-- One contribution (p_moves 1) or its removal (-1) on one warehouse, goods and day. The caller
-- holds the warehouse's lock; the horizon row is read with a shared lock before any balance row
-- is written, so that a month's roll never waits for a posting that waits for it.
CREATE PROCEDURE sp_stock_move(IN p_store INT, IN p_goods INT, IN p_day DATE,
                               IN iq DECIMAL(30,10), IN ia DECIMAL(30,10), IN oq DECIMAL(30,10), IN oa DECIMAL(30,10),
                               IN bq DECIMAL(30,10), IN ba DECIMAL(30,10), IN lq DECIMAL(30,10), IN la DECIMAL(30,10),
                               IN p_quantities INT, IN p_amounts INT, IN p_moves INT)
BEGIN
  DECLARE v_h DATE;
  DECLARE v_next DATE DEFAULT IF(p_day >= '9999-12-01', NULL, DATE_FORMAT(p_day, '%Y-%m-01') + INTERVAL 1 MONTH);
  DECLARE v_target DATE DEFAULT fn_stock_target(p_day);
  IF p_moves > 0 AND v_target IS NOT NULL THEN
    SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1;
    IF v_h IS NULL OR v_h < v_target THEN
      CALL sp_stock_roll(v_target);
    END IF;
  END IF;
  SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1 LOCK IN SHARE MODE;

  CALL sp_stock_balance_add(p_store, p_goods, 0, 0, iq, ia, oq, oa, bq, ba, lq, la, p_quantities, p_amounts, p_moves);

  INSERT INTO tb_stock_day (day, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
  VALUES (p_day, p_store, p_goods, iq, ia, oq, oa, p_moves)
  ON DUPLICATE KEY UPDATE in_quantity = in_quantity + iq, in_amount = in_amount + ia,
                          out_quantity = out_quantity + oq, out_amount = out_amount + oa, moves = moves + p_moves;

  -- a posting of the latest month moves one month row, an earlier one every row up to the horizon
  IF v_h = v_next THEN
    INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
    VALUES (v_next, p_store, p_goods, iq, ia, oq, oa, p_moves)
    ON DUPLICATE KEY UPDATE in_quantity = in_quantity + iq, in_amount = in_amount + ia, out_quantity = out_quantity + oq,
                            out_amount = out_amount + oa, moves = moves + p_moves;
  ELSEIF v_h > v_next THEN
    INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
    SELECT v_next + INTERVAL s.seq MONTH, p_store, p_goods, iq, ia, oq, oa, p_moves
      FROM seq_0_to_119999 s
     WHERE s.seq <= PERIOD_DIFF(DATE_FORMAT(v_h, '%Y%m'), DATE_FORMAT(v_next, '%Y%m'))
    ON DUPLICATE KEY UPDATE in_quantity = tb_stock_month.in_quantity + iq, in_amount = tb_stock_month.in_amount + ia,
                            out_quantity = tb_stock_month.out_quantity + oq,
                            out_amount = tb_stock_month.out_amount + oa, moves = tb_stock_month.moves + p_moves;
  END IF;

  -- rows gone to 0 are found by their whole primary key, row by row: a range, even one of this
  -- warehouse and goods, locks the row after its end, which may be another warehouse's that
  -- another posting holds
  IF p_moves < 0 THEN
    DELETE FROM tb_stock_balance WHERE store_id = p_store AND goods_id = p_goods AND moves = 0;
    DELETE FROM tb_stock_day WHERE day = p_day AND store_id = p_store AND goods_id = p_goods AND moves = 0;
    IF v_h = v_next THEN
      DELETE FROM tb_stock_month WHERE month = v_next AND goods_id = p_goods AND store_id = p_store AND moves = 0;
    ELSEIF v_h > v_next THEN
      DELETE m FROM seq_0_to_119999 s
        STRAIGHT_JOIN tb_stock_month m ON m.month = v_next + INTERVAL s.seq MONTH AND m.goods_id = p_goods
                                      AND m.store_id = p_store
       WHERE s.seq <= PERIOD_DIFF(DATE_FORMAT(v_h, '%Y%m'), DATE_FORMAT(v_next, '%Y%m')) AND m.moves = 0;
    END IF;
  END IF;
END$$

-- Adds (p_dir 1) or takes back (-1) what one document line moves, by its header's values.
CREATE PROCEDURE sp_stock_line(IN p_dir INT, IN p_sign INT, IN p_in INT, IN p_out INT, IN p_date DATETIME,
                               IN p_goods INT, IN p_quantity DECIMAL(20,10), IN p_amount DECIMAL(20,10))
BEGIN
  DECLARE q DECIMAL(30,10) DEFAULT p_dir * IFNULL(p_quantity, 0);
  DECLARE a DECIMAL(30,10) DEFAULT p_dir * IFNULL(p_amount, 0);
  DECLARE v_day DATE DEFAULT IFNULL(DATE(p_date), '9999-12-31');
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, -1);
  DECLARE v_in INT DEFAULT fn_stock_in_store(p_sign, p_in);
  DECLARE v_out INT DEFAULT fn_stock_out_store(p_sign, p_out);
  DECLARE v_qs INT DEFAULT IF(p_quantity IS NULL, 0, p_dir);
  DECLARE v_as INT DEFAULT IF(p_amount IS NULL, 0, p_dir);
  IF v_in IS NOT NULL OR v_out IS NOT NULL THEN
    IF v_in IS NULL OR v_out IS NULL OR v_in = v_out THEN
      INSERT INTO tb_stock_lock (store_id) VALUES (IFNULL(v_in, v_out)) ON DUPLICATE KEY UPDATE store_id = VALUES(store_id);
    ELSE
      CALL sp_stock_lock(v_in, v_out, NULL, NULL);
    END IF;
    IF p_sign = 20 THEN
      IF IFNULL(p_quantity, 0) > 0 OR (IFNULL(p_quantity, 0) = 0 AND IFNULL(p_amount, 0) >= 0) THEN
        CALL sp_stock_move(v_in, v_goods, v_day, q, a, 0, 0, 0, 0, 0, 0, v_qs, v_as, p_dir);
      ELSE
        CALL sp_stock_move(v_in, v_goods, v_day, 0, 0, -q, -a, 0, 0, 0, 0, v_qs, v_as, p_dir);
      END IF;
    ELSE
      IF v_in IS NOT NULL THEN
        CALL sp_stock_move(v_in, v_goods, v_day, q, a, 0, 0, IF(p_sign = 4, q, 0), IF(p_sign = 4, a, 0),
                           IF(p_sign = 5, -q, 0), IF(p_sign = 5, -a, 0), v_qs, v_as, p_dir);
      END IF;
      IF v_out IS NOT NULL THEN
        CALL sp_stock_move(v_out, v_goods, v_day, 0, 0, q, a, IF(p_sign = 14, -q, 0), IF(p_sign = 14, -a, 0),
                           IF(p_sign = 15, q, 0), IF(p_sign = 15, a, 0), v_qs, v_as, p_dir);
      END IF;
    END IF;
  END IF;
END$$

-- Every line of a header (p_guid) with the header's values.
CREATE PROCEDURE sp_stock_lines(IN p_dir INT, IN p_guid VARCHAR(50), IN p_sign INT, IN p_in INT, IN p_out INT,
                                IN p_date DATETIME)
BEGIN
  DECLARE v_done BOOL DEFAULT FALSE;
  DECLARE v_goods INT;
  DECLARE v_quantity DECIMAL(20,10);
  DECLARE v_amount DECIMAL(20,10);
  DECLARE cur CURSOR FOR
    SELECT goods_id, quantity, amount FROM tb_in_out_detail WHERE guid = p_guid ORDER BY id LOCK IN SHARE MODE;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
  IF p_guid IS NOT NULL AND (fn_stock_in_store(p_sign, p_in) IS NOT NULL OR fn_stock_out_store(p_sign, p_out) IS NOT NULL) THEN
    OPEN cur;
    read_loop: LOOP
      FETCH cur INTO v_goods, v_quantity, v_amount;
      IF v_done THEN LEAVE read_loop; END IF;
      CALL sp_stock_line(p_dir, p_sign, p_in, p_out, p_date, v_goods, v_quantity, v_amount);
    END LOOP;
    CLOSE cur;
  END IF;
END$$

-- One line under its header.
CREATE PROCEDURE sp_stock_headers(IN p_dir INT, IN p_guid VARCHAR(50), IN p_goods INT,
                                  IN p_quantity DECIMAL(20,10), IN p_amount DECIMAL(20,10))
BEGIN
  DECLARE v_done BOOL DEFAULT FALSE;
  DECLARE v_id INT;
  DECLARE v_sign INT;
  DECLARE v_in INT;
  DECLARE v_out INT;
  DECLARE v_date DATETIME;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
  IF p_guid IS NOT NULL THEN
    -- the one header of the guid (its key is unique): found without a lock, then read with one by
    -- its id (a locking read of the guid key would lock the next document's header too)
    SELECT id INTO v_id FROM tb_in_out_main WHERE guid = p_guid;
    IF v_id IS NOT NULL THEN
      SELECT sign, in_store_id, out_store_id, create_date INTO v_sign, v_in, v_out, v_date
        FROM tb_in_out_main WHERE id = v_id AND guid = p_guid LOCK IN SHARE MODE;
      IF NOT v_done THEN
        CALL sp_stock_line(p_dir, v_sign, v_in, v_out, v_date, p_goods, p_quantity, p_amount);
      END IF;
    END IF;
  END IF;
END$$

-- An opening stock row added (1) or taken back (-1).
CREATE PROCEDURE sp_stock_begin(IN p_dir INT, IN p_store INT, IN p_goods INT, IN p_quantity DECIMAL(20,10),
                                IN p_amount DECIMAL(20,10))
BEGIN
  DECLARE v_h DATE;
  DECLARE v_store INT DEFAULT IFNULL(p_store, -1);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, -1);
  CALL sp_stock_lock(v_store, NULL, NULL, NULL);
  SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1 LOCK IN SHARE MODE;
  CALL sp_stock_balance_add(v_store, v_goods, p_dir * IFNULL(p_quantity, 0), p_dir * IFNULL(p_amount, 0),
                            0, 0, 0, 0, 0, 0, 0, 0, IF(p_quantity IS NULL, 0, p_dir), IF(p_amount IS NULL, 0, p_dir), p_dir);
  IF p_dir < 0 THEN
    DELETE FROM tb_stock_balance WHERE store_id = v_store AND goods_id = v_goods AND moves = 0;
  END IF;
END$$

-- A line's create_date is its document's date (the first header of its guid): lines of a goods
-- in a period are found by the index on goods and date.
-- The line triggers leave the lines sp_save_bill_lines writes to it. Its inserts carry set_based 1,
-- which no insert of the client's account can name. Its updates change set_based inside its mark in
-- tb_stock_setwise: an insert's ON DUPLICATE KEY UPDATE can change set_based without the right to
-- it, so an update needs both; the look-up is made only for a row whose set_based changed.
CREATE TRIGGER tr_detail_bi BEFORE INSERT ON tb_in_out_detail FOR EACH ROW
  IF NEW.set_based = 0 THEN
    SET NEW.create_date = (SELECT h.create_date FROM tb_in_out_main h WHERE h.guid = NEW.guid ORDER BY h.id LIMIT 1);
  END IF$$

CREATE TRIGGER tr_detail_ai AFTER INSERT ON tb_in_out_detail FOR EACH ROW
  IF NEW.set_based = 0 THEN
    CALL sp_stock_headers(1, NEW.guid, NEW.goods_id, NEW.quantity, NEW.amount);
  END IF$$

CREATE TRIGGER tr_detail_bu BEFORE UPDATE ON tb_in_out_detail FOR EACH ROW
BEGIN
  IF (NOT (NEW.guid <=> OLD.guid) OR NOT (NEW.create_date <=> OLD.create_date))
     AND (NEW.set_based = OLD.set_based
          OR NOT EXISTS (SELECT 1 FROM tb_stock_setwise WHERE connection_id = CONNECTION_ID())) THEN
    SET NEW.create_date = (SELECT h.create_date FROM tb_in_out_main h WHERE h.guid = NEW.guid ORDER BY h.id LIMIT 1);
  END IF;
END$$

CREATE TRIGGER tr_detail_au AFTER UPDATE ON tb_in_out_detail FOR EACH ROW
BEGIN
  IF NOT (NEW.guid <=> OLD.guid AND NEW.goods_id <=> OLD.goods_id AND NEW.quantity <=> OLD.quantity
          AND NEW.amount <=> OLD.amount)
     AND (NEW.set_based = OLD.set_based
          OR NOT EXISTS (SELECT 1 FROM tb_stock_setwise WHERE connection_id = CONNECTION_ID())) THEN
    CALL sp_stock_headers(-1, OLD.guid, OLD.goods_id, OLD.quantity, OLD.amount);
    CALL sp_stock_headers(1, NEW.guid, NEW.goods_id, NEW.quantity, NEW.amount);
  END IF;
END$$

-- The delete triggers leave the balances alone inside the clearing (sp_clear_data), which makes
-- them again from what stays in the same statement, and inside sp_save_bill_lines.
CREATE TRIGGER tr_detail_ad AFTER DELETE ON tb_in_out_detail FOR EACH ROW
  IF NOT EXISTS (SELECT 1 FROM tb_stock_setwise WHERE connection_id = CONNECTION_ID()) THEN
    CALL sp_stock_headers(-1, OLD.guid, OLD.goods_id, OLD.quantity, OLD.amount);
  END IF$$

-- Dates before 1970 are refused: the month rows of a posting reach from its month to the
-- horizon, so an old date would write one row per month since then. Tested in the after triggers,
-- which a header has anyway: a trigger more, or a call, for each of many headers stored at once
-- would cost more than the header.
CREATE TRIGGER tr_main_ai AFTER INSERT ON tb_in_out_main FOR EACH ROW
BEGIN
  IF NEW.create_date < '1970-01-01' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '单据日期不能早于1970年1月1日，请修改后再保存!';
  END IF;
  -- a header is stored before its lines; lines stored before their header count now and take its date
  IF EXISTS (SELECT 1 FROM tb_in_out_detail WHERE guid = NEW.guid) THEN
    CALL sp_stock_lines(1, NEW.guid, NEW.sign, NEW.in_store_id, NEW.out_store_id, NEW.create_date);
    UPDATE tb_in_out_detail SET create_date = NEW.create_date WHERE guid = NEW.guid;
  END IF;
END$$

CREATE TRIGGER tr_main_au AFTER UPDATE ON tb_in_out_main FOR EACH ROW
BEGIN
  IF NEW.create_date < '1970-01-01' AND NOT (NEW.create_date <=> OLD.create_date) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '单据日期不能早于1970年1月1日，请修改后再保存!';
  END IF;
  IF NOT (NEW.sign <=> OLD.sign AND NEW.in_store_id <=> OLD.in_store_id AND NEW.out_store_id <=> OLD.out_store_id
          AND NEW.create_date <=> OLD.create_date AND NEW.guid <=> OLD.guid) THEN
    CALL sp_stock_lock(fn_stock_in_store(OLD.sign, OLD.in_store_id), fn_stock_out_store(OLD.sign, OLD.out_store_id),
                       fn_stock_in_store(NEW.sign, NEW.in_store_id), fn_stock_out_store(NEW.sign, NEW.out_store_id));
    -- the month roll before any shared lock of this change
    CALL sp_stock_roll(fn_stock_target(IFNULL(DATE(NEW.create_date), '9999-12-31')));
    CALL sp_stock_lines(-1, OLD.guid, OLD.sign, OLD.in_store_id, OLD.out_store_id, OLD.create_date);
    CALL sp_stock_lines(1, NEW.guid, NEW.sign, NEW.in_store_id, NEW.out_store_id, NEW.create_date);
    IF NOT (NEW.create_date <=> OLD.create_date AND NEW.guid <=> OLD.guid) THEN
      UPDATE tb_in_out_detail d
         SET d.create_date = (SELECT h.create_date FROM tb_in_out_main h WHERE h.guid = d.guid ORDER BY h.id LIMIT 1)
       WHERE d.guid = NEW.guid OR d.guid = OLD.guid;
    END IF;
  END IF;
END$$

CREATE TRIGGER tr_main_ad AFTER DELETE ON tb_in_out_main FOR EACH ROW
  IF NOT EXISTS (SELECT 1 FROM tb_stock_setwise WHERE connection_id = CONNECTION_ID()) THEN
    CALL sp_stock_lines(-1, OLD.guid, OLD.sign, OLD.in_store_id, OLD.out_store_id, OLD.create_date);
  END IF$$

CREATE TRIGGER tr_store_begin_ai AFTER INSERT ON tb_store_begin FOR EACH ROW
  CALL sp_stock_begin(1, NEW.store_id, NEW.goods_id, NEW.quantity, NEW.amount)$$

CREATE TRIGGER tr_store_begin_au AFTER UPDATE ON tb_store_begin FOR EACH ROW
BEGIN
  IF NOT (NEW.store_id <=> OLD.store_id AND NEW.goods_id <=> OLD.goods_id AND NEW.quantity <=> OLD.quantity
          AND NEW.amount <=> OLD.amount) THEN
    CALL sp_stock_lock(IFNULL(OLD.store_id, -1), IFNULL(NEW.store_id, -1), NULL, NULL);
    CALL sp_stock_begin(-1, OLD.store_id, OLD.goods_id, OLD.quantity, OLD.amount);
    CALL sp_stock_begin(1, NEW.store_id, NEW.goods_id, NEW.quantity, NEW.amount);
  END IF;
END$$

CREATE TRIGGER tr_store_begin_ad AFTER DELETE ON tb_store_begin FOR EACH ROW
  IF NOT EXISTS (SELECT 1 FROM tb_stock_setwise WHERE connection_id = CONNECTION_ID()) THEN
    CALL sp_stock_begin(-1, OLD.store_id, OLD.goods_id, OLD.quantity, OLD.amount);
  END IF$$

-- Draws the next document number of a type and day and reserves it: p_head (prefix and date)
-- and a four-digit sequence following the newest reservation of the type and day. The lock row
-- of the type and day makes draws take turns; on a cluster, where it does not, the unique key
-- refuses a number drawn twice and the caller draws again. Runs in a transaction of its own
-- unless the caller has one open (then the lock is held until the caller ends it). Returns one
-- row: bill_no (NULL when the day's numbers 0001 to 9999 are used up) and the tries it took.
CREATE PROCEDURE sp_draw_bill_no(IN p_sign INT, IN p_day DATE, IN p_head VARCHAR(20), IN p_after INT)
BEGIN
  DECLARE v_own BOOL DEFAULT @@in_transaction = 0;
  DECLARE v_seq INT;
  DECLARE v_no VARCHAR(20) DEFAULT NULL;
  DECLARE v_taken BOOL;
  DECLARE v_tries INT DEFAULT 0;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF v_own THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  IF v_own THEN START TRANSACTION; END IF;
  INSERT INTO tb_bill_no_lock (sign, bill_date) VALUES (p_sign, p_day) ON DUPLICATE KEY UPDATE sign = VALUES(sign);
  SET v_seq = IFNULL((SELECT CAST(RIGHT(bill_no, 4) AS UNSIGNED) FROM tb_bill_no
                       WHERE sign = p_sign AND bill_date = p_day ORDER BY id DESC LIMIT 1 FOR UPDATE), 0) + 1;
  SET v_seq = GREATEST(v_seq, IFNULL(p_after, 0) + 1);
  draw: LOOP
    IF v_seq > 9999 THEN
      SET v_no = NULL;
      LEAVE draw;
    END IF;
    SET v_no = CONCAT(p_head, LPAD(v_seq, 4, '0'));
    SET v_tries = v_tries + 1;
    SET v_taken = EXISTS (SELECT 1 FROM tb_bill_no WHERE sign = p_sign AND bill_no = v_no FOR UPDATE);
    IF NOT v_taken THEN
      INSERT INTO tb_bill_no (bill_no, sign, bill_date) VALUES (v_no, p_sign, p_day);
      LEAVE draw;
    END IF;
    SET v_seq = v_seq + 1;
  END LOOP;
  IF v_own THEN COMMIT; END IF;
  SELECT v_no AS bill_no, v_tries AS tries;
END$$

-- Makes every stock balance again from the opening stock and the document lines: after an
-- upgrade from a schema without them, after tables were emptied with TRUNCATE, and in tests.
CREATE PROCEDURE sp_stock_rebuild()
BEGIN
  DECLARE v_old DATE;
  DECLARE v_first DATE;
  DECLARE v_last DATE;
  SELECT month INTO v_old FROM tb_stock_horizon WHERE id = 1 FOR UPDATE;
  DELETE FROM tb_stock_month;
  DELETE FROM tb_stock_day;
  DELETE FROM tb_stock_balance;
  UPDATE tb_stock_horizon SET month = NULL WHERE id = 1;

  DROP TEMPORARY TABLE IF EXISTS tmp_stock_moves;
  CREATE TEMPORARY TABLE tmp_stock_moves ENGINE=InnoDB AS
  SELECT IFNULL(DATE(h.create_date), DATE('9999-12-31')) AS day, IFNULL(h.in_store_id, -1) AS store_id,
         IFNULL(d.goods_id, -1) AS goods_id,
         CAST(IFNULL(d.quantity, 0) AS DECIMAL(30,10)) AS iq, CAST(IFNULL(d.amount, 0) AS DECIMAL(30,10)) AS ia,
         CAST(0 AS DECIMAL(30,10)) AS oq, CAST(0 AS DECIMAL(30,10)) AS oa,
         CAST(IF(h.sign = 4, IFNULL(d.quantity, 0), 0) AS DECIMAL(30,10)) AS bq,
         CAST(IF(h.sign = 4, IFNULL(d.amount, 0), 0) AS DECIMAL(30,10)) AS ba,
         CAST(IF(h.sign = 5, -IFNULL(d.quantity, 0), 0) AS DECIMAL(30,10)) AS lq,
         CAST(IF(h.sign = 5, -IFNULL(d.amount, 0), 0) AS DECIMAL(30,10)) AS la,
         d.quantity IS NOT NULL AS qs, d.amount IS NOT NULL AS a_s
    FROM tb_in_out_main h JOIN tb_in_out_detail d ON d.guid = h.guid
   WHERE h.sign BETWEEN 0 AND 9 OR h.sign = 19
      OR (h.sign = 20 AND (IFNULL(d.quantity, 0) > 0 OR (IFNULL(d.quantity, 0) = 0 AND IFNULL(d.amount, 0) >= 0)))
  UNION ALL
  SELECT IFNULL(DATE(h.create_date), DATE('9999-12-31')), IFNULL(IF(h.sign = 20, h.in_store_id, h.out_store_id), -1),
         IFNULL(d.goods_id, -1), 0, 0,
         IF(h.sign = 20, -IFNULL(d.quantity, 0), IFNULL(d.quantity, 0)),
         IF(h.sign = 20, -IFNULL(d.amount, 0), IFNULL(d.amount, 0)),
         IF(h.sign = 14, -IFNULL(d.quantity, 0), 0), IF(h.sign = 14, -IFNULL(d.amount, 0), 0),
         IF(h.sign = 15, IFNULL(d.quantity, 0), 0), IF(h.sign = 15, IFNULL(d.amount, 0), 0),
         d.quantity IS NOT NULL, d.amount IS NOT NULL
    FROM tb_in_out_main h JOIN tb_in_out_detail d ON d.guid = h.guid
   WHERE h.sign BETWEEN 10 AND 19
      OR (h.sign = 20 AND NOT (IFNULL(d.quantity, 0) > 0 OR (IFNULL(d.quantity, 0) = 0 AND IFNULL(d.amount, 0) >= 0)));

  INSERT INTO tb_stock_day (day, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
  SELECT day, store_id, goods_id, SUM(iq), SUM(ia), SUM(oq), SUM(oa), COUNT(*)
    FROM tmp_stock_moves GROUP BY day, store_id, goods_id;

  INSERT INTO tb_stock_balance (store_id, goods_id, begin_quantity, begin_amount, in_quantity, in_amount,
                                out_quantity, out_amount, borrow_quantity, borrow_amount, lend_quantity,
                                lend_amount, quantities, amounts, moves)
  SELECT x.store_id, x.goods_id, SUM(x.bgq), SUM(x.bga), SUM(x.iq), SUM(x.ia), SUM(x.oq), SUM(x.oa),
         SUM(x.bq), SUM(x.ba), SUM(x.lq), SUM(x.la), SUM(x.qs), SUM(x.a_s), SUM(x.moves)
    FROM (SELECT store_id, goods_id, 0 AS bgq, 0 AS bga, iq, ia, oq, oa, bq, ba, lq, la, qs, a_s, 1 AS moves
            FROM tmp_stock_moves
          UNION ALL
          SELECT IFNULL(store_id, -1), IFNULL(goods_id, -1), IFNULL(quantity, 0), IFNULL(amount, 0),
                 0, 0, 0, 0, 0, 0, 0, 0, quantity IS NOT NULL, amount IS NOT NULL, 1
            FROM tb_store_begin) x
   GROUP BY x.store_id, x.goods_id;
  DROP TEMPORARY TABLE tmp_stock_moves;

  SELECT MIN(day), MAX(day) INTO v_first, v_last FROM tb_stock_day WHERE day < '9999-12-01';
  IF v_first IS NOT NULL THEN
    CALL sp_stock_roll(fn_stock_target(v_first));
    CALL sp_stock_roll(GREATEST(IFNULL(v_old, fn_stock_target(v_last)), fn_stock_target(v_last)));
  ELSE
    UPDATE tb_stock_horizon SET month = v_old WHERE id = 1;
  END IF;
END$$

-- The clearing of business data: empties the groups whose flag is set, in the order of the
-- clearing window, and makes the stock balances again from what stays when documents or opening
-- stock went. One statement: a failure, or a client or server that stops in the middle, leaves
-- every table as it was. The mark in tb_stock_setwise and the row of tb_clear_progress live only
-- inside it. The tables that grow with use go in ranges of ids, each range told in tb_clear_progress.
CREATE PROCEDURE sp_clear_progress(IN p_step INT, IN p_done BIGINT)
  UPDATE tb_clear_progress SET step = p_step, done = LEAST(p_done, total) WHERE connection_id = CONNECTION_ID()$$

CREATE FUNCTION fn_clear_data(p_store BOOL, p_depart BOOL, p_employee BOOL, p_unit BOOL, p_customer BOOL,
                              p_goods BOOL, p_store_begin BOOL, p_bill BOOL, p_user_log BOOL)
  RETURNS INT MODIFIES SQL DATA
BEGIN
  DECLARE v_rebuild BOOL DEFAULT p_store_begin OR p_bill;
  DECLARE v_range INT DEFAULT 10000;
  DECLARE v_total BIGINT;
  DECLARE v_done BIGINT DEFAULT 0;  -- ids passed of the tables done
  DECLARE v_lo BIGINT;              -- first id left of the table under way
  DECLARE v_max BIGINT;
  DECLARE v_from BIGINT;            -- v_from + v_lo: ids passed
  SET v_total = IF(p_store_begin, (SELECT IFNULL(MAX(id) - MIN(id) + 1, 0) FROM tb_store_begin), 0)
              + IF(p_bill, (SELECT IFNULL(MAX(id) - MIN(id) + 1, 0) FROM tb_in_out_main), 0)
              + IF(p_bill, (SELECT IFNULL(MAX(id) - MIN(id) + 1, 0) FROM tb_in_out_detail), 0)
              + IF(p_user_log, (SELECT IFNULL(MAX(id) - MIN(id) + 1, 0) FROM tb_user_log), 0);
  INSERT INTO tb_clear_progress (connection_id, step, done, total) VALUES (CONNECTION_ID(), 0, 0, v_total);
  IF v_rebuild THEN
    INSERT INTO tb_stock_setwise (connection_id) VALUES (CONNECTION_ID());
  END IF;
  IF p_store THEN CALL sp_clear_progress(1, v_done); DELETE FROM tb_store; END IF;
  IF p_depart THEN CALL sp_clear_progress(2, v_done); DELETE FROM tb_depart; END IF;
  -- an employee without a code goes too
  IF p_employee THEN
    CALL sp_clear_progress(3, v_done);
    DELETE FROM tb_employee WHERE emp_no IS NULL OR (emp_no <> 'admin' AND emp_no <> 'test');
  END IF;
  IF p_unit THEN CALL sp_clear_progress(4, v_done); DELETE FROM tb_unit; END IF;
  IF p_customer THEN CALL sp_clear_progress(5, v_done); DELETE FROM tb_customer; END IF;
  IF p_goods THEN CALL sp_clear_progress(6, v_done); DELETE FROM tb_goods; END IF;
  IF p_store_begin THEN
    CALL sp_clear_progress(7, v_done);
    SELECT MIN(id), MAX(id), v_done - MIN(id) INTO v_lo, v_max, v_from FROM tb_store_begin;
    WHILE v_lo IS NOT NULL DO
      DELETE FROM tb_store_begin WHERE id >= v_lo AND id < v_lo + v_range;
      SET v_lo = (SELECT MIN(id) FROM tb_store_begin WHERE id >= v_lo + v_range);
      CALL sp_clear_progress(7, v_from + IFNULL(v_lo, v_max + 1));
    END WHILE;
    SET v_done = IFNULL(v_from + v_max + 1, v_done);
  END IF;
  IF p_bill THEN
    CALL sp_clear_progress(8, v_done);
    SELECT MIN(id), MAX(id), v_done - MIN(id) INTO v_lo, v_max, v_from FROM tb_in_out_main;
    WHILE v_lo IS NOT NULL DO
      DELETE FROM tb_in_out_main WHERE id >= v_lo AND id < v_lo + v_range;
      SET v_lo = (SELECT MIN(id) FROM tb_in_out_main WHERE id >= v_lo + v_range);
      CALL sp_clear_progress(8, v_from + IFNULL(v_lo, v_max + 1));
    END WHILE;
    SET v_done = IFNULL(v_from + v_max + 1, v_done);
    SELECT MIN(id), MAX(id), v_done - MIN(id) INTO v_lo, v_max, v_from FROM tb_in_out_detail;
    WHILE v_lo IS NOT NULL DO
      DELETE FROM tb_in_out_detail WHERE id >= v_lo AND id < v_lo + v_range;
      SET v_lo = (SELECT MIN(id) FROM tb_in_out_detail WHERE id >= v_lo + v_range);
      CALL sp_clear_progress(8, v_from + IFNULL(v_lo, v_max + 1));
    END WHILE;
    SET v_done = IFNULL(v_from + v_max + 1, v_done);
  END IF;
  IF p_user_log THEN
    CALL sp_clear_progress(9, v_done);
    SELECT MIN(id), MAX(id), v_done - MIN(id) INTO v_lo, v_max, v_from FROM tb_user_log;
    WHILE v_lo IS NOT NULL DO
      DELETE FROM tb_user_log WHERE id >= v_lo AND id < v_lo + v_range;
      SET v_lo = (SELECT MIN(id) FROM tb_user_log WHERE id >= v_lo + v_range);
      CALL sp_clear_progress(9, v_from + IFNULL(v_lo, v_max + 1));
    END WHILE;
    SET v_done = IFNULL(v_from + v_max + 1, v_done);
  END IF;
  IF v_rebuild THEN
    CALL sp_clear_progress(10, v_done);
    CALL sp_stock_rebuild();
    DELETE FROM tb_stock_setwise WHERE connection_id = CONNECTION_ID();
  END IF;
  DELETE FROM tb_clear_progress WHERE connection_id = CONNECTION_ID();
  RETURN 1;
END$$

CREATE PROCEDURE sp_clear_data(IN p_store BOOL, IN p_depart BOOL, IN p_employee BOOL, IN p_unit BOOL,
                               IN p_customer BOOL, IN p_goods BOOL, IN p_store_begin BOOL, IN p_bill BOOL,
                               IN p_user_log BOOL)
  SQL SECURITY DEFINER
BEGIN
  -- a SET, not a DO, which would turn a failure into a warning
  DECLARE v_done INT;
  SET v_done = fn_clear_data(IFNULL(p_store, 0), IFNULL(p_depart, 0), IFNULL(p_employee, 0), IFNULL(p_unit, 0),
                             IFNULL(p_customer, 0), IFNULL(p_goods, 0), IFNULL(p_store_begin, 0), IFNULL(p_bill, 0),
                             IFNULL(p_user_log, 0));
END$$

-- A Galera node that aborts a statement while it reads a trigger can keep that trigger's table
-- unreadable for the later statements of every session ("has an error in its body"): the client
-- has the tables of the triggers opened anew on its node, outside any transaction.
CREATE PROCEDURE sp_reopen_tables()
BEGIN
  DECLARE v_wait BIGINT UNSIGNED DEFAULT @@SESSION.lock_wait_timeout;
  SET SESSION lock_wait_timeout = 10;
  FLUSH LOCAL TABLES tb_in_out_main, tb_in_out_detail, tb_store_begin;
  SET SESSION lock_wait_timeout = v_wait;
END$$

-- The client's result tables, made on its connection at every new session: temp_store_goods for
-- the stock of the document lines and the two of the summary. Made here, with the rights of the
-- account that loaded the schema, so that the client's account needs no right to make temporary
-- tables (one of its own would hide a table of this schema from the triggers and procedures).
CREATE PROCEDURE sp_init_temp_tables()
BEGIN
  CREATE TEMPORARY TABLE temp_store_goods (
    id int(11) NOT NULL AUTO_INCREMENT,
    goods_id int(11) DEFAULT NULL,
    store_id int(11) DEFAULT NULL,
    quantity decimal(20,10) DEFAULT NULL,
    amount decimal(20,10) DEFAULT NULL,
    PRIMARY KEY (id)
  ) ENGINE=InnoDB AUTO_INCREMENT=103 DEFAULT CHARSET=utf8;
  CREATE TEMPORARY TABLE temp_store_hz (
    id int(11) NOT NULL AUTO_INCREMENT,
    goods_id int(11) DEFAULT NULL,
    store_id int(11) DEFAULT NULL,
    start_quantity decimal(20,10) DEFAULT NULL,
    start_amount decimal(20,10) DEFAULT NULL,
    in_quantity decimal(20,10) DEFAULT NULL,
    in_amount decimal(20,10) DEFAULT NULL,
    out_quantity decimal(20,10) DEFAULT NULL,
    end_quantity decimal(20,10) DEFAULT NULL,
    end_amount decimal(20,10) DEFAULT NULL,
    out_amount decimal(20,10) DEFAULT NULL,
    sign int(11) DEFAULT NULL,
    PRIMARY KEY (id)
  ) ENGINE=InnoDB AUTO_INCREMENT=703 DEFAULT CHARSET=utf8;
  CREATE TEMPORARY TABLE temp_store_hz2 LIKE temp_store_hz;
  ALTER TABLE temp_store_hz2 AUTO_INCREMENT = 703;
END$$

-- ---------------------------------------------------------------- saving documents' lines set-based
-- The client stages the changes of documents' lines in its own tmp_bill_lines (made empty by
-- sp_bill_lines_begin: op 'I' a new line, 'U' a stored line's new values by id, 'D' a stored line
-- by id; guid the line's document, NULL for the one sp_save_bill_lines names) and calls
-- sp_save_bill_lines after the headers are stored, in the save's transaction. The lines are
-- written by one statement each way; the row triggers leave them. New lines move the balances line
-- by line (sp_stock_save_new_lines, sp_stock_save_new_bulk); a save that changes or deletes stored
-- lines moves them by the grouped difference of what those lines moved before and move now, per
-- warehouse, goods and day (sp_stock_save_lines).
-- New lines take their ids from one multi-row insert: the server must run with
-- innodb_autoinc_lock_mode=2, or the insert holds the table's auto-increment lock to its end.

CREATE PROCEDURE sp_bill_lines_begin()
BEGIN
  DECLARE v_missing BOOL DEFAULT FALSE;
  DECLARE v_heap BIGINT UNSIGNED DEFAULT @@SESSION.max_heap_table_size;
  -- made on the connection at its first use, emptied after; in memory, with room for some 300,000
  -- lines (a larger room makes the table take its memory in larger blocks, which is slower)
  BEGIN
    DECLARE CONTINUE HANDLER FOR SQLSTATE '42S02' SET v_missing = TRUE;
    DELETE FROM tmp_bill_lines;
  END;
  IF v_missing THEN
    SET SESSION max_heap_table_size = GREATEST(v_heap, 268435456);
    CREATE TEMPORARY TABLE tmp_bill_lines (
      seq int(11) NOT NULL AUTO_INCREMENT,
      op char(1) NOT NULL,
      id int(11) DEFAULT NULL,
      guid varchar(50) DEFAULT NULL,
      crater_id int(11) DEFAULT NULL,
      is_stop tinyint(1) DEFAULT 0,
      main_id int(11) DEFAULT NULL,
      goods_id int(11) DEFAULT NULL,
      postion_id int(11) DEFAULT NULL,
      memo varchar(50) DEFAULT NULL,
      quantity decimal(20,10) DEFAULT NULL,
      price decimal(20,10) DEFAULT NULL,
      amount decimal(20,10) DEFAULT NULL,
      in_reason varchar(20) DEFAULT NULL,
      out_reason varchar(20) DEFAULT NULL,
      page_quantity decimal(20,10) DEFAULT NULL,
      page_amount decimal(20,10) DEFAULT NULL,
      real_quantity decimal(20,10) DEFAULT NULL,
      real_amount decimal(20,10) DEFAULT NULL,
      PRIMARY KEY (seq)
    ) ENGINE=MEMORY DEFAULT CHARSET=utf8mb4;
    SET SESSION max_heap_table_size = v_heap;
  END IF;
END$$

-- New lines of one document (a new document saved, or lines added to a stored one), the common
-- save: written in the order staged, and what each moves added to its balance, day and (for an
-- earlier month) month rows line by line, without grouping or work tables (a temporary table made
-- or dropped has the connection read its routines and triggers again). The lines take the staged
-- goods and figures cast to their columns' types, and the balances the same casts, whatever the
-- staged columns are. The receiving side, then the issuing one, each writing only its own columns
-- (a transfer has both sides; a count receives what a line gains and issues what it loses).
CREATE PROCEDURE sp_stock_save_new_lines(IN p_guid VARCHAR(50), OUT p_first BIGINT)
BEGIN
  DECLARE v_found BOOL DEFAULT FALSE;
  DECLARE v_sign INT;
  DECLARE v_in INT;
  DECLARE v_out INT;
  DECLARE v_date DATETIME;
  DECLARE v_day DATE;
  DECLARE v_h DATE;
  DECLARE v_next DATE;
  DECLARE v_target DATE;
  DECLARE v_rs INT;
  DECLARE v_is INT;
  DECLARE v_errno INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    GET DIAGNOSTICS CONDITION 1 v_errno = MYSQL_ERRNO;
    IF v_errno = 1264 THEN
      RESIGNAL SET MESSAGE_TEXT = '货品库存超出范围：库存数量和金额的整数部分最多10位，请修改后再保存!';
    END IF;
    RESIGNAL;
  END;
  BEGIN
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_found = FALSE;
    -- the header locked by its guid key: a change of it waits for these lines, and so does a line
    -- another session writes to this document
    SELECT TRUE, sign, in_store_id, out_store_id, create_date INTO v_found, v_sign, v_in, v_out, v_date
      FROM tb_in_out_main WHERE guid = p_guid FOR UPDATE;
  END;

  INSERT INTO tb_in_out_detail (create_date, crater_id, is_stop, main_id, goods_id, postion_id, memo, guid, quantity,
                                price, amount, in_reason, out_reason, page_quantity, page_amount, real_quantity,
                                real_amount, set_based)
  SELECT v_date, s.crater_id, s.is_stop, s.main_id, CAST(s.goods_id AS SIGNED), s.postion_id, s.memo, p_guid,
         CAST(s.quantity AS DECIMAL(20,10)), s.price, CAST(s.amount AS DECIMAL(20,10)), s.in_reason, s.out_reason,
         s.page_quantity, s.page_amount, s.real_quantity, s.real_amount, 1
    FROM tmp_bill_lines s WHERE s.op = 'I' ORDER BY s.seq;
  SET p_first = LAST_INSERT_ID();

  SET v_rs = fn_stock_in_store(v_sign, v_in);
  SET v_is = IF(v_sign = 20, v_rs, fn_stock_out_store(v_sign, v_out));
  IF v_found AND (v_rs IS NOT NULL OR v_is IS NOT NULL) THEN
    SET v_day = IFNULL(DATE(v_date), '9999-12-31');
    SET v_next = IF(v_day >= '9999-12-01', NULL, DATE_FORMAT(v_day, '%Y-%m-01') + INTERVAL 1 MONTH);
    CALL sp_stock_lock(v_rs, v_is, NULL, NULL);
    SET v_target = fn_stock_target(v_day);
    IF v_target IS NOT NULL THEN
      SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1;
      IF v_h IS NULL OR v_h < v_target THEN
        CALL sp_stock_roll(v_target);
      END IF;
    END IF;
    SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1 LOCK IN SHARE MODE;

    IF v_rs IS NOT NULL THEN
      INSERT INTO tb_stock_balance (store_id, goods_id, in_quantity, in_amount, quantities, amounts, moves)
      SELECT v_rs, l.g, l.q, l.a, l.qs, l.a_s, 1
        FROM (SELECT IFNULL(CAST(goods_id AS SIGNED), -1) AS g, IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q,
                     IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a, CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs,
                     CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
              FROM tmp_bill_lines WHERE op = 'I') l
       WHERE v_sign <> 20 OR l.q > 0 OR (l.q = 0 AND l.a >= 0)
      ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity),
                              in_amount = in_amount + VALUES(in_amount),
                              quantities = quantities + VALUES(quantities), amounts = amounts + VALUES(amounts),
                              moves = tb_stock_balance.moves + 1;
      INSERT INTO tb_stock_day (day, store_id, goods_id, in_quantity, in_amount, moves)
      SELECT v_day, v_rs, l.g, l.q, l.a, 1
        FROM (SELECT IFNULL(CAST(goods_id AS SIGNED), -1) AS g, IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q,
                     IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a, CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs,
                     CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
              FROM tmp_bill_lines WHERE op = 'I') l
       WHERE v_sign <> 20 OR l.q > 0 OR (l.q = 0 AND l.a >= 0)
      ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity),
                              in_amount = in_amount + VALUES(in_amount), moves = tb_stock_day.moves + 1;
      -- a document of an earlier month: every month row from the next month to the horizon
      IF v_next <= v_h THEN
        INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, moves)
        SELECT v_next + INTERVAL s.seq MONTH, v_rs, l.g, l.q, l.a, 1
          FROM (SELECT IFNULL(CAST(goods_id AS SIGNED), -1) AS g, IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q,
                       IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a, CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs,
                       CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
          JOIN seq_0_to_119999 s ON s.seq <= PERIOD_DIFF(DATE_FORMAT(v_h, '%Y%m'), DATE_FORMAT(v_next, '%Y%m'))
         WHERE v_sign <> 20 OR l.q > 0 OR (l.q = 0 AND l.a >= 0)
        ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity),
                                in_amount = in_amount + VALUES(in_amount), moves = tb_stock_month.moves + 1;
      END IF;
    END IF;
    IF v_is IS NOT NULL THEN
      INSERT INTO tb_stock_balance (store_id, goods_id, out_quantity, out_amount, quantities, amounts, moves)
      SELECT v_is, l.g, IF(v_sign = 20, -l.q, l.q), IF(v_sign = 20, -l.a, l.a), l.qs, l.a_s, 1
        FROM (SELECT IFNULL(CAST(goods_id AS SIGNED), -1) AS g, IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q,
                     IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a, CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs,
                     CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
              FROM tmp_bill_lines WHERE op = 'I') l
       WHERE v_sign <> 20 OR NOT (l.q > 0 OR (l.q = 0 AND l.a >= 0))
      ON DUPLICATE KEY UPDATE out_quantity = out_quantity + VALUES(out_quantity),
                              out_amount = out_amount + VALUES(out_amount),
                              quantities = quantities + VALUES(quantities), amounts = amounts + VALUES(amounts),
                              moves = tb_stock_balance.moves + 1;
      INSERT INTO tb_stock_day (day, store_id, goods_id, out_quantity, out_amount, moves)
      SELECT v_day, v_is, l.g, IF(v_sign = 20, -l.q, l.q), IF(v_sign = 20, -l.a, l.a), 1
        FROM (SELECT IFNULL(CAST(goods_id AS SIGNED), -1) AS g, IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q,
                     IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a, CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs,
                     CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
              FROM tmp_bill_lines WHERE op = 'I') l
       WHERE v_sign <> 20 OR NOT (l.q > 0 OR (l.q = 0 AND l.a >= 0))
      ON DUPLICATE KEY UPDATE out_quantity = out_quantity + VALUES(out_quantity),
                              out_amount = out_amount + VALUES(out_amount), moves = tb_stock_day.moves + 1;
      -- a document of an earlier month: every month row from the next month to the horizon
      IF v_next <= v_h THEN
        INSERT INTO tb_stock_month (month, store_id, goods_id, out_quantity, out_amount, moves)
        SELECT v_next + INTERVAL s.seq MONTH, v_is, l.g, IF(v_sign = 20, -l.q, l.q), IF(v_sign = 20, -l.a, l.a), 1
          FROM (SELECT IFNULL(CAST(goods_id AS SIGNED), -1) AS g, IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q,
                       IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a, CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs,
                       CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
          JOIN seq_0_to_119999 s ON s.seq <= PERIOD_DIFF(DATE_FORMAT(v_h, '%Y%m'), DATE_FORMAT(v_next, '%Y%m'))
         WHERE v_sign <> 20 OR NOT (l.q > 0 OR (l.q = 0 AND l.a >= 0))
        ON DUPLICATE KEY UPDATE out_quantity = out_quantity + VALUES(out_quantity),
                                out_amount = out_amount + VALUES(out_amount), moves = tb_stock_month.moves + 1;
      END IF;
    END IF;
    -- goods borrowed and lent: borrowed in (4) less given back (14), lent out (15) less returned (5)
    IF v_sign IN (4, 5, 14, 15) THEN
      UPDATE (SELECT l.g, SUM(l.q) AS q, SUM(l.a) AS a
                FROM (SELECT IFNULL(CAST(goods_id AS SIGNED), -1) AS g, IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q,
                             IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a
                        FROM tmp_bill_lines WHERE op = 'I') l
               GROUP BY l.g) t
        STRAIGHT_JOIN tb_stock_balance b ON b.store_id = IF(v_sign < 10, v_rs, v_is) AND b.goods_id = t.g
         SET b.borrow_quantity = b.borrow_quantity + IF(v_sign = 4, t.q, IF(v_sign = 14, -t.q, 0)),
             b.borrow_amount = b.borrow_amount + IF(v_sign = 4, t.a, IF(v_sign = 14, -t.a, 0)),
             b.lend_quantity = b.lend_quantity + IF(v_sign = 15, t.q, IF(v_sign = 5, -t.q, 0)),
             b.lend_amount = b.lend_amount + IF(v_sign = 15, t.a, IF(v_sign = 5, -t.a, 0));
    END IF;
  END IF;
END$$

-- New lines of many documents (the guid of each staged row, else p_guid) in one call: as
-- sp_stock_save_new_lines, each line under its header, the headers read once into tmp_stock_heads
-- (made again at every call; with many lines, the cost of a table made is small).
CREATE PROCEDURE sp_stock_save_new_bulk(IN p_guid VARCHAR(50), OUT p_first BIGINT)
BEGIN
  DECLARE v_last DATE;
  DECLARE v_first_day DATE;
  DECLARE v_h DATE;
  DECLARE v_early BOOL;
  DECLARE v_loans BOOL;
  DECLARE v_receives BOOL;
  DECLARE v_issues BOOL;
  DECLARE v_errno INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    GET DIAGNOSTICS CONDITION 1 v_errno = MYSQL_ERRNO;
    IF v_errno = 1264 THEN
      RESIGNAL SET MESSAGE_TEXT = '货品库存超出范围：库存数量和金额的整数部分最多10位，请修改后再保存!';
    END IF;
    RESIGNAL;
  END;
  -- the headers locked by their guid key, with the warehouse each receives into and issues from
  -- (as sp_stock_line; a count issues its losses from its own) and the day it posts on
  DROP TEMPORARY TABLE IF EXISTS tmp_stock_heads;
  CREATE TEMPORARY TABLE tmp_stock_heads (
    guid varchar(50) NOT NULL, create_date datetime, day date NOT NULL, sign int(11), receives int(11), issues int(11),
    PRIMARY KEY (guid)
  ) ENGINE=MEMORY DEFAULT CHARSET=utf8mb4;
  INSERT INTO tmp_stock_heads (guid, create_date, day, sign, receives, issues)
  SELECT h.guid, h.create_date, IFNULL(DATE(h.create_date), DATE('9999-12-31')), h.sign,
         IF(h.sign BETWEEN 0 AND 9 OR h.sign IN (19, 20), IFNULL(h.in_store_id, -1), NULL),
         IF(h.sign = 20, IFNULL(h.in_store_id, -1), IF(h.sign BETWEEN 10 AND 19, IFNULL(h.out_store_id, -1), NULL))
    FROM (SELECT DISTINCT IFNULL(guid, p_guid) AS guid FROM tmp_bill_lines) g
    STRAIGHT_JOIN tb_in_out_main h ON h.guid = g.guid FOR UPDATE;
  SELECT MAX(IF(day < '9999-12-01', day, NULL)), MIN(IF(day < '9999-12-01', day, NULL)),
         IFNULL(MAX(sign IN (4, 5, 14, 15)), 0), IFNULL(MAX(receives IS NOT NULL), 0), IFNULL(MAX(issues IS NOT NULL), 0)
    INTO v_last, v_first_day, v_loans, v_receives, v_issues
    FROM tmp_stock_heads WHERE receives IS NOT NULL OR issues IS NOT NULL;

  -- in the order of their documents and seq, so that their ids rise in that order
  INSERT INTO tb_in_out_detail (create_date, crater_id, is_stop, main_id, goods_id, postion_id, memo, guid, quantity,
                                price, amount, in_reason, out_reason, page_quantity, page_amount, real_quantity,
                                real_amount, set_based)
  SELECT h.create_date, s.crater_id, s.is_stop, s.main_id, CAST(s.goods_id AS SIGNED), s.postion_id, s.memo,
         IFNULL(s.guid, p_guid), CAST(s.quantity AS DECIMAL(20,10)), s.price, CAST(s.amount AS DECIMAL(20,10)),
         s.in_reason, s.out_reason, s.page_quantity, s.page_amount, s.real_quantity, s.real_amount, 1
    FROM tmp_bill_lines s LEFT JOIN tmp_stock_heads h ON h.guid = IFNULL(s.guid, p_guid)
   WHERE s.op = 'I' ORDER BY IFNULL(s.guid, p_guid), s.seq;
  SET p_first = LAST_INSERT_ID();

  IF v_receives OR v_issues THEN
    -- the warehouses in the order of their ids, the month roll, the horizon: as a posting of a line
    INSERT INTO tb_stock_lock (store_id)
    SELECT x.store_id FROM (SELECT receives AS store_id FROM tmp_stock_heads UNION SELECT issues FROM tmp_stock_heads) x
     WHERE x.store_id IS NOT NULL ORDER BY x.store_id
    ON DUPLICATE KEY UPDATE store_id = VALUES(store_id);
    IF v_last IS NOT NULL THEN
      SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1;
      IF v_h IS NULL OR v_h < fn_stock_target(v_last) THEN
        CALL sp_stock_roll(fn_stock_target(v_last));
      END IF;
    END IF;
    SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1 LOCK IN SHARE MODE;
    -- a document of an earlier month moves every month row from its next month to the horizon
    SET v_early = DATE_FORMAT(v_first_day, '%Y-%m-01') + INTERVAL 1 MONTH <= v_h;

    IF v_receives THEN
      INSERT INTO tb_stock_balance (store_id, goods_id, in_quantity, in_amount, quantities, amounts, moves)
      SELECT h.receives, l.g, l.q, l.a, l.qs, l.a_s, 1
        FROM (SELECT IFNULL(guid, p_guid) AS guid, IFNULL(CAST(goods_id AS SIGNED), -1) AS g,
                     IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q, IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a,
                     CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs, CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
        STRAIGHT_JOIN tmp_stock_heads h ON h.guid = l.guid
       WHERE h.receives IS NOT NULL AND (h.sign <> 20 OR (l.q > 0 OR (l.q = 0 AND l.a >= 0)))
      ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity),
                              in_amount = in_amount + VALUES(in_amount),
                              quantities = quantities + VALUES(quantities), amounts = amounts + VALUES(amounts),
                              moves = tb_stock_balance.moves + 1;
      INSERT INTO tb_stock_day (day, store_id, goods_id, in_quantity, in_amount, moves)
      SELECT h.day, h.receives, l.g, l.q, l.a, 1
        FROM (SELECT IFNULL(guid, p_guid) AS guid, IFNULL(CAST(goods_id AS SIGNED), -1) AS g,
                     IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q, IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a,
                     CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs, CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
        STRAIGHT_JOIN tmp_stock_heads h ON h.guid = l.guid
       WHERE h.receives IS NOT NULL AND (h.sign <> 20 OR (l.q > 0 OR (l.q = 0 AND l.a >= 0)))
      ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity),
                              in_amount = in_amount + VALUES(in_amount), moves = tb_stock_day.moves + 1;
      IF v_early THEN
        INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, moves)
        SELECT DATE_FORMAT(h.day, '%Y-%m-01') + INTERVAL 1 + s.seq MONTH, h.receives, l.g, l.q, l.a, 1
          FROM (SELECT IFNULL(guid, p_guid) AS guid, IFNULL(CAST(goods_id AS SIGNED), -1) AS g,
                     IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q, IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a,
                     CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs, CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
        STRAIGHT_JOIN tmp_stock_heads h ON h.guid = l.guid
          JOIN seq_0_to_119999 s ON s.seq <= PERIOD_DIFF(DATE_FORMAT(v_h, '%Y%m'), DATE_FORMAT(h.day + INTERVAL 1 MONTH, '%Y%m'))
         WHERE h.receives IS NOT NULL AND (h.sign <> 20 OR (l.q > 0 OR (l.q = 0 AND l.a >= 0))) AND h.day < '9999-12-01'
        ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity),
                                in_amount = in_amount + VALUES(in_amount), moves = tb_stock_month.moves + 1;
      END IF;
    END IF;
    IF v_issues THEN
      INSERT INTO tb_stock_balance (store_id, goods_id, out_quantity, out_amount, quantities, amounts, moves)
      SELECT h.issues, l.g, IF(h.sign = 20, -l.q, l.q), IF(h.sign = 20, -l.a, l.a), l.qs, l.a_s, 1
        FROM (SELECT IFNULL(guid, p_guid) AS guid, IFNULL(CAST(goods_id AS SIGNED), -1) AS g,
                     IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q, IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a,
                     CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs, CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
        STRAIGHT_JOIN tmp_stock_heads h ON h.guid = l.guid
       WHERE h.issues IS NOT NULL AND (h.sign <> 20 OR NOT (l.q > 0 OR (l.q = 0 AND l.a >= 0)))
      ON DUPLICATE KEY UPDATE out_quantity = out_quantity + VALUES(out_quantity),
                              out_amount = out_amount + VALUES(out_amount),
                              quantities = quantities + VALUES(quantities), amounts = amounts + VALUES(amounts),
                              moves = tb_stock_balance.moves + 1;
      INSERT INTO tb_stock_day (day, store_id, goods_id, out_quantity, out_amount, moves)
      SELECT h.day, h.issues, l.g, IF(h.sign = 20, -l.q, l.q), IF(h.sign = 20, -l.a, l.a), 1
        FROM (SELECT IFNULL(guid, p_guid) AS guid, IFNULL(CAST(goods_id AS SIGNED), -1) AS g,
                     IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q, IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a,
                     CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs, CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
        STRAIGHT_JOIN tmp_stock_heads h ON h.guid = l.guid
       WHERE h.issues IS NOT NULL AND (h.sign <> 20 OR NOT (l.q > 0 OR (l.q = 0 AND l.a >= 0)))
      ON DUPLICATE KEY UPDATE out_quantity = out_quantity + VALUES(out_quantity),
                              out_amount = out_amount + VALUES(out_amount), moves = tb_stock_day.moves + 1;
      IF v_early THEN
        INSERT INTO tb_stock_month (month, store_id, goods_id, out_quantity, out_amount, moves)
        SELECT DATE_FORMAT(h.day, '%Y-%m-01') + INTERVAL 1 + s.seq MONTH, h.issues, l.g, IF(h.sign = 20, -l.q, l.q), IF(h.sign = 20, -l.a, l.a), 1
          FROM (SELECT IFNULL(guid, p_guid) AS guid, IFNULL(CAST(goods_id AS SIGNED), -1) AS g,
                     IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q, IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a,
                     CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs, CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                FROM tmp_bill_lines WHERE op = 'I') l
        STRAIGHT_JOIN tmp_stock_heads h ON h.guid = l.guid
          JOIN seq_0_to_119999 s ON s.seq <= PERIOD_DIFF(DATE_FORMAT(v_h, '%Y%m'), DATE_FORMAT(h.day + INTERVAL 1 MONTH, '%Y%m'))
         WHERE h.issues IS NOT NULL AND (h.sign <> 20 OR NOT (l.q > 0 OR (l.q = 0 AND l.a >= 0))) AND h.day < '9999-12-01'
        ON DUPLICATE KEY UPDATE out_quantity = out_quantity + VALUES(out_quantity),
                                out_amount = out_amount + VALUES(out_amount), moves = tb_stock_month.moves + 1;
      END IF;
    END IF;
    -- goods borrowed and lent: borrowed in (4) less given back (14), lent out (15) less returned (5)
    IF v_loans THEN
      UPDATE (SELECT IFNULL(h.receives, h.issues) AS store_id, l.g,
                     SUM(IF(h.sign = 4, l.q, IF(h.sign = 14, -l.q, 0))) AS bq, SUM(IF(h.sign = 4, l.a, IF(h.sign = 14, -l.a, 0))) AS ba,
                     SUM(IF(h.sign = 15, l.q, IF(h.sign = 5, -l.q, 0))) AS lq, SUM(IF(h.sign = 15, l.a, IF(h.sign = 5, -l.a, 0))) AS la
                FROM (SELECT IFNULL(guid, p_guid) AS guid, IFNULL(CAST(goods_id AS SIGNED), -1) AS g,
                           IFNULL(CAST(quantity AS DECIMAL(20,10)), 0) AS q, IFNULL(CAST(amount AS DECIMAL(20,10)), 0) AS a,
                           CAST(quantity AS DECIMAL(20,10)) IS NOT NULL AS qs, CAST(amount AS DECIMAL(20,10)) IS NOT NULL AS a_s
                      FROM tmp_bill_lines WHERE op = 'I') l
              STRAIGHT_JOIN tmp_stock_heads h ON h.guid = l.guid
               WHERE h.sign IN (4, 5, 14, 15)
               GROUP BY 1, 2) t
        STRAIGHT_JOIN tb_stock_balance b ON b.store_id = t.store_id AND b.goods_id = t.g
         SET b.borrow_quantity = b.borrow_quantity + t.bq, b.borrow_amount = b.borrow_amount + t.ba,
             b.lend_quantity = b.lend_quantity + t.lq, b.lend_amount = b.lend_amount + t.la;
    END IF;
  END IF;
  DROP TEMPORARY TABLE tmp_stock_heads;
END$$

-- The work of fn_stock_save_lines; p_first becomes the first id of the new lines. Every read of a
-- table it writes locks what it reads (a routine inside a statement), so each goes by a unique key:
-- a range would lock the row after its end, another document's. Its work tables are made again at every call: the connection's
-- own temporary tables of the same names, which the client could make, are not trusted.
CREATE PROCEDURE sp_stock_save_lines(IN p_guid VARCHAR(50), OUT p_first BIGINT)
main: BEGIN
  DECLARE v_new INT;
  DECLARE v_old INT;
  DECLARE v_gone INT;
  DECLARE v_bad INT;
  DECLARE v_heads INT;
  DECLARE v_first BIGINT;
  DECLARE v_h DATE;
  DECLARE v_last DATE;
  DECLARE v_span INT;
  DECLARE v_one_day BOOL;
  DECLARE v_guids INT;
  DECLARE v_guid VARCHAR(50);
  DECLARE v_date DATETIME;
  DECLARE v_heap BIGINT UNSIGNED DEFAULT @@SESSION.max_heap_table_size;

  SELECT IFNULL(SUM(op = 'I'), 0), IFNULL(SUM(op IN ('U', 'D')), 0), IFNULL(SUM(op = 'D'), 0),
         IFNULL(SUM(op IS NULL OR op NOT IN ('I', 'U', 'D') OR IFNULL(guid, p_guid) IS NULL
                    OR (op IN ('U', 'D') AND id IS NULL)), 0),
         COUNT(DISTINCT IFNULL(guid, p_guid)), MIN(IFNULL(guid, p_guid))
    INTO v_new, v_old, v_gone, v_bad, v_guids, v_guid FROM tmp_bill_lines;
  IF v_bad = 0 AND v_old > 0 THEN
    SET v_bad = (SELECT COUNT(*) FROM tmp_bill_lines s LEFT JOIN tb_in_out_detail d ON d.id = s.id AND d.guid = IFNULL(s.guid, p_guid)
                  WHERE s.op IN ('U', 'D') AND d.id IS NULL)
              + (SELECT COUNT(*) - COUNT(DISTINCT id) FROM tmp_bill_lines WHERE op IN ('U', 'D'));
  END IF;
  IF v_bad > 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '单据明细已被其他用户修改或删除，请刷新后再保存!';
  END IF;
  -- new lines of many documents (those of one go by fn_stock_save_new_lines)
  IF v_old = 0 THEN
    CALL sp_stock_save_new_bulk(p_guid, p_first);
    LEAVE main;
  END IF;

  -- the headers locked, by the guid key (no gap locks at read committed): a change of a header
  -- waits for these lines, and a line another session writes to these documents waits too
  SELECT COUNT(*) INTO v_heads
    FROM (SELECT DISTINCT IFNULL(guid, p_guid) AS guid FROM tmp_bill_lines) g
    STRAIGHT_JOIN tb_in_out_main h ON h.guid = g.guid FOR UPDATE;

  DROP TEMPORARY TABLE IF EXISTS tmp_stock_lines, tmp_stock_delta;
  -- in memory, with room for some 300,000 lines
  SET SESSION max_heap_table_size = GREATEST(v_heap, 268435456);
  CREATE TEMPORARY TABLE tmp_stock_lines (
    dir int(11) NOT NULL, guid varchar(50) NOT NULL, goods_id int(11), quantity decimal(20,10), amount decimal(20,10)
  ) ENGINE=MEMORY;

  -- what the stored lines changed moved, then the changes, one statement each, inside this
  -- connection's row of tb_stock_setwise, which the update and delete triggers look for
  INSERT INTO tmp_stock_lines (dir, guid, goods_id, quantity, amount)
  SELECT -1, d.guid, d.goods_id, d.quantity, d.amount
    FROM tmp_bill_lines s STRAIGHT_JOIN tb_in_out_detail d ON d.id = s.id
   WHERE s.op IN ('U', 'D') FOR UPDATE;
  INSERT INTO tb_stock_setwise (connection_id) VALUES (CONNECTION_ID());
  IF v_gone > 0 THEN
    DELETE d FROM tmp_bill_lines s STRAIGHT_JOIN tb_in_out_detail d ON d.id = s.id WHERE s.op = 'D';
  END IF;
  UPDATE tmp_bill_lines s STRAIGHT_JOIN tb_in_out_detail d ON d.id = s.id
     SET d.crater_id = s.crater_id, d.is_stop = s.is_stop, d.main_id = s.main_id, d.goods_id = s.goods_id,
         d.postion_id = s.postion_id, d.memo = s.memo, d.quantity = s.quantity, d.price = s.price, d.amount = s.amount,
         d.in_reason = s.in_reason, d.out_reason = s.out_reason, d.page_quantity = s.page_quantity,
         d.page_amount = s.page_amount, d.real_quantity = s.real_quantity, d.real_amount = s.real_amount,
         d.set_based = 1 - d.set_based
   WHERE s.op = 'U';
  DELETE FROM tb_stock_setwise WHERE connection_id = CONNECTION_ID();
  -- new lines in the order of their documents and seq, so that their ids rise in that order
  IF v_new > 0 AND v_guids = 1 THEN
    -- one document: its date read once, the lines in the order staged
    SET v_date = (SELECT create_date FROM tb_in_out_main WHERE guid = v_guid);
    INSERT INTO tb_in_out_detail (create_date, crater_id, is_stop, main_id, goods_id, postion_id, memo, guid, quantity,
                                  price, amount, in_reason, out_reason, page_quantity, page_amount, real_quantity,
                                  real_amount, set_based)
    SELECT v_date, s.crater_id, s.is_stop, s.main_id, s.goods_id, s.postion_id, s.memo, v_guid, s.quantity, s.price,
           s.amount, s.in_reason, s.out_reason, s.page_quantity, s.page_amount, s.real_quantity, s.real_amount, 1
      FROM tmp_bill_lines s WHERE s.op = 'I' ORDER BY s.seq;
    SET v_first = LAST_INSERT_ID();
  ELSEIF v_new > 0 THEN
    INSERT INTO tb_in_out_detail (create_date, crater_id, is_stop, main_id, goods_id, postion_id, memo, guid, quantity,
                                  price, amount, in_reason, out_reason, page_quantity, page_amount, real_quantity,
                                  real_amount, set_based)
    SELECT (SELECT h.create_date FROM tb_in_out_main h WHERE h.guid = IFNULL(s.guid, p_guid) ORDER BY h.id LIMIT 1),
           s.crater_id, s.is_stop, s.main_id, s.goods_id, s.postion_id, s.memo, IFNULL(s.guid, p_guid), s.quantity,
           s.price, s.amount, s.in_reason, s.out_reason, s.page_quantity, s.page_amount, s.real_quantity, s.real_amount, 1
      FROM tmp_bill_lines s WHERE s.op = 'I' ORDER BY IFNULL(s.guid, p_guid), s.seq;
    SET v_first = LAST_INSERT_ID();
  END IF;
  -- what the lines move now: their staged values, converted to the lines' columns as they were stored
  INSERT INTO tmp_stock_lines (dir, guid, goods_id, quantity, amount)
  SELECT 1, IFNULL(guid, p_guid), goods_id, quantity, amount FROM tmp_bill_lines WHERE op IN ('I', 'U');

  -- what they move per warehouse, goods and day, under every header of their guid, as sp_stock_line
  CREATE TEMPORARY TABLE tmp_stock_delta (
    day date NOT NULL, store_id int(11) NOT NULL, goods_id int(11) NOT NULL,
    iq decimal(30,10), ia decimal(30,10), oq decimal(30,10), oa decimal(30,10),
    bq decimal(30,10), ba decimal(30,10), lq decimal(30,10), la decimal(30,10),
    qs int(11), a_s int(11), moves int(11), adds int(11),
    PRIMARY KEY (day, store_id, goods_id)
  ) ENGINE=MEMORY;
  SET SESSION max_heap_table_size = v_heap;
  IF v_heads > 0 THEN
    INSERT INTO tmp_stock_delta
    SELECT x.day, x.store_id, x.goods_id, SUM(x.iq), SUM(x.ia), SUM(x.oq), SUM(x.oa), SUM(x.bq), SUM(x.ba),
           SUM(x.lq), SUM(x.la), SUM(x.qs), SUM(x.a_s), SUM(x.moves), SUM(x.moves > 0)
      FROM (
        -- receiving side: stock-in types and transfers in their in_store_id, a count's gains
        SELECT IFNULL(DATE(h.create_date), DATE('9999-12-31')) AS day, IFNULL(h.in_store_id, -1) AS store_id,
               IFNULL(l.goods_id, -1) AS goods_id,
               l.dir * IFNULL(l.quantity, 0) AS iq, l.dir * IFNULL(l.amount, 0) AS ia, 0 AS oq, 0 AS oa,
               IF(h.sign = 4, l.dir * IFNULL(l.quantity, 0), 0) AS bq, IF(h.sign = 4, l.dir * IFNULL(l.amount, 0), 0) AS ba,
               IF(h.sign = 5, -l.dir * IFNULL(l.quantity, 0), 0) AS lq, IF(h.sign = 5, -l.dir * IFNULL(l.amount, 0), 0) AS la,
               IF(l.quantity IS NULL, 0, l.dir) AS qs, IF(l.amount IS NULL, 0, l.dir) AS a_s, l.dir AS moves
          FROM tmp_stock_lines l STRAIGHT_JOIN tb_in_out_main h ON h.guid = l.guid
         WHERE h.sign BETWEEN 0 AND 9 OR h.sign = 19
            OR (h.sign = 20 AND (IFNULL(l.quantity, 0) > 0 OR (IFNULL(l.quantity, 0) = 0 AND IFNULL(l.amount, 0) >= 0)))
        UNION ALL
        -- issuing side: stock-out types and transfers in their out_store_id, a count's losses negated
        SELECT IFNULL(DATE(h.create_date), DATE('9999-12-31')), IFNULL(IF(h.sign = 20, h.in_store_id, h.out_store_id), -1),
               IFNULL(l.goods_id, -1), 0, 0,
               l.dir * IF(h.sign = 20, -IFNULL(l.quantity, 0), IFNULL(l.quantity, 0)),
               l.dir * IF(h.sign = 20, -IFNULL(l.amount, 0), IFNULL(l.amount, 0)),
               IF(h.sign = 14, -l.dir * IFNULL(l.quantity, 0), 0), IF(h.sign = 14, -l.dir * IFNULL(l.amount, 0), 0),
               IF(h.sign = 15, l.dir * IFNULL(l.quantity, 0), 0), IF(h.sign = 15, l.dir * IFNULL(l.amount, 0), 0),
               IF(l.quantity IS NULL, 0, l.dir), IF(l.amount IS NULL, 0, l.dir), l.dir
          FROM tmp_stock_lines l STRAIGHT_JOIN tb_in_out_main h ON h.guid = l.guid
         WHERE h.sign BETWEEN 10 AND 19
            OR (h.sign = 20 AND NOT (IFNULL(l.quantity, 0) > 0 OR (IFNULL(l.quantity, 0) = 0 AND IFNULL(l.amount, 0) >= 0)))
      ) x
     GROUP BY x.day, x.store_id, x.goods_id;
  END IF;

  -- the warehouses in the order of their ids, the month roll (for the lines added), the horizon:
  -- as a posting of a line
  INSERT INTO tb_stock_lock (store_id) SELECT DISTINCT store_id FROM tmp_stock_delta ORDER BY store_id
  ON DUPLICATE KEY UPDATE store_id = VALUES(store_id);
  SELECT MAX(day) INTO v_last FROM tmp_stock_delta WHERE day < '9999-12-01' AND adds > 0;
  IF v_last IS NOT NULL THEN
    SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1;
    IF v_h IS NULL OR v_h < fn_stock_target(v_last) THEN
      CALL sp_stock_roll(fn_stock_target(v_last));
    END IF;
  END IF;
  SELECT month INTO v_h FROM tb_stock_horizon WHERE id = 1 LOCK IN SHARE MODE;
  -- all on one day (a document saved without a change of its date): one delta row per warehouse
  -- and goods, which moves its rows without grouping
  SET v_one_day = (SELECT COUNT(DISTINCT day) FROM tmp_stock_delta) = 1;

  BEGIN
    DECLARE v_errno INT;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
      GET DIAGNOSTICS CONDITION 1 v_errno = MYSQL_ERRNO;
      IF v_errno = 1264 THEN
        RESIGNAL SET MESSAGE_TEXT = '货品库存超出范围：库存数量和金额的整数部分最多10位，请修改后再保存!';
      END IF;
      RESIGNAL;
    END;
    IF v_one_day THEN
      -- the rows there moved in place, the missing ones added
      UPDATE tmp_stock_delta t STRAIGHT_JOIN tb_stock_balance b ON b.store_id = t.store_id AND b.goods_id = t.goods_id
         SET b.in_quantity = b.in_quantity + t.iq, b.in_amount = b.in_amount + t.ia, b.out_quantity = b.out_quantity + t.oq,
             b.out_amount = b.out_amount + t.oa, b.borrow_quantity = b.borrow_quantity + t.bq,
             b.borrow_amount = b.borrow_amount + t.ba, b.lend_quantity = b.lend_quantity + t.lq,
             b.lend_amount = b.lend_amount + t.la, b.quantities = b.quantities + t.qs, b.amounts = b.amounts + t.a_s,
             b.moves = b.moves + t.moves;
      INSERT INTO tb_stock_balance (store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, borrow_quantity,
                                    borrow_amount, lend_quantity, lend_amount, quantities, amounts, moves)
      SELECT t.store_id, t.goods_id, t.iq, t.ia, t.oq, t.oa, t.bq, t.ba, t.lq, t.la, t.qs, t.a_s, t.moves
        FROM tmp_stock_delta t
       WHERE NOT EXISTS (SELECT 1 FROM tb_stock_balance b WHERE b.store_id = t.store_id AND b.goods_id = t.goods_id);
    ELSE
    INSERT INTO tb_stock_balance (store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, borrow_quantity,
                                  borrow_amount, lend_quantity, lend_amount, quantities, amounts, moves)
    SELECT store_id, goods_id, SUM(iq), SUM(ia), SUM(oq), SUM(oa), SUM(bq), SUM(ba), SUM(lq), SUM(la), SUM(qs), SUM(a_s),
           SUM(moves)
      FROM tmp_stock_delta GROUP BY store_id, goods_id
    ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity), in_amount = in_amount + VALUES(in_amount),
                            out_quantity = out_quantity + VALUES(out_quantity), out_amount = out_amount + VALUES(out_amount),
                            borrow_quantity = borrow_quantity + VALUES(borrow_quantity),
                            borrow_amount = borrow_amount + VALUES(borrow_amount),
                            lend_quantity = lend_quantity + VALUES(lend_quantity), lend_amount = lend_amount + VALUES(lend_amount),
                            quantities = quantities + VALUES(quantities), amounts = amounts + VALUES(amounts),
                            moves = tb_stock_balance.moves + VALUES(moves);
    END IF;
  END;
  INSERT INTO tb_stock_day (day, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
  SELECT day, store_id, goods_id, iq, ia, oq, oa, moves FROM tmp_stock_delta
  ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity), in_amount = in_amount + VALUES(in_amount),
                          out_quantity = out_quantity + VALUES(out_quantity), out_amount = out_amount + VALUES(out_amount),
                          moves = tb_stock_day.moves + VALUES(moves);
  -- every month row from the month after each day to the horizon
  SET v_span = (SELECT MAX(PERIOD_DIFF(DATE_FORMAT(v_h, '%Y%m'), DATE_FORMAT(day + INTERVAL 1 MONTH, '%Y%m')))
                  FROM tmp_stock_delta WHERE day < '9999-12-01');
  IF v_h IS NOT NULL AND v_span >= 0 AND v_one_day THEN
    INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
    SELECT DATE_FORMAT(t.day, '%Y-%m-01') + INTERVAL 1 + s.seq MONTH, t.store_id, t.goods_id, t.iq, t.ia, t.oq, t.oa, t.moves
      FROM tmp_stock_delta t JOIN seq_0_to_119999 s ON s.seq <= v_span
     WHERE t.day < '9999-12-01'
    ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity), in_amount = in_amount + VALUES(in_amount),
                            out_quantity = out_quantity + VALUES(out_quantity), out_amount = out_amount + VALUES(out_amount),
                            moves = tb_stock_month.moves + VALUES(moves);
  ELSEIF v_h IS NOT NULL AND v_span >= 0 THEN
    INSERT INTO tb_stock_month (month, store_id, goods_id, in_quantity, in_amount, out_quantity, out_amount, moves)
    SELECT DATE_FORMAT(t.day, '%Y-%m-01') + INTERVAL 1 + s.seq MONTH AS m, t.store_id, t.goods_id,
           SUM(t.iq), SUM(t.ia), SUM(t.oq), SUM(t.oa), SUM(t.moves)
      FROM tmp_stock_delta t JOIN seq_0_to_119999 s ON s.seq <= v_span
     WHERE t.day < '9999-12-01' AND DATE_FORMAT(t.day, '%Y-%m-01') + INTERVAL 1 + s.seq MONTH <= v_h
     GROUP BY m, t.goods_id, t.store_id ORDER BY m, t.goods_id, t.store_id
    ON DUPLICATE KEY UPDATE in_quantity = in_quantity + VALUES(in_quantity), in_amount = in_amount + VALUES(in_amount),
                            out_quantity = out_quantity + VALUES(out_quantity), out_amount = out_amount + VALUES(out_amount),
                            moves = tb_stock_month.moves + VALUES(moves);
  END IF;
  -- rows gone to 0, found by their whole primary key
  DELETE b FROM tmp_stock_delta t STRAIGHT_JOIN tb_stock_balance b ON b.store_id = t.store_id AND b.goods_id = t.goods_id
   WHERE t.moves < 0 AND b.moves = 0;
  DELETE d FROM tmp_stock_delta t STRAIGHT_JOIN tb_stock_day d ON d.day = t.day AND d.store_id = t.store_id AND d.goods_id = t.goods_id
   WHERE t.moves < 0 AND d.moves = 0;
  IF v_h IS NOT NULL AND v_span >= 0 THEN
    DELETE m FROM tmp_stock_delta t JOIN seq_0_to_119999 s ON s.seq <= v_span
      STRAIGHT_JOIN tb_stock_month m ON m.month = DATE_FORMAT(t.day, '%Y-%m-01') + INTERVAL 1 + s.seq MONTH
                                    AND m.goods_id = t.goods_id AND m.store_id = t.store_id
     WHERE t.moves < 0 AND t.day < '9999-12-01' AND m.moves = 0;
  END IF;
  DROP TEMPORARY TABLE tmp_stock_lines, tmp_stock_delta;
  SET p_first = v_first;
END$$

-- One statement (see fn_clear_data): stopped or failing anywhere, it leaves no line, balance or mark.
CREATE FUNCTION fn_stock_save_lines(p_guid VARCHAR(50)) RETURNS BIGINT MODIFIES SQL DATA
BEGIN
  DECLARE v_first BIGINT;
  CALL sp_stock_save_lines(p_guid, v_first);
  RETURN IFNULL(v_first, 0);
END$$

-- One statement, as fn_stock_save_lines.
CREATE FUNCTION fn_stock_save_new_lines(p_guid VARCHAR(50)) RETURNS BIGINT MODIFIES SQL DATA
BEGIN
  DECLARE v_first BIGINT;
  CALL sp_stock_save_new_lines(p_guid, v_first);
  RETURN IFNULL(v_first, 0);
END$$

-- Applies tmp_bill_lines to the document p_guid (and the documents its rows name) and returns the
-- id of each new line, in the order of their documents' guids and their seq (for one document, the
-- order staged); tmp_bill_lines stays as it was.
CREATE PROCEDURE sp_save_bill_lines(IN p_guid VARCHAR(50))
  SQL SECURITY DEFINER
BEGIN
  DECLARE v_first BIGINT;
  DECLARE v_rows INT;
  DECLARE v_new INT;
  DECLARE v_low VARCHAR(50);
  DECLARE v_high VARCHAR(50);
  -- new lines of one document, the common save, go the short way; every other save is checked
  -- and written by fn_stock_save_lines
  SELECT COUNT(*), IFNULL(SUM(op = 'I' AND IFNULL(guid, p_guid) IS NOT NULL), 0), MIN(IFNULL(guid, p_guid)),
         MAX(IFNULL(guid, p_guid))
    INTO v_rows, v_new, v_low, v_high FROM tmp_bill_lines;
  IF v_rows > 0 AND v_new = v_rows AND v_low = v_high THEN
    SET v_first = fn_stock_save_new_lines(v_low);
  ELSE
    SET v_first = fn_stock_save_lines(p_guid);
  END IF;
  -- the new lines are those of their documents from the first id on, their ids rising in the
  -- order they were written: ids given after it, and the headers' locks keep every other writer
  -- of these documents waiting; read here, outside the statement, without locks
  IF v_low = v_high THEN
    SELECT id FROM tb_in_out_detail WHERE v_first > 0 AND guid = v_low AND id >= v_first ORDER BY id;
  ELSE
    SELECT d.id
      FROM (SELECT DISTINCT IFNULL(guid, p_guid) AS guid FROM tmp_bill_lines WHERE op = 'I') g
      STRAIGHT_JOIN tb_in_out_detail d ON d.guid = g.guid AND d.id >= v_first
     WHERE v_first > 0
     ORDER BY d.id;
  END IF;
END$$

-- ---------------------------------------------------------------- stored procedures
-- Stock of a goods in a warehouse: its tb_store_begin row, plus lines of stock-in documents
-- (sign 0-9) into in_store_id, less lines of stock-out documents (10-18) from out_store_id;
-- a transfer (19) moves its lines from out_store_id to in_store_id; a stock count (20) adds its
-- signed differences to in_store_id. Warehouse 0, category "0" and goods 0 mean all.
-- A category code takes the goods of that category and every category below it.
-- They read the kept balances above, never the document lines, except the movements of
-- sp_store_mx's period.

CREATE PROCEDURE sp_store_goods(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT)
BEGIN
  DECLARE v_store INT DEFAULT IFNULL(p_store, 0);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, 0);
  DECLARE v_class VARCHAR(50) DEFAULT IFNULL(p_class, '');
  DECLARE v_all_class BOOL DEFAULT v_class = '' OR v_class = '0';
  DECLARE v_heap BIGINT UNSIGNED DEFAULT @@SESSION.max_heap_table_size;
  DECLARE v_rows BIGINT DEFAULT 0;
  DECLARE v_missing BOOL DEFAULT FALSE;

  IF v_goods = 0 THEN
    -- many rows: a fresh table empties it without a long delete; in memory, with room for many
    -- times the balance rows it may take (the server's estimate of their number)
    DROP TEMPORARY TABLE IF EXISTS temp_store_goods;
    SELECT IFNULL(MAX(TABLE_ROWS), 0) INTO v_rows FROM information_schema.TABLES
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'tb_stock_balance';
    SET v_missing = TRUE;
  ELSE
    -- one goods (a document line's stock check): the table stays, its rows go
    BEGIN
      DECLARE CONTINUE HANDLER FOR SQLSTATE '42S02' SET v_missing = TRUE;
      DELETE FROM temp_store_goods;
    END;
  END IF;
  IF v_missing THEN
    SET SESSION max_heap_table_size = GREATEST(v_heap, 268435456, 512 * v_rows);
    CREATE TEMPORARY TABLE temp_store_goods (
      id int(11) NOT NULL AUTO_INCREMENT,
      goods_id int(11) DEFAULT NULL,
      store_id int(11) DEFAULT NULL,
      quantity decimal(20,10) DEFAULT NULL,
      amount decimal(20,10) DEFAULT NULL,
      PRIMARY KEY (id)
    ) ENGINE=MEMORY AUTO_INCREMENT=103 DEFAULT CHARSET=utf8;
    SET SESSION max_heap_table_size = v_heap;
  END IF;

  IF v_goods <> 0 THEN
    -- ids from 103 in the order of the warehouses, as in a fresh table
    IF v_all_class OR EXISTS (SELECT 1 FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
                               WHERE g.id = v_goods AND LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class) THEN
      INSERT INTO temp_store_goods (id, goods_id, store_id, quantity, amount)
      SELECT 102 + ROW_NUMBER() OVER (ORDER BY b.store_id), NULLIF(b.goods_id, -1), NULLIF(b.store_id, -1),
             b.stock_quantity, b.stock_amount
        FROM tb_stock_balance b
       WHERE (v_store = 0 OR b.store_id = v_store) AND b.goods_id = v_goods AND b.held;
    END IF;
  ELSEIF v_all_class THEN
    INSERT INTO temp_store_goods (goods_id, store_id, quantity, amount)
    SELECT NULLIF(b.goods_id, -1), NULLIF(b.store_id, -1), b.stock_quantity, b.stock_amount
      FROM tb_stock_balance b
     WHERE (v_store = 0 OR b.store_id = v_store) AND b.held;
  ELSE
    INSERT INTO temp_store_goods (goods_id, store_id, quantity, amount)
    SELECT NULLIF(b.goods_id, -1), NULLIF(b.store_id, -1), b.stock_quantity, b.stock_amount
      FROM tb_stock_balance b
     WHERE (v_store = 0 OR b.store_id = v_store) AND b.held
       AND b.goods_id IN (SELECT g.id FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
                           WHERE LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class);
  END IF;
END$$

CREATE PROCEDURE sp_get_goods_store(IN storeId INT, IN goodsId INT,
                                    OUT totalQuantity DOUBLE, OUT totalAmount DOUBLE)
BEGIN
  SELECT IFNULL(SUM(b.begin_quantity + b.in_quantity - b.out_quantity), 0),
         IFNULL(SUM(b.begin_amount + b.in_amount - b.out_amount), 0)
    INTO totalQuantity, totalAmount
    FROM tb_stock_balance b
   WHERE b.store_id = storeId AND b.goods_id = goodsId;
END$$

-- Summary of a period [p_first, p_after) per goods over the chosen warehouses:
-- start = opening stock and every movement before p_first; in = what adds to a chosen
-- warehouse; out = what takes from one (as positive figures); end = start + in - out.
-- A stock-count line is a receipt when its quantity difference is positive (or zero with a
-- non-negative amount difference), else an issue of the negated difference.
-- Movements before a day: the latest month row at or before it and the days from there on.
CREATE PROCEDURE sp_store_hz(IN p_first DATE, IN p_after DATE, IN p_store INT, IN p_class VARCHAR(50),
                             IN p_goods INT)
BEGIN
  DECLARE v_store INT DEFAULT IFNULL(p_store, 0);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, 0);
  DECLARE v_class VARCHAR(50) DEFAULT IFNULL(p_class, '');
  DECLARE v_all_class BOOL DEFAULT v_class = '' OR v_class = '0';
  DECLARE k1 DATE;
  DECLARE k2 DATE;
  DECLARE v_split INT;
  DECLARE v_from DATE;
  DECLARE v_lo DATE;

  DROP TEMPORARY TABLE IF EXISTS temp_store_hz2;
  CREATE TEMPORARY TABLE temp_store_hz2 (
    id int(11) NOT NULL AUTO_INCREMENT,
    goods_id int(11) DEFAULT NULL,
    store_id int(11) DEFAULT NULL,
    start_quantity decimal(20,10) DEFAULT NULL,
    start_amount decimal(20,10) DEFAULT NULL,
    in_quantity decimal(20,10) DEFAULT NULL,
    in_amount decimal(20,10) DEFAULT NULL,
    out_quantity decimal(20,10) DEFAULT NULL,
    end_quantity decimal(20,10) DEFAULT NULL,
    end_amount decimal(20,10) DEFAULT NULL,
    out_amount decimal(20,10) DEFAULT NULL,
    sign int(11) DEFAULT NULL,
    PRIMARY KEY (id)
  ) ENGINE=InnoDB AUTO_INCREMENT=703 DEFAULT CHARSET=utf8;

  SELECT MAX(month) INTO k1 FROM tb_stock_month WHERE month <= p_first;
  SELECT MAX(month) INTO k2 FROM tb_stock_month WHERE month <= p_after;
  -- with one month row for both days the period is read from the days alone
  SET v_split = NOT (k1 <=> k2);
  SET v_from = IF(v_split, IFNULL(k2, '1000-01-01'), p_first);

  SET v_lo = IFNULL(k1, '1000-01-01');
  -- each source summed per goods in the order of its key, then joined by goods: every goods with
  -- a month or day row has a balance row, so the balance's goods take them all
  INSERT INTO temp_store_hz2 (goods_id, store_id, start_quantity, start_amount, in_quantity, in_amount,
                              out_quantity, end_quantity, end_amount, out_amount)
  SELECT NULLIF(t.goods_id, -1), v_store, t.sq, t.sa, t.iq, t.ia, t.oq, t.sq + t.iq - t.oq, t.sa + t.ia - t.oa, t.oa
    FROM (
      SELECT b.goods_id,
             b.q + IFNULL(p.iq - p.oq, 0) + IFNULL(pd.iq - pd.oq, 0) AS sq,
             b.a + IFNULL(p.ia - p.oa, 0) + IFNULL(pd.ia - pd.oa, 0) AS sa,
             IFNULL(q.iq, 0) + IFNULL(qd.iq, 0) - v_split * (IFNULL(p.iq, 0) + IFNULL(pd.iq, 0)) AS iq,
             IFNULL(q.ia, 0) + IFNULL(qd.ia, 0) - v_split * (IFNULL(p.ia, 0) + IFNULL(pd.ia, 0)) AS ia,
             IFNULL(q.oq, 0) + IFNULL(qd.oq, 0) - v_split * (IFNULL(p.oq, 0) + IFNULL(pd.oq, 0)) AS oq,
             IFNULL(q.oa, 0) + IFNULL(qd.oa, 0) - v_split * (IFNULL(p.oa, 0) + IFNULL(pd.oa, 0)) AS oa
        FROM (
          -- opening stock
          SELECT goods_id, SUM(begin_quantity) AS q, SUM(begin_amount) AS a
            FROM tb_stock_balance
           WHERE (v_store = 0 OR store_id = v_store) AND (v_goods = 0 OR goods_id = v_goods)
           GROUP BY goods_id) b
        -- before p_first: into the opening balance, and out of the period when it is split
        LEFT JOIN (
          SELECT goods_id, SUM(in_quantity) AS iq, SUM(in_amount) AS ia, SUM(out_quantity) AS oq, SUM(out_amount) AS oa
            FROM tb_stock_month
           WHERE month = k1 AND (v_store = 0 OR store_id = v_store) AND (v_goods = 0 OR goods_id = v_goods)
           GROUP BY goods_id) p ON p.goods_id = b.goods_id
        LEFT JOIN (
          SELECT goods_id, SUM(in_quantity) AS iq, SUM(in_amount) AS ia, SUM(out_quantity) AS oq, SUM(out_amount) AS oa
            FROM tb_stock_day
           WHERE day >= v_lo AND day < p_first
             AND (v_store = 0 OR store_id = v_store) AND (v_goods = 0 OR goods_id = v_goods)
           GROUP BY goods_id) pd ON pd.goods_id = b.goods_id
        -- before p_after
        LEFT JOIN (
          SELECT goods_id, SUM(in_quantity) AS iq, SUM(in_amount) AS ia, SUM(out_quantity) AS oq, SUM(out_amount) AS oa
            FROM tb_stock_month
           WHERE v_split AND month = k2 AND (v_store = 0 OR store_id = v_store) AND (v_goods = 0 OR goods_id = v_goods)
           GROUP BY goods_id) q ON q.goods_id = b.goods_id
        LEFT JOIN (
          SELECT goods_id, SUM(in_quantity) AS iq, SUM(in_amount) AS ia, SUM(out_quantity) AS oq, SUM(out_amount) AS oa
            FROM tb_stock_day
           WHERE day >= v_from AND day < p_after
             AND (v_store = 0 OR store_id = v_store) AND (v_goods = 0 OR goods_id = v_goods)
           GROUP BY goods_id) qd ON qd.goods_id = b.goods_id
    ) t
   WHERE (t.sq <> 0 OR t.sa <> 0 OR t.iq <> 0 OR t.ia <> 0 OR t.oq <> 0 OR t.oa <> 0)
     AND (v_all_class OR t.goods_id IN (
           SELECT g.id FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
            WHERE LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class))
   ORDER BY t.goods_id;
END$$

-- One row per movement of the period in the chosen warehouses, in the order of time (date,
-- then line; a transfer's issue before its receipt), with the balance after it, running per
-- goods over the chosen warehouses from the opening balance of the period.
CREATE PROCEDURE sp_store_mx(IN p_first DATE, IN p_after DATE, IN p_store INT, IN p_class VARCHAR(50),
                             IN p_goods INT)
BEGIN
  DECLARE v_store INT DEFAULT IFNULL(p_store, 0);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, 0);
  DECLARE v_class VARCHAR(50) DEFAULT IFNULL(p_class, '');
  DECLARE v_all_class BOOL DEFAULT v_class = '' OR v_class = '0';
  DECLARE k1 DATE;

  -- private to this connection: hides the server table of the same name
  DROP TEMPORARY TABLE IF EXISTS tb_store_mx;
  CREATE TEMPORARY TABLE tb_store_mx (
    id int(11) NOT NULL AUTO_INCREMENT,
    goods_id int(11) DEFAULT NULL,
    store_id int(11) DEFAULT NULL,
    reason varchar(20) DEFAULT NULL,
    create_date datetime DEFAULT NULL,
    bill_no varchar(30) DEFAULT NULL,
    customer varchar(50) DEFAULT NULL,
    quantity decimal(20,10) DEFAULT NULL,
    amount decimal(20,10) DEFAULT NULL,
    creator varchar(30) DEFAULT NULL,
    store_name varchar(30) DEFAULT NULL,
    original_bill_no varchar(30) DEFAULT NULL,
    memo varchar(255) DEFAULT NULL,
    emp_name varchar(30) DEFAULT NULL,
    detail_memo varchar(50) DEFAULT NULL,
    sign int(11) DEFAULT NULL,
    in_quantity decimal(20,10) DEFAULT NULL,
    in_amount decimal(20,10) DEFAULT NULL,
    out_quantity decimal(20,10) DEFAULT NULL,
    out_amount decimal(20,10) DEFAULT NULL,
    depart varchar(50) DEFAULT NULL,
    PRIMARY KEY (id)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

  SELECT MAX(month) INTO k1 FROM tb_stock_month WHERE month <= p_first;

  INSERT INTO tb_store_mx (goods_id, store_id, reason, create_date, bill_no, customer, quantity, amount,
                           creator, store_name, original_bill_no, memo, emp_name, detail_memo, sign,
                           in_quantity, in_amount, out_quantity, out_amount, depart)
  SELECT m.goods_id, m.store_id, m.reason, h.create_date, h.bill_no, cu.customer_name,
         IFNULL(o.q, 0) + SUM(m.iq - m.oq) OVER (PARTITION BY m.goods_id
                                                ORDER BY h.create_date, m.line_id, m.side
                                                ROWS UNBOUNDED PRECEDING),
         IFNULL(o.a, 0) + SUM(m.ia - m.oa) OVER (PARTITION BY m.goods_id
                                                ORDER BY h.create_date, m.line_id, m.side
                                                ROWS UNBOUNDED PRECEDING),
         cr.emp_name, st.store_name, h.original_bill_no, h.memo, em.emp_name, d.memo, h.sign,
         m.iq, m.ia, m.oq, m.oa, dp.depart_name
    FROM (
      -- issuing side (side 0): stock-out lines, transfers out, negative count differences
      SELECT d.id AS line_id, h.id AS main_id, d.goods_id, 0 AS side,
             IF(h.sign = 20, h.in_store_id, h.out_store_id) AS store_id,
             IF(h.sign = 20, d.in_reason, d.out_reason) AS reason,
             0 AS iq, 0 AS ia,
             IF(h.sign = 20, -IFNULL(d.quantity, 0), IFNULL(d.quantity, 0)) AS oq,
             IF(h.sign = 20, -IFNULL(d.amount, 0), IFNULL(d.amount, 0)) AS oa
        FROM tb_in_out_detail d
        JOIN tb_in_out_main h ON h.guid = d.guid
       WHERE h.create_date >= p_first AND h.create_date < p_after
         AND (v_goods = 0 OR (d.goods_id = v_goods AND d.create_date >= p_first AND d.create_date < p_after))
         AND ((h.sign BETWEEN 10 AND 19 AND (v_store = 0 OR h.out_store_id = v_store))
              OR (h.sign = 20 AND (v_store = 0 OR h.in_store_id = v_store)
                  AND NOT (IFNULL(d.quantity, 0) > 0
                           OR (IFNULL(d.quantity, 0) = 0 AND IFNULL(d.amount, 0) >= 0))))
      UNION ALL
      -- receiving side (side 1): stock-in lines, transfers in, positive count differences
      SELECT d.id, h.id, d.goods_id, 1, h.in_store_id, d.in_reason,
             IFNULL(d.quantity, 0), IFNULL(d.amount, 0), 0, 0
        FROM tb_in_out_detail d
        JOIN tb_in_out_main h ON h.guid = d.guid
       WHERE h.create_date >= p_first AND h.create_date < p_after
         AND (v_goods = 0 OR (d.goods_id = v_goods AND d.create_date >= p_first AND d.create_date < p_after))
         AND (v_store = 0 OR h.in_store_id = v_store)
         AND (h.sign BETWEEN 0 AND 9 OR h.sign = 19
              OR (h.sign = 20 AND (IFNULL(d.quantity, 0) > 0
                                   OR (IFNULL(d.quantity, 0) = 0 AND IFNULL(d.amount, 0) >= 0))))
    ) m
    JOIN tb_in_out_main h ON h.id = m.main_id
    JOIN tb_in_out_detail d ON d.id = m.line_id
    LEFT JOIN (
      -- opening balance of the period per goods over the chosen warehouses
      SELECT x.goods_id, SUM(x.q) AS q, SUM(x.a) AS a
        FROM (
          SELECT b.goods_id, b.begin_quantity AS q, b.begin_amount AS a
            FROM tb_stock_balance b
           WHERE (v_store = 0 OR b.store_id = v_store) AND (v_goods = 0 OR b.goods_id = v_goods)
             AND (b.begin_quantity <> 0 OR b.begin_amount <> 0)
          UNION ALL
          SELECT s.goods_id, s.in_quantity - s.out_quantity, s.in_amount - s.out_amount
            FROM tb_stock_month s
           WHERE s.month = k1 AND (v_store = 0 OR s.store_id = v_store) AND (v_goods = 0 OR s.goods_id = v_goods)
          UNION ALL
          SELECT s.goods_id, s.in_quantity - s.out_quantity, s.in_amount - s.out_amount
            FROM tb_stock_day s
           WHERE s.day >= IFNULL(k1, '1000-01-01') AND s.day < p_first
             AND (v_store = 0 OR s.store_id = v_store) AND (v_goods = 0 OR s.goods_id = v_goods)
        ) x
       GROUP BY x.goods_id
    ) o ON o.goods_id = m.goods_id
    LEFT JOIN tb_customer cu ON cu.id = h.customer_id
    LEFT JOIN tb_employee cr ON cr.id = h.crater_id
    LEFT JOIN tb_employee em ON em.id = h.emp_id
    LEFT JOIN tb_depart dp ON dp.id = h.depart_id
    LEFT JOIN tb_store st ON st.id = m.store_id
   WHERE v_all_class OR m.goods_id IN (
           SELECT g.id FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
            WHERE LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class)
   ORDER BY h.create_date, m.line_id, m.side;
END$$

-- Shared by the two loan procedures: per goods and warehouse, the kept loan figure p_which
-- (0: borrowed in (4) less given back (14); 1: lent out (15) less returned (5)). Stock-in types
-- count in their in_store_id, stock-out types in their out_store_id.
CREATE PROCEDURE sp_borrow_goods_fill(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT, IN p_which INT)
BEGIN
  DECLARE v_store INT DEFAULT IFNULL(p_store, 0);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, 0);
  DECLARE v_class VARCHAR(50) DEFAULT IFNULL(p_class, '');
  DECLARE v_all_class BOOL DEFAULT v_class = '' OR v_class = '0';

  -- private to this connection: hides the server table of the same name
  DROP TEMPORARY TABLE IF EXISTS tb_borrow_goods;
  CREATE TEMPORARY TABLE tb_borrow_goods (
    id int(11) NOT NULL AUTO_INCREMENT,
    goods_id int(11) DEFAULT NULL,
    store_id int(11) DEFAULT NULL,
    quantity decimal(20,10) DEFAULT NULL,
    amount decimal(20,10) DEFAULT NULL,
    PRIMARY KEY (id)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

  INSERT INTO tb_borrow_goods (goods_id, store_id, quantity, amount)
  SELECT NULLIF(t.goods_id, -1), NULLIF(t.store_id, -1), t.q, t.a
    FROM (SELECT b.goods_id, b.store_id, IF(p_which = 0, b.borrow_quantity, b.lend_quantity) AS q,
                 IF(p_which = 0, b.borrow_amount, b.lend_amount) AS a
            FROM tb_stock_balance b
           WHERE (v_store = 0 OR b.store_id = v_store) AND (v_goods = 0 OR b.goods_id = v_goods)) t
   WHERE (t.q <> 0 OR t.a <> 0)
     AND (v_all_class OR t.goods_id IN (
           SELECT g.id FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
            WHERE LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class))
   ORDER BY t.goods_id, t.store_id;
END$$

-- Goods borrowed in: borrowed (4) less given back (14).
CREATE PROCEDURE sp_get_borrow_in(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT)
BEGIN
  CALL sp_borrow_goods_fill(p_store, p_class, p_goods, 0);
END$$

-- Goods lent out: lent (15) less returned (5).
CREATE PROCEDURE sp_get_borrow_out(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT)
BEGIN
  CALL sp_borrow_goods_fill(p_store, p_class, p_goods, 1);
END$$

DELIMITER ;

-- ---------------------------------------------------------------- seed rows

INSERT INTO tb_stock_horizon (id, month) VALUES (1, NULL);

INSERT INTO tb_role (id, role_no, role_name, create_date, is_stop, del)
VALUES (1, '001', '管理员', NOW(), 0, 0);

INSERT INTO tb_goods_class (class_no, class_name, parent_id, create_date, is_stop, del)
VALUES ('000', '全部', NULL, NOW(), 0, 0);
INSERT INTO tb_customer_class (class_no, class_name, parent_id, create_date, is_stop, del)
VALUES ('000', '全部', NULL, NOW(), 0, 0);

INSERT INTO tb_company (company_name, create_date, quantity_size, price_size, amount_size,
                        CGYK_mark, XSTH_mark, SCYK_mark, TLYK_mark, JHYK_mark, JCHY_mark, CGTH_mark,
                        XSCH_mark, SCCK_mark, LLCK_mark, JYHC_mark, JHCK_mark, KCPD_mark, CKDB_mark)
VALUES ('我的公司', NOW(), 2, 2, 2,
        'CGYK', 'XSTK', 'SCYK', 'TLYK', 'JHYK', 'HHYK', 'CGTK',
        'XSCK', 'SCCK', 'LLCK', 'JHTK', 'JHCK', 'KCPD', 'CKDB');

INSERT INTO tb_employee (emp_no, emp_name, pym, create_date, is_stop, del)
VALUES ('admin', '管理员', 'GLY', NOW(), 0, 0),
       ('test', '测试用户', 'CSYH', NOW(), 0, 0);

-- every caption whose window or dialog is opened after a can_read test, and "单据查询", the
-- caption under which the document search prints and exports
INSERT INTO tb_module (module_name) VALUES
  ('公司信息'), ('仓库'), ('部门'), ('职员'), ('计量单位'), ('往来单位'), ('货品'), ('期初库存'),
  ('用户角色'), ('用户'),
  ('采购入库'), ('销售退货'), ('生产入库'), ('退料入库'), ('借货入库'), ('借出还入'),
  ('采购退货'), ('销售出库'), ('生产出库'), ('领料出库'), ('借入还出'), ('借货出库'),
  ('库存盘点'), ('仓库调拨'),
  ('货品库存表'), ('货品库存报警表'), ('货品收发汇总表'), ('货品收发明细表'),
  ('供应商采购汇总表'), ('供应商采购明细表'), ('货品采购汇总表'), ('货品采购明细表'),
  ('客户销售汇总表'), ('客户销售明细表'), ('货品销售汇总表'), ('货品销售明细表'),
  ('部门生产汇总表'), ('部门生产明细表'), ('产品入库汇总表'), ('产品入库明细表'),
  ('部门领料汇总表'), ('部门领料明细表'), ('货品领用汇总表'), ('货品领用明细表'),
  ('借进货品查询'), ('借出货品查询'), ('查找单据'), ('单据查询'), ('操作日志'), ('清除数据');
