#include "storage/backup.h"

#include "storage/database.h"
#include "base/filewrite.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <array>
#include <optional>
#include <unistd.h>

bool SamePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

namespace {
// CopyFileSafely with the bytes copied shown as they go; false when
// `progress` stopped it (the target is left as it was).
Result<bool> copyFile(const QString &source, const QString &target, const BackupProgress &progress)
{
    QFile in(source);
    if (!QFileInfo(source).isFile())
        return Failure{QStringLiteral("The file \"%1\" does not exist.").arg(source)};
    if (SamePath(source, target))
        return Failure{QStringLiteral("\"%1\" and \"%2\" are the same file.").arg(source, target)};
    if (!in.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString())};
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure{QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString())};
    const qint64 total = in.size();
    qint64 done = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            out.commit();
            return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString())};
        }
        if (const Result<void> written = WriteWhole(out, chunk); !written.ok()) {
            out.cancelWriting();
            out.commit();
            return Failure{QStringLiteral("\"%1\" cannot be written: %2").arg(target, written.error())};
        }
        done += chunk.size();
        if (progress && !progress(done, std::max(total, done))) {
            out.cancelWriting();
            out.commit();
            return false;
        }
    }
    if (!out.commit())
        return Failure{QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString())};
    // The databases are private to their owner; their copies stay so.
    QFile::setPermissions(target, QFile::permissions(source));
    return true;
}
} // namespace

Result<void> CopyFileSafely(const QString &source, const QString &target)
{
    const Result<bool> copied = copyFile(source, target, {});
    if (!copied.ok())
        return Failure{copied.error()};
    return {};
}

