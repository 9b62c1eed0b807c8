#include "storage/backup.h"

#include "storage/cheques.h"
#include "storage/database.h"
#include "storage/printowners.h"
#include "base/filewrite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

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
#include <limits>
#include <signal.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <vector>

bool SamePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

namespace {
// A copy on its way is a hidden file named for what makes it and for the
// program making it, ".vellumo-backup-<pid>@<host>-XXXXXX": never a name a
// restore takes for a backup (no "Vellumo.mdb" in it), and known as left
// behind once its program has stopped.
const QString BackupPart = QStringLiteral(".vellumo-backup-");
const QString RestorePart = QStringLiteral(".vellumo-restore-");
// The second name of a file a restore replaces.
const QString KeptSuffix = QStringLiteral(".before-restore");
// A copy another computer has not written for this long was left behind.
constexpr qint64 StaleCopySeconds = 10 * 60;

QString hostTag()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return host;
}

QString UnfinishedCopyTemplate(const QString &folder, bool backup)
{
    return folder + (backup ? BackupPart : RestorePart) + QString::number(QCoreApplication::applicationPid())
           + QLatin1Char('@') + hostTag() + QStringLiteral("-XXXXXX");
}

// Names as an older version left them: ".Vellumo.mdb-XXXXXX".
bool isOlderCopyName(const QString &name)
{
    static const QRegularExpression older(QStringLiteral("^\\.(Vellumo|imData)\\.mdb-[A-Za-z0-9]{6}$"));
    return older.match(name).hasMatch();
}

