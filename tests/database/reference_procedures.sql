-- The stock procedures as they were before the kept balances: every figure worked out from the
-- opening stock and all document lines. Tests compare the procedures with them.
DELIMITER $$

CREATE PROCEDURE ref_store_goods(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT)
BEGIN
  DECLARE v_store INT DEFAULT IFNULL(p_store, 0);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, 0);
  DECLARE v_class VARCHAR(50) DEFAULT IFNULL(p_class, '');
  DECLARE v_all_class BOOL DEFAULT v_class = '' OR v_class = '0';

  -- a fresh table of the client's shape empties it without a long delete
  DROP TEMPORARY TABLE IF EXISTS temp_store_goods;
  CREATE TEMPORARY TABLE temp_store_goods (
    id int(11) NOT NULL AUTO_INCREMENT,
    goods_id int(11) DEFAULT NULL,
    store_id int(11) DEFAULT NULL,
    quantity decimal(20,10) DEFAULT NULL,
    amount decimal(20,10) DEFAULT NULL,
    PRIMARY KEY (id)
  ) ENGINE=InnoDB AUTO_INCREMENT=103 DEFAULT CHARSET=utf8;

  IF v_goods <> 0 THEN
    -- one goods: its lines through the goods index; a transfer line also counts on its issuing side
    INSERT INTO temp_store_goods (goods_id, store_id, quantity, amount)
    SELECT m.goods_id, m.store_id, SUM(m.quantity), SUM(m.amount)
      FROM (
        SELECT d.goods_id, IF(h.sign BETWEEN 10 AND 18, h.out_store_id, h.in_store_id) AS store_id,
               IF(h.sign BETWEEN 10 AND 18, -d.quantity, d.quantity) AS quantity,
               IF(h.sign BETWEEN 10 AND 18, -d.amount, d.amount) AS amount
          FROM tb_in_out_detail d
          JOIN tb_in_out_main h ON h.guid = d.guid
         WHERE d.goods_id = v_goods AND h.sign BETWEEN 0 AND 20
        UNION ALL
        SELECT d.goods_id, h.out_store_id, -d.quantity, -d.amount
          FROM tb_in_out_detail d
          JOIN tb_in_out_main h ON h.guid = d.guid
         WHERE d.goods_id = v_goods AND h.sign = 19
        UNION ALL
        SELECT b.goods_id, b.store_id, b.quantity, b.amount
          FROM tb_store_begin b
         WHERE b.goods_id = v_goods
      ) m
     WHERE (v_store = 0 OR m.store_id = v_store)
       AND (v_all_class OR m.goods_id IN (
             SELECT g.id FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
              WHERE LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class))
     GROUP BY m.goods_id, m.store_id
    HAVING SUM(m.quantity) IS NOT NULL OR SUM(m.amount) <> 0;
  ELSE
    -- every goods: one grouped pass over the lines by goods and main side, the transfers
    -- once more by their issuing side, and the opening stock; then summed per pair.
    -- Headers first, their lines by guid: cheaper than walking the lines by goods.
    INSERT INTO temp_store_goods (goods_id, store_id, quantity, amount)
    SELECT m.goods_id, m.store_id, SUM(m.quantity), SUM(m.amount)
      FROM (
        SELECT d.goods_id, IF(h.sign BETWEEN 10 AND 18, h.out_store_id, h.in_store_id) AS store_id,
               SUM(IF(h.sign BETWEEN 10 AND 18, -d.quantity, d.quantity)) AS quantity,
               SUM(IF(h.sign BETWEEN 10 AND 18, -d.amount, d.amount)) AS amount
          FROM tb_in_out_main h
          STRAIGHT_JOIN tb_in_out_detail d ON d.guid = h.guid
         WHERE h.sign BETWEEN 0 AND 20
         GROUP BY d.goods_id, store_id
        UNION ALL
        SELECT d.goods_id, h.out_store_id, -SUM(d.quantity), -SUM(d.amount)
          FROM tb_in_out_main h
          STRAIGHT_JOIN tb_in_out_detail d ON d.guid = h.guid
         WHERE h.sign = 19
         GROUP BY d.goods_id, h.out_store_id
        UNION ALL
        SELECT b.goods_id, b.store_id, b.quantity, b.amount
          FROM tb_store_begin b
      ) m
     WHERE (v_store = 0 OR m.store_id = v_store)
       AND (v_all_class OR m.goods_id IN (
             SELECT g.id FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
              WHERE LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class))
     GROUP BY m.goods_id, m.store_id
    HAVING SUM(m.quantity) IS NOT NULL OR SUM(m.amount) <> 0
     ORDER BY NULL;
  END IF;
END$$

CREATE PROCEDURE ref_get_goods_store(IN storeId INT, IN goodsId INT,
                                    OUT totalQuantity DOUBLE, OUT totalAmount DOUBLE)
