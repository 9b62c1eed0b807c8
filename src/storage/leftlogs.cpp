#include "storage/leftlogs.h"

#include "storage/database.h"
#include "storage/printowners.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The database file opened through SQLite's own file layer, as a
// connection's file is, to take SQLite's locks on it: the layer shares one
// record of each file among the connections of this process, keeps their
// locks in step with it, and keeps a descriptor open while a connection of
// this process still holds a lock, so nothing here drops their locks.
class SqliteFileLock
{
public:
    explicit SqliteFileLock(const QString &path)
    {
        m_vfs = sqlite3_vfs_find(nullptr);
        if (!m_vfs)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_name = sqlite3_create_filename(name.constData(), (name + "-journal").constData(), (name + "-wal").constData(),
                                         0, nullptr);
        m_file = static_cast<sqlite3_file *>(sqlite3_malloc(m_vfs->szOsFile));
        if (!m_name || !m_file)
            return;
        std::memset(m_file, 0, size_t(m_vfs->szOsFile));
        int flags = 0;
        if (m_vfs->xOpen(m_vfs, m_name, m_file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags) != SQLITE_OK)
            return;
        m_open = m_file->pMethods != nullptr;
    }
    ~SqliteFileLock()
    {
        if (m_open) {
            m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
            m_file->pMethods->xClose(m_file);
        }
        sqlite3_free(m_file);
        if (m_name)
            sqlite3_free_filename(m_name);
    }
    SqliteFileLock(const SqliteFileLock &) = delete;
    SqliteFileLock &operator=(const SqliteFileLock &) = delete;

    // The exclusive lock, taken as SQLite takes it (shared, reserved, then
    // exclusive) without waiting: true only when no connection anywhere
    // holds any lock on the file.
    bool takeAlone()
    {
        if (!m_open)
            return false;
        for (const int level : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE})
            if (m_file->pMethods->xLock(m_file, level) != SQLITE_OK)
                return false;
        return true;
    }

private:
    sqlite3_vfs *m_vfs = nullptr;
    sqlite3_filename m_name = nullptr;
    sqlite3_file *m_file = nullptr;
    bool m_open = false;
};

