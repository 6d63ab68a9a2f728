#pragma once
// Ends a client's session from the server side, as a server restart does: the client finds out at
// its next statement.

#include "platform/db/Connection.h"

#include <QtTest>

namespace testsupport {

// admin is another connection with the right to end sessions; returns once the server let victim go.
inline void endSession(db::Connection &victim, db::Connection &admin)
{
    const QVariant id = victim.scalar(QStringLiteral("select connection_id()"));
    admin.exec(QStringLiteral("kill connection ") + QString::number(id.toLongLong()));
    QTRY_COMPARE(admin.scalar(QStringLiteral("select count(*) from information_schema.processlist where id=?"), {id})
                     .toInt(),
                 0);
}

}  // namespace testsupport