BEGIN
  SELECT IFNULL(SUM(m.quantity), 0), IFNULL(SUM(m.amount), 0)
    INTO totalQuantity, totalAmount
    FROM (
      SELECT SUM(CASE WHEN h.sign BETWEEN 10 AND 18 THEN IF(h.out_store_id = storeId, -d.quantity, 0)
                      WHEN h.sign = 19 THEN IF(h.in_store_id = storeId, d.quantity, 0)
                                          - IF(h.out_store_id = storeId, d.quantity, 0)
                      ELSE IF(h.in_store_id = storeId, d.quantity, 0) END) AS quantity,
             SUM(CASE WHEN h.sign BETWEEN 10 AND 18 THEN IF(h.out_store_id = storeId, -d.amount, 0)
                      WHEN h.sign = 19 THEN IF(h.in_store_id = storeId, d.amount, 0)
                                          - IF(h.out_store_id = storeId, d.amount, 0)
                      ELSE IF(h.in_store_id = storeId, d.amount, 0) END) AS amount
        FROM tb_in_out_detail d
        JOIN tb_in_out_main h ON h.guid = d.guid
       WHERE d.goods_id = goodsId AND h.sign BETWEEN 0 AND 20
         AND (h.in_store_id = storeId OR h.out_store_id = storeId)
      UNION ALL
      SELECT b.quantity, b.amount
        FROM tb_store_begin b
       WHERE b.store_id = storeId AND b.goods_id = goodsId
    ) m;
END$$

-- Summary of a period [p_first, p_after) per goods over the chosen warehouses:
-- start = opening stock and every movement before p_first; in = what adds to a chosen
-- warehouse; out = what takes from one (as positive figures); end = start + in - out.
-- A stock-count line is a receipt when its quantity difference is positive (or zero with a
-- non-negative amount difference), else an issue of the negated difference.
CREATE PROCEDURE ref_store_hz(IN p_first DATE, IN p_after DATE, IN p_store INT, IN p_class VARCHAR(50),
                             IN p_goods INT)
