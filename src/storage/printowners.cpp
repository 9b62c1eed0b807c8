#include "storage/printowners.h"

#include "storage/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OwnerLock
{
    QString databasePath; // the database the lock was taken for
    QString file;
    QString token;
    int fd = -1;
};

OwnerLock &ownLock()
{
    static OwnerLock lock;
    return lock;
}

QString ownersFolder()
{
    return FolderOfPath(GetDatabasePath()) + QStringLiteral("/.vellumo-printing");
}

bool isToken(const QString &token)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(token).hasMatch();
}

struct flock wholeFile(short type)
{
    struct flock l;
    std::memset(&l, 0, sizeof l);
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0; // to the end, however long
    return l;
}

// An open-file-description lock: it belongs to this one open file, so no
// other descriptor this program opens or closes can drop it.
bool lockWhole(int fd)
{
    struct flock l = wholeFile(F_WRLCK);
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Whether another open file holds a lock on the file `fd` is open on; an
// error (a file system without such locks) counts as held.
bool lockedElsewhere(int fd)
{
    struct flock l = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &l) != 0) {
        l = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_GETLK, &l) != 0)
            return true;
    }
    return l.l_type != F_UNLCK;
}

bool sameFile(int fd, const QString &path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

Result<QString> HoldPrintOwnerLock()
{
    OwnerLock &own = ownLock();
    const QString database = GetDatabasePath();
    if (own.fd >= 0 && own.databasePath == database)
        return own.token;
    ReleasePrintOwnerLock();
    const QString folder = ownersFolder();
    if (!QDir().mkpath(folder))
        return Failure{QStringLiteral("The folder \"%1\" could not be made: a print cannot be reserved there.")
                           .arg(QDir::toNativeSeparators(folder))};
    QString why;
    // A fresh name each time: a file another program is clearing away as
    // stopped is never taken over.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        const QString file = folder + QLatin1Char('/') + token + QStringLiteral(".lock");
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            continue;
        }
        if (lockWhole(fd) && sameFile(fd, file)) {
            own = {database, file, token, fd};
            // A program that ends in order takes its file with it.
            static const bool cleared = [] {
                qAddPostRoutine(ReleasePrintOwnerLock);
                return true;
            }();
            Q_UNUSED(cleared);
            return token;
        }
        why = QStringLiteral("the lock was not granted");
        ::close(fd);
    }
    return Failure{QStringLiteral("This program could not mark its prints as at work in \"%1\" (%2): nothing is "
                                  "printed that the register would record.")
                       .arg(QDir::toNativeSeparators(folder), why)};
}

QString OwnPrintOwnerToken()
{
    const OwnerLock &own = ownLock();
    return own.fd >= 0 && own.databasePath == GetDatabasePath() ? own.token : QString();
}

bool PrintOwnerRunning(const QString &token)
{
    if (!isToken(token))
        return false; // no owner named: nothing holds it
    if (token == OwnPrintOwnerToken())
        return true;
    const QString file = ownersFolder() + QLatin1Char('/') + token + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    const bool held = lockedElsewhere(fd);
    ::close(fd);
    return held;
}

void ClearStoppedPrintOwners()
{
    const QString own = OwnPrintOwnerToken();
    const QDir folder(ownersFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    for (const QString &name : files) {
        const QString token = name.chopped(5);
        if (!isToken(token) || token == own)
            continue;
        const QString file = folder.filePath(name);
        // Taken before it goes: the owner of a file still being set up
        // fails to lock it and chooses another name.
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (lockWhole(fd))
            ::unlink(QFile::encodeName(file).constData());
        ::close(fd);
    }
}

void ReleasePrintOwnerLock()
{
    OwnerLock &own = ownLock();
    if (own.fd < 0)
        return;
    ::unlink(QFile::encodeName(own.file).constData());
    ::close(own.fd);
    own = {};
}