bool processAlive(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Whether a file in a folder is a copy that no program is making any more.
bool leftBehind(const QFileInfo &file)
{
    const QString name = file.fileName();
    const QString &kind = name.startsWith(BackupPart) ? BackupPart : RestorePart;
    if (!name.startsWith(kind) && !isOlderCopyName(name))
        return false;
    const QString owner = name.mid(kind.size()).section(QLatin1Char('-'), 0, 0);
    if (name.startsWith(kind) && owner.section(QLatin1Char('@'), 1) == hostTag()) {
        const qint64 pid = owner.section(QLatin1Char('@'), 0, 0).toLongLong();
        return pid != QCoreApplication::applicationPid() && !processAlive(pid);
    }
    return file.lastModified().secsTo(QDateTime::currentDateTime()) > StaleCopySeconds;
}

QFileInfoList unfinishedCopies(const QString &folder)
{
    QFileInfoList left;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (leftBehind(file))
            left << file;
    return left;
}

bool HasUnfinishedCopies(const QString &folder)
{
    return !unfinishedCopies(folder).isEmpty();
}

// Removes the copies in the folder that a backup or restore killed part way left.
void ClearUnfinishedCopies(const QString &folder)
{
    for (const QFileInfo &file : unfinishedCopies(folder))
        QFile::remove(file.absoluteFilePath());
}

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
          m_part(UnfinishedCopyTemplate(FolderOfPath(QFileInfo(target).absoluteFilePath()), true))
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

// The computers the database names as printing from it, as they follow
// the words "is using the database": who has the file open is what the
// program knows of, the reservations kept while a cheque prints among it.
// Empty when it names none (or cannot be read now).
QString workstationsNamed(const QString &path)
{
    OwnConnection reader(path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
    if (!reader.error().isEmpty())
        return {};
    QSqlQuery q(reader.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT host, owner FROM tblPrintReserve WHERE host <> '' ORDER BY host")))
        return {};
    const QString own = OwnPrintOwnerToken();
    QStringList hosts;
    while (q.next()) {
        const QString host = q.value(0).toString();
        const QString owner = q.value(1).toString();
        // This program, and a program that has stopped, hold nothing.
        if ((!own.isEmpty() && owner == own) || !PrintOwnerRunning(owner))
            continue;
        const QString named = QLatin1Char('"') + host + QLatin1Char('"');
        if (!hosts.contains(named))
            hosts << named;
    }
    if (hosts.isEmpty())
        return {};
    return hosts.size() == 1 ? QStringLiteral(" (the computer %1 has a cheque printing from it)").arg(hosts.first())
                             : QStringLiteral(" (the computers %1 have cheques printing from it)")
                                   .arg(hosts.join(QStringLiteral(", ")));
}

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
        Result<QString> step = m_connection->run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        if (step.ok())
            step = m_connection->run(QStringLiteral("PRAGMA journal_mode"));
        if (step.ok())
            m_mode = step.value().toLower();
        // Back in the rollback journal: the log is folded into the file and
        // deleted, and the shared memory with it; the first write keeps the
        // lock for as long as the connection is open.
        if (step.ok())
            step = m_connection->run(QStringLiteral("PRAGMA journal_mode = DELETE"));
        const bool alone = step.ok() && step.value().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
        if (alone)
            step = m_connection->run(QStringLiteral("BEGIN EXCLUSIVE"));
        if (alone && step.ok())
            step = m_connection->run(QStringLiteral("COMMIT"));
        if (alone && step.ok())
            return;
        // SQLite keeps its log, saying nothing, when it cannot have the file alone.
        const int code = step.ok() ? SQLITE_BUSY : m_connection->lastCode();
        const QString why = step.ok() ? QString() : step.error();
        m_connection.reset(); // before the file is read again below
        // A file that is no database cannot be in use by a database.
        if (code == SQLITE_NOTADB)
            return;
        m_error = code == SQLITE_BUSY || code == SQLITE_LOCKED
                      ? QStringLiteral("Another program or workstation is using the database '%1'%2: close the "
                                       "program there (and any other program that reads the file), then try again.")
                            .arg(QDir::toNativeSeparators(path), workstationsNamed(path))
                      : why;
    }
    ~SoleUse()
    {
        if (m_connection && !m_replaced && m_mode == QLatin1String("wal"))
            static_cast<void>(m_connection->run(QStringLiteral("PRAGMA journal_mode = WAL")));
    }
    SoleUse(const SoleUse &) = delete;
    SoleUse &operator=(const SoleUse &) = delete;

    Result<void> result() const
    {
        if (!m_error.isEmpty())
            return Failure{m_error};
        return {};
    }
    // The journal mode the file had when it was taken; empty when there was no file.
    QString modeFound() const { return m_mode; }
    // Whether another file now stands at the path held: the held one is
    // then let go as it is, nothing written beside the path.
    void setReplaced(bool replaced) { m_replaced = replaced; }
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
    QString m_mode;
    bool m_replaced = false;
};

// A name beside `target` that no file has yet.
QString keptCopyName(const QString &target)
{
    const QString base = target + KeptSuffix;
    QString name = base;
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts the file at `path` in the journal mode; false when SQLite keeps another.
bool putInMode(const QString &path, const QString &mode)
{
    OwnConnection file(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!file.error().isEmpty())
        return false;
    const Result<QString> set = file.run(QStringLiteral("PRAGMA journal_mode = ") + mode); // one of two fixed words
    return set.ok() && set.value().compare(mode, Qt::CaseInsensitive) == 0;
}

QString modeForNewFile(const QString &target)
{
    return JournalModeForPath(target) == JournalMode::WriteAhead ? QStringLiteral("wal") : QStringLiteral("delete");
}

// The second names a restore killed part way left beside files it held (all
// held by the caller, each by `held` at the same index). Where it replaced
// one file of the pair and not the other, the replaced one is put back.
void settleKeptNames(const QStringList &reals, const std::vector<SoleUse *> &held)
{
    QList<bool> replaced;
    bool anyReplaced = false, anyNot = false;
    for (const QString &real : reals) {
        const QString kept = real + KeptSuffix;
        // Only the second name left: it is the file.
        if (QFileInfo::exists(kept) && !QFileInfo::exists(real))
            renameFile(kept, real);
        const bool left = QFileInfo::exists(kept);
        replaced << (left && !sameFile(kept, real));
        anyReplaced |= replaced.last();
        anyNot |= left && !replaced.last();
    }
    for (qsizetype i = 0; i < reals.size(); ++i) {
        const QString kept = reals[i] + KeptSuffix;
        if (anyReplaced && anyNot && replaced[i] && renameFile(kept, reals[i])) {
            held[size_t(i)]->setReplaced(true); // the file held is no longer at its path
            putInMode(reals[i], modeForNewFile(reals[i]));
        }
        const QFileInfo real(reals[i]);
        for (const QFileInfo &left : real.dir().entryInfoList({real.fileName() + KeptSuffix + QLatin1Char('*')},
                                                              QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(left.absoluteFilePath());
    }
}

// Where a file stands that is reached through `path` (symbolic links followed).
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// Copies `source` into `part` (opened), telling the bytes as they go; false when stopped.
Result<bool> copyInto(const QString &source, QFile &part, qint64 &done, qint64 total, const RestoreProgress &progress)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString())};
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString())};
        if (const Result<void> written = WriteWhole(part, chunk); !written.ok())
            return Failure{QStringLiteral("\"%1\" cannot be copied beside the database: %2").arg(source, written.error())};
        done += chunk.size();
        if (progress && !progress(RestoreStep::Copying, done, std::max(total, done)))
            return false;
    }
    if (!part.flush() || ::fsync(part.handle()) != 0)
        return Failure{QStringLiteral("\"%1\" cannot be copied beside the database: %2")
                           .arg(source, QString::fromLocal8Bit(std::strerror(errno)))};
    return true;
}

