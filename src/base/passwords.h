#pragma once
// Stored passwords are salted PBKDF2-SHA256 hashes of the case-folded
// password: users log in without regard to letter case, and no stored value
// gives the password back.
#include <QString>

QString HashPassword(const QString &password);
bool VerifyPassword(const QString &password, const QString &stored);
// True when the stored value is one of our hashes (not a clear-text leftover).
bool IsPasswordHash(const QString &stored);

// The same for a secret compared letter for letter, case included (an access
// code): a salted hash of its own scheme, checked in constant time.
QString HashExactSecret(const QString &secret);
bool VerifyExactSecret(const QString &secret, const QString &stored);
