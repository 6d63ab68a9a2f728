/*
 * Encrypts and decrypts short strings with AES-256-GCM through OpenSSL, using a 32-byte key kept
 * base64-encoded in a file. protect calls key(true), which reads the key file or creates one from
 * fresh random bytes, then seals the UTF-8 text under a random 12-byte nonce. unprotect calls
 * key(false) and never creates a key, so a value protected under another key fails rather than
 * meeting a new key. The marked text carries the nonce, ciphertext and 16-byte tag together, so
 * the key file is the only other state.
 */
#include "ProtectedSecret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace os {

namespace {

const QString kMark = QStringLiteral("enc1:");
constexpr int kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

auto u(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }
auto u(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

// Writes a new key file readable by its owner only; false when another process made it first.
bool writeNewKey(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
#ifdef Q_OS_UNIX
    ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0700);
    // O_EXCL makes creation fail when the file already exists, so two processes never both install
    // a key; the file is created owner-only (0600).
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
#else
    QFile f(path);
    if (f.exists() || !f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return f.write(text) == text.size();
#endif
}

}  // namespace

ProtectedSecret::ProtectedSecret(const QString &keyFile) : m_keyFile(keyFile) {}

bool ProtectedSecret::isProtected(const QString &value) { return value.startsWith(kMark); }

QByteArray ProtectedSecret::key(bool create)
{
    // Two rounds: when writeNewKey loses the race to another process, the second round reads the
    // file that process wrote.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile f(m_keyFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray k = QByteArray::fromBase64(f.readAll().trimmed());
            // A file holding anything but 32 decoded bytes yields an empty key and is not
            // replaced, so values sealed under it stay unreadable rather than being re-keyed.
            return k.size() == kKeyBytes ? k : QByteArray();
        }
        if (!create)
            return {};
        QByteArray k(kKeyBytes, '\0');
        if (RAND_bytes(u(k), kKeyBytes) != 1)
            return {};
        if (writeNewKey(m_keyFile, k.toBase64()))
            return k;
        // made by someone else meanwhile: read theirs
    }
    return {};
}

QString ProtectedSecret::protect(const QString &clear)
{
    const QByteArray k = key(true);
    if (k.isEmpty())
        return {};
    const QByteArray plain = clear.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    RAND_bytes(u(nonce), kNonceBytes);
    // GCM output is as long as its input; the 16 spare bytes are headroom, cut off by the resize
    // to the written total.
    QByteArray cipher(plain.size() + 16, '\0'), tag(kTagBytes, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(k), u(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), u(cipher), &len, u(plain), int(plain.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), u(cipher) + total, &len) != 1)
        return {};
    total += len;
    cipher.resize(total);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, u(tag)) != 1)
        return {};
    return kMark + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString ProtectedSecret::unprotect(const QString &value, bool *ok)
{
    if (ok)
        *ok = true;
    // Unmarked values pass through with ok still true, so clear-text settings keep working.
    if (!isProtected(value))
        return value;
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return QString();
    };
    const QByteArray raw = QByteArray::fromBase64(value.mid(kMark.size()).toLatin1());
    // 12 nonce bytes plus 16 tag bytes is the least a sealed value holds; an empty clear text
    // gives exactly 28.
    if (raw.size() < kNonceBytes + kTagBytes)
        return fail();
    const QByteArray k = key(false);
    if (k.isEmpty())
        return fail();
    const QByteArray nonce = raw.left(kNonceBytes);
    QByteArray tag = raw.right(kTagBytes);
    const QByteArray cipher = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    QByteArray plain(cipher.size() + 16, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(k), u(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), u(plain), &len, u(cipher), int(cipher.size())) != 1)
        return fail();
    total = len;
    // The expected tag must be set before DecryptFinal, which then fails on a wrong key or altered
    // bytes, and fail() discards the partial plaintext.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, u(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), u(plain) + total, &len) != 1)
        return fail();
    total += len;
    plain.resize(total);
    return QString::fromUtf8(plain);
}

}  // namespace os