// SQLite's integrity check of a copy (alone, read only), the window told
// while it runs; false when stopped.
Result<bool> checkWhole(const QString &copy, const QString &source, const RestoreProgress &progress)
{
    QUrl uri = QUrl::fromLocalFile(copy);
    uri.setQuery(QStringLiteral("immutable=1"));
    OwnConnection file(uri.toString(QUrl::FullyEncoded), QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    const QString damaged = QStringLiteral("The file '%1' is damaged and cannot be restored: ")
                                .arg(QDir::toNativeSeparators(source));
    if (!file.error().isEmpty())
        return Failure{damaged + file.error()};
    struct Watch
    {
        const RestoreProgress &progress;
        QElapsedTimer shown;
        bool stopped = false;
    } watch{progress, {}, false};
    watch.shown.start();
    sqlite3 *handle = SqliteHandle(file.db());
    if (progress) {
        progress(RestoreStep::Checking, 0, 0);
        sqlite3_progress_handler(
            handle, 20000,
            [](void *context) {
                auto *w = static_cast<Watch *>(context);
                if (w->shown.elapsed() < 50)
                    return 0;
                w->shown.restart();
                w->stopped = !w->progress(RestoreStep::Checking, 0, 0);
                return w->stopped ? 1 : 0;
            },
            &watch);
    }
    QStringList found;
    {
        QSqlQuery q(file.db());
        q.setForwardOnly(true);
        const bool ran = q.exec(QStringLiteral("PRAGMA integrity_check(20)"));
        while (ran && q.next())
            found << q.value(0).toString();
        if (!watch.stopped && (!ran || q.lastError().isValid()))
            found = QStringList{DescribeDatabaseError(q.lastError(), file.db())};
    }
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    if (watch.stopped)
        return false;
    if (found != QStringList{QStringLiteral("ok")})
        return Failure{damaged + QStringLiteral("SQLite's integrity check finds ") + found.join(QStringLiteral("; "))};
    return true;
}

// One file of a restore on its way.
struct Staged
{
    RestoreFile file;
    QString real;                          // where the file replaced lies
    std::unique_ptr<SoleUse> held;
    std::unique_ptr<QTemporaryFile> part;  // the copy beside it, removed unless renamed
    QString kept;                          // the replaced file's second name
    bool replaced = false;
};

// Puts back what was replaced; what now stands where, when it cannot.
QString putBack(std::vector<Staged> &files)
{
    QString left;
    for (Staged &s : files) {
        if (!s.replaced)
            continue;
        if (s.kept.isEmpty()) {
            QFile::remove(s.real);
        } else if (renameFile(s.kept, s.real)) {
            s.kept.clear();
        } else {
            left += QStringLiteral(" The restored '%1' stands in place; the file it replaced is kept as '%2'.")
                        .arg(QDir::toNativeSeparators(s.real), QDir::toNativeSeparators(s.kept));
            s.kept.clear(); // it stays
            continue;
        }
        s.replaced = false;
        s.held->setReplaced(false);
    }
    return left;
}

const QString NothingReplaced = QStringLiteral(" Nothing was restored: the database in use is as it was.");
} // namespace

Result<void> CheckNotInUse(const QString &path)
{
    return SoleUse(path).result();
}

