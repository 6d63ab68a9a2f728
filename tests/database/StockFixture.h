#pragma once
// A small stock database: two warehouses, three goods in a category tree, opening stock and one
// document of every type, dated before, inside and after the period 2024-03-01 .. 2024-03-31.

#include "platform/db/Connection.h"

namespace stockfixture {

// ids of the fixture rows
enum : int { North = 1, South = 2 };
enum : int { Phone = 1, Cable = 2, Rice = 3 };  // categories 000001001, 000001, 000002

inline const char *periodFirst = "2024-03-01";
inline const char *periodAfter = "2024-04-01";

// The client's three temporary tables, as its data module creates them at start.
void createClientTempTables(db::Connection &c);

void fill(db::Connection &c);

// Adds a header and its lines; returns the header's guid.
struct Line {
    int goods;
    double quantity;
    double amount;
};
QString addDocument(db::Connection &c, int sign, const QString &date, QVariant inStore, QVariant outStore,
                    const QVector<Line> &lines, const QString &billNo = QString());

}  // namespace stockfixture
