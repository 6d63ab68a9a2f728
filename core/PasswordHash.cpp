/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 into text made of a marker, the rounds, a base64 salt
 * and a base64 hash separated by $, and checks typed passwords against that text. verify reads the
 * rounds and salt back from the stored text, so hashes made with other round counts still verify.
 * Stored text without the marker is compared as plain text.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString kMarker = QStringLiteral("pbkdf2-sha256$");

QByteArray derive(const QString &password, const QByteArray &salt, int rounds, int length)
{
    const QByteArray pw = password.toUtf8();
    // Returns an empty array when OpenSSL reports failure; verify then rejects it through the size
    // check.
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), rounds, EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

}  // namespace

QString PasswordHash::make(const QString &password)
{
    QByteArray salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size()));
    const QByteArray hash = derive(password, salt, iterations, 32);
    return kMarker + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool PasswordHash::isProtected(const QString &stored) { return stored.startsWith(kMarker); }

bool PasswordHash::verify(const QString &typed, const QString &stored)
{
    if (!isProtected(stored))
        return typed == stored;
    // Splitting yields three parts for rounds, salt and hash; any extra $ changes the count and
    // fails.
    const QStringList parts = stored.mid(kMarker.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int rounds = parts[0].toInt(&ok);
    if (!ok || rounds < 1 || rounds > 10000000)
        return false;
    const auto decode = [](const QString &s, QByteArray &out) {
        auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        out = r.decoded;
        return r.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !out.isEmpty();
    };
    QByteArray salt, hash;
    if (!decode(parts[1], salt) || !decode(parts[2], hash))
        return false;
    const QByteArray check = derive(typed, salt, rounds, int(hash.size()));
    // The output length comes from the stored hash, and the comparison takes constant time over
    // those bytes.
    return check.size() == hash.size() && CRYPTO_memcmp(check.constData(), hash.constData(), size_t(hash.size())) == 0;
}
