#pragma once
// Writing a document's lines three ways, for the posting figures: straight into the tables, the
// stock triggers moving the balances per line; staged and saved set-based (sp_save_bill_lines);
// and into copies of the two tables without any trigger (the floor). Each runs in one transaction.

#include "platform/db/Connection.h"

#include <QString>

namespace bench {

struct PostedLines {
    int sign = 0;        // document type: 0 receipt, 11 sales issue, 20 stock count
    int store = 3;       // in_store_id (out_store_id for an issue)
    int firstGoods = 1;  // goods firstGoods, firstGoods + 1, ...
    int lines = 100;
    int documents = 1;  // documents of `lines` lines each, all lines in one statement
};

class Posting {
public:
    // Makes the copies without triggers (tb_in_out_main_bare, tb_in_out_detail_bare), rows included.
    explicit Posting(db::Connection &c);
    ~Posting();
    // With commit false the transaction is rolled back after it is timed.
    double throughTriggers(const PostedLines &p, bool commit = true);
    double setBased(const PostedLines &p, bool commit = true);
    double floor(const PostedLines &p, bool commit = true);

private:
    double run(const PostedLines &p, int way, bool commit);
    db::Connection &m_c;
};

}  // namespace bench
