#include "storage/backup.h"
#include "base/offthread.h"
#include "storage/filelocks.h"
#include "storage/folderfiles.h"

#include "storage/cheques.h"
#include "storage/database.h"
#include "storage/printowners.h"
#include "storage/upgrades.h"
#include "base/filewrite.h"

#include <QCoreApplication>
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
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <array>
#include <deque>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool SamePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

namespace {
// A copy on its way is a hidden file named for what makes it and for the
// program making it, ".vellumo-backup-<pid>@<host>-XXXXXX": never a name a
// restore takes for a backup (no "Vellumo.mdb" in it). Its writer holds a
// lock on it from the moment it exists until it is put in place or
// removed; a copy nobody holds a lock on was left behind, whichever
// computer made it, whatever the clocks say and whatever the names.
const QString BackupPart = QStringLiteral(".vellumo-backup-");
const QString RestorePart = QStringLiteral(".vellumo-restore-");
// The second name of a file a restore replaces.
const QString KeptSuffix = QStringLiteral(".before-restore");
// The earlier image file of a backup folder while a backup puts its new
// pair in place (the image file first, then the main file).
const QString BackupKeptSuffix = QStringLiteral(".before-backup");
// Beside the main database while a restore replaces the pair: what is
// being replaced, so a restore killed half way is settled as a pair.
const QString MarkerSuffix = QStringLiteral(".restoring");
// Why a pair is not settled while the restore that marked it is at work.
const QString RestoringNow = QStringLiteral("Another program is restoring it now.");

QString hostTag()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return host;
}

// Only these names are ever cleared away: the copies (this version's and
// the older ".Vellumo.mdb-XXXXXX"), and the journal, log or shared memory
// SQLite keeps beside one while it is written.
const QRegularExpression &leftoverName()
{
    static const QRegularExpression name(
        QStringLiteral("^(\\.vellumo-(backup|restore)-[0-9]+@[^-@/]*-[A-Za-z0-9]{6}|\\.(Vellumo|imData)\\.mdb-[A-Za-z0-9]{6})"
                       "(-journal|-wal|-shm)?$"));
    return name;
}

bool isLeftoverName(const QString &name)
{
    return leftoverName().match(name).hasMatch();
}

// The copy a companion file (journal, log, shared memory) belongs to; the
// name itself for a copy.
QString copyOf(const QString &name)
{
    return leftoverName().match(name).captured(1);
}

// The writer's lock: the first byte of the file, which SQLite never locks
// (its own locks lie a gigabyte in), an open-file-description lock so no
// other descriptor of the process drops it.
bool lockFirstByte(int fd)
{
    return TakeFileLock(fd, F_WRLCK, 0, 1);
}

// The copies this program is writing now: never cleared, never opened by
// the clearing (a descriptor of its own closed on one would drop the
// locks SQLite keeps on it). A copy may be made off the window's thread.
class OwnCopies
{
public:
    void insert(const QString &name)
    {
        const std::lock_guard guard(m_lock);
        m_names.insert(name);
    }
    void remove(const QString &name)
    {
        const std::lock_guard guard(m_lock);
        m_names.remove(name);
    }
    bool contains(const QString &name)
    {
        const std::lock_guard guard(m_lock);
        return m_names.contains(name);
    }

private:
    std::mutex m_lock;
    QSet<QString> m_names;
};

OwnCopies &ownCopies()
{
    static OwnCopies copies;
    return copies;
}

// Runs `work` off this thread while this thread, the window's, waits for
// it and calls `tick` every 50 ms (the window is served there). A tick
// that answers false sets the flag `work` is given and calls `stopping`
// (which may cut the work short); no tick is asked after that. The work is
// one of the program's pieces off the window's thread: should the program
// end from a tick, its flag is set and the work waited for before anything
// it uses goes. Returns once `work` has ended: false when a tick stopped it.
bool runServed(const std::function<void(const std::atomic<bool> &stop)> &work, const std::function<bool()> &tick,
               const std::function<void()> &stopping = {})
{
    struct Ending
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    const auto ending = std::make_shared<Ending>();
    // The program's end waits for it whole: it works on this program's own
    // connections and files, which the end closes.
    const std::shared_ptr<std::atomic_bool> stop = RunOffThread(
        [ending, &work](const std::atomic_bool *stopped) {
            work(*stopped);
            const std::lock_guard guard(ending->lock);
            ending->done = true;
            ending->ended.notify_all();
        },
        OffThreadEnd::Whole);
    bool stoppedHere = false;
    std::unique_lock wait(ending->lock);
    while (!ending->ended.wait_for(wait, std::chrono::milliseconds(50), [&ending] { return ending->done; })) {
        if (!tick || stoppedHere)
            continue;
        wait.unlock();
        const bool more = tick();
        if (!more) {
            stoppedHere = true;
            *stop = true;
            if (stopping)
                stopping();
        }
        wait.lock();
    }
    return !stoppedHere;
}

bool sameEntry(int fd, const QString &path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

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

FilePrint printOf(qint64 size, const ReadAt &read)
{
    QCryptographicHash sum(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += chunk.size()) {
        const qint64 length = std::min<qint64>(chunk.size(), size - at);
        if (!read(chunk.data(), length, at))
            return {};
        if (at == 0)
            for (const auto &[from, to] : {std::pair{18, 20}, std::pair{24, 28}, std::pair{40, 44}, std::pair{92, 100}})
                for (int i = from; i < to && i < length; ++i)
                    chunk[i] = 0;
        sum.addData(QByteArrayView(chunk.constData(), length));
    }
    return FilePrint{size, sum.result().toHex()};
}

// The print of a file read through a descriptor that only this program's
// copy has open; unknown when `stop` is set meanwhile. `read` counts the
// bytes read so far.
FilePrint printOfDescriptor(int fd, const std::atomic<bool> *stop = nullptr, std::atomic<qint64> *read = nullptr)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return {};
    return printOf(info.st_size, [fd, stop, read](char *buffer, qint64 length, qint64 offset) {
        if (stop && *stop)
            return false;
        if (read)
            *read = offset;
        for (qint64 done = 0; done < length;) {
            const ssize_t got = ::pread(fd, buffer + done, size_t(length - done), off_t(offset + done));
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    });
}

// A new copy beside its target, made and locked by this program; removed
// with this object unless it was put in place. Its descriptor is closed
// only when SQLite's connection to it has gone (the owner closes that first).
class PartFile
{
public:
    PartFile(const QString &folder, bool backup)
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        const QString stem = folder + (backup ? BackupPart : RestorePart)
                             + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('@') + hostTag()
                             + QLatin1Char('-');
        for (int attempt = 0; attempt < 20 && m_fd < 0; ++attempt) {
            QString name = stem;
            for (int i = 0; i < 6; ++i)
                name += QLatin1Char(letters[QRandomGenerator::system()->bounded(62)]);
            const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                m_error = QString::fromLocal8Bit(std::strerror(errno));
                if (errno != EEXIST)
                    return;
                continue;
            }
            // Another program clearing the folder may have taken the new
            // file for a leftover between its making and this lock. Where
            // the folder allows no locks at all, nobody can clear it either.
            const bool locked = lockFirstByte(fd) || (errno != EAGAIN && errno != EACCES);
            if (locked && sameEntry(fd, name)) {
                m_fd = fd;
                m_name = name;
                ownCopies().insert(name);
                m_error.clear();
            } else {
                ::close(fd);
                m_error = QStringLiteral("the new file was taken away");
            }
        }
    }
    ~PartFile()
    {
        if (m_fd < 0)
            return;
        ::unlink(QFile::encodeName(m_name).constData());
        ownCopies().remove(m_name);
        // The last reference to a large file gives its blocks back to the
        // disk, which takes a while: not on the window's thread.
        RunOffThread([fd = m_fd](const std::atomic_bool *) { ::close(fd); });
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    QString errorString() const { return m_error; }
    QString fileName() const { return m_name; }
    // Renamed into place: the name is no longer the copy's. Nothing of
    // SQLite's has the file open by then, so the descriptor goes at once.
    void placed()
    {
        if (m_fd < 0)
            return;
        ownCopies().remove(m_name);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    QString m_name;
    QString m_error;
};

// Removes a copy nobody holds: its lock is taken first, so a writer that
// has just made the file fails to lock it and makes another. Opened only as
// a file of the program's own: what is not one (a second name of a database
// file among them) is left unopened, and said why.
QString removeIfLeft(const QString &path, const std::vector<LiveFile> &database)
{
    if (ownCopies().contains(path))
        return {};
    const OwnFileOpened opened = OpenOwnFile(path, O_RDWR, &database);
    if (opened.fd < 0)
        return opened.notOwnFile.isEmpty() ? QString()
                                            : QStringLiteral("'%1' is %2").arg(QDir::toNativeSeparators(path), opened.notOwnFile);
    if (lockFirstByte(opened.fd) && sameEntry(opened.fd, path))
        ::unlink(QFile::encodeName(path).constData());
    ::close(opened.fd);
    return {};
}

// Removes the copies in the folder that a backup or restore killed part way
// left, and what SQLite kept beside them; a copy its writer still holds
// stays. `held`: database files held through connections of the caller's
// own. What carries a copy's name and is no copy stays, named in the answer.
QStringList ClearUnfinishedCopies(const QString &folder, const QStringList &held = {})
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const std::vector<LiveFile> database = DatabaseFileIds(held);
    QStringList refused;
    for (const QString &name : names)
        if (isLeftoverName(name) && copyOf(name) == name)
            if (const QString why = removeIfLeft(dir.filePath(name), database); !why.isEmpty())
                refused << why;
    // A journal, log or shared memory whose copy has gone belongs to nobody.
    for (const QString &name : names) {
        const QString copy = copyOf(name);
        if (isLeftoverName(name) && copy != name && !QFileInfo(dir.filePath(copy)).isSymLink()
            && !QFileInfo::exists(dir.filePath(copy)))
            QFile::remove(dir.filePath(name));
    }
    return refused;
}

