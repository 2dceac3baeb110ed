#pragma once

#include <QString>

namespace vt {

// Salted password hashes (PBKDF2 with HMAC-SHA-256) for user passwords and seller
// keys, stored with their parameters named:
//   "$pbkdf2-sha256$i=<iterations>$<salt>$<hash>"   (salt and hash in Base64, unpadded)
// Hashes of the earlier form "pbkdf2-sha256$<iterations>$<salt>$<hash>" still verify.
QString hashPassword(const QString& password);
// True when `password` matches `stored`. A stored value that is not a hash never matches.
bool verifyPassword(const QString& password, const QString& stored);
bool isPasswordHash(const QString& stored);
// True when `stored` is a hash made in an earlier form or with fewer iterations than
// hashPassword() uses now: once the password has been checked against it, it should
// be replaced by a fresh hashPassword().
bool passwordNeedsRehash(const QString& stored);
// The iterations of new hashes: 600,000.
int passwordIterations();
// A random password of letters and digits, for a first set-up.
QString randomPassword(int length = 12);

// Test programs only, which make and check hundreds of hashes: lowers the
// iterations of new hashes (never below 1,000) for the rest of the process. The
// programs never call it.
void setPasswordIterationsForTests(int iterations);

} // namespace vt
