#include "storage/printowners.h"

#include "base/offthread.h"
#include "base/timers.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/filelocks.h"
#include "storage/folderfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How many folder entries one step of the clearing reads before it looks
// whether it should stop.
constexpr int ClearingStep = 256;

bool sameId(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString ownersFolder()
{
    return QFileInfo(GetDatabasePath()).absolutePath() + QStringLiteral("/.vellumo-printing");
}

bool isToken(const QString &token)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(token).hasMatch();
}

QByteArray lockName(const QString &token)
{
    return (token + QStringLiteral(".lock")).toLatin1();
}

// A lock file's name as the clearing meets it: 32 hex digits and ".lock".
bool isLockName(const char *name)
{
    const size_t length = std::strlen(name);
    if (length != 37 || std::strcmp(name + 32, ".lock") != 0)
        return false;
    for (size_t i = 0; i < 32; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

// The entry `name` of `dir` is the file `fd` is open on.
bool nameLeadsTo(int dir, const char *name, int fd)
{
    struct stat named {}, open {};
    return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 && sameId(named, open);
}

// The owners' folder, never through a link; -1 with `error` set otherwise.
int openFolder(const QString &folder, int *error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    *error = fd < 0 ? errno : 0;
    return fd;
}

QString notAFolderMessage(const QString &folder)
{
    return QStringLiteral("\"%1\" is not a folder (a file or a link has its name): this program cannot mark its "
                          "prints as at work there, so nothing is printed that the register would record, and "
                          "cheques left in doubt cannot be told from prints at work. Remove or rename it; the "
                          "program makes the folder again.")
        .arg(shown(folder));
}

QString notALockFileMessage(const QString &folder, const char *name, const QString &why)
{
    return QStringLiteral("\"%1\" is %2, not a print owner's lock file: the prints it names count as at work. "
                          "Remove it.")
        .arg(shown(folder + QLatin1Char('/') + QString::fromLatin1(name)), why);
}

// The database folder's permissions and group: the owners' folder and its
// files are shared as the database is, so every user who may print from the
// database may mark and ask about prints at work.
struct SharedAs
{
    mode_t folderMode = 0700;
    mode_t fileMode = 0600;
    gid_t group = gid_t(-1);
};

SharedAs sharedAsDatabase()
{
    SharedAs shared;
    struct stat info {};
    if (::stat(QFile::encodeName(QFileInfo(GetDatabasePath()).absolutePath()).constData(), &info) != 0)
        return shared;
    // The set-user bit means nothing on a folder here; set-group and sticky
    // carry over as the database folder has them.
    shared.folderMode = mode_t(info.st_mode & mode_t(07777) & ~mode_t(S_ISUID)) | mode_t(0700);
    shared.fileMode = mode_t(info.st_mode & mode_t(0666)) | mode_t(0600);
    shared.group = info.st_gid;
    return shared;
}

// Gives a folder or file this program made the shared group and
// permissions (the group first: changing it may clear a set-group bit).
void shareAs(int fd, mode_t mode, gid_t group)
{
    if (group != gid_t(-1))
        static_cast<void>(::fchown(fd, uid_t(-1), group)); // not a member of that group: it stays ours
    static_cast<void>(::fchmod(fd, mode));
}

// Opens the owners' folder, making it when it is missing.
Result<int> openOwnersFolder(const QString &folder, const SharedAs &shared)
{
    int error = 0;
    int fd = openFolder(folder, &error);
    if (fd < 0 && error == ENOENT) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return Failure{QStringLiteral("The folder \"%1\" could not be made (%2): a print cannot be reserved there.")
                               .arg(shown(folder), errorText(errno))};
        fd = openFolder(folder, &error);
    }
    if (fd >= 0) {
        // Made here, or by an older version for its owner alone: shared as
        // the database is, when it is this program's user's to change.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid()
            && (mode_t(info.st_mode & mode_t(07777)) != shared.folderMode
                || (shared.group != gid_t(-1) && info.st_gid != shared.group)))
            shareAs(fd, shared.folderMode, shared.group);
        return fd;
    }
    if (error == ENOTDIR || error == ELOOP)
        return Failure{notAFolderMessage(folder)};
    return Failure{QStringLiteral("The folder \"%1\" could not be opened (%2): a print cannot be reserved there.")
                       .arg(shown(folder), errorText(error))};
}

