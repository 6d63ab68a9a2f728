#pragma once
// Errors of the report engine: loading, preparing, printing and exporting.

#include <QString>
#include <stdexcept>

namespace report {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

}  // namespace report