QString RestoreImageSource(const QString &mainSource)
{
    // Only the file name changes: a folder that happens to carry the name
    // keeps it, so the image comes from beside the chosen file.
    const int slash = int(mainSource.lastIndexOf(QLatin1Char('/')));
    QString name = mainSource.mid(slash + 1);
    name.replace(QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb"), Qt::CaseSensitive);
    return mainSource.left(slash + 1) + name;
}

namespace {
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

private:
    QString m_name;
    QString m_error;
    int m_lastCode = 0;
};

// The database of the connection `from` copied through SQLite's online
// backup into a new file made beside `target`, put in place by a rename:
// the file is read only through SQLite, so no lock of this process is
// dropped. The new file goes with this object unless it was put in place.
class PagesCopy
{
public:
    PagesCopy(sqlite3 *from, const QString &source, const QString &target)
        : m_source(source), m_target(target),
          // Made first, owner-only; SQLite keeps the permissions of a file it finds.
          m_part(FolderOfPath(QFileInfo(target).absoluteFilePath()) + QLatin1Char('.') + QFileInfo(target).fileName()
                 + QStringLiteral("-XXXXXX"))
    {
        if (!m_part.open()) {
            m_error = cannotWrite(m_part.errorString());
            return;
        }
        m_part.close();
        m_to.emplace(m_part.fileName(), QString());
        if (!m_to->error().isEmpty()) {
            m_error = cannotWrite(m_to->error());
            return;
        }
        sqlite3 *into = SqliteHandle(m_to->db());
        m_backup = sqlite3_backup_init(into, "main", from, "main");
        if (!m_backup)
            m_error = cannotWrite(QString::fromUtf8(sqlite3_errmsg(into)));
    }
    ~PagesCopy()
    {
        if (m_backup)
            sqlite3_backup_finish(m_backup);
    }
    PagesCopy(const PagesCopy &) = delete;
    PagesCopy &operator=(const PagesCopy &) = delete;

    // Why the copy cannot go on; empty while it can.
    QString error() const { return m_error; }
    bool done() const { return m_done; }
    // Pages of the source, and of them copied; known after the first step.
    int pageCount() const { return m_backup ? sqlite3_backup_pagecount(m_backup) : 0; }
    int pagesCopied() const { return m_backup ? pageCount() - sqlite3_backup_remaining(m_backup) : 0; }

    // Copies up to `pages` more pages (-1: all that are left). Writers in
    // other programs go on meanwhile; only a checkpoint or recovery there
    // can keep the read waiting a moment.
    bool step(int pages)
    {
        if (!m_error.isEmpty() || m_done)
            return m_error.isEmpty();
        const QDeadlineTimer patience(10000);
        int code = SQLITE_OK;
        do {
            code = sqlite3_backup_step(m_backup, pages);
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                QThread::msleep(20);
        } while ((code == SQLITE_BUSY || code == SQLITE_LOCKED) && !patience.hasExpired());
        if (code == SQLITE_DONE)
            m_done = true;
        else if (code != SQLITE_OK)
            m_error = QStringLiteral("\"%1\" could not be copied to \"%2\": %3")
                          .arg(m_source, m_target, QString::fromUtf8(sqlite3_errstr(code)));
        return m_error.isEmpty();
    }

    // The whole copy, standing alone, put in place of the target.
    Result<void> putInPlace()
    {
        if (m_error.isEmpty() && !m_done)
            m_error = QStringLiteral("\"%1\" was not copied whole.").arg(m_source);
        if (!m_error.isEmpty())
            return Failure{m_error};
        sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        // The copy took the source's write-ahead mode with its pages: it is
        // put in the rollback journal, so it stands alone and opens for
        // reading anywhere (a read-only medium has no room for a log).
        const Result<QString> mode = m_to->run(QStringLiteral("PRAGMA journal_mode"));
        const Result<QString> alone = mode.ok() ? m_to->run(QStringLiteral("PRAGMA journal_mode = DELETE")) : mode;
        m_to.reset();
        if (!alone.ok())
            return Failure{m_error = cannotWrite(alone.error())};
        // The databases are private to their owner; their copies stay so.
        const QString partName = m_part.fileName();
        QFile::setPermissions(partName, QFile::permissions(m_source));
        if (::rename(QFile::encodeName(partName).constData(), QFile::encodeName(m_target).constData()) != 0)
            return Failure{m_error = cannotWrite(QString::fromLocal8Bit(std::strerror(errno)))};
        return {};
    }

private:
    QString cannotWrite(const QString &why) const
    {
        return QStringLiteral("\"%1\" cannot be written: %2").arg(m_target, why);
    }

    QString m_source, m_target;
    QTemporaryFile m_part; // removes the new file unless it was renamed
    std::optional<OwnConnection> m_to;
    sqlite3_backup *m_backup = nullptr;
    QString m_error;
    bool m_done = false;
};

// The database of the connection `from` copied whole onto `target` in one
// step: one read of the source, so the copy is the database as it stood
// when that read began.
Result<void> CopyPages(sqlite3 *from, const QString &source, const QString &target)
{
    PagesCopy copy(from, source, target);
    copy.step(-1);
    return copy.putInPlace();
}

// The file held for the program alone while it is replaced: the exclusive
// lock SQLite takes before it folds its log back and deletes it. Another
// program with the file open (in write-ahead mode every connection holds a
// shared lock on it) makes both steps fail at once.
class SoleUse
{
public:
    explicit SoleUse(const QString &path)
    {
        if (!QFileInfo::exists(path))
            return; // nothing to hold; SQLite would make an empty file here
        m_connection.emplace(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!m_connection->error().isEmpty()) {
            m_error = m_connection->error();
            m_connection.reset();
            return;
        }
        // Back in the rollback journal: the log is folded into the file and
        // deleted, and the shared memory with it; then the lock is kept.
        const Result<QString> mode = m_connection->run(QStringLiteral("PRAGMA journal_mode = DELETE"));
        const bool alone = mode.ok() && mode.value().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
        const Result<QString> held = alone ? m_connection->run(QStringLiteral("BEGIN EXCLUSIVE")) : mode;
        if (alone && held.ok())
            return;
        // SQLite keeps its log, saying nothing, when it cannot have the file alone.
        const int code = held.ok() ? SQLITE_BUSY : m_connection->lastCode();
        const QString why = held.error();
        m_connection.reset();
        // A file that is no database cannot be in use by a database.
        if (code == SQLITE_NOTADB)
            return;
        m_error = code == SQLITE_BUSY || code == SQLITE_LOCKED
                      ? QStringLiteral("Another program or workstation is using the database '%1': close the "
                                       "program there (and any other program that reads the file), then try again.")
                            .arg(QDir::toNativeSeparators(path))
                      : why;
    }
    ~SoleUse()
    {
        if (m_connection)
            static_cast<void>(m_connection->run(QStringLiteral("ROLLBACK")));
    }
    SoleUse(const SoleUse &) = delete;
    SoleUse &operator=(const SoleUse &) = delete;

    Result<void> result() const
    {
        if (!m_error.isEmpty())
            return Failure{m_error};
        return {};
    }
    // A copy of the held file, read through the connection that holds it.
    Result<void> copyTo(const QString &file) const
    {
        if (!m_connection)
            return Failure{QStringLiteral("The file is not held.")};
        return CopyPages(SqliteHandle(m_connection->db()), m_connection->db().databaseName(), file);
    }

private:
    std::optional<OwnConnection> m_connection;
    QString m_error;
};

// A name beside `target` that no file has yet.
QString keptCopyName(const QString &target)
{
    const QString base = target + QStringLiteral(".before-restore");
    QString name = base;
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}
} // namespace

Result<void> CheckNotInUse(const QString &path)
{
    return SoleUse(path).result();
}

Result<bool> RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which,
                                 const BackupProgress &progress)
{
    if (const Result<void> checked = CheckDatabaseFile(source, which); !checked.ok())
        return Failure{checked.error()};
    const SoleUse held(target);
    if (const Result<void> free = held.result(); !free.ok())
        return Failure{free.error()};
    // Held alone, the file has no log left; whatever log or shared memory
    // still lies beside it (a program that crashed) belongs to the file
    // being replaced, and the next connection would roll it into the new one.
    for (const char *beside : {"-wal", "-shm"})
        QFile::remove(target + QLatin1String(beside));
    // The file in use stays reachable under a second name until its
    // replacement has proved readable: a hard link costs nothing, a copy is
    // the fallback where the file system has no links. A target reached
    // through a symbolic link is replaced and kept where the link leads.
    const QFileInfo targetInfo(target);
    const QString real = targetInfo.exists() ? targetInfo.canonicalFilePath() : target;
    QString kept;
    if (targetInfo.exists()) {
        kept = keptCopyName(real);
        if (::link(QFile::encodeName(real).constData(), QFile::encodeName(kept).constData()) != 0) {
            if (const Result<void> copied = held.copyTo(kept); !copied.ok())
                return Failure{QStringLiteral("The file in use could not be kept as a copy before the restore, so "
                                              "nothing was replaced: ")
                               + copied.error()};
        }
    }
    if (const Result<bool> copied = copyFile(source, real, progress); !copied.ok() || !copied.value()) {
        // Failed or stopped: the file in use was not touched.
        if (!kept.isEmpty())
            QFile::remove(kept);
        return copied;
    }
    if (const Result<void> readBack = CheckDatabaseFile(real, which); !readBack.ok()) {
        QString why = QStringLiteral("The restored file could not be read back: ") + readBack.error();
        if (kept.isEmpty())
            QFile::remove(real);
        else if (::rename(QFile::encodeName(kept).constData(), QFile::encodeName(real).constData()) == 0)
            why += QStringLiteral(" The previous file was put back.");
        else
            why += QStringLiteral(" The previous file is kept as '%1'.").arg(kept);
        return Failure{why};
    }
    if (!kept.isEmpty())
        QFile::remove(kept);
    return true;
}

BackupCheck CheckBackupFolder(const QString &folder)
{
    if (folder.isEmpty())
        return BackupCheck::NoFolder;
    if (SamePath(folder, FolderOfPath(GetDatabasePath())))
        return BackupCheck::DatabaseFolder;
    return BackupCheck::Ok;
}

Result<bool> BackupDatabases(const QString &folder, const BackupProgress &progress)
{
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    struct File
    {
        QString source, target;
        std::optional<OwnConnection> from;
        std::optional<PagesCopy> copy;
    };
    std::array<File, 2> files{File{GetDatabasePath(), dir + QStringLiteral("Vellumo.mdb"), {}, {}},
                              File{ImageDatabasePath(), dir + QStringLiteral("imData.mdb"), {}, {}}};
    for (File &f : files) {
        if (!QFileInfo(f.source).isFile())
            return Failure{QStringLiteral("The file \"%1\" does not exist.").arg(f.source)};
        if (SamePath(f.source, f.target))
            return Failure{QStringLiteral("\"%1\" and \"%2\" are the same file.").arg(f.source, f.target)};
        if (const Result<void> readable = IsReadableDatabaseFile(f.source); !readable.ok())
            return Failure{readable.error()};
        f.from.emplace(f.source, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!f.from->error().isEmpty())
            return Failure{f.from->error()};
        // A read held from here to the end: the copy, taken in steps, is the
        // database as it stood when this read began, whatever other programs
        // commit meanwhile.
        Result<QString> held = f.from->run(QStringLiteral("BEGIN"));
        if (held.ok())
            held = f.from->run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (!held.ok())
            return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(f.source, held.error())};
        f.copy.emplace(SqliteHandle(f.from->db()), f.source, f.target);
        // A step of no pages learns the size, so the progress has its whole from the start.
        if (!f.copy->step(0))
            return Failure{f.copy->error()};
    }
    // A step at a time, so the window can show how far it came and stop it.
    constexpr int PagesPerStep = 2048;
    auto copied = [&] {
        qint64 done = 0, total = 0;
        for (const File &f : files) {
            done += f.copy->pagesCopied();
            total += f.copy->pageCount();
        }
        return std::pair{done, total};
    };
    for (File &f : files) {
        while (!f.copy->done()) {
            if (!f.copy->step(PagesPerStep))
                return Failure{f.copy->error()};
            const auto [done, total] = copied();
            if (progress && !progress(done, total))
                return false; // both new files go; an earlier backup in the folder stays
        }
    }
    // Both copied whole before either is put in place.
    for (File &f : files)
        if (const Result<void> placed = f.copy->putInPlace(); !placed.ok())
            return Failure{placed.error()};
    return true;
}

RestoreCheck CheckRestoreSource(const QString &source)
{
    if (source.isEmpty())
        return RestoreCheck::NoSource;
    // Only the file's own name counts: a folder that happens to carry the
    // name would give no image database of its own to restore.
    const QString name = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.contains(QStringLiteral("Vellumo.mdb"), Qt::CaseSensitive))
        return RestoreCheck::NotMainFile;
    if (SamePath(source, GetDatabasePath()))
        return RestoreCheck::DatabaseInUse;
    return RestoreCheck::Ok;
}
