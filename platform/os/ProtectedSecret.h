#pragma once
// A secret kept for the current user only: AES-256-GCM with a random key in the user's private
// configuration folder (file mode 0600). A protected value reads "enc1:" + base64(nonce | cipher | tag);
// a value without that mark is clear text and comes back unchanged.

#include <QByteArray>
#include <QString>

namespace os {

class ProtectedSecret {
public:
    explicit ProtectedSecret(const QString &keyFile);

    QString protect(const QString &clear);
    // Clear text of value; a value without the mark as it is. ok false (and empty text) when a
    // protected value cannot be opened (other key, damaged text).
    QString unprotect(const QString &value, bool *ok = nullptr);

    static bool isProtected(const QString &value);
    const QString &keyFile() const { return m_keyFile; }

private:
    QByteArray key(bool create);
    QString m_keyFile;
};

}  // namespace os
