#pragma once
// Document numbers and category codes. Both are guarded by unique keys on the server
// (type and number of tb_bill_no, class_no of each category table): a draw that collides with
// another client's draws again, so that no number or code is ever stored twice. Document numbers
// are drawn by the server, the draws of one type and day taking turns.

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace numbering {

// Prefix of a document type; empty for a type without one.
QString billPrefix(int sign);

// The next document number of a type and day, reserved in tb_bill_no on connection c, also inside
// the caller's transaction. Throws db::Error when the day's numbers of the type are used up (0001 to 9999).
// rounds, when given, receives the calls it took (more than 1 only after a refused call).
QString reserveBillNo(db::Connection &c, int sign, const QDate &day, int *rounds = nullptr);

// Code of a new child: parent code and the child count plus one in three digits.
// Throws db::Error beyond the 999th child or below the second level (class_no holds 10 characters).
QString childCode(const QString &parentCode, int childCount);

// getMaxCode: the code of a new child of parentId counted in table.
QString nextClassCode(db::Connection &c, int parentId, const QString &parentCode, const QString &table);

// Draws the code and inserts the category row (values plus parent_id and class_no) in one step,
// drawing again when another client stored the code first. Returns the stored code; the new row's
// id is c.lastInsertId().
QString insertCategory(db::Connection &c, const QString &table, int parentId, const QString &parentCode,
                       const QVariantMap &values);

}  // namespace numbering
