#pragma once
// The files of the databases this program has open, and the check that a
// file the user names is none of them under another name (a hard or a
// symbolic link, another spelling of its path). SQLite's locks belong to
// the process: a descriptor of the program's own opened and closed on one of
// those files drops every lock the connections hold on it, and other
// programs then take the database for free. So every reader of a file the
// user names asks here first; the check goes by device and inode (stat),
// never by opening the file. Header-only, so the spreadsheet reader, which
// sees nothing else of base, shares it.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>

struct LiveFile
{
    quint64 device = 0;
    quint64 inode = 0;
    QString name; // how the user knows it: the database file's path
};

// The live files now; installed by the storage level, which knows the
// databases and their open connections. Called on the window's thread.
using LiveFileSource = std::function<QList<LiveFile>()>;

inline LiveFileSource &LiveFileSourceSlot()
{
    static LiveFileSource source;
    return source;
}

inline void SetLiveFileSource(LiveFileSource source)
{
    LiveFileSourceSlot() = std::move(source);
}

// The name of the live database file that `path` leads to (links followed),
// when it leads to one; nothing otherwise, or when the path leads nowhere.
inline std::optional<QString> LiveFileBehind(const QString &path)
{
    const LiveFileSource &source = LiveFileSourceSlot();
    struct stat info {};
    if (!source || path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    for (const LiveFile &live : source())
        if (live.device == quint64(info.st_dev) && live.inode == quint64(info.st_ino))
            return live.name;
    return std::nullopt;
}

// Why the file at `path` must not be opened, naming it and the database file
// it is; empty when it is no live database file.
inline QString LiveFileRefusal(const QString &path)
{
    const std::optional<QString> live = LiveFileBehind(path);
    if (!live)
        return QString();
    const QString shown = QDir::toNativeSeparators(path);
    const QString database = QDir::toNativeSeparators(*live);
    if (QDir::cleanPath(QDir(path).absolutePath()) == QDir::cleanPath(QDir(*live).absolutePath()))
        return QStringLiteral("The file '%1' belongs to the database this program is using; it is not opened here.")
            .arg(shown);
    return QStringLiteral("The file '%1' is the database file '%2' that this program is using, under another name; "
                          "it is not opened here.")
        .arg(shown, database);
}
