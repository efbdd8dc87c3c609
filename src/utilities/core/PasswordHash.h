#pragma once
// A salted, slow hash of a password in a self-describing text:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".

#include <QByteArray>
#include <QString>

namespace PasswordHash {

inline constexpr int DefaultIterations = 200000;
// A stored count past this is not ours: each check would hold the window for seconds.
inline constexpr int MaxIterations = 4 * DefaultIterations;
// Salts are 16 bytes; a stored one longer than this is not ours either.
inline constexpr int MaxSaltBytes = 64;

QString make(const QString &password, int iterations = DefaultIterations);
// True when text is in the form above with figures this program accepts: a count of 1 to
// MaxIterations, a salt of 1 to MaxSaltBytes, a hash of 32 bytes.
bool isHash(const QString &text);
// True when text starts as the form above does, whatever follows.
bool namesScheme(const QString &text);
// True when password hashes to the stored text; false for a text not in the form.
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash
