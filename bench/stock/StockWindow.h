#pragma once
// The stock window run on every goods and warehouse, timed through its own button.

namespace db {
class Connection;
}

namespace bench {
void stockWindowFigures(db::Connection &c);
}
