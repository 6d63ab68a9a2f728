#pragma once
// Hand-over between programs by window text: one program listens under a name, another asks it to close.

#include <QObject>
#include <QString>

class QLocalServer;

namespace os {

// Listens as a per-user local socket named after a window text (name = text + "-" + user id);
// emits closeRequested when a peer of the same user asks.
class WindowTextListener : public QObject {
    Q_OBJECT
public:
    explicit WindowTextListener(const QString &windowText, QObject *parent = nullptr);
    ~WindowTextListener() override;
    bool listen();  // false when it cannot
    QString serverName() const { return m_name; }

signals:
    void closeRequested();

private:
    void acceptPending();
    QString m_name;
    QLocalServer *m_server = nullptr;
};

// Local socket name used for a window text by the current user.
QString windowTextSocketName(const QString &windowText);

// Asks the program listening under windowText to close; false when none listens. Never blocks long (<= 1 s).
bool sendCloseMessage(const QString &windowText);

}  // namespace os
