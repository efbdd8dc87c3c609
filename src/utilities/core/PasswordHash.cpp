/*
 * Makes and checks salted PBKDF2 texts. A new text joins scheme, count, fresh salt and derived key
 * with '$'; a check parses that text, derives again with the salt and count found in it, and
 * compares the bytes. Both isHash and verify go through parse, so no derivation for a check runs
 * on figures outside its limits.
 */
#include "utilities/core/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace PasswordHash {

namespace {

const QString Scheme = u"pbkdf2-sha256"_s;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                             iterations, HashBytes);
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<Parsed> parse(const QString &text)
{
    const QStringList parts = text.split(u'$');
    if (parts.size() != 4 || parts[0] != Scheme)
        return std::nullopt;
    Parsed p;
    bool ok = false;
    p.iterations = parts[1].toInt(&ok);
    // Digits as this program writes them: no sign, blank or leading zero.
    if (!ok || p.iterations < 1 || p.iterations > MaxIterations ||
        parts[1] != QString::number(p.iterations))
        return std::nullopt;
    // Lengths first, so no long text is decoded.
    if (parts[2].size() > (MaxSaltBytes + 2) / 3 * 4 || parts[3].size() > (HashBytes + 2) / 3 * 4)
        return std::nullopt;
    // The caps just passed are padded base64 lengths: (64 + 2) / 3 * 4 = 88 characters of salt,
    // (32 + 2) / 3 * 4 = 44 of hash.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || salt.decoded.size() > MaxSaltBytes ||
        hash.decoded.size() != HashBytes)
        return std::nullopt;
    p.salt = salt.decoded;
    p.hash = hash.decoded;
    return p;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers every differing bit; one is enough to leave it non-zero.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString make(const QString &password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // Overwrites all the uninitialised bytes. A fresh salt gives equal passwords different texts.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(password, salt, iterations);
    return Scheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64())
        + u'$' + QString::fromLatin1(hash.toBase64());
}

bool isHash(const QString &text)
{
    return parse(text).has_value();
}

bool namesScheme(const QString &text)
{
    // LockPasswordStore::kindOf asks this after isHash has said no, so a malformed hash is not
    // taken for a password in clear.
    return text.startsWith(Scheme + u'$');
}

bool verify(const QString &password, const QString &stored)
{
    const auto p = parse(stored);
    if (!p)
        return false;
    // The count comes from the text, so changing DefaultIterations leaves stored hashes verifiable
    // while they stay within MaxIterations.
    return sameBytes(derive(password, p->salt, p->iterations), p->hash);
}

} // namespace PasswordHash
