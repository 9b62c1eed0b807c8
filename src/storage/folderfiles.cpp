/*
 * Opens the program's own files only after checking each entry twice. First it looks at the entry
 * without following a link and refuses pipes, links, folders, devices, sockets, files with more
 * than one name, and the live database files. Then it opens the entry without following a link and
 * compares the descriptor's device and inode with what the look saw. The list of database files is
 * read only when an entry could still pass, unless the caller supplies one. A descriptor that may
 * be on a database file is never closed; it is parked in a process-wide list instead.
 */
#include "storage/folderfiles.h"

#include "storage/database.h"

#include <QFile>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool isDatabaseFile(const struct stat &info, const std::vector<LiveFile> &database)
{
    for (const LiveFile &id : database)
        if (id.device == quint64(info.st_dev) && id.inode == quint64(info.st_ino))
            return true;
    return false;
}

// Closing a descriptor on a file that may be a database would drop this
// program's SQLite locks on it: such a descriptor stays open.
void keepOpenForGood(int fd)
{
    static QMutex guard;
    // The list is only ever appended to, so no descriptor parked here is closed while the process
    // runs.
    static std::vector<int> *kept = new std::vector<int>;
    const QMutexLocker lock(&guard);
    kept->push_back(fd);
}
} // namespace

std::vector<LiveFile> DatabaseFileIds(const QStringList &alsoHeld)
{
    const QList<LiveFile> live = LiveDatabaseFiles(alsoHeld);
    return {live.cbegin(), live.cend()};
}

QString NotAnOwnFile(const struct stat &info, const std::vector<LiveFile> &database)
{
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a link");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("a socket");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("no regular file");
    // A link count of exactly 1 is required, so a second name placed here cannot lead to a file
    // elsewhere, whatever that file is.
    if (info.st_nlink != 1)
        return QStringLiteral("a second name of another file");
    if (isDatabaseFile(info, database))
        return QStringLiteral("a database file");
    return {};
}

OwnFileOpened OpenOwnFile(int dir, const char *name, int access, const std::vector<LiveFile> *database)
{
    OwnFileOpened entry;
    struct stat seen {};
    if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.error = errno;
        return entry;
    }
    // The databases' entries are read only for what may be a file of ours.
    std::vector<LiveFile> read;
    // Reading the database list is skipped for an entry already refused. A pipe, for example, is
    // turned away by its mode alone.
    if (!database && S_ISREG(seen.st_mode) && seen.st_nlink == 1)
        read = DatabaseFileIds();
    if (!database)
        database = &read;
    entry.notOwnFile = NotAnOwnFile(seen, *database);
    if (!entry.notOwnFile.isEmpty())
        return entry;
    const int fd = ::openat(dir, name, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        entry.error = errno;
        if (entry.error == ELOOP)
            entry.notOwnFile = QStringLiteral("a link");
        return entry;
    }
    struct stat opened {};
    // The entry may have been replaced between the look and the open, so the opened file's device
    // and inode must match what the look saw.
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        entry.notOwnFile = QStringLiteral("a file that changed while it was opened");
        // The file that appeared may be a database file or have other names, so its descriptor is
        // parked rather than closed.
        if (isDatabaseFile(opened, *database) || opened.st_nlink != 1)
            keepOpenForGood(fd);
        else
            ::close(fd);
        return entry;
    }
    // The checks are repeated on the opened file, because its link count or identity may have
    // changed since the look. Its descriptor is parked whatever the reason for refusing it.
    if (const QString why = NotAnOwnFile(opened, *database); !why.isEmpty()) {
        entry.notOwnFile = why;
        keepOpenForGood(fd);
        return entry;
    }
    entry.fd = fd;
    return entry;
}

OwnFileOpened OpenOwnFile(const QString &path, int access, const std::vector<LiveFile> *database)
{
    return OpenOwnFile(AT_FDCWD, QFile::encodeName(path).constData(), access, database);
}