// What an owner that ended in order leaves in its file: its prints are in
// doubt at once, not after the wait given to a file that looks unlocked
// (which may be a copy swapped under a live owner).
constexpr char EndedMark[] = "ended\n";
constexpr size_t EndedLength = sizeof EndedMark - 1;

bool markedEnded(int fd)
{
    char read[EndedLength] = {};
    return ::pread(fd, read, sizeof read, 0) == ssize_t(EndedLength) && std::memcmp(read, EndedMark, EndedLength) == 0;
}

// The program's note of the databases' indexes (storage/leftlogs.h) lies
// in its file after the place of the ended mark, padded to a fixed size so
// a new note is written over the last in one write.
constexpr off_t NoteAt = 64;
constexpr int NoteSize = 512;

// Kept alive to the end: the ended mark is written from exit() too, after
// objects made later than its registration are gone.
std::function<QByteArray()> &noteSource()
{
    static auto *source = new std::function<QByteArray()>;
    return *source;
}

// The note as it stands now, padded; empty when there is none.
QByteArray currentNote()
{
    QByteArray note = noteSource() ? noteSource()().left(NoteSize - 1) : QByteArray();
    if (!note.isEmpty())
        note.append(NoteSize - note.size(), '\0');
    return note;
}

// The note last written into the program's file.
QByteArray &writtenNote()
{
    static auto *note = new QByteArray;
    return *note;
}

bool writeNote(int fd, const QByteArray &note)
{
    if (note.isEmpty())
        return true;
    writtenNote() = note;
    return ::pwrite(fd, note.constData(), size_t(note.size()), NoteAt) == ssize_t(note.size());
}

bool lockWhole(int fd, short type)
{
    return TakeFileLock(fd, type, 0, 0);
}

// Whether another open file holds a lock on the file `fd` is open on; an
// error (a file system without such locks) counts as held.
bool lockedElsewhere(int fd)
{
    return LockedElsewhere(fd, 0, 0, true);
}

// Makes (or takes again) the lock file `name` of `dir` and locks it: its
// descriptor, the lock held and the name leading to it.
Result<int> takeLockFile(int dir, const QString &folder, const char *name, const SharedAs &shared)
{
    QString why;
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = ::openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          shared.fileMode);
        if (fd >= 0) {
            shareAs(fd, shared.fileMode, shared.group);
        } else if (errno == EEXIST) {
            // The name is taken: this program's own file brought back (a
            // folder sync) is locked again; anything else is named.
            const OwnFileOpened there = OpenOwnFile(dir, name, O_RDWR, nullptr);
            if (!there.notOwnFile.isEmpty())
                return Failure{notALockFileMessage(folder, name, there.notOwnFile)};
            if (there.fd < 0) {
                why = errorText(there.error);
                continue;
            }
            fd = there.fd;
        } else {
            why = errorText(errno);
            continue;
        }
        // Another program clearing the name away holds it: its file goes,
        // and the name is made afresh.
        if (lockWhole(fd, F_WRLCK) && nameLeadsTo(dir, name, fd)) {
            writeNote(fd, currentNote());
            return fd;
        }
        why = QStringLiteral("the lock was not granted");
        ::close(fd);
    }
    return Failure{QStringLiteral("This program could not mark its prints as at work in \"%1\" (%2): nothing is "
                                  "printed that the register would record.")
                       .arg(shown(folder), why)};
}

struct OwnerLock
{
    QString databasePath; // the database the lock was taken for
    QString folder;
    QString token;
    int fd = -1;
    SharedAs shared;
    bool ended = false; // the program ends: the file is marked so and never taken again
};

OwnerLock &ownLock()
{
    static OwnerLock lock;
    return lock;
}

void logOnce(const QString &text)
{
    static QMutex guard;
    static QSet<QString> logged;
    const QMutexLocker lock(&guard);
    if (!logged.contains(text)) {
        logged.insert(text);
        qWarning("%s", qPrintable(text));
    }
}

// Closes the owner's lock file, its name going with it.
void letGoOwnFile();

// Makes sure the owner's lock file is still its own; one that went (or was
// replaced) is made and locked again under the same name, so the holds that
// name it stay at work.
Result<void> keepOwnFile()
{
    OwnerLock &own = ownLock();
    const Result<int> dir = openOwnersFolder(own.folder, own.shared);
    if (!dir.ok())
        return Failure{dir.error()};
    const QByteArray name = lockName(own.token);
    if (nameLeadsTo(dir.value(), name.constData(), own.fd)) {
        ::close(dir.value());
        return {};
    }
    const Result<int> taken = takeLockFile(dir.value(), own.folder, name.constData(), own.shared);
    ::close(dir.value());
    if (!taken.ok())
        return Failure{taken.error()};
    ::close(own.fd); // its file went: no lock there means anything now
    own.fd = taken.value();
    return {};
}

