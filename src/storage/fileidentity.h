#pragma once
// Which copy a database file is, as any computer on the folder sees it: the
// identity a backup or restore writes into the files it makes, and a print
// of a file's bytes (storage only; DatabaseCopyIdentity in storage/backup.h
// is the public face).
#include "base/livefiles.h"
#include "base/result.h"
#include "storage/database.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace pairfiles {
// Which copy a database file is: every file a backup or restore makes
// carries the identity of that backup or restore, written into SQLite's
// header fields "user version" (high half) and "application id" (low
// half), which the program uses for nothing else and which go with the
// file wherever it is copied. 0: none written (an earlier version's file).
using CopyIdentity = quint64;

CopyIdentity newCopyIdentity();

QString identityText(CopyIdentity id);

// The identity as the header's bytes hold it (big-endian, offsets 60 and 68).
CopyIdentity identityInHeader(const char *header);

// What a second computer on the same folder also sees of a database file,
// whatever its mount path and device numbers: its size and a checksum of
// its bytes, leaving out the header's bytes that SQLite rewrites when it
// changes the journal mode or copies the file (the format versions, the
// change counter, the schema cookie, the version that last wrote it).
struct FilePrint
{
    qint64 size = -1;
    QByteArray sum; // hexadecimal; empty when the file could not be read
    bool known() const { return !sum.isEmpty(); }
    bool operator==(const FilePrint &other) const { return size == other.size && sum == other.sum; }
};

// Reads `length` bytes at `offset` into `buffer`; false when it cannot.
using ReadAt = std::function<bool(char *buffer, qint64 length, qint64 offset)>;

FilePrint printOf(qint64 size, const ReadAt &read);

// The print of a file read through a descriptor that only this program's
// copy has open; unknown when `stop` is set meanwhile. `read` counts the
// bytes read so far.
FilePrint printOfDescriptor(int fd, const std::atomic<bool> *stop = nullptr, std::atomic<qint64> *read = nullptr);

// An SQLite connection of a backup or restore's own, closed and let go
// with this object.
class OwnConnection
{
public:
    OwnConnection(const QString &path, const QString &options)
        : m_name(QStringLiteral("backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (!db.open())
            m_error = DescribeDatabaseError(db.lastError(), db);
    }
    ~OwnConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Why it did not open; empty when it did.
    QString error() const { return m_error; }
    // Runs one statement; its first value, or the failure in plain words.
    Result<QString> run(const QString &sql)
    {
        QSqlQuery q(db());
        m_lastCode = SQLITE_OK;
        if (!q.exec(sql)) {
            m_lastCode = q.lastError().nativeErrorCode().toInt() & 0xff;
            return Failure{DescribeDatabaseError(q.lastError(), db())};
        }
        return q.next() ? q.value(0).toString() : QString();
    }
    // SQLite's primary result code of the last statement run.
    int lastCode() const { return m_lastCode; }
    // The file's copy identity, read through SQLite (the header as it
    // stands, a log's newer page included).
    Result<CopyIdentity> identity()
    {
        const Result<QString> high = run(QStringLiteral("PRAGMA user_version"));
        const Result<QString> low = high.ok() ? run(QStringLiteral("PRAGMA application_id")) : high;
        if (!low.ok())
            return Failure{low.error()};
        return (CopyIdentity(quint32(high.value().toLongLong())) << 32) | CopyIdentity(quint32(low.value().toLongLong()));
    }
    // Writes the identity into the file (two fields of its first page).
    // The values are numbers made here, written into the statement as
    // SQLite takes no bound value in a PRAGMA.
    Result<void> setIdentity(CopyIdentity id)
    {
        Result<QString> set = run(QStringLiteral("PRAGMA user_version = %1").arg(qint32(quint32(id >> 32))));
        if (set.ok())
            set = run(QStringLiteral("PRAGMA application_id = %1").arg(qint32(quint32(id & 0xffffffffu))));
        if (!set.ok())
            return Failure{set.error()};
        return {};
    }

private:
    QString m_name;
    QString m_error;
    int m_lastCode = 0;
};

// The copy identity and print of a file no connection of this program has
// open (a kept copy, a backup's file), read as a file of the program's own;
// nothing when it is no such file or cannot be read. `wholePrint`: the
// print too (the whole file read), else the header alone.
struct OwnFileSeen
{
    CopyIdentity identity = 0;
    FilePrint print;
};
std::optional<OwnFileSeen> seeOwnFile(const QString &path, bool wholePrint, const std::vector<LiveFile> &database);
} // namespace pairfiles
