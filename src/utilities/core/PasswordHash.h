#pragma once
// A salted, slow hash of a password in a self-describing text:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".

#include <QByteArray>
#include <QString>

namespace PasswordHash {

inline constexpr int DefaultIterations = 200000;

QString make(const QString &password, int iterations = DefaultIterations);
// True when text is in the form above (whatever its figures).
bool isHash(const QString &text);
// True when password hashes to the stored text; false for a text not in the form.
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash
