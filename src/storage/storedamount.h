#pragma once
// Amounts are kept in REAL columns, that is binary doubles. Up to a limit
// every amount of the account's decimals has a double of its own that reads
// back as that amount; past it neighbouring cents (or fils) share one double
// and an amount would be stored a step off. Every road that stores an amount
// refuses what lies past the limit.

#include "words/decimaltext.h"

#include <QString>

// True when the amount, rounded to `places` decimals (2 or 3), lies past the
// largest amount a REAL column holds to its last decimal.
bool ExceedsStoredAmount(const words::DecimalText &value, int places);

// Says that the amount cannot be recorded exactly, naming the largest that
// can: 70,368,744,177,664.00 with two decimals, 8,796,093,022,208.000 with three.
QString StoredAmountTooLargeMessage(int places);

// Why an amount may not be recorded, if it may not: no register row carries
// a negative or zero amount (rounded to `places`), nor one past the limit above.
enum class AmountRefusal { None, Negative, Zero, TooLarge };
AmountRefusal RefuseStoredAmount(const words::DecimalText &value, int places);
// What to tell the user for a refusal; empty for None.
QString AmountRefusalMessage(AmountRefusal refusal, int places);

struct sqlite3;

// Adds to the connection the aggregate stored_amount_sums(paid, received,
// places): each stored amount read as a list reads it (rounded per row to
// `places`, Amount::readStored), so a sum taken by SQLite is the sum of what
// the user sees. It gives the text "ok paid received absPaid absReceived"
// in units of `places`: ok is 0 (and the figures 0) when some amount does
// not fit or the sums of the amounts' sizes pass what a 64-bit number holds.
bool AddStoredAmountSums(sqlite3 *db);

// Adds to the connection the function register_row_digest(value, ...): one
// 64-bit number made of the values as stored (each value's type and bytes,
// text compared exactly), so a list's read of a row's keys can carry what
// the row held (number, account, payee, status, amounts) in a few bytes
// and a later read of the row tells whether any of them changed since.
bool AddRegisterRowDigest(sqlite3 *db);
