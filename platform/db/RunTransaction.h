#pragma once
// One step that writes, as one transaction run again from its first statement when the server
// refused it for a conflict with another client (1213 deadlock, also a cluster's refused
// certification; 1205 lock wait timeout) or when the connection broke before COMMIT (the server
// rolled it back). The body must be safe to run again from the start.

#include "Connection.h"

#include <functional>

namespace db {

// The server refused the transaction for a conflict; running it again may go through.
bool conflict(const Error &e);

struct RerunPolicy {
    int attempts = 10;      // runs in all (a cluster refuses many commits of the same goods at once)
    int firstPauseMs = 15;  // before the second run; doubled before each further one up to 32 times, with some jitter
};

// Starts a transaction, runs body, commits. A conflict or a connection lost before COMMIT rolls back
// and runs body again after a pause; when the runs are used up the error goes on with a Chinese text
// and the server's as detail. When the reply to COMMIT was lost, `committed` (asked after connecting
// again) tells whether the transaction is stored: true ends the step as done, false runs it again;
// without it, or when it cannot be asked, an Error with code Error::CommitUnknown goes on.
// Inside an open transaction body joins it and runs once: the outermost step runs again.
void runTransaction(Connection &c, const std::function<void()> &body, const std::function<bool()> &committed = {},
                    const RerunPolicy &policy = {});

}  // namespace db
