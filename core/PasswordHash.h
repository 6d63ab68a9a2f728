#pragma once
// The protected form of tb_user.password: the one routine that writes it and the one that checks it.
//
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
//
// PBKDF2-HMAC-SHA256 over the UTF-8 password, 16 random salt bytes, 32 hash bytes, standard base64
// with padding. scripts/run writes the same form for the first users.

#include <QString>

class PasswordHash {
public:
    static constexpr int iterations = 120000;

    // A new protected form of password (fresh salt each time).
    static QString make(const QString &password);
    // Whether stored is in the protected form.
    static bool isProtected(const QString &stored);
    // A protected stored value is checked by its form; any other is compared as clear text, exactly.
    static bool verify(const QString &typed, const QString &stored);
};
