#pragma once
// The entries of a data or backup folder as this computer's kernel knows
// them, for the backup, the restore and their settling (storage only): which
// file a name or a descriptor is (device and inode), and looks at a name
// that open nothing. The numbers are never written anywhere: another
// computer on the same folder sees other ones.
#include "base/livefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace pairfiles {
// Which file an entry is.
struct EntryId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const EntryId &) const = default;
    bool is(const LiveFile &live) const { return live.device == device && live.inode == inode; }
};

inline EntryId entryIdOf(const struct stat &info)
{
    return EntryId{quint64(info.st_dev), quint64(info.st_ino)};
}

// The file `path` leads to (`followLinks`), or the name's own entry.
inline std::optional<EntryId> entryId(const QString &path, bool followLinks = true)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return std::nullopt;
    return entryIdOf(info);
}

// The file open as `fd`.
inline std::optional<EntryId> entryId(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return entryIdOf(info);
}

// Whether the open file is the one at the name itself (no link followed).
inline bool sameEntry(int fd, const QString &path)
{
    const std::optional<EntryId> open = entryId(fd);
    return open && open == entryId(path, false);
}

// Whether the name is a regular file's own (no link); nothing is opened.
inline bool regularEntry(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether anything has the name, a link leading nowhere too; nothing is opened.
inline bool entryExists(const QString &path)
{
    return entryId(path, false).has_value();
}

inline bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Where a file stands that is reached through `path` (symbolic links followed).
inline QString realPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // A file yet to be made is named from its folder's real place, so it is
    // spelt the same once it exists.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

inline QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace pairfiles