// Whether SQLite would take anything from the log: a rollback journal that
// starts with a journal header, a write-ahead log with its header and at
// least one frame. Anything else it passes over or removes by itself, as
// the header a program in exclusive locking mode leaves zeroed behind it.
// Read through SQLite's own file layer (no lock lives on a log).
bool sqliteWouldRead(const QString &log, bool journal)
{
    static const unsigned char JournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    constexpr qint64 WalHeader = 32, FrameHeader = 24;
    struct stat info {};
    if (::stat(QFile::encodeName(log).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return info.st_mode != 0 && !S_ISREG(info.st_mode); // a pipe or a folder in its place: SQLite would wait or fail
    if (qint64(info.st_size) < (journal ? qint64(sizeof JournalMagic) : WalHeader + FrameHeader))
        return false;
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return true;
    auto *file = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (!file)
        return true;
    std::memset(file, 0, size_t(vfs->szOsFile));
    const QByteArray name = QFile::encodeName(log);
    int flags = 0;
    unsigned char head[8] = {};
    bool read = false;
    if (vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_JOURNAL, &flags) == SQLITE_OK
        && file->pMethods) {
        read = file->pMethods->xRead(file, head, sizeof head, 0) == SQLITE_OK;
        file->pMethods->xClose(file);
    }
    sqlite3_free(file);
    if (!read)
        return true; // not known: judged as a log
    if (journal)
        return std::memcmp(head, JournalMagic, sizeof JournalMagic) == 0;
    const quint32 magic = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | quint32(head[3]);
    return magic == 0x377f0682u || magic == 0x377f0683u;
}

// A name for the log set aside beside it, which no SQLite file name takes.
QString asideName(const QString &log)
{
    const QString stem = log + QStringLiteral(".set-aside-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 2; entryExists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    return name;
}

QMutex &noticesGuard()
{
    static QMutex guard;
    return guard;
}

QStringList &notices()
{
    static QStringList list;
    return list;
}

QString setAsideNotice(const QString &database, const QString &log, const QString &aside)
{
    return QStringLiteral("The file '%1' was found beside the database '%2' while no program had the database open "
                          "and every program that used it had ended in order: the database did not leave it there (a "
                          "copy or folder sync tool may have written an earlier copy of it back into the data "
                          "folder). Read by the database, it would have put an earlier state back over what was saved "
                          "since. It was set aside as '%3', and the database was opened without it: everything saved "
                          "in the database is kept.")
        .arg(shown(log), shown(database), shown(aside));
}

// Whether a connection of this program has the file open.
bool openHere(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return OpenedDatabaseFiles().contains({quint64(info.st_dev), quint64(info.st_ino)});
}

} // namespace

LeftLogs SetAsideLogsNotLeftBySqlite(const QString &databasePath)
{
    LeftLogs found;
    QStringList logs;
    for (const char *suffix : {"-wal", "-journal"})
        if (const QString log = databasePath + QLatin1String(suffix);
            entryExists(log) && sqliteWouldRead(log, suffix[1] == 'j'))
            logs << log;
    if (logs.isEmpty() || openHere(databasePath))
        return found;
    SqliteFileLock lock(databasePath);
    // Held by a connection (or not to be asked): the log may be its own.
    if (!lock.takeAlone())
        return found;
    if (!PrintOwnersLeftUnended().isEmpty()) {
        found.leftToSqlite = logs;
        return found;
    }
    // Nobody reads or writes the file while its lock is held here: the log
    // goes aside before anyone can take it for the database's own.
    for (const QString &log : std::as_const(logs)) {
        const QString aside = asideName(log);
        if (std::rename(QFile::encodeName(log).constData(), QFile::encodeName(aside).constData()) != 0) {
            found.leftToSqlite << log;
            continue;
        }
        found.setAside << log + QLatin1Char('\t') + aside;
        const QMutexLocker guard(&noticesGuard());
        notices() << setAsideNotice(databasePath, log, aside);
    }
    return found;
}

Result<void> CheckRecoveredDatabase(const QSqlDatabase &db, const QString &databasePath, const LeftLogs &logs)
{
    if (logs.leftToSqlite.isEmpty() && logs.setAside.isEmpty())
        return {};
    QSqlQuery q(db);
    QString fault;
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(1)")) || !q.next())
        fault = q.lastError().text();
    else if (const QString said = q.value(0).toString(); said != QLatin1String("ok"))
        fault = said;
    if (fault.isEmpty())
        return {};
    fault = fault.trimmed();
    QStringList names;
    for (const QString &log : logs.leftToSqlite)
        names << QLatin1Char('\'') + shown(log) + QLatin1Char('\'');
    if (!names.isEmpty())
        return Failure{QStringLiteral("The database file '%1' is damaged: a program that used it did not end in order, "
                                      "and the file, read with what was left beside it (%2), fails the database's own "
                                      "check (%3). It was not opened. Restore it from a backup.")
                           .arg(shown(databasePath), names.join(QStringLiteral(", ")), fault)};
    // Set aside though the file needed it: only a tool other than this
    // program, stopped in the middle of a change, leaves that without a word.
    QStringList moved;
    for (const QString &entry : logs.setAside)
        moved << QStringLiteral("'%1' (set aside as '%2')").arg(shown(entry.section(QLatin1Char('\t'), 0, 0)),
                                                                  shown(entry.section(QLatin1Char('\t'), 1)));
    return Failure{QStringLiteral("The database file '%1' is damaged: it fails the database's own check (%2). It was "
                                  "not opened. %3 was found beside it while no program had it open, and set aside: "
                                  "if another tool was writing to the database when it stopped, put that file back "
                                  "under its name and start again; otherwise restore the database from a backup.")
                       .arg(shown(databasePath), fault, moved.join(QStringLiteral(", ")))};
}

QStringList TakeSetAsideLogNotices()
{
    const QMutexLocker guard(&noticesGuard());
    QStringList taken;
    taken.swap(notices());
    return taken;
}