// Why a copy's leftovers stop a backup or restore: each named, with what to do.
QString leftoversRefused(const QStringList &refused)
{
    return QStringLiteral("%1 (named like a copy a backup or restore left, but not one): it is left as it is. "
                          "Remove or rename it, then try again.")
        .arg(refused.join(QStringLiteral("; ")));
}

// Whether another backup is writing its copies into the folder now (it
// holds a lock on each): this program's own copies are not counted.
bool otherBackupAtWork(const QString &folder)
{
    const QDir dir(folder);
    const std::vector<LiveFile> database = DatabaseFileIds();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (!name.startsWith(BackupPart) || !isLeftoverName(name) || copyOf(name) != name || ownCopies().contains(path))
            continue;
        const OwnFileOpened opened = OpenOwnFile(path, O_RDONLY, &database);
        if (opened.fd < 0)
            continue;
        const bool held = LockedElsewhere(opened.fd, 0, 1, false);
        ::close(opened.fd);
        if (held)
            return true;
    }
    return false;
}

bool HasUnfinishedCopies(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.cbegin(), names.cend(), isLeftoverName);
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
// Why nothing can be written into a backup's folder, naming it.
QString folderNotWritable(const QString &folder, const QString &why)
{
    return QStringLiteral("The folder \"%1\" cannot be written (no new file can be made in it): %2")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), why);
}

// Which copy a database file is: every file a backup or restore makes
// carries the identity of that backup or restore, written into SQLite's
// header fields "user version" (high half) and "application id" (low
// half), which the program uses for nothing else and which go with the
// file wherever it is copied. 0: none written (an earlier version's file).
using CopyIdentity = quint64;

CopyIdentity newCopyIdentity()
{
    CopyIdentity id = 0;
    while (id == 0)
        id = QRandomGenerator::system()->generate64();
    return id;
}

QString identityText(CopyIdentity id)
{
    return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}

// The identity as the header's bytes hold it (big-endian, offsets 60 and 68).
CopyIdentity identityInHeader(const char *header)
{
    const auto field = [header](int at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | quint32(quint8(header[at + i]));
        return v;
    };
    return (CopyIdentity(field(60)) << 32) | CopyIdentity(field(68));
}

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

RestoreTestHooks &testHooks();

// The database of the connection `from` copied through SQLite's online
// backup into a new file made beside `target`, put in place by a rename:
// the file is read only through SQLite, so no lock of this process is
// dropped. The new file goes with this object unless it was put in place.
class PagesCopy
{
public:
    PagesCopy(sqlite3 *from, const QString &source, const QString &target, bool backup = true)
        : m_source(source), m_target(target),
          // Made first, owner-only; SQLite keeps the permissions of a file it finds.
          m_part(FolderOfPath(QFileInfo(target).absoluteFilePath()), backup)
    {
        if (!m_part.isOpen()) {
            // No new file can be made beside the target: the folder is the cause.
            m_error = folderNotWritable(QFileInfo(target).absolutePath(), m_part.errorString());
            return;
        }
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
    // Pages of the source, and of them copied, as the last step left them
    // (known after the first step). Kept by the step itself: the copy may
    // be stepped on another thread, and SQLite's own counts may be read
    // only by the thread that steps it.
    qint64 pageCount() const { return m_pages; }
    qint64 pagesCopied() const { return m_copied; }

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
        if (pages != 0 && testHooks().copyStepped)
            testHooks().copyStepped();
        m_pages = sqlite3_backup_pagecount(m_backup);
        m_copied = m_pages - sqlite3_backup_remaining(m_backup);
        if (code == SQLITE_DONE)
            m_done = true;
        else if (code != SQLITE_OK)
            m_error = QStringLiteral("\"%1\" could not be copied to \"%2\": %3")
                          .arg(m_source, m_target, QString::fromUtf8(sqlite3_errstr(code)));
        return m_error.isEmpty();
    }

    // The whole copy, standing alone (in the rollback journal), carrying
    // `identity` (when not 0), its connection closed; it stays beside the
    // target under its own name.
    Result<void> finish(CopyIdentity identity = 0)
    {
        if (m_error.isEmpty() && !m_done)
            m_error = QStringLiteral("\"%1\" was not copied whole.").arg(m_source);
        if (!m_error.isEmpty())
            return Failure{m_error};
        if (!m_to)
            return {};
        sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        // The copy took the source's write-ahead mode with its pages: it is
        // put in the rollback journal, so it stands alone and opens for
        // reading anywhere (a read-only medium has no room for a log).
        Result<QString> mode = m_to->run(QStringLiteral("PRAGMA journal_mode"));
        const Result<QString> alone = mode.ok() ? m_to->run(QStringLiteral("PRAGMA journal_mode = DELETE")) : mode;
        if (const Result<void> marked = identity && alone.ok() ? m_to->setIdentity(identity) : Result<void>();
            !marked.ok()) {
            m_to.reset();
            return Failure{m_error = cannotWrite(marked.error())};
        }
        m_to.reset();
        if (!alone.ok())
            return Failure{m_error = cannotWrite(alone.error())};
        return {};
    }
    QString partName() const { return m_part.fileName(); }
    // The copy's descriptor, kept open by this program until it is put in place.
    int partDescriptor() const { return m_part.descriptor(); }
    // Renamed into place by the caller: the new file is no longer this copy's.
    void placed() { m_part.placed(); }

    // The whole copy, standing alone, put in place of the target.
    Result<void> putInPlace()
    {
        if (const Result<void> finished = finish(); !finished.ok())
            return finished;
        return rename();
    }
    // The finished copy put in place of the target.
    Result<void> rename()
    {
        // The databases are private to their owner; their copies stay so.
        const QString partName = m_part.fileName();
        QFile::setPermissions(partName, QFile::permissions(m_source));
        if (::rename(QFile::encodeName(partName).constData(), QFile::encodeName(m_target).constData()) != 0)
            return Failure{m_error = cannotWrite(QString::fromLocal8Bit(std::strerror(errno)))};
        m_part.placed();
        return {};
    }

private:
    QString cannotWrite(const QString &why) const
    {
        return QStringLiteral("\"%1\" cannot be written: %2").arg(m_target, why);
    }

    QString m_source, m_target;
    PartFile m_part; // before the connection, so it is let go after it
    std::optional<OwnConnection> m_to;
    sqlite3_backup *m_backup = nullptr;
    QString m_error;
    bool m_done = false;
    std::atomic<qint64> m_pages = 0, m_copied = 0;
};

// The database of the connection `from`, which holds it alone, copied
// whole onto `target` in steps, ending early when `stop` is set.
Result<void> CopyPages(sqlite3 *from, const QString &source, const QString &target, const std::atomic<bool> &stop)
{
    PagesCopy copy(from, source, target, false);
    while (!copy.done() && copy.step(2048))
        if (stop)
            return Failure{QStringLiteral("\"%1\" was not copied: the program is ending.").arg(source)};
    return copy.putInPlace();
}

// Copies up to `pages` more pages of `copy` off the calling thread (the
// last step writes the whole file to the disk), `tick` told meanwhile as
// in runServed; false when a tick stopped it. A failed step is the copy's error.
bool stepServed(PagesCopy &copy, int pages, const std::function<bool()> &tick)
{
    return runServed([&copy, pages](const std::atomic<bool> &) { copy.step(pages); }, tick);
}