Result<bool> RestoreDatabaseFiles(const QList<RestoreFile> &files, const RestoreProgress &progress)
{
    std::vector<Staged> staged;
    for (const RestoreFile &f : files) {
        if (const Result<void> checked = CheckDatabaseFile(f.source, f.which); !checked.ok())
            return Failure{checked.error() + NothingReplaced};
        staged.push_back(Staged{f, realPath(f.target), {}, {}, {}, false});
    }
    // Each held alone from here until it is let go, in use by nobody else.
    QStringList reals;
    std::vector<SoleUse *> holds;
    for (Staged &s : staged) {
        s.held = std::make_unique<SoleUse>(s.real);
        if (const Result<void> free = s.held->result(); !free.ok())
            return Failure{free.error() + NothingReplaced};
        reals << s.real;
        holds.push_back(s.held.get());
    }
    // What a restore killed part way left is settled first.
    settleKeptNames(reals, holds);
    qint64 total = 0, done = 0;
    for (Staged &s : staged) {
        // Held alone, the file has no log left; whatever log or shared memory
        // still lies beside it (a program that crashed) belongs to the file
        // being replaced, and the next connection would roll it into the new one.
        for (const char *beside : {"-wal", "-shm"})
            QFile::remove(s.real + QLatin1String(beside));
        const QString folder = FolderOfPath(s.real);
        ClearUnfinishedCopies(folder);
        total += QFileInfo(s.file.source).size();
    }
    // Copied beside its target and checked whole, each before any is replaced.
    for (Staged &s : staged) {
        s.part = std::make_unique<QTemporaryFile>(UnfinishedCopyTemplate(FolderOfPath(s.real), false));
        if (!s.part->open())
            return Failure{QStringLiteral("\"%1\" cannot be copied beside the database: %2")
                               .arg(s.file.source, s.part->errorString())
                           + NothingReplaced};
        const Result<bool> copied = copyInto(s.file.source, *s.part, done, total, progress);
        s.part->close();
        if (!copied.ok())
            return Failure{copied.error() + NothingReplaced};
        if (!copied.value())
            return false;
    }
    for (Staged &s : staged) {
        const Result<bool> whole = checkWhole(s.part->fileName(), s.file.source, progress);
        if (!whole.ok())
            return Failure{whole.error() + NothingReplaced};
        if (!whole.value())
            return false;
        // It arrives in the mode of the file it replaces, never waiting in
        // the rollback journal for a program that would hold it unseen.
        const QString mode = s.held->modeFound().isEmpty() ? modeForNewFile(s.real) : s.held->modeFound();
        if ((mode == QLatin1String("wal") || mode == QLatin1String("delete")) && !putInMode(s.part->fileName(), mode))
            return Failure{QStringLiteral("\"%1\" could not be prepared beside the database.").arg(s.file.source)
                           + NothingReplaced};
        QFile::setPermissions(s.part->fileName(), QFileInfo::exists(s.real) ? QFile::permissions(s.real)
                                                                            : QFile::permissions(s.file.source));
    }
    // From here nothing is asked: the files are replaced together or not at all.
    // Each file in use stays reachable under a second name until all
    // replacements have proved readable: a hard link costs nothing, a copy
    // is the fallback where the file system has no links.
    auto forgetKept = [&] {
        for (Staged &s : staged)
            if (!s.kept.isEmpty())
                QFile::remove(s.kept);
    };
    for (Staged &s : staged) {
        if (!QFileInfo::exists(s.real))
            continue;
        s.kept = keptCopyName(s.real);
        if (::link(QFile::encodeName(s.real).constData(), QFile::encodeName(s.kept).constData()) != 0) {
            if (const Result<void> copied = s.held->copyTo(s.kept); !copied.ok()) {
                s.kept.clear();
                forgetKept();
                return Failure{QStringLiteral("The file in use could not be kept as a copy before the restore: ")
                               + copied.error() + NothingReplaced};
            }
        }
    }
    for (Staged &s : staged) {
        if (!renameFile(s.part->fileName(), s.real)) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            const QString left = putBack(staged);
            forgetKept();
            return Failure{QStringLiteral("\"%1\" could not be put in place: %2.").arg(s.real, why)
                           + (left.isEmpty() ? NothingReplaced : left)};
        }
        s.replaced = true;
        s.held->setReplaced(true);
    }
    for (Staged &s : staged) {
        if (const Result<void> readBack = CheckDatabaseFile(s.real, s.file.which); !readBack.ok()) {
            const QString left = putBack(staged);
            forgetKept();
            return Failure{QStringLiteral("The restored file could not be read back: ") + readBack.error()
                           + (left.isEmpty() ? QStringLiteral(" The previous files were put back.") + NothingReplaced
                                             : left)};
        }
    }
    forgetKept();
    return true;
}

Result<bool> RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which,
                                 const RestoreProgress &progress)
{
    return RestoreDatabaseFiles({RestoreFile{source, target, which}}, progress);
}

void ClearRestoreLeftovers(const QString &mainTarget, const QString &imageTarget)
{
    QStringList reals;
    bool anyLeft = false;
    for (const QString &target : {mainTarget, imageTarget}) {
        reals << realPath(target);
        const QFileInfo real(reals.last());
        anyLeft |= !real.dir().entryList({real.fileName() + KeptSuffix + QLatin1Char('*')},
                                         QDir::Files | QDir::Hidden | QDir::System).isEmpty();
    }
    anyLeft |= HasUnfinishedCopies(FolderOfPath(reals.first()));
    if (!anyLeft)
        return;
    std::vector<std::unique_ptr<SoleUse>> held;
    std::vector<SoleUse *> holds;
    for (const QString &real : reals) {
        held.push_back(std::make_unique<SoleUse>(real));
        if (!held.back()->result().ok())
            return; // in use: perhaps another program is restoring it now
        holds.push_back(held.back().get());
    }
    settleKeptNames(reals, holds);
    for (const QString &real : reals)
        ClearUnfinishedCopies(FolderOfPath(real));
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
    // What a backup killed part way left here goes before this one begins.
    ClearUnfinishedCopies(dir);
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
    if (name.startsWith(BackupPart) || name.startsWith(RestorePart) || isOlderCopyName(name))
        return RestoreCheck::Unfinished;
    if (SamePath(source, GetDatabasePath()))
        return RestoreCheck::DatabaseInUse;
    return RestoreCheck::Ok;
}