QPointer<QTimer> &ownerWatch()
{
    static QPointer<QTimer> watch;
    return watch;
}

// Every few seconds while the lock is held, the file is looked at.
void watchOwnFile()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QPointer<QTimer> &watch = ownerWatch();
    if (!watch) {
        watch = new QTimer(app);
        QObject::connect(watch, &QTimer::timeout, [] {
            ownerWatch()->setInterval(TimerInterval(ProgramTimer::PrintOwnerWatch));
            const OwnerLock &own = ownLock();
            // Let go while the database was closed (a backup, a restore):
            // taken again under the same name once it is open, so the holds
            // that name it are this program's again.
            if (own.token.isEmpty() || own.ended || (own.fd < 0 && !MainConnection().isOpen())
                || own.databasePath != GetDatabasePath())
                return;
            const Result<QString> kept = HoldPrintOwnerLock();
            if (!kept.ok())
                logOnce(kept.error());
        });
    }
    watch->start(TimerInterval(ProgramTimer::PrintOwnerWatch));
}

// What one look found in an owner's place while its file was not seen
// locked: the file there, unlocked (its device, inode and change time), or
// the folder without it (the folder's device, inode and change time: no
// entry came or went in it while these stay).
struct SeenAs
{
    bool missing = false;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec changed {};