// The computers (each in double quotes) whose programs, still running,
// hold a reservation of a cheque being printed from the database `db`
// reads; this program's own left out.
QStringList hostsPrinting(const QSqlDatabase &db)
{
    QSqlQuery q(db);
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
    return hosts;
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
    const QStringList hosts = hostsPrinting(reader.db());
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

// A name beside `target` that no file has yet.
QString keptCopyName(const QString &target)
{
    const QString base = target + KeptSuffix;
    QString name = base;
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// The device and inode of the file a path leads to, links followed.
std::optional<std::pair<dev_t, ino_t>> identity(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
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

// Whether the name is a regular file's own (no link); nothing is opened.
bool regularEntry(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether anything has the name, a link leading nowhere too; nothing is opened.
bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Where a file stands that is reached through `path` (symbolic links followed).
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // A file yet to be made is named from its folder's real place, so it is
    // spelt the same once it exists.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Why a backup is no backup to read: it, or a file SQLite reads with it
// (its log, shared memory or journal), is one of `live` under another name
// (a hard or a symbolic link). Told by the files' entries, never opened:
// reading one would read the database in use and drop the locks on it.
QString liveSourceRefusal(const QString &source, const QList<LiveFile> &live)
{
    for (const char *beside : {"", "-wal", "-shm", "-journal"}) {
        const QString file = source + QLatin1String(beside);
        const auto id = identity(file);
        for (const LiveFile &l : live)
            if (id && l.device == quint64(id->first) && l.inode == quint64(id->second))
                return QStringLiteral("The file '%1' is the database file '%2' in use under another name, not a "
                                      "backup of it.")
                    .arg(native(file), native(l.name));
    }
    return {};
}

RestoreTestHooks &testHooks()
{
    static RestoreTestHooks hooks;
    return hooks;
}

// A second name for a file: a hard link, where the file system has them.
bool makeLink(const QString &file, const QString &name)
{
    if (testHooks().link)
        return testHooks().link(file, name);
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
}

// One file a restore is replacing, as the marker names it: where it
// stands, and its second name (empty: there was no file). The marker
// itself holds names relative to its folder, so another computer that sees
// the folder under another path (and other device numbers) judges it alike,
// and the identity of the restore, which that restore also wrote into
// every file it put in place.
struct MarkedFile
{
    QString real;
    QString kept;
};

QString markerPath(const QString &mainReal)
{
    return mainReal + MarkerSuffix;
}

// The marker's form: names relative to its folder, the restore's identity.
constexpr int MarkerFormat = 3;

// A step of placing files that a kill may cut short, told to tests.
void fileStep(const char *what)
{
    if (testHooks().fileStep)
        testHooks().fileStep(QString::fromLatin1(what));
}

// The marker of a restore at work: written whole and on the disk (its
// folder entry too) before the first file is replaced, and locked by the
// restoring program until it is removed, so others tell a restore at work
// from one that was killed. Left in place (its lock gone with this object)
// when the restore could not put the files back.
class Marker
{
public:
    explicit Marker(const QString &path) : m_path(path) {}
    ~Marker()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Marker(const Marker &) = delete;
    Marker &operator=(const Marker &) = delete;

    Result<void> write(CopyIdentity identity, const QList<MarkedFile> &files)
    {
        const QDir folder(FolderOfPath(m_path));
        QJsonArray list;
        for (const MarkedFile &f : files)
            list.append(QJsonObject{{QStringLiteral("name"), folder.relativeFilePath(f.real)},
                                    {QStringLiteral("kept"), f.kept.isEmpty() ? QString() : folder.relativeFilePath(f.kept)}});
        const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("format"), MarkerFormat},
                                                           {QStringLiteral("identity"), identityText(identity)},
                                                           {QStringLiteral("replacing"), list}})
                                     .toJson();
        const QByteArray name = QFile::encodeName(m_path);
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return Failure{cannotWrite()};
        // Readable by whoever may open the database: other users' programs
        // judge it too.
        struct stat database {};
        if (::stat(QFile::encodeName(m_path.chopped(MarkerSuffix.size())).constData(), &database) == 0)
            ::fchmod(m_fd, (database.st_mode & 0666) | 0600);
        // Where the folder allows no locks, holding the files alone is all
        // that tells the restore at work.
        if (!lockFirstByte(m_fd) && (errno == EAGAIN || errno == EACCES)) {
            const QString why = cannotWrite();
            remove();
            return Failure{why};
        }
        QFile out;
        bool whole = out.open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
                     && WriteWhole(out, bytes).ok() && ::fsync(m_fd) == 0;
        const QString why = whole ? QString() : cannotWrite();
        out.close();
        const int dir = ::open(QFile::encodeName(FolderOfPath(m_path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            whole = ::fsync(dir) == 0 && whole;
            ::close(dir);
        }
        if (!whole) {
            remove();
            return Failure{why.isEmpty() ? cannotWrite() : why};
        }
        return {};
    }
    void remove()
    {
        if (m_fd < 0)
            return;
        if (sameEntry(m_fd, m_path))
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
    }

private:
    QString cannotWrite() const
    {
        return QStringLiteral("\"%1\" cannot be written: %2").arg(native(m_path), QString::fromLocal8Bit(std::strerror(errno)));
    }

    QString m_path;
    int m_fd = -1;
};

// What lies at the marker's name.
struct MarkerFound
{
    bool present = false;
    bool atWork = false;     // a restore holds it now
    QString notMarker;       // why it is no marker of this program's, unopened
    QString unreadable;      // why a regular file there could not be read
    QString cannotJudge;     // why a marker's words cannot be judged here
    CopyIdentity identity = 0; // of the restore that wrote it
    QList<MarkedFile> files; // what a marker left by a killed restore names
};

// A second name the restore gives `real`: its name, ".before-restore" and
// perhaps "-<number>", beside it.
bool isKeptName(const QString &kept, const QString &real)
{
    static const QRegularExpression number(QStringLiteral("^(-[0-9]+)?$"));
    const QString base = real + KeptSuffix;
    return kept.startsWith(base) && number.match(kept.mid(base.size())).hasMatch();
}

// Reads the marker as a file of the program's own (never a pipe, a link, a
// second name or a database file; never waiting) and checks what it names:
// only the pair's own files and their second names, in their own folders.
MarkerFound readMarker(const QString &path, const QStringList &reals)
{
    MarkerFound found;
    const std::vector<LiveFile> database = DatabaseFileIds(reals);
    const OwnFileOpened opened = OpenOwnFile(path, O_RDONLY, &database);
    if (opened.fd < 0 && opened.notOwnFile.isEmpty() && opened.error == ENOENT)
        return found;
    found.present = true;
    if (opened.fd < 0) {
        if (opened.notOwnFile.isEmpty())
            found.unreadable = QString::fromLocal8Bit(std::strerror(opened.error));
        else
            found.notMarker = QStringLiteral("is %1").arg(opened.notOwnFile);
        return found;
    }
    found.atWork = LockedElsewhere(opened.fd, 0, 1, false);
    QByteArray bytes;
    constexpr qint64 Most = 1 << 16;
    char buffer[4096];
    for (ssize_t got = 0; bytes.size() <= Most && (got = ::read(opened.fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(opened.fd);
    // Made and not yet written when its restore was killed: nothing was
    // replaced then (the marker is on the disk before the first file is).
    if (found.atWork || bytes.isEmpty())
        return found;
    const QJsonObject marker = QJsonDocument::fromJson(bytes).object();
    const int format = marker.value(QStringLiteral("format")).toInt();
    if (format != MarkerFormat) {
        found.cannotJudge = marker.contains(QStringLiteral("replacing")) && format < MarkerFormat
                                ? QStringLiteral("it was written by an earlier version, which wrote no identity into "
                                                 "the files it placed")
                                : QStringLiteral("it is no marker this program wrote");
        return found;
    }
    bool read = false;
    found.identity = marker.value(QStringLiteral("identity")).toString().toULongLong(&read, 16);
    if (!read || found.identity == 0) {
        found.cannotJudge = QStringLiteral("it names no restore");
        return found;
    }
    const QDir folder(FolderOfPath(path));
    for (const QJsonValue &v : marker.value(QStringLiteral("replacing")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const QString kept = o.value(QStringLiteral("kept")).toString();
        MarkedFile file{QDir::cleanPath(folder.absoluteFilePath(name)),
                        kept.isEmpty() ? QString() : QDir::cleanPath(folder.absoluteFilePath(kept))};
        const bool own = !name.isEmpty() && reals.contains(file.real)
                         && (file.kept.isEmpty() || isKeptName(file.kept, file.real));
        if (!own) {
            found.cannotJudge = QStringLiteral("it names '%1', which is not one of the database's files").arg(name);
            found.files.clear();
            return found;
        }
        found.files << file;
    }
    return found;
}

// The pair's files and the second names a restore left of them, for the user
// to put back by hand.
QString filesToPutBack(const QStringList &reals)
{
    QStringList named;
    for (const QString &real : reals) {
        const QFileInfo file(real);
        QStringList kept;
        for (const QFileInfo &left : file.dir().entryInfoList({file.fileName() + KeptSuffix + QLatin1Char('*')},
                                                              QDir::Files | QDir::Hidden | QDir::System))
            kept << QStringLiteral("'%1'").arg(native(left.absoluteFilePath()));
        named << (kept.isEmpty() ? QStringLiteral("'%1' (no copy of it as it was before the restore is left)").arg(native(real))
                                 : QStringLiteral("'%1' (as it was before the restore: %2)")
                                       .arg(native(real), kept.join(QStringLiteral(", "))));
    }
    return named.join(QStringLiteral("; "));
}

// Whether a connection of this program is open on one of the files.
bool openHere(const QStringList &reals)
{
    const QList<QPair<quint64, quint64>> opened = OpenedDatabaseFiles();
    for (const QString &real : reals) {
        struct stat info {};
        if (::stat(QFile::encodeName(real).constData(), &info) == 0
            && opened.contains(QPair<quint64, quint64>(quint64(info.st_dev), quint64(info.st_ino))))
            return true;
    }
    return false;
}

// The copy identity and print of a file no connection of this program has
// open (a kept copy, a backup's file), read as a file of the program's own;
// nothing when it is no such file or cannot be read. `wholePrint`: the
// print too (the whole file read), else the header alone.
struct OwnFileSeen
{
    CopyIdentity identity = 0;
    FilePrint print;
};
std::optional<OwnFileSeen> seeOwnFile(const QString &path, bool wholePrint, const std::vector<LiveFile> &database)
{
    const OwnFileOpened opened = OpenOwnFile(path, O_RDONLY, &database);
    if (opened.fd < 0)
        return std::nullopt;
    OwnFileSeen seen;
    char header[100];
    const bool read = ::pread(opened.fd, header, sizeof header, 0) == ssize_t(sizeof header);
    if (read) {
        seen.identity = identityInHeader(header);
        if (wholePrint)
            seen.print = printOfDescriptor(opened.fd);
    }
    ::close(opened.fd);
    if (!read || (wholePrint && !seen.print.known()))
        return std::nullopt;
    return seen;
}

// Where a file kept aside is linked while it is put back: a name of the
// pair's own, so a settle cut short finds what it left and removes it.
const QString PuttingBackSuffix = QStringLiteral(".putting-back");

// Puts the file kept as `kept` back at `real`. Where links can be made its
// kept name stays (the same file under two names), so a settle or restore
// cut short right after still finds `real` to be the file its second name
// keeps; elsewhere it is renamed back.
bool putBackFrom(const QString &kept, const QString &real)
{
    const QString linked = real + PuttingBackSuffix;
    ::unlink(QFile::encodeName(linked).constData()); // left by a put back cut short
    if (makeLink(kept, linked)) {
        fileStep("put back: linked");
        if (renameFile(linked, real))
            return true;
        const int why = errno;
        ::unlink(QFile::encodeName(linked).constData());
        errno = why;
        return false;
    }
    return renameFile(kept, real);
}

// Removes the second names of a pair's files that are the very file at the
// pair's name (a link a restore or settle cut short left): nothing is lost
// with them. Only while the pair is held, so no restore at work is making one.
void removeSecondNamesOfTheFiles(const QStringList &reals)
{
    for (const QString &real : reals) {
        const auto id = identity(real);
        if (!id)
            continue;
        const QFileInfo file(real);
        for (const QString &name : file.dir().entryList({file.fileName() + KeptSuffix + QLatin1Char('*'),
                                                         file.fileName() + PuttingBackSuffix},
                                                        QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = file.dir().filePath(name);
            struct stat info {};
            if ((isKeptName(path, real) || name == file.fileName() + PuttingBackSuffix)
                && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
                && info.st_dev == id->first && info.st_ino == id->second)
                ::unlink(QFile::encodeName(path).constData());
        }
    }
}

// How one marked file is found: the new file put in place, the file it was
// to replace (at its name, or only at its second name), or something the
// marker does not account for.
enum class Found { Replaced, NotReplaced, KeptOnly, Unknown };

// Settles what a restore killed part way left beside the files, each held
// alone meanwhile (by `held`, keyed by where it stands, or here). Nothing is
// moved or removed unless the marker and the files agree: each file either
// carries the identity the marker names (the restore put it in place) or is
// the file its second name keeps (it was not replaced). Where the pair is
// parted (one file replaced, the other not), the replaced one is put back
// from its second name; a pair wholly replaced stays restored. The second
// names and the marker go only once both files open whole. The reason when
// a file is in use, when the marker cannot be judged or does not agree with
// the files (it stays, so no program opens a pair that may be parted), or
// when a file cannot be put back. Only the pair's own names are ever
// renamed or removed. The files are read whole off the calling thread,
// `serve` called meanwhile.
Result<void> settleLeftovers(const QString &marker, const QStringList &reals, QHash<QString, SoleUse *> held,
                             const std::function<void()> &serve = {})
{
    const MarkerFound found = readMarker(marker, reals);
    if (!found.notMarker.isEmpty())
        return Failure{QStringLiteral("'%1' %2, not a marker a restore of this program leaves: the database is not "
                                      "opened while it lies there. Remove it (only that name goes; a file it may lead "
                                      "to stays), then open the database again.")
                           .arg(native(marker), found.notMarker)};
    // Such as one another user's program made: it may be at work.
    if (!found.unreadable.isEmpty())
        return Failure{QStringLiteral("'%1' cannot be read (%2): it marks a restore of the database that this "
                                      "program cannot look into, at work in another program (such as another user's) "
                                      "or left by one that did not end. The database is not opened while it lies "
                                      "there. Once no program is restoring it, start the program as the user who "
                                      "restored (that settles it), or check the files by hand — %3 — and remove '%1'.")
                           .arg(native(marker), found.unreadable, filesToPutBack(reals))};
    if (found.atWork)
        return Failure{RestoringNow};
    const auto keptClosed = [&](const QString &why) {
        return Failure{QStringLiteral("A restore of the database that did not end left '%1', which this program cannot "
                                      "judge (%2): the database is not opened and nothing was moved or removed, so "
                                      "that its main file and its image file are never used apart. Put back by hand "
                                      "the files you want to keep — %3 — then remove '%1'.")
                           .arg(native(marker), why, filesToPutBack(reals))};
    };
    if (!found.cannotJudge.isEmpty())
        return keptClosed(found.cannotJudge);
    // This program's own connections hold the files: the restore that did
    // not end is settled once they are closed, at the next start.
    if (found.present && held.isEmpty() && openHere(reals))
        return Failure{QStringLiteral("A restore of the database that did not end left '%1', and this program has "
                                      "the database open: it is settled when the program starts again. Close every "
                                      "program using the database, then start this one again.")
                           .arg(native(marker))};
    std::vector<std::unique_ptr<SoleUse>> own;
    for (const QString &real : reals) {
        if (held.contains(real))
            continue;
        own.push_back(std::make_unique<SoleUse>(real));
        if (const Result<void> free = own.back()->result(); !free.ok())
            return free;
        held.insert(real, own.back().get());
    }
    // No marker: nothing is settled, and a second name left without one
    // stays (it may be all that is left of a file) unless it is the file
    // itself under a second name.
    if (!found.present) {
        removeSecondNamesOfTheFiles(reals);
        return {};
    }
    const auto tick = [&serve] {
        if (serve)
            serve();
        return true;
    };
    // Judged whole before anything is touched.
    const std::vector<LiveFile> database = DatabaseFileIds(reals);
    QList<Found> how;
    bool anyNot = false;
    for (const MarkedFile &m : found.files) {
        Found now = Found::Unknown;
        SoleUse *h = held.value(m.real);
        const std::optional<CopyIdentity> id = h ? h->identity() : std::nullopt;
        if (id) {
            if (*id == found.identity) {
                now = Found::Replaced;
            } else if (!m.kept.isEmpty()) {
                // Not replaced only when its second name keeps this very file
                // (the same file, or, where links were not made or the folder
                // was copied, the same bytes).
                const auto realId = identity(m.real);
                struct stat kept {};
                if (realId && ::lstat(QFile::encodeName(m.kept).constData(), &kept) == 0 && S_ISREG(kept.st_mode)
                    && kept.st_dev == realId->first && kept.st_ino == realId->second) {
                    now = Found::NotReplaced;
                } else if (const auto copy = seeOwnFile(m.kept, true, database); copy && copy->identity == *id) {
                    if (h->print(tick) == copy->print)
                        now = Found::NotReplaced;
                }
            }
        } else if (!entryExists(m.real)) {
            // Only the second name left (a putting back cut short): the file as
            // it was; with none, the restore had not made the file yet.
            if (m.kept.isEmpty())
                now = Found::NotReplaced;
            else if (const auto copy = seeOwnFile(m.kept, false, database); copy && copy->identity != found.identity)
                now = Found::KeptOnly;
        }
        how << now;
        if (now == Found::Unknown)
            return keptClosed(QStringLiteral("it does not agree with the files: '%1' is neither a file that restore "
                                             "put in place nor the file it kept as '%2'")
                                  .arg(native(m.real), m.kept.isEmpty() ? QStringLiteral("(none)") : native(m.kept)));
        anyNot |= now != Found::Replaced;
    }
    QString stuck;
    for (qsizetype i = 0; i < found.files.size(); ++i) {
        const MarkedFile &m = found.files[i];
        const bool putBack = how[i] == Found::KeptOnly || (how[i] == Found::Replaced && anyNot);
        if (!putBack)
            continue;
        fileStep("settle: put back");
        // A second name that is no regular file (a link) is never put in place.
        const bool back = m.kept.isEmpty() ? QFile::remove(m.real) : regularEntry(m.kept) && putBackFrom(m.kept, m.real);
        if (!back) {
            const QString why = !m.kept.isEmpty() && !regularEntry(m.kept) ? QStringLiteral("it is no regular file")
                                                                            : QString::fromLocal8Bit(std::strerror(errno));
            stuck += QStringLiteral(" '%1' could not be put back from '%2': %3.").arg(native(m.real), native(m.kept), why);
            continue;
        }
        if (SoleUse *h = held.value(m.real))
            h->setReplaced(true); // the file held is no longer at its path
        if (!m.kept.isEmpty())
            putInMode(m.real, modeForNewFile(m.real));
    }
    if (!stuck.isEmpty())
        return Failure{QStringLiteral("A restore that did not end left the database and its images apart:") + stuck
                       + QStringLiteral(" The database is not opened; remove '%1' once the files are put back by hand.")
                             .arg(native(marker))};
    // The pair opens whole before any second name or the marker goes.
    for (qsizetype i = 0; i < found.files.size(); ++i) {
        const MarkedFile &m = found.files[i];
        SoleUse *h = held.value(m.real);
        if (h && !h->replaced())
            continue;
        if (!entryExists(m.real))
            continue; // there was none before the restore, and there is none
        const SoleUse again(m.real, false);
        if (const Result<void> opens = again.result(); !opens.ok())
            return Failure{QStringLiteral("A restore that did not end was undone, but '%1' does not open now (%2): the "
                                          "database is not opened. %3")
                               .arg(native(m.real), opens.error(), filesToPutBack(reals))};
    }
    // A file that carries the restore's identity proves by itself that it
    // was replaced: its second name goes before the marker. A file not
    // replaced, or put back, is proved so only by its second name, which
    // goes once the marker has gone (left by a kill then, it is the file
    // itself under a second name, which the next settle removes).
    const auto secondNamesGo = [&](bool replacedOnes) {
        for (qsizetype i = 0; i < found.files.size(); ++i) {
            const MarkedFile &m = found.files[i];
            if ((how[i] == Found::Replaced && !anyNot) != replacedOnes || m.kept.isEmpty() || !regularEntry(m.kept))
                continue;
            fileStep("settle: second name goes");
            QFile::remove(m.kept);
        }
    };
    secondNamesGo(true);
    fileStep("settle: marker goes");
    QFile::remove(marker);
    secondNamesGo(false);
    removeSecondNamesOfTheFiles(reals);
    return {};
}

// SQLite's integrity check of a copy (alone, read only), the window told
// while it runs; false when stopped. A failure names the backup, with the
// first fault found. The check runs on a thread of its own: most of it is
// one step of SQLite's in which no progress handler is called (seconds on
// a large file), so this thread only waits for it, telling the window
// every 50 ms, and a Stop interrupts the check's connection.
Result<bool> checkWhole(const QString &copy, const QString &source, const RestoreProgress &progress)
{
    const auto goOn = [&progress] { return !progress || progress(RestoreStep::Checking, 0, 0); };
    if (!goOn())
        return false;
    std::mutex lock;
    sqlite3 *handle = nullptr; // while the check's connection is open
    QString openError, found;
    const bool ran = runServed(
        [&](const std::atomic<bool> &stop) {
            QUrl uri = QUrl::fromLocalFile(copy);
            uri.setQuery(QStringLiteral("immutable=1"));
            // Made, used and closed on this thread alone.
            OwnConnection file(uri.toString(QUrl::FullyEncoded), QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            openError = file.error();
            sqlite3 *opened = openError.isEmpty() ? SqliteHandle(file.db()) : nullptr;
            if (!opened)
                return;
            {
                const std::lock_guard guard(lock);
                handle = opened;
            }
            struct AtWork
            {
                const std::atomic<bool> *stop;
                std::function<void()> told; // tests: once, as the check is at work
            } atWork{&stop, testHooks().checkAtWork};
            sqlite3_progress_handler(
                opened, 20000,
                [](void *context) {
                    auto *work = static_cast<AtWork *>(context);
                    if (work->told)
                        std::exchange(work->told, {})();
                    return work->stop->load() ? 1 : 0;
                },
                &atWork);
            if (!stop) {
                QSqlQuery q(file.db());
                q.setForwardOnly(true);
                // The first fault is reason enough; the check stops there.
                const bool ran = q.exec(QStringLiteral("PRAGMA integrity_check(1)"));
                if (ran && q.next()) {
                    // Its first line may only say which schema; the fault follows.
                    QStringList lines = q.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("***")); });
                    found = lines.join(QLatin1Char(' ')).trimmed();
                }
                if (!ran || q.lastError().isValid())
                    found = q.lastError().databaseText();
            }
            {
                const std::lock_guard guard(lock);
                handle = nullptr;
            }
            sqlite3_progress_handler(opened, 0, nullptr, nullptr);
        },
        goOn,
        [&] {
            // Asked with the lock held: the connection is then open or not yet made.
            const std::lock_guard guard(lock);
            if (handle)
                sqlite3_interrupt(handle);
        });
    const QString damaged = QStringLiteral("The backup '%1' is damaged and cannot be restored: ").arg(native(source));
    if (!openError.isEmpty())
        return Failure{damaged + openError.replace(native(copy), native(source))};
    if (!ran)
        return false;
    if (found != QLatin1String("ok"))
        return Failure{damaged + QStringLiteral("SQLite's integrity check finds: ")
                       + found.replace(native(copy), native(source)) + QLatin1Char('.')};
    return true;
}

// One file of a restore on its way.
struct Staged
{
    RestoreFile file;
    QString real;                     // where the file replaced lies
    std::unique_ptr<SoleUse> held;
    std::unique_ptr<QTemporaryDir> aside; // a copy of the backup, when it cannot be read where it lies
    std::optional<OwnConnection> from; // the backup, read through SQLite
    std::optional<PagesCopy> copy;     // the copy beside the file, removed unless renamed
    QString kept;                      // the replaced file's second name
    bool replaced = false;
};

// Puts back what was replaced; what now stands where, when it cannot.
QString putBack(std::deque<Staged> &files)
{
    QString left;
    for (Staged &s : files) {
        if (!s.replaced)
            continue;
        if (s.kept.isEmpty()) {
            QFile::remove(s.real);
        } else if (putBackFrom(s.kept, s.real)) {
            // Its second name stays until the marker has gone.
        } else {
            left += QStringLiteral(" The restored '%1' stands in place; the file it replaced is kept as '%2'.")
                        .arg(native(s.real), native(s.kept));
            s.kept.clear(); // it stays
            continue;
        }
        s.replaced = false;
        s.held->setReplaced(false);
    }
    return left;
}

const QString NothingReplaced = QStringLiteral(" Nothing was restored: the database in use is as it was.");

// Whether a new file can be made in the folder of `file`.
bool folderWritable(const QString &file)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(FolderOfPath(QFileInfo(file).absoluteFilePath())).constData(), W_OK,
                       AT_EACCESS)
           == 0;
}

// The backup and its log copied into a private temporary folder, where
// SQLite can read the log; the copy's path.
Result<QString> copyAside(const QString &backup, std::unique_ptr<QTemporaryDir> &aside, const std::atomic<bool> &stop)
{
    aside = std::make_unique<QTemporaryDir>();
    if (!aside->isValid())
        return Failure{QStringLiteral("its folder cannot be written, and no temporary folder could be made to read it "
                                      "from: %1")
                           .arg(aside->errorString())};
    const QString copy = aside->filePath(QFileInfo(backup).fileName());
    for (const char *beside : {"", "-wal"}) {
        const QString from = backup + QLatin1String(beside);
        if ((*beside && !QFileInfo::exists(from)))
            continue;
        const Result<bool> copied = copyFile(from, copy + QLatin1String(beside), [&stop](qint64, qint64) { return !stop; });
        if (!copied.ok())
            return Failure{QStringLiteral("its folder cannot be written, and it could not be copied to be read: ")
                           + copied.error()};
        if (!copied.value())
            return Failure{QString()}; // stopped
    }
    return copy;
}

// Why a backup could not be read, naming the file (and what lies beside
// it that SQLite reads with it).
QString unreadableBackup(const QString &source, const QString &why)
{
    QString beside;
    for (const char *companion : {"-wal", "-journal"})
        if (QFileInfo::exists(source + QLatin1String(companion)))
            beside = QStringLiteral(" with '%1' beside it").arg(native(source + QLatin1String(companion)));
    return QStringLiteral("The backup '%1'%2 cannot be restored: %3").arg(native(source), beside, why);
}
} // namespace

void SetRestoreTestHooks(RestoreTestHooks hooks)
{
    testHooks() = std::move(hooks);
}

std::optional<quint64> DatabaseCopyIdentity(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    OwnConnection file(path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
    if (!file.error().isEmpty())
        return std::nullopt;
    const Result<CopyIdentity> id = file.identity();
    return id.ok() ? std::optional<quint64>(id.value()) : std::nullopt;
}

Result<void> CheckNotInUse(const QString &path)
{
    return SoleUse(path, false).result();
}

Result<bool> RestoreDatabaseFiles(const QList<RestoreFile> &given, const RestoreProgress &progress)
{
    // A backup cut off while it put its pair in place may have left only
    // the earlier image file, kept aside: the earlier pair is read then.
    QList<RestoreFile> files = given;
    for (RestoreFile &f : files)
        if (f.which == SchemaDatabase::Image && !entryExists(f.source) && regularEntry(f.source + BackupKeptSuffix))
            f.source += BackupKeptSuffix;
    // A backup that is a file in use under another name is refused before
    // anything opens it: reading it would read the database being replaced.
    QStringList targets;
    for (const RestoreFile &f : files)
        targets << f.target;
    const QList<LiveFile> live = LiveDatabaseFiles(targets);
    for (const RestoreFile &f : files) {
        if (const QString refused = liveSourceRefusal(f.source, live); !refused.isEmpty())
            return Failure{refused + NothingReplaced};
        if (const Result<void> readable = IsReadableDatabaseFile(f.source); !readable.ok())
            return Failure{readable.error() + NothingReplaced};
    }
    // Never moved: each holds connections and a backup between them.
    std::deque<Staged> staged;
    for (const RestoreFile &f : files) {
        Staged &s = staged.emplace_back();
        s.file = f;
        s.real = realPath(f.target);
    }
    // Each held alone from here until it is let go, in use by nobody else.
    QStringList reals;
    QHash<QString, SoleUse *> holds;
    for (Staged &s : staged) {
        s.held = std::make_unique<SoleUse>(s.real, false);
        if (const Result<void> free = s.held->result(); !free.ok())
            return Failure{free.error() + NothingReplaced};
        reals << s.real;
        holds.insert(s.real, s.held.get());
    }
    // A file another restore has put in place since the user chose to
    // restore (on this computer or another) is not replaced unseen: each
    // restore writes its own identity into the files it places.
    for (Staged &s : staged)
        if (s.file.seen && s.held->identity().value_or(0) != *s.file.seen)
            return Failure{QStringLiteral("Another restore (from this computer or another) replaced '%1' after it was "
                                          "checked here: this one did not replace it in turn. Look at the database "
                                          "as it is now, then restore again if you still want to.")
                               .arg(native(s.file.target))
                           + NothingReplaced};
    // A program that closed the database while its print waits on the
    // spooler (as through its own backup) still holds that cheque's
    // reservation: the restore would take it out of the register while its
    // paper may still come out.
    for (Staged &s : staged)
        if (const QStringList hosts = s.file.which == SchemaDatabase::Main ? s.held->hostsPrintingFromIt() : QStringList();
            !hosts.isEmpty())
            return Failure{QStringLiteral("A cheque is being printed from the database '%1' on %2 %3, by a program that "
                                          "has not stopped (or stopped only seconds ago): restored now, the database "
                                          "would lose that print while its paper may still come out. Restore once that "
                                          "print has ended.")
                               .arg(native(s.file.target),
                                    hosts.size() == 1 ? QStringLiteral("the computer") : QStringLiteral("the computers"),
                                    hosts.join(QStringLiteral(", ")))
                           + NothingReplaced};
    // Nothing of the files has changed until every one is held.
    for (Staged &s : staged)
        if (const Result<void> alone = s.held->takeAlone(); !alone.ok())
            return Failure{alone.error() + NothingReplaced};
    // What a restore killed part way left is settled first.
    const QString marker = markerPath(reals.first());
    // Not stopped part way: a Stop meanwhile is heeded at the copy's first step.
    const auto serve = [&progress] {
        if (progress)
            static_cast<void>(progress(RestoreStep::Settling, 0, 0));
    };
    if (const Result<void> settled = settleLeftovers(marker, reals, holds, serve); !settled.ok())
        return Failure{settled.error() + NothingReplaced};
    // A file put back by that is held anew: the one held was the discarded one.
    for (Staged &s : staged) {
        if (!s.held->replaced())
            continue;
        s.held = std::make_unique<SoleUse>(s.real);
        if (const Result<void> free = s.held->result(); !free.ok())
            return Failure{free.error() + NothingReplaced};
    }
    for (Staged &s : staged) {
        // Held alone, the file has no log left; whatever log or shared memory
        // still lies beside it (a program that crashed) belongs to the file
        // being replaced, and the next connection would roll it into the new one.
        for (const char *beside : {"-wal", "-shm"})
            QFile::remove(s.real + QLatin1String(beside));
        // Nothing named like a copy is opened that could drop the holds.
        if (const QStringList refused = ClearUnfinishedCopies(FolderOfPath(s.real), reals); !refused.isEmpty())
            return Failure{leftoversRefused(refused) + NothingReplaced};
    }
    // Each backup is read through SQLite, so what its log beside it holds
    // is part of the copy, under one read held to the end of the copy. The
    // backup itself is left as it was: nothing is folded into it on close.
    auto openBackup = [](Staged &s, const QString &file) -> Result<void> {
        s.from.emplace(file, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!s.from->error().isEmpty())
            return Failure{s.from->error()};
        sqlite3_db_config(SqliteHandle(s.from->db()), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (const Result<QString> begun = s.from->run(QStringLiteral("BEGIN")); !begun.ok())
            return Failure{begun.error()};
        return CheckDatabaseTables(s.from->db(), s.file.which);
    };
    for (Staged &s : staged) {
        Result<void> readable = openBackup(s, s.file.source);
        // A backup in write-ahead mode on a folder nothing can be written to
        // (a read-only medium): SQLite reads its log only with shared memory
        // made beside it, so it is read from a copy of its own instead.
        if (!readable.ok() && !folderWritable(s.file.source)) {
            s.from.reset();
            // Copied off the window's thread: a large backup takes a while.
            Result<QString> aside = QString();
            if (!runServed([&](const std::atomic<bool> &stop) { aside = copyAside(s.file.source, s.aside, stop); },
                           [&progress] { return !progress || progress(RestoreStep::Copying, 0, 0); }))
                return false;
            if (aside.ok())
                readable = openBackup(s, aside.value());
            else
                readable = Failure{aside.error()};
        }
        if (!readable.ok())
            return Failure{unreadableBackup(s.file.source, readable.error()) + NothingReplaced};
        s.copy.emplace(SqliteHandle(s.from->db()), s.file.source, s.real, false);
        // A step of no pages learns the size, so the progress has its whole from the start.
        if (!s.copy->step(0))
            return Failure{unreadableBackup(s.file.source, s.copy->error()) + NothingReplaced};
    }
    // Both files of a backup carry the identity of the backup that made
    // them: two backups' files are no pair. A backup cut off while it
    // placed its copies keeps the earlier image file beside the new one
    // until its folder is settled: the earlier pair is read then.
    if (staged.size() == 2 && staged[0].file.which != staged[1].file.which) {
        Staged &main = staged[0].file.which == SchemaDatabase::Main ? staged[0] : staged[1];
        Staged &image = &main == &staged[0] ? staged[1] : staged[0];
        const Result<CopyIdentity> mainId = main.from->identity();
        const Result<CopyIdentity> imageId = image.from->identity();
        if (!mainId.ok() || !imageId.ok())
            return Failure{unreadableBackup(main.file.source, mainId.ok() ? imageId.error() : mainId.error())
                           + NothingReplaced};
        if (mainId.value() != imageId.value()) {
            const QString earlier = image.file.source + BackupKeptSuffix;
            bool paired = false;
            if (!image.aside && regularEntry(earlier) && liveSourceRefusal(earlier, live).isEmpty()) {
                image.copy.reset();
                image.from.reset();
                if (openBackup(image, earlier).ok()) {
                    const Result<CopyIdentity> earlierId = image.from->identity();
                    paired = earlierId.ok() && earlierId.value() == mainId.value();
                }
                if (paired) {
                    image.file.source = earlier;
                    image.copy.emplace(SqliteHandle(image.from->db()), earlier, image.real, false);
                    if (!image.copy->step(0))
                        return Failure{unreadableBackup(earlier, image.copy->error()) + NothingReplaced};
                }
            }
            if (!paired)
                return Failure{QStringLiteral("'%1' and '%2' are not one backup: they were made by two different "
                                              "backups (%3 and %4), and restored together the database and its "
                                              "images would not belong together.")
                                   .arg(native(main.file.source), native(image.file.source),
                                        identityText(mainId.value()), identityText(imageId.value()))
                               + NothingReplaced};
        }
    }
    qint64 total = 0, done = 0;
    for (const Staged &s : staged)
        total += s.copy->pageCount();
    constexpr int PagesPerStep = 2048;
    for (Staged &s : staged) {
        const qint64 before = done;
        while (!s.copy->done()) {
            // Counted from the pages the copy's own steps have handed over.
            const auto copying = [&] {
                done = before + s.copy->pagesCopied();
                return !progress || progress(RestoreStep::Copying, done, std::max(total, done));
            };
            const bool goOn = stepServed(*s.copy, PagesPerStep, copying);
            if (!s.copy->error().isEmpty())
                return Failure{unreadableBackup(s.file.source, s.copy->error()) + NothingReplaced};
            done = before + s.copy->pagesCopied();
            if (!goOn || !copying())
                return false;
        }
    }
    // Each copy carries this restore's identity, which its marker names:
    // a file of the pair is told replaced by what it holds, whatever
    // marker a folder sync may later put beside it.
    const CopyIdentity restoreId = newCopyIdentity();
    for (Staged &s : staged) {
        if (const Result<void> finished = s.copy->finish(restoreId); !finished.ok())
            return Failure{finished.error() + NothingReplaced};
        s.from.reset(); // the read of the backup ends
    }
    // Checked whole, each before any is replaced.
    for (Staged &s : staged) {
        const QString part = s.copy->partName();
        const Result<bool> whole = checkWhole(part, s.file.source, progress);
        if (!whole.ok())
            return Failure{whole.error() + NothingReplaced};
        if (!whole.value())
            return false;
        // It arrives in the mode of the file it replaces, never waiting in
        // the rollback journal for a program that would hold it unseen.
        const QString mode = s.held->modeFound().isEmpty() ? modeForNewFile(s.real) : s.held->modeFound();
        if ((mode == QLatin1String("wal") || mode == QLatin1String("delete")) && !putInMode(part, mode))
            return Failure{QStringLiteral("The backup '%1' could not be prepared beside the database.")
                               .arg(native(s.file.source))
                           + NothingReplaced};
        QFile::setPermissions(part, QFileInfo::exists(s.real) ? QFile::permissions(s.real)
                                                              : QFile::permissions(s.file.source));
    }
    // What is left before anything is replaced reads or copies whole files,
    // so it too is done off the window's thread, told and stopped as the check.
    const auto checking = [&progress] { return !progress || progress(RestoreStep::Checking, 0, 0); };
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
        fileStep("restore: second name");
        if (makeLink(s.real, s.kept))
            continue;
        const Result<bool> copied = s.held->copyTo(s.kept, checking);
        if (!copied.ok())
            s.kept.clear();
        if (!copied.ok() || !copied.value())
            forgetKept();
        if (!copied.ok())
            return Failure{QStringLiteral("The file in use could not be kept as a copy before the restore: ")
                           + copied.error() + NothingReplaced};
        if (!copied.value())
            return false;
    }
    // From here nothing stops it: the files are replaced together or not at
    // all. The window is told so at once, and while the replaced files go.
    const auto replacing = [&progress] {
        if (progress)
            static_cast<void>(progress(RestoreStep::Replacing, 0, 0));
        return true;
    };
    replacing();
    QList<MarkedFile> marked;
    for (const Staged &s : staged)
        marked << MarkedFile{s.real, s.kept};
    fileStep("restore: marker");
    Marker marking(marker);
    if (const Result<void> written = marking.write(restoreId, marked); !written.ok()) {
        forgetKept();
        return Failure{written.error() + NothingReplaced};
    }
    // Put back whole: the marker goes, then the second names (which prove
    // the files were put back until it has gone). Otherwise both stay for
    // the next settle.
    auto settledBack = [&](const QString &left) {
        if (!left.isEmpty())
            return;
        marking.remove();
        forgetKept();
    };
    for (size_t i = 0; i < staged.size(); ++i) {
        Staged &s = staged[i];
        fileStep("restore: put in place");
        if (!renameFile(s.copy->partName(), s.real)) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            const QString left = putBack(staged);
            settledBack(left);
            return Failure{QStringLiteral("'%1' could not be put in place: %2.").arg(native(s.real), why)
                           + (left.isEmpty() ? NothingReplaced : left)};
        }
        s.copy->placed();
        s.replaced = true;
        s.held->setReplaced(true);
        if (testHooks().replaced)
            testHooks().replaced(int(i) + 1);
    }
    for (Staged &s : staged) {
        Result<void> readBack = CheckDatabaseFile(s.real, s.file.which);
        // Each name holds the file this restore placed, not one another
        // program (a folder sync writing back) put there between the two.
        // Read as it was read back: the file alone, nothing made beside it.
        const auto placedId = [&s]() -> std::optional<CopyIdentity> {
            QUrl uri = QUrl::fromLocalFile(s.real);
            uri.setQuery(QStringLiteral("immutable=1"));
            OwnConnection placed(uri.toString(QUrl::FullyEncoded), QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            const Result<CopyIdentity> id = placed.error().isEmpty() ? placed.identity() : Failure{placed.error()};
            return id.ok() ? std::optional<CopyIdentity>(id.value()) : std::nullopt;
        };
        if (readBack.ok() && placedId() != restoreId)
            readBack = Failure{QStringLiteral("another program (such as a folder sync) put another file at '%1' while "
                                              "the restore put the files in place.")
                                   .arg(native(s.real))};
        if (!readBack.ok()) {
            const QString left = putBack(staged);
            settledBack(left);
            return Failure{QStringLiteral("The restored file could not be read back: ") + readBack.error()
                           + (left.isEmpty() ? QStringLiteral(" The previous files were put back.") + NothingReplaced
                                             : left)};
        }
    }
    // The replaced files are let go, then their second names go off the
    // window's thread: as the last name of a large file goes, its blocks are
    // given back to the disk, which takes a while.
    QStringList keptNames;
    for (Staged &s : staged) {
        s.held.reset();
        if (!s.kept.isEmpty())
            keptNames << std::exchange(s.kept, QString());
    }
    fileStep("restore: second names go");
    runServed(
        [&keptNames](const std::atomic<bool> &) {
            for (const QString &name : keptNames)
                QFile::remove(name);
        },
        replacing);
    fileStep("restore: marker goes");
    marking.remove();
    return true;
}

Result<bool> RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which,
                                 const RestoreProgress &progress)
{
    return RestoreDatabaseFiles({RestoreFile{source, target, which}}, progress);
}

void ClearRestoreLeftovers(const QString &mainTarget, const QString &imageTarget)
{
    const QStringList reals{realPath(mainTarget), realPath(imageTarget)};
    const QString marker = markerPath(reals.first());
    bool anyLeft = entryExists(marker);
    for (const QString &real : reals) {
        const QFileInfo file(real);
        anyLeft |= !file.dir().entryList({file.fileName() + KeptSuffix + QLatin1Char('*')},
                                         QDir::Files | QDir::Hidden | QDir::System).isEmpty();
        anyLeft |= HasUnfinishedCopies(FolderOfPath(real));
    }
    if (!anyLeft)
        return;
    // Only while no other program has the database open: another one may be restoring.
    if (!settleLeftovers(marker, reals, {}).ok())
        return;
    for (const QString &real : reals)
        ClearUnfinishedCopies(FolderOfPath(real));
}

Result<void> SettleInterruptedRestore()
{
    const QString main = GetDatabasePath();
    const QString marker = markerPath(realPath(main));
    if (!entryExists(marker))
        return {};
    if (const Result<void> settled = settleLeftovers(marker, {realPath(main), realPath(ImageDatabasePath())}, {});
        !settled.ok())
        return Failure{settled.error() == RestoringNow
                           ? RestoreUnderWayMessage() + QLatin1Char(' ') + settled.error()
                           : settled.error()};
    return {};
}

bool RestoreUnderWay()
{
    return entryExists(markerPath(realPath(GetDatabasePath())));
}

QString RestoreUnderWayMessage()
{
    return QStringLiteral("A restore of the database '%1' has not ended (another program may be restoring it now): "
                          "the database is not opened until the restore is finished or undone.")
        .arg(native(GetDatabasePath()));
}

Result<void> UpgradeRestoredDatabase()
{
    const QList<SchemaProbe> probes = QList<SchemaProbe>{SchemaProbe::ChequeStatus, SchemaProbe::SecurityCheque,
                                                         SchemaProbe::AmountBlock, SchemaProbe::VoucherDetailTables,
                                                         SchemaProbe::CurrencyNames}
                                      + QuietSchemaProbes();
    for (const SchemaProbe probe : probes) {
        const UpgradeOutcome outcome = RunSchemaProbe(probe);
        if (outcome.result == UpgradeOutcome::Failed)
            return Failure{outcome.error};
    }
    return {};
}

namespace {
// Whether a journal or log with content lies beside `file` (what SQLite
// would play onto whatever file has that name when it is next opened).
bool companionsLeft(const QString &file)
{
    for (const char *beside : {"-journal", "-wal"}) {
        struct stat info {};
        if (::lstat(QFile::encodeName(file + QLatin1String(beside)).constData(), &info) == 0
            && (!S_ISREG(info.st_mode) || info.st_size > 0))
            return true;
    }
    return false;
}

// A journal or log left beside an earlier backup belongs to that file: it is
// settled there through SQLite (a hot journal rolled back, a log folded in)
// before the new copy takes the name, or SQLite would play it onto the new
// copy. Beside no file it belongs to nothing and goes.
Result<void> settleEarlierCopy(const QString &target)
{
    if (!companionsLeft(target))
        return {};
    if (!entryExists(target)) {
        for (const char *beside : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(beside));
        return {};
    }
    QString why;
    {
        // Never waited for: a journal is left for settling only by a writer
        // that has stopped, and one at work is named instead.
        OwnConnection earlier(target, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        Result<QString> settled = earlier.error().isEmpty() ? earlier.run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))
                                                            : Result<QString>(Failure{earlier.error()});
        if (settled.ok())
            settled = earlier.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (!settled.ok())
            why = settled.error();
    }
    if (why.isEmpty() && companionsLeft(target))
        why = QStringLiteral("another program is writing to it.");
    if (why.isEmpty())
        return {};
    return Failure{QStringLiteral("The earlier backup \"%1\" in the folder has a journal or log beside it that a program "
                                  "writing to it left, and it cannot be settled: %2 Close the program using that backup, "
                                  "or move the earlier backup's files away, then try again.")
                       .arg(QDir::toNativeSeparators(target), why)};
}
} // namespace

namespace {
// Why a backup is not made while a restore of the database may be half way.
QString restoreAtWorkMessage()
{
    return QStringLiteral("A restore of the database is under way (from this computer or another), or one that did "
                          "not end has not been settled yet: no backup was made, so that the folder never holds a "
                          "main file and an image file of two different states. Try again once the restore has ended.");
}

// Whether the files read are still those at their names, and no restore
// is under way: then the pair read is one state of the database.
bool sameFilesRead(const std::array<std::optional<std::pair<dev_t, ino_t>>, 2> &seen,
                   const std::array<QString, 2> &sources)
{
    if (RestoreUnderWay())
        return false;
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i] || identity(sources[i]) != seen[i])
            return false;
    return true;
}

// A backup cut off while it put its pair in place left the earlier image
// file beside the new one: the folder's pair is made one again (the new
// pair when both its files are in place, else the earlier one) before
// anything else is placed there. Read as files of the program's own.
Result<void> settleBackupFolder(const QString &dir)
{
    const QString main = dir + QStringLiteral("Vellumo.mdb");
    const QString image = dir + QStringLiteral("imData.mdb");
    const QString earlier = image + BackupKeptSuffix;
    if (!entryExists(earlier))
        return {};
    const std::vector<LiveFile> database = DatabaseFileIds();
    const auto kept = seeOwnFile(earlier, false, database);
    const auto mainSeen = seeOwnFile(main, false, database);
    const auto imageSeen = seeOwnFile(image, false, database);
    if (kept && mainSeen && imageSeen && mainSeen->identity == imageSeen->identity) {
        fileStep("backup settle: earlier image goes");
        ::unlink(QFile::encodeName(earlier).constData());
        return {};
    }
    if (kept && mainSeen && kept->identity == mainSeen->identity && (imageSeen || !entryExists(image))) {
        fileStep("backup settle: earlier image back");
        if (renameFile(earlier, image))
            return {};
    }
    return Failure{QStringLiteral("The folder holds '%1', '%2' and '%3', which a backup cut off while it put its copies "
                                  "in place left, and they cannot be made one pair again: nothing was backed up or "
                                  "changed there. Move those files away (or keep the pair you want under the names "
                                  "'Vellumo.mdb' and 'imData.mdb'), then try again.")
                       .arg(native(main), native(image), native(earlier))};
}
} // namespace

