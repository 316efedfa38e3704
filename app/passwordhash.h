#pragma once

// The stored form of a password: "$pbkdf2-sha256$<iterations>$<salt>$<digest>",
// PBKDF2 with HMAC-SHA-256 over the password's UTF-8 bytes, a 16-byte random
// salt per password and a 32-byte digest, both in Base64.

#include <QString>

constexpr int PASSWORD_HASH_ITERATIONS = 600000;

// The stored form of the password with a new random salt.
QString HashPassword(const QString &strPassword);

// Whether the candidate is the password of the stored form, compared in
// constant time. A malformed stored form verifies nothing.
bool VerifyPasswordHash(const QString &strStored, const QString &strCandidate);
