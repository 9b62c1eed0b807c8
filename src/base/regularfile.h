#pragma once
// Readers of files the user names open only regular files: a named pipe or a
// device given in their place would block a reader or feed it for ever. This
// names what stands there instead, in words for the user.
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

// Why the path is not a regular file ("it is a folder.", "it is not a regular
// file (it is a named pipe)."); empty when it is one, or a link to one.
inline QString NotARegularFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink() ? QStringLiteral("it is a link to a file that does not exist.")
                                : QStringLiteral("it does not exist.");
    if (info.isDir())
        return QStringLiteral("it is a folder.");
    if (info.isFile())
        return QString();
    QString what = QStringLiteral("a device, a pipe or a socket");
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISFIFO(st.st_mode))
            what = QStringLiteral("a named pipe");
        else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            what = QStringLiteral("a device");
        else if (S_ISSOCK(st.st_mode))
            what = QStringLiteral("a socket");
    }
    if (info.isSymLink())
        what = QStringLiteral("a link to %1, %2").arg(info.symLinkTarget(), what);
    return QStringLiteral("it is not a regular file (it is %1).").arg(what);
}
