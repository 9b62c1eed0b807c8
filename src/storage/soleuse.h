#pragma once
// A database file held by this program alone while a restore or its
// settling works on it, and the journal modes a file is put in (storage only).
#include "storage/fileidentity.h"
#include "storage/foldercopies.h"
#include "storage/servedwork.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pairfiles {
// The computers (each in double quotes) whose programs, still running,
// hold a reservation of a cheque being printed from the database `db`
// reads; this program's own left out.
QStringList hostsPrinting(const QSqlDatabase &db);

// The computers the database names as printing from it, as they follow
// the words "is using the database": who has the file open is what the
// program knows of, the reservations kept while a cheque prints among it.
// Empty when it names none (or cannot be read now).
QString workstationsNamed(const QString &path);

// The file held for the program alone while it is replaced: the exclusive
// lock SQLite takes before it folds its log back and deletes it. Another
// program with the file open (in write-ahead mode every connection holds a
// shared lock on it) makes that step fail at once. The lock is kept from
// that step until the connection closes, so the file is in the rollback
// journal only while it is held; it goes back to write-ahead mode before it
// is let go, unless it was replaced meanwhile.
class SoleUse
{
public:
    // Holds the file; `alone`: and puts it in the rollback journal at once
    // (see takeAlone), else nothing of it is changed yet.
    explicit SoleUse(const QString &path, bool alone = true) : m_path(path)
    {
        if (!QFileInfo::exists(path))
            return; // nothing to hold; SQLite would make an empty file here
        m_connection.emplace(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!m_connection->error().isEmpty()) {
            m_error = m_connection->error();
            m_connection.reset();
            return;
        }
        // The exclusive lock, taken without a write: in write-ahead mode the
        // first read takes it (every other connection holds a shared one);
        // in the rollback journal a reader holds a shared one while it reads.
        Result<QString> step = m_connection->run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        if (step.ok())
            step = m_connection->run(QStringLiteral("BEGIN EXCLUSIVE"));
        if (step.ok())
            step = m_connection->run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (step.ok())
            step = m_connection->run(QStringLiteral("COMMIT"));
        if (step.ok())
            step = m_connection->run(QStringLiteral("PRAGMA journal_mode"));
        if (step.ok())
            m_mode = step.value().toLower();
        if (!step.ok())
            fail(step);
        else if (alone)
            static_cast<void>(takeAlone());
    }
    ~SoleUse()
    {
        if (m_connection && m_switched && !m_replaced && m_mode == QLatin1String("wal"))
            static_cast<void>(m_connection->run(QStringLiteral("PRAGMA journal_mode = WAL")));
    }
    // Back in the rollback journal, held: the log is folded into the file
    // and deleted, and the shared memory with it; the first write keeps the
    // lock for as long as the connection is open. The only change a hold
    // makes to the file, made once every file of a restore is held.
    Result<void> takeAlone()
    {
        if (!m_connection || m_switched)
            return result();
        Result<QString> step = m_connection->run(QStringLiteral("PRAGMA journal_mode = DELETE"));
        m_switched = step.ok();
        // SQLite keeps its log, saying nothing, when it cannot have the file alone.
        if (step.ok() && step.value().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            step = Failure{QString()};
        if (step.ok())
            step = m_connection->run(QStringLiteral("BEGIN EXCLUSIVE"));
        if (step.ok())
            step = m_connection->run(QStringLiteral("COMMIT"));
        if (!step.ok())
            fail(step);
        return result();
    }
    SoleUse(const SoleUse &) = delete;
    SoleUse &operator=(const SoleUse &) = delete;

    Result<void> result() const
    {
        if (!m_error.isEmpty())
            return Failure{m_error};
        return {};
    }
    // The computers whose running programs print from the held file now
    // (hostsPrinting), read through the connection that holds it.
    QStringList hostsPrintingFromIt() const
    {
        return m_connection ? hostsPrinting(m_connection->db()) : QStringList();
    }
    // The journal mode the file had when it was taken; empty when there was no file.
    QString modeFound() const { return m_mode; }
    // The held file's copy identity; nothing when no file is held.
    std::optional<CopyIdentity> identity()
    {
        if (!m_connection)
            return std::nullopt;
        const Result<CopyIdentity> id = m_connection->identity();
        return id.ok() ? std::optional<CopyIdentity>(id.value()) : std::nullopt;
    }
    // Whether another file now stands at the path held: the held one is
    // then let go as it is, nothing written beside the path.
    void setReplaced(bool replaced) { m_replaced = replaced; }
    bool replaced() const { return m_replaced; }
    // The file's print, read through the connection that holds it (never
    // through a descriptor of this program's own); unknown when not held.
    // Read off the calling thread, `tick` told meanwhile (runServed).
    FilePrint print(const std::function<bool()> &tick = {}) const
    {
        sqlite3 *handle = m_connection ? SqliteHandle(m_connection->db()) : nullptr;
        sqlite3_file *file = nullptr;
        if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods)
            return {};
        FilePrint found;
        runServed(
            [file, &found](const std::atomic<bool> &stop) {
                sqlite3_int64 size = 0;
                if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
                    return;
                found = printOf(size, [file, &stop](char *buffer, qint64 length, qint64 offset) {
                    return !stop && file->pMethods->xRead(file, buffer, int(length), offset) == SQLITE_OK;
                });
            },
            tick);
        return found;
    }
    // A copy of the held file, read through the connection that holds it,
    // made off the calling thread with `tick` told meanwhile (runServed);
    // false when a tick stopped it (no copy is left then).
    Result<bool> copyTo(const QString &file, const std::function<bool()> &tick) const
    {
        if (!m_connection)
            return Failure{QStringLiteral("The file is not held.")};
        sqlite3 *handle = SqliteHandle(m_connection->db());
        const QString name = m_connection->db().databaseName();
        Result<void> copied;
        const bool goOn = runServed([&](const std::atomic<bool> &stop) { copied = CopyPages(handle, name, file, stop); }, tick);
        if (!goOn)
            return false;
        if (!copied.ok())
            return Failure{copied.error()};
        return true;
    }

private:
    // Lets the file go, saying why it could not be held.
    void fail(const Result<QString> &step)
    {
        const int code = step.ok() || step.error().isEmpty() ? SQLITE_BUSY : m_connection->lastCode();
        const QString why = step.ok() ? QString() : step.error();
        m_connection.reset(); // before the file is read again below
        // A file that is no database cannot be in use by a database.
        if (code == SQLITE_NOTADB)
            return;
        m_error = code == SQLITE_BUSY || code == SQLITE_LOCKED
                      ? QStringLiteral("Another program or workstation is using the database '%1'%2: close the "
                                       "program there (and any other program that reads the file), then try again.")
                            .arg(QDir::toNativeSeparators(m_path), workstationsNamed(m_path))
                      : why;
    }

    QString m_path;
    std::optional<OwnConnection> m_connection;
    QString m_error;
    QString m_mode;
    bool m_switched = false;
    bool m_replaced = false;
};

// Puts the file at `path` in the journal mode; false when SQLite keeps another.
bool putInMode(const QString &path, const QString &mode);

QString modeForNewFile(const QString &target);
} // namespace pairfiles