    bool operator==(const SeenAs &o) const
    {
        return missing == o.missing && dev == o.dev && ino == o.ino && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

SeenAs seenAs(const struct stat &info, bool missing)
{
    return {missing, info.st_dev, info.st_ino, info.st_ctim};
}

// Since when each owner's file has been seen as it is now, not locked, by
// folder and token, on this program's own clock (another computer's clock
// is never asked). A look that finds the file locked, or anything else in
// its place (another file, a copy written back, the file come and gone),
// starts the stretch again: only an unbroken stretch of one file seen
// unlocked (or of one folder seen without it) tells that its owner stopped.
struct NotLocked
{
    SeenAs seen;
    QElapsedTimer since;
};

QHash<QString, NotLocked> &notLockedSince()
{
    static QHash<QString, NotLocked> seen;
    return seen;
}

QMutex &notLockedGuard()
{
    static QMutex guard;
    return guard;
}

// Whether an owner whose file is not seen locked still counts as at work:
// until this program itself has seen it so, as `seen`, for `grace`
// milliseconds (its watch makes a file taken away again, and takes the lock
// of one swapped under it, by then). The file's own times are never asked:
// a folder sync writes a copy back with the times it read (cp -p, rsync -a),
// and where the change time follows the modification time (exFAT through
// FUSE) a live owner's file would look long unlocked.
PrintOwnerState notLockedState(const QString &key, const SeenAs &seen, int grace)
{
    const QMutexLocker lock(&notLockedGuard());
    auto it = notLockedSince().find(key);
    if (it == notLockedSince().end() || !(it->seen == seen)) {
        it = notLockedSince().insert(key, NotLocked{seen, QElapsedTimer()});
        it->since.start();
    }
    const qint64 left = grace - it->since.elapsed();
    if (left <= 0)
        return {false, {}};
    PrintOwnerState state{true, {}};
    state.silent = true;
    state.judgedWithinMs = int(left);
    return state;
}

void seenAgain(const QString &key)
{
    const QMutexLocker lock(&notLockedGuard());
    notLockedSince().remove(key);
}

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The folder's own clock now (nanoseconds), read from a probe made and
// removed at once; nothing when no probe can be made there.
std::optional<qint64> folderClock(int dir)
{
    const QByteArray probe =
        (QStringLiteral(".clock-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".probe")).toLatin1();
    const int fd = ::openat(dir, probe.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            0600);
    if (fd < 0)
        return std::nullopt;
    struct stat now {};
    const bool read = ::fstat(fd, &now) == 0;
    if (nameLeadsTo(dir, probe.constData(), fd))
        ::unlinkat(dir, probe.constData(), 0);
    ::close(fd);
    return read ? std::optional<qint64>(nanoseconds(now.st_ctim)) : std::nullopt;
}

// A clock probe's name as the clearing meets it: ".clock-", 32 hex digits, ".probe".
bool isProbeName(const char *name)
{
    const size_t length = std::strlen(name);
    if (length != 45 || std::strncmp(name, ".clock-", 7) != 0 || std::strcmp(name + 39, ".probe") != 0)
        return false;
    for (size_t i = 7; i < 39; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

// A probe lives for a moment between its making and its removal; one
// written more than this long ago by the folder's clock was left by a
// program that ended in between (or written back by a sync).
constexpr qint64 ProbeLeftAfter = qint64(10) * 60 * 1000000000;

// Removes the clock probes named that were left behind: regular files only,
// written long ago by the folder's own clock. A live program's probe was
// written a moment ago (and its look needs only the file it holds open).
quint64 clearLeftProbes(int dir, const std::vector<QByteArray> &probes)
{
    if (probes.empty())
        return 0;
    const std::optional<qint64> now = folderClock(dir);
    if (!now)
        return 0;
    quint64 removed = 0;
    for (const QByteArray &name : probes) {
        struct stat info {};
        if (::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && *now - nanoseconds(info.st_mtim) > ProbeLeftAfter && ::unlinkat(dir, name.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

// The clearing of stopped owners' files, run off the window's thread. Its
// state outlives the program's statics, as a clearing may still run at exit.
struct ClearingJob
{
    QByteArray folder;
    QSet<QByteArray> kept; // names never removed: this program's, those a hold names
    std::vector<LiveFile> database;
    std::shared_ptr<std::atomic<bool>> stop;
};

struct ClearingState
{
    std::mutex guard;
    std::condition_variable idle;
    bool running = false;
    std::shared_ptr<ClearingJob> next; // asked for while one ran
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    PrintOwnerClearing done;
};

ClearingState &clearing()
{
    static ClearingState *state = new ClearingState;
    return *state;
}

void clearOne(int dir, const char *name, const ClearingJob &job, QStringList *named, quint64 *removed)
{
    const OwnFileOpened entry = OpenOwnFile(dir, name, O_RDONLY, &job.database);
    if (!entry.notOwnFile.isEmpty()) {
        *named << QString::fromLatin1(name) + QStringLiteral(": ") + entry.notOwnFile;
        return;
    }
    if (entry.fd < 0)
        return;
    // Taken before it goes: an owner setting up a file of that name fails
    // to lock it and makes it afresh once it went.
    if (lockWhole(entry.fd, F_RDLCK) && nameLeadsTo(dir, name, entry.fd) && ::unlinkat(dir, name, 0) == 0)
        ++*removed;
    ::close(entry.fd);
}

void clearFolder(const ClearingJob &job, const std::atomic_bool *ending)
{
    const int fd = ::open(job.folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(clearing().guard);
        ++clearing().done.listings;
    }
    const int dir = ::dirfd(listing);
    QStringList named;
    quint64 removed = 0;
    bool more = true;
    std::vector<QByteArray> step;
    std::vector<QByteArray> probes;
    while (more && !job.stop->load() && !ending->load()) {
        step.clear();
        while (step.size() < size_t(ClearingStep)) {
            const struct dirent *entry = ::readdir(listing);
            if (!entry) {
                more = false;
                break;
            }
            if (isProbeName(entry->d_name))
                probes.emplace_back(entry->d_name);
            // Only names of lock files and probes are looked at: files of
            // other names cost no more than their entry in the listing.
            if (!isLockName(entry->d_name))
                continue;
            const QByteArray name(entry->d_name);
            if (!job.kept.contains(name))
                step.push_back(name);
        }
        for (const QByteArray &name : step)
            clearOne(dir, name.constData(), job, &named, &removed);
    }
    const quint64 probesRemoved = more ? 0 : clearLeftProbes(dir, probes);
    ::closedir(listing);
    const std::lock_guard<std::mutex> lock(clearing().guard);
    clearing().done.removed += removed;
    clearing().done.probesRemoved += probesRemoved;
    clearing().done.named = named;
    for (const QString &entry : std::as_const(named))
        qWarning("Not a print owner's lock file: %s", qPrintable(QString::fromLocal8Bit(job.folder) + QLatin1Char('/') + entry));
}

void runClearings(std::shared_ptr<ClearingJob> job, const std::atomic_bool *ending)
{
    for (;;) {
        clearFolder(*job, ending);
        const std::lock_guard<std::mutex> lock(clearing().guard);
        if (!clearing().next) {
            clearing().running = false;
            clearing().idle.notify_all();
            return;
        }
        job = std::move(clearing().next);
    }
}

// A clearing under way stops at its next step: nothing of the folder stays
// open once the database closed.
void stopClearing()
{
    const std::lock_guard<std::mutex> lock(clearing().guard);
    clearing().stop->store(true);
    clearing().next.reset();
}

} // namespace

Result<QString> HoldPrintOwnerLock()
{
    OwnerLock &own = ownLock();
    const QString database = GetDatabasePath();
    if (own.ended && own.databasePath == database)
        return Failure{QStringLiteral("The program is ending: no print is reserved now.")};
    if (own.fd >= 0 && own.databasePath == database) {
        if (const Result<void> kept = keepOwnFile(); !kept.ok())
            return Failure{kept.error()};
        return own.token;
    }
    letGoOwnFile();
    if (!own.token.isEmpty() && own.databasePath == database) {
        // The same database opened again: the same name, so the holds made
        // before it closed are still this program's; shared as its folder
        // is now.
        own.shared = sharedAsDatabase();
        const Result<int> dir = openOwnersFolder(own.folder, own.shared);
        if (!dir.ok())
            return Failure{dir.error()};
        const Result<int> taken = takeLockFile(dir.value(), own.folder, lockName(own.token).constData(), own.shared);
        ::close(dir.value());
        if (!taken.ok())
            return Failure{taken.error()};
        own.fd = taken.value();
        watchOwnFile();
        return own.token;
    }
    const QString folder = ownersFolder();
    const SharedAs shared = sharedAsDatabase();
    const Result<int> dir = openOwnersFolder(folder, shared);
    if (!dir.ok())
        return Failure{dir.error()};
    // A fresh name each time: a file another program is clearing away as
    // stopped is never taken over.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const Result<int> taken = takeLockFile(dir.value(), folder, lockName(token).constData(), shared);
    ::close(dir.value());
    if (!taken.ok())
        return Failure{taken.error()};
    own = {database, folder, token, taken.value(), shared};
    // A program that ends in order marks its file so, whether it returns
    // from its main or ends through exit().
    static const bool ending = [] {
        qAddPostRoutine(EndPrintOwnerLock);
        std::atexit(EndPrintOwnerLock);
        return true;
    }();
    Q_UNUSED(ending);
    watchOwnFile();
    return token;
}

QString OwnPrintOwnerToken()
{
    const OwnerLock &own = ownLock();
    return own.databasePath == GetDatabasePath() ? own.token : QString();
}

PrintOwnerState CheckPrintOwner(const QString &token)
{
    if (!isToken(token))
        return {false, {}}; // no owner named: nothing holds it
    if (token == OwnPrintOwnerToken())
        return {true, {}};
    const QString folder = ownersFolder();
    const QString key = folder + QLatin1Char('/') + token;
    const int gone = TimerInterval(ProgramTimer::PrintOwnerGone);
    int error = 0;
    const int dir = openFolder(folder, &error);
    if (dir < 0) {
        if (error == ENOENT)
            return notLockedState(key, SeenAs{true, 0, 0, {}}, gone);
        if (error == ENOTDIR || error == ELOOP)
            return {true, notAFolderMessage(folder)};
        return {true, QStringLiteral("The folder \"%1\" cannot be read (%2): the prints it names count as at work.")
                          .arg(shown(folder), errorText(error))};
    }
    const QByteArray name = lockName(token);
    const OwnFileOpened entry = OpenOwnFile(dir, name.constData(), O_RDONLY, nullptr);
    if (!entry.notOwnFile.isEmpty()) {
        ::close(dir);
        return {true, notALockFileMessage(folder, name.constData(), entry.notOwnFile)};
    }
    if (entry.fd < 0) {
        struct stat info {};
        const bool folderRead = entry.error == ENOENT && ::fstat(dir, &info) == 0;
        ::close(dir);
        if (folderRead)
            return notLockedState(key, seenAs(info, true), gone);
        return {true, QStringLiteral("\"%1\" cannot be read (%2): the prints it names count as at work.")
                          .arg(shown(folder + QLatin1Char('/') + QString::fromLatin1(name)),
                               errorText(entry.error == ENOENT ? errno : entry.error))};
    }
    const bool held = lockedElsewhere(entry.fd);
    const bool ended = !held && markedEnded(entry.fd);
    struct stat info {};
    const bool known = ::fstat(entry.fd, &info) == 0;
    ::close(entry.fd);
    PrintOwnerState state{held, {}};
    if (!held && !ended) {
        const int grace = TimerInterval(ProgramTimer::PrintOwnerUnlocked);
        state = known ? notLockedState(key, seenAs(info, false), grace) : PrintOwnerState{true, {}};
        ::close(dir);
        return state;
    }
    ::close(dir);
    seenAgain(key);
    return state;
}

QStringList PrintOwnersLeftUnended()
{
    const QString folder = ownersFolder();
    int error = 0;
    const int fd = openFolder(folder, &error);
    if (fd < 0)
        return error == ENOENT ? QStringList() : QStringList{shown(folder)};
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return {shown(folder)};
    }
    const int dir = ::dirfd(listing);
    const QByteArray own = OwnPrintOwnerToken().isEmpty() ? QByteArray() : lockName(OwnPrintOwnerToken());
    QStringList unended;
    while (const struct dirent *entry = ::readdir(listing)) {
        if (!isLockName(entry->d_name) || own == entry->d_name)
            continue;
        const OwnFileOpened file = OpenOwnFile(dir, entry->d_name, O_RDONLY, nullptr);
        const bool left = !file.notOwnFile.isEmpty() || (file.fd < 0 && file.error != ENOENT)
                          || (file.fd >= 0 && !lockedElsewhere(file.fd) && !markedEnded(file.fd));
        if (file.fd >= 0)
            ::close(file.fd);
        if (left)
            unended << shown(folder + QLatin1Char('/') + QString::fromLatin1(entry->d_name));
    }
    ::closedir(listing);
    return unended;
}

PrintOwnerState LookAtPrintOwner(const QString &token)
{
    const PrintOwnerState state = CheckPrintOwner(token);
    if (!state.problem.isEmpty())
        logOnce(state.problem);
    return state;
}

bool PrintOwnerRunning(const QString &token)
{
    return LookAtPrintOwner(token).running;
}

void ClearStoppedPrintOwners()
{
    if (!MainConnection().isOpen())
        return;
    // The files that reservations (and the claims of those answering for
    // them) name stay, whether their owner runs or stopped: a hold in doubt
    // is told by its unlocked file, not by a file that is missing (which is
    // taken for at work for a while).
    const SqlResult named = RunSql(QStringLiteral("SELECT owner FROM tblPrintReserve WHERE owner IS NOT NULL UNION "
                                                  "SELECT claim FROM tblPrintReserve WHERE claim IS NOT NULL"));
    if (!named.ok)
        return;
    auto job = std::make_shared<ClearingJob>();
    job->folder = QFile::encodeName(ownersFolder());
    for (const SqlRow &row : named.rows)
        if (const QString token = row.text(0); isToken(token))
            job->kept.insert(lockName(token));
    if (const QString own = OwnPrintOwnerToken(); !own.isEmpty())
        job->kept.insert(lockName(own));
    job->database = DatabaseFileIds();
    ClearingState &state = clearing();
    const std::lock_guard<std::mutex> lock(state.guard);
    if (state.stop->load())
        state.stop = std::make_shared<std::atomic<bool>>(false);
    job->stop = state.stop;
    if (state.running) {
        state.next = job;
        return;
    }
    state.running = true;
    // The program's end stops it at its next step, and waits for it.
    RunOffThread([job](const std::atomic_bool *ending) { runClearings(job, ending); });
}

void ClearStoppedPrintOwnersOnce()
{
    static quint64 clearedFor = 0;
    const quint64 opening = MainConnectionOpenings();
    if (opening == 0 || opening == clearedFor)
        return;
    clearedFor = opening;
    ClearStoppedPrintOwners();
}

PrintOwnerClearing PrintOwnerClearingDone()
{
    const std::lock_guard<std::mutex> lock(clearing().guard);
    return clearing().done;
}

bool WaitForPrintOwnerClearing(int milliseconds)
{
    std::unique_lock<std::mutex> lock(clearing().guard);
    return clearing().idle.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return !clearing().running; });
}

void SetPrintOwnerNoteSource(std::function<QByteArray()> source)
{
    noteSource() = std::move(source);
}

void NotePrintOwnerIndexes()
{
    QCoreApplication *app = QCoreApplication::instance();
    const OwnerLock &own = ownLock();
    if (!app || QThread::currentThread() != app->thread() || own.fd < 0 || own.ended)
        return;
    const QByteArray note = currentNote();
    if (note == writtenNote())
        return;
    // No note now (the connections closed): the last is cleared, never left
    // to stand for a log that may be gone.
    if (note.isEmpty()) {
        if (::pwrite(own.fd, QByteArray(NoteSize, '\0').constData(), size_t(NoteSize), NoteAt) == ssize_t(NoteSize))
            writtenNote().clear();
        return;
    }
    writeNote(own.fd, note);
}

QList<PrintOwnerNote> PrintOwnerNotes()
{
    QList<PrintOwnerNote> notes;
    int error = 0;
    const int fd = openFolder(ownersFolder(), &error);
    if (fd < 0)
        return notes;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return notes;
    }
    const int dir = ::dirfd(listing);
    const QByteArray own = OwnPrintOwnerToken().isEmpty() ? QByteArray() : lockName(OwnPrintOwnerToken());
    while (const struct dirent *entry = ::readdir(listing)) {
        if (!isLockName(entry->d_name) || own == entry->d_name)
            continue;
        const OwnFileOpened file = OpenOwnFile(dir, entry->d_name, O_RDONLY, nullptr);
        if (file.fd < 0)
            continue;
        const bool live = lockedElsewhere(file.fd);
        if (live || markedEnded(file.fd)) {
            // Read until two reads agree: its owner may be writing it now.
            QByteArray note, again;
            for (int attempt = 0; attempt < 5 && (note.isNull() || note != again); ++attempt) {
                note = again;
                char read[NoteSize] = {};
                const ssize_t got = ::pread(file.fd, read, sizeof read, NoteAt);
                again = got > 0 ? QByteArray(read, int(::strnlen(read, size_t(got)))) : QByteArray("");
            }
            if (!note.isEmpty() && note == again)
                notes.append({note, live});
        }
        ::close(file.fd);
    }
    ::closedir(listing);
    return notes;
}

void ReleasePrintOwnerLock()
{
    stopClearing();
    letGoOwnFile();
}

void EndPrintOwnerLock()
{
    stopClearing();
    OwnerLock &own = ownLock();
    if (own.token.isEmpty() || own.ended)
        return;
    own.ended = true;
    // The folder is not made again for it: without it the prints count as
    // at work for a while, as for any file taken away.
    int error = 0;
    if (const int dir = openFolder(own.folder, &error); dir >= 0) {
        const QByteArray name = lockName(own.token);
        int fd = own.fd;
        // Let go when the database closed, or taken away meanwhile: made
        // (or locked) again under its name only to be marked.
        if (fd < 0 || !nameLeadsTo(dir, name.constData(), fd)) {
            const Result<int> taken = takeLockFile(dir, own.folder, name.constData(), own.shared);
            fd = taken.ok() ? taken.value() : -1;
        }
        // Marked while still locked, so nobody sees it unlocked unmarked;
        // the note stays after the mark.
        const QByteArray note = currentNote();
        const bool marked = fd >= 0 && ::pwrite(fd, EndedMark, EndedLength, 0) == ssize_t(EndedLength)
                            && ::ftruncate(fd, note.isEmpty() ? off_t(EndedLength) : NoteAt) == 0
                            && writeNote(fd, note);
        if (fd >= 0 && !marked)
            logOnce(QStringLiteral("\"%1\" could not be marked as ended (%2): the prints it names are asked about "
                                   "once it has stayed unlocked for a while.")
                        .arg(shown(own.folder + QLatin1Char('/') + QString::fromLatin1(name)), errorText(errno)));
        if (fd >= 0 && fd != own.fd)
            ::close(fd);
        ::close(dir);
    }
    if (own.fd >= 0)
        ::close(own.fd);
    own.fd = -1;
}

namespace {
void letGoOwnFile()
{
    OwnerLock &own = ownLock();
    if (own.fd < 0)
        return;
    int error = 0;
    const QByteArray name = lockName(own.token);
    if (const int dir = openFolder(own.folder, &error); dir >= 0) {
        if (nameLeadsTo(dir, name.constData(), own.fd))
            ::unlinkat(dir, name.constData(), 0);
        ::close(dir);
    }
    ::close(own.fd);
    own.fd = -1; // the token stays this program's for that database
}
} // namespace
