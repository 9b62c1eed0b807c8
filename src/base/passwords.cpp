/*
 * Hashes and checks stored secrets with PBKDF2-HMAC-SHA256 over a 16-byte random salt, kept as
 * scheme$iterations$base64 salt$base64 key. Passwords are case-folded before derivation, so logins
 * ignore letter case. Exact secrets skip the folding and carry their own scheme name, so neither
 * verifier accepts the other's hashes. Verification derives again with the stored salt and
 * iteration count and compares the keys without an early exit.
 */
#include "base/passwords.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace {
// Only new hashes use this count; verification reads the count from the stored value, so changing
// it leaves older hashes valid.
constexpr int kIterations = 60000;
constexpr int kKeyLength = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Secrets compared letter for letter (access codes) carry a scheme of their own.
const QString kExactScheme = QStringLiteral("pbkdf2-sha256-exact");

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, bool foldCase = true)
{
    // OpenSSL's PBKDF2-HMAC-SHA256: the standard derivation, so stored hashes stay valid.
    const QByteArray secret = (foldCase ? password.toCaseFolded() : password).toUtf8();
    QByteArray key(kKeyLength, Qt::Uninitialized);
    // A non-positive count or an OpenSSL failure gives an empty key, which sameBytes never counts
    // as a match.
    if (iterations <= 0
        || PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                             reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                             iterations, EVP_sha256(), kKeyLength, reinterpret_cast<unsigned char *>(key.data()))
               != 1)
        return {};
    return key;
}

// Compares without an early exit, so timing tells nothing about the hash.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // An empty side, such as a failed derivation, fails outright instead of comparing zero bytes
    // as equal.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString HashPassword(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // fillRange writes 32-bit words: 16 bytes / 4 = 4 words fill the salt exactly.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray key = derive(password, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool IsPasswordHash(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // For example 'pbkdf2-sha256$60000$salt$key' splits into four parts and passes; an
    // exact-secret hash fails on its first part, and a value with fewer than three '$' fails on
    // the count.
    return parts.size() == 4 && parts[0] == kScheme && parts[1].toInt() > 0;
}

bool VerifyPassword(const QString &password, const QString &stored)
{
    if (!IsPasswordHash(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = parts[1].toInt();
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return sameBytes(derive(password, salt, iterations), expected);
}

QString HashExactSecret(const QString &secret)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray key = derive(secret, salt, kIterations, false);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kExactScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool VerifyExactSecret(const QString &secret, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kExactScheme || parts[1].toInt() <= 0)
        return false;
    return sameBytes(derive(secret, QByteArray::fromBase64(parts[2].toLatin1()), parts[1].toInt(), false),
                     QByteArray::fromBase64(parts[3].toLatin1()));
}