BEGIN
  DECLARE v_store INT DEFAULT IFNULL(p_store, 0);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, 0);
  DECLARE v_class VARCHAR(50) DEFAULT IFNULL(p_class, '');
  DECLARE v_all_class BOOL DEFAULT v_class = '' OR v_class = '0';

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

  INSERT INTO temp_store_hz2 (goods_id, store_id, start_quantity, start_amount, in_quantity, in_amount,
                              out_quantity, end_quantity, end_amount, out_amount)
  SELECT t.goods_id, v_store, t.sq, t.sa, t.iq, t.ia, t.oq, t.sq + t.iq - t.oq, t.sa + t.ia - t.oa, t.oa
    FROM (
      SELECT x.goods_id, SUM(x.sq) AS sq, SUM(x.sa) AS sa, SUM(x.iq) AS iq, SUM(x.ia) AS ia,
             SUM(x.oq) AS oq, SUM(x.oa) AS oa
        FROM (
          SELECT s.goods_id,
                 SUM(IF(s.in_period, 0, s.iq - s.oq)) AS sq, SUM(IF(s.in_period, 0, s.ia - s.oa)) AS sa,
                 SUM(IF(s.in_period, s.iq, 0)) AS iq, SUM(IF(s.in_period, s.ia, 0)) AS ia,
                 SUM(IF(s.in_period, s.oq, 0)) AS oq, SUM(IF(s.in_period, s.oa, 0)) AS oa
            FROM (
              SELECT l.goods_id, l.in_period,
                     IF(l.in_side, l.q, 0) AS iq, IF(l.in_side, l.a, 0) AS ia,
                     IF(l.out_side, IF(l.sign = 20, -l.q, l.q), 0) AS oq,
                     IF(l.out_side, IF(l.sign = 20, -l.a, l.a), 0) AS oa
                FROM (
                  SELECT k.goods_id, k.in_period, k.sign, k.q, k.a,
                         ((k.sign BETWEEN 0 AND 9 OR k.sign = 19) AND k.at_in)
                           OR (k.sign = 20 AND k.at_in AND k.count_in) AS in_side,
                         (k.sign BETWEEN 10 AND 19 AND k.at_out)
                           OR (k.sign = 20 AND k.at_in AND NOT k.count_in) AS out_side
                    FROM (
                      SELECT d.goods_id, h.sign, h.create_date >= p_first AS in_period,
                             IFNULL(d.quantity, 0) AS q, IFNULL(d.amount, 0) AS a,
                             (v_store = 0 OR h.in_store_id = v_store) AS at_in,
                             (v_store = 0 OR h.out_store_id = v_store) AS at_out,
                             (IFNULL(d.quantity, 0) > 0
                               OR (IFNULL(d.quantity, 0) = 0 AND IFNULL(d.amount, 0) >= 0)) AS count_in
                        FROM tb_in_out_detail d
                        JOIN tb_in_out_main h ON h.guid = d.guid
                       WHERE h.sign BETWEEN 0 AND 20 AND h.create_date < p_after
                         AND (v_goods = 0 OR d.goods_id = v_goods)
                    ) k
                ) l
            ) s
           GROUP BY s.goods_id
          UNION ALL
          SELECT b.goods_id, SUM(IFNULL(b.quantity, 0)), SUM(IFNULL(b.amount, 0)), 0, 0, 0, 0
            FROM tb_store_begin b
           WHERE (v_store = 0 OR b.store_id = v_store) AND (v_goods = 0 OR b.goods_id = v_goods)
           GROUP BY b.goods_id
        ) x
       GROUP BY x.goods_id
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
CREATE PROCEDURE ref_store_mx(IN p_first DATE, IN p_after DATE, IN p_store INT, IN p_class VARCHAR(50),
                             IN p_goods INT)
BEGIN
  DECLARE v_store INT DEFAULT IFNULL(p_store, 0);
  DECLARE v_goods INT DEFAULT IFNULL(p_goods, 0);
  DECLARE v_class VARCHAR(50) DEFAULT IFNULL(p_class, '');
  DECLARE v_all_class BOOL DEFAULT v_class = '' OR v_class = '0';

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
         AND (v_goods = 0 OR d.goods_id = v_goods)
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
         AND (v_goods = 0 OR d.goods_id = v_goods)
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
          SELECT d.goods_id,
                 SUM(CASE WHEN h.sign BETWEEN 10 AND 18 THEN IF(v_store = 0 OR h.out_store_id = v_store, -IFNULL(d.quantity, 0), 0)
                          WHEN h.sign = 19 THEN IF(v_store = 0 OR h.in_store_id = v_store, IFNULL(d.quantity, 0), 0)
                                              - IF(v_store = 0 OR h.out_store_id = v_store, IFNULL(d.quantity, 0), 0)
                          ELSE IF(v_store = 0 OR h.in_store_id = v_store, IFNULL(d.quantity, 0), 0) END) AS q,
                 SUM(CASE WHEN h.sign BETWEEN 10 AND 18 THEN IF(v_store = 0 OR h.out_store_id = v_store, -IFNULL(d.amount, 0), 0)
                          WHEN h.sign = 19 THEN IF(v_store = 0 OR h.in_store_id = v_store, IFNULL(d.amount, 0), 0)
                                              - IF(v_store = 0 OR h.out_store_id = v_store, IFNULL(d.amount, 0), 0)
                          ELSE IF(v_store = 0 OR h.in_store_id = v_store, IFNULL(d.amount, 0), 0) END) AS a
            FROM tb_in_out_detail d
            JOIN tb_in_out_main h ON h.guid = d.guid
           WHERE h.sign BETWEEN 0 AND 20 AND h.create_date < p_first
             AND (v_goods = 0 OR d.goods_id = v_goods)
           GROUP BY d.goods_id
          UNION ALL
          SELECT b.goods_id, SUM(IFNULL(b.quantity, 0)), SUM(IFNULL(b.amount, 0))
            FROM tb_store_begin b
           WHERE (v_store = 0 OR b.store_id = v_store) AND (v_goods = 0 OR b.goods_id = v_goods)
           GROUP BY b.goods_id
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

-- Shared by the two loan procedures: per goods and warehouse, the lines of p_lent less those of
-- p_back. Stock-in types (below 10) count in their in_store_id, stock-out types in their out_store_id.
CREATE PROCEDURE ref_borrow_goods_fill(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT,
                                      IN p_lent INT, IN p_back INT)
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
  SELECT m.goods_id, m.store_id, SUM(m.quantity), SUM(m.amount)
    FROM (
      SELECT d.goods_id, IF(h.sign < 10, h.in_store_id, h.out_store_id) AS store_id,
             IF(h.sign = p_lent, IFNULL(d.quantity, 0), -IFNULL(d.quantity, 0)) AS quantity,
             IF(h.sign = p_lent, IFNULL(d.amount, 0), -IFNULL(d.amount, 0)) AS amount
        FROM tb_in_out_main h
        JOIN tb_in_out_detail d ON d.guid = h.guid
       WHERE h.sign IN (p_lent, p_back) AND (v_goods = 0 OR d.goods_id = v_goods)
    ) m
   WHERE (v_store = 0 OR m.store_id = v_store)
     AND (v_all_class OR m.goods_id IN (
           SELECT g.id FROM tb_goods g JOIN tb_goods_class gc ON gc.id = g.class_id
            WHERE LEFT(gc.class_no, CHAR_LENGTH(v_class)) = v_class))
   GROUP BY m.goods_id, m.store_id
  HAVING SUM(m.quantity) <> 0 OR SUM(m.amount) <> 0
   ORDER BY m.goods_id, m.store_id;
END$$

-- Goods borrowed in: borrowed (4) less given back (14).
CREATE PROCEDURE ref_get_borrow_in(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT)
BEGIN
  CALL ref_borrow_goods_fill(p_store, p_class, p_goods, 4, 14);
END$$

-- Goods lent out: lent (15) less returned (5).
CREATE PROCEDURE ref_get_borrow_out(IN p_store INT, IN p_class VARCHAR(50), IN p_goods INT)
BEGIN
  CALL ref_borrow_goods_fill(p_store, p_class, p_goods, 15, 5);
END$$

DELIMITER ;
