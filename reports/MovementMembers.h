#pragma once
// The movement summaries and details: one row of a table per window (the pair of document types,
// what the rows are keyed by, the key picker, the category box, the bands, the net, the red type)
// and the statements that a run opens, built from a member and the strip's filter.

#include <QDate>
#include <QString>
#include <QVariantList>

namespace movement {

// What a key box picks, and what the rows are keyed by.
enum class Key { Partner, Depart, Goods };
// The category box: none, or the tree of partner or goods categories.
enum class Category { None, Partner, Goods };
// Where the net pair of a summary comes from.
enum class Net { Query, Client, ClientRounded };

// A pair of sum columns: prefix_quantity and prefix_amount, the lines of one document type.
struct SumPair {
    const char *prefix;
    int sign;
    const char *band;  // band caption in the grid
};

struct SummaryMember {
    const char *className;
    const char *objectName;
    const char *caption;
    int x;    // the stock-in type; its stock-out counterpart is x + 10
    Key key;  // rows keyed by, and the key picker
    const char *keyLabel;
    Category category;
    SumPair sums[2];  // in the order of the query's sub-queries
    int firstBand;    // index in sums of the first band; the net is the first band less the second
    const char *net;  // "hj" or "HJ": names of the net pair
    Net netBy;
};

struct DetailMember {
    const char *className;
    const char *objectName;
    const char *caption;
    int x;
    Key rows;  // Partner or Depart: the key id and name columns of a row
    const char *keyCaption;
    Key picker;
    const char *pickerLabel;
    Category category;
    int redSign;  // rows of this type are drawn red
};

extern const SummaryMember GYSHZ, KHHZ, DepartHZ, DepartLYHZ, CGHPHZ, XSHPHZ, SCHPHZ, LYHPHZ;
extern const DetailMember GYSMX, CGHPMX, KHMX, XSHPMX, DepartMX, SCHPMX, DepartLYMX, LYHPMX;
extern const SummaryMember *const summaries[8];
extern const DetailMember *const details[8];

// The strip's conditions at the time of a run.
struct Filter {
    QDate first;         // first day of the period
    QDate last;          // last day, inclusive
    bool byKey = false;  // the key box holds text
    int keyId = 0;
    bool byClass = false;  // the category box holds text
    QString classNo = QStringLiteral("0");
};

struct Statement {
    QString sql;
    QVariantList params;
};

Statement summaryStatement(const SummaryMember &m, const Filter &f);
Statement detailStatement(const DetailMember &m, const Filter &f);

// Field names of the key: customer_name / depart_name, customer_id / depart_id / goods_id.
QString keyNameField(Key k);
QString keyIdField(Key k);
// The catalogue list behind a key box: TfrmListCustomer / TfrmListDepart / TfrmListGoods.
QString pickerClass(Key k);
// The category table of a category box.
QString categoryTable(Category c);

}  // namespace movement
