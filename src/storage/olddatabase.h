#pragma once
// The database file of the older program, read only and never written: an
// Access (Jet 3 or Jet 4) file through libmdb in a child process, or a SQLite
// file of the same table shapes. No SQL runs on it: whole tables are read in column order and
// the caller filters them in code.
//
// Values come as QVariant: text as QString, whole numbers as qint64,
// floating numbers as double, currency and decimal columns as their exact
// decimal text (QString), dates as QDateTime (UTC, the stored day and time
// unchanged), yes/no as bool; an empty field as a null QVariant.
#include "base/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class OldDatabase
{
public:
    virtual ~OldDatabase() = default;

    // The user tables of the file, in the file's order.
    virtual QStringList tableNames() const = 0;
    // Column names of the table found case-blind; an error when the file has
    // no such table.
    virtual Result<QStringList> columns(const QString &table) = 0;
    // Calls `row` with every row of the table in the file's order, values in
    // column order; the callback returns false to stop early. An error when
    // the table is missing or cannot be read.
    virtual Result<void> scan(const QString &table, const std::function<bool(const QVariantList &)> &row) = 0;

    // The whole table in memory.
    Result<QList<QVariantList>> readTable(const QString &table);
    // Number of columns of the table; an error when it is missing.
    Result<int> columnCount(const QString &table);
};

enum class OldFileKind { Missing, Unknown, Jet3, Jet4, Sqlite };
// What the file is, from its first bytes.
OldFileKind DetectOldFileKind(const QString &path);

// How long and how large the reading of an Access file may grow. It runs in
// a child process (the program vellumo-oldreader beside the executable, or
// the one VELLUMO_OLD_READER names), which is stopped at the limits.
struct OldReaderLimits
{
    int milliseconds = 20000;             // wall-clock time, start to end
    qint64 memoryBytes = qint64(512) << 20; // the child's address space
    qint64 outputBytes = qint64(256) << 20; // the tables handed back
};

// The limit a reading was stopped at.
enum class OldReaderLimit { None, Time, Memory, Output };

// What an opening gave: the database or the message why not, and the limit
// the reading was stopped at when that was why. A large healthy file on a
// slow share meets the time limit as a damaged one does, so a caller may
// offer to read it again with more time.
struct OldOpening
{
    Result<std::unique_ptr<OldDatabase>> db;
    OldReaderLimit limitMet = OldReaderLimit::None;
};

// Opens the file read-only. An Access file opens only with its own database
// password (compared with the one kept in its header; an empty one for a file
// without) and is read whole at once; the SQLite stand-in has none and takes
// any. A message for the user when the file is missing or no regular file, is
// no database of either kind, the password is wrong or the file has none, the
// file is damaged (its reading failed), or its reading met a limit (the
// message names it: "took longer than 20 s; the file may be damaged or very
// large"). The message never holds a password.
OldOpening OpenOldDatabaseWithin(const QString &path, const QString &password, const OldReaderLimits &limits = {});
// The same, the database or the message only.
Result<std::unique_ptr<OldDatabase>> OpenOldDatabase(const QString &path, const QString &password,
                                                     const OldReaderLimits &limits = {});
// A time limit as the messages name it: "20 s", "0.25 s".
QString OldReaderTimeText(int milliseconds);

// The Access header password. `page0` is at least the first 0x98 bytes of
// the file (Jet 3: 20 single-byte characters at 0x42; Jet 4: 20 UCS-2
// characters there, masked further with the creation date at 0x72; both
// under the header's fixed RC4 obfuscation from 0x18). False when the bytes
// are no Access header.
bool DecodeJetPassword(const QByteArray &page0, QString *password);
// The reverse, for tests that make headers with a known password: `page0`
// with the given password written into it.
QByteArray EncodeJetPassword(const QByteArray &page0, const QString &password);

// An Access date value (days since 30 December 1899, the time of day as the
// fraction) as a date and time.
QDateTime AccessDateToDateTime(double value);

// A single-precision column's value by its shortest decimal form, as a
// double: 54321.99f gives 54321.99, not 54321.98828125.
double SingleAsDecimal(float value);
