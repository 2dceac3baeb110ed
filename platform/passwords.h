#pragma once

#include <QString>

namespace vt {

// Salted password hashes (PBKDF2 with SHA-256) for user passwords and seller keys:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString hashPassword(const QString& password);
// True when `password` matches `stored`. A stored value that is not a hash never matches.
bool verifyPassword(const QString& password, const QString& stored);
bool isPasswordHash(const QString& stored);
// A random password of letters and digits, for a first set-up.
QString randomPassword(int length = 12);

} // namespace vt