BackupCheck CheckBackupFolder(const QString &folder)
{
    if (folder.isEmpty())
        return BackupCheck::NoFolder;
    const QString own = FolderOfPath(GetDatabasePath());
    const auto chosen = identity(folder);
    if (SamePath(folder, own) || (chosen && chosen == identity(own)))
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
    const std::array<QString, 2> sources{files[0].source, files[1].source};
    // A folder nothing can be written to is said first, as the cause of all else.
    if (::faccessat(AT_FDCWD, QFile::encodeName(dir).constData(), W_OK, AT_EACCESS) != 0)
        return Failure{folderNotWritable(dir, QString::fromLocal8Bit(std::strerror(errno)))};
    // The databases' own folder under any path (another mount path of it too).
    if (CheckBackupFolder(folder) == BackupCheck::DatabaseFolder)
        return Failure{QStringLiteral("The folder \"%1\" is the database's own folder: a backup is never made over the "
                                      "database itself.")
                           .arg(QDir::toNativeSeparators(folder))};
    // What a backup killed part way left here goes before this one begins.
    if (const QStringList refused = ClearUnfinishedCopies(dir); !refused.isEmpty())
        return Failure{leftoversRefused(refused)};
    if (RestoreUnderWay())
        return Failure{restoreAtWorkMessage()};
    std::array<std::optional<std::pair<dev_t, ino_t>>, 2> seen;
    for (size_t i = 0; i < files.size(); ++i) {
        File &f = files[i];
        if (!QFileInfo(f.source).isFile())
            return Failure{QStringLiteral("The file \"%1\" does not exist.").arg(f.source)};
        seen[i] = identity(f.source);
        if (SamePath(f.source, f.target) || (seen[i] && seen[i] == identity(f.target)))
            return Failure{QStringLiteral("\"%1\" and \"%2\" are the same file.").arg(f.source, f.target)};
        if (const Result<void> readable = IsReadableDatabaseFile(f.source); !readable.ok())
            return Failure{readable.error()};
        if (const Result<void> settled = settleEarlierCopy(f.target); !settled.ok())
            return Failure{settled.error()};
        f.from.emplace(f.source, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!f.from->error().isEmpty())
            return Failure{f.from->error()};
        // A read held from here to the end: the copy, taken in steps, is the
        // database as it stood when this read began, whatever other programs
        // commit meanwhile; a restore cannot take the file while it is held.
        Result<QString> held = f.from->run(QStringLiteral("BEGIN"));
        if (held.ok())
            held = f.from->run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (!held.ok() && RestoreUnderWay())
            return Failure{restoreAtWorkMessage()};
        if (!held.ok())
            return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(f.source, held.error())};
        f.copy.emplace(SqliteHandle(f.from->db()), f.source, f.target);
        // A step of no pages learns the size, so the progress has its whole from the start.
        if (!f.copy->step(0))
            return Failure{f.copy->error()};
    }
    // Both reads held: the files read are those at their names, of one
    // state, or a restore placed one of them meanwhile.
    if (!sameFilesRead(seen, sources))
        return Failure{restoreAtWorkMessage()};
    // Two backups into one folder at once would each put its pair in place,
    // the one begun first (the older) perhaps last. Looked for once this
    // one's copies are made and held, so of two begun together neither
    // misses the other.
    if (otherBackupAtWork(dir))
        return Failure{QStringLiteral("Another backup into the folder \"%1\" is under way (from this computer or "
                                      "another): this one was not made, so that an older copy never replaces a "
                                      "newer one. Try again once that backup has ended.")
                           .arg(QDir::toNativeSeparators(folder))};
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
    // Each step is made off the window's thread, which is told meanwhile.
    const auto goOn = [&] {
        const auto [done, total] = copied();
        return !progress || progress(done, total);
    };
    for (File &f : files) {
        while (!f.copy->done()) {
            const bool stepped = stepServed(*f.copy, PagesPerStep, goOn);
            if (!f.copy->error().isEmpty())
                return Failure{f.copy->error()};
            if (!stepped || !goOn())
                return false; // both new files go; an earlier backup in the folder stays
        }
    }
    // Both copied whole, and marked as one pair, before either is put in place.
    const CopyIdentity backupId = newCopyIdentity();
    for (File &f : files)
        if (const Result<void> finished = f.copy->finish(backupId); !finished.ok())
            return Failure{finished.error()};
    if (!sameFilesRead(seen, sources))
        return Failure{restoreAtWorkMessage()};
    for (File &f : files)
        f.from.reset(); // the reads end
    if (const Result<void> settled = settleBackupFolder(dir); !settled.ok())
        return Failure{settled.error()};
    // The image file first, the earlier one kept aside meanwhile, then the
    // main file: cut off in between, the folder's main file still goes with
    // the kept image file.
    File &main = files[0], &image = files[1];
    const QString earlier = image.target + BackupKeptSuffix;
    const bool hadImage = entryExists(image.target);
    if (hadImage) {
        fileStep("backup: earlier image kept");
        if (!renameFile(image.target, earlier))
            return Failure{QStringLiteral("\"%1\" cannot be written: %2")
                               .arg(image.target, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    fileStep("backup: image in place");
    if (const Result<void> placed = image.copy->rename(); !placed.ok()) {
        if (hadImage)
            renameFile(earlier, image.target);
        return Failure{placed.error()};
    }
    // Each placed file is still this backup's, not one another program (a
    // folder sync writing back) put at its name meanwhile: otherwise the
    // kept image file stays, so the earlier pair can still be read.
    const auto writtenOver = [&](const QString &target) -> std::optional<QString> {
        const auto seen = seeOwnFile(target, false, DatabaseFileIds());
        if (seen && seen->identity == backupId)
            return std::nullopt;
        return QStringLiteral("The backup into \"%1\" was not made whole: while it put its copies in place, another "
                              "program (such as a folder sync) put another file at \"%2\".%3 Restore takes a pair only "
                              "when both files belong to one backup. Try again once that program has ended.")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(target),
                 hadImage ? QStringLiteral(" The earlier image file stays beside it as \"%1\".")
                                .arg(QDir::toNativeSeparators(earlier))
                          : QString());
    };
    fileStep("backup: main in place");
    if (const auto over = writtenOver(image.target))
        return Failure{*over};
    if (const Result<void> placed = main.copy->rename(); !placed.ok()) {
        // The earlier pair again: the earlier image over the new one.
        if (hadImage)
            renameFile(earlier, image.target);
        return Failure{placed.error()};
    }
    if (hadImage)
        fileStep("backup: earlier image goes");
    for (const QString &target : {image.target, main.target})
        if (const auto over = writtenOver(target))
            return Failure{*over};
    if (hadImage)
        ::unlink(QFile::encodeName(earlier).constData());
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
    if (isLeftoverName(name))
        return RestoreCheck::Unfinished;
    // Either file of the backup, or one read with it, may be a file in use
    // under another name: told by the files themselves, never opened.
    const QList<LiveFile> live = LiveDatabaseFiles();
    if (SamePath(source, GetDatabasePath()) || !liveSourceRefusal(source, live).isEmpty()
        || !liveSourceRefusal(RestoreImageSource(source), live).isEmpty())
        return RestoreCheck::DatabaseInUse;
    return RestoreCheck::Ok;
}
