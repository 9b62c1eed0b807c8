#pragma once
// A print owner that is still at work, as another program would be: its
// lock file beside the database, locked by an open file of its own for as
// long as this object lives. And one that stopped: its file left unlocked,
// as a program that crashed leaves it.
#include "storage/printowners.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

class LiveOwner
{
public:
    // `databaseFolder`: the folder of Vellumo.mdb; `name`: the owner's
    // token (a fresh one when empty).
    explicit LiveOwner(const QString &databaseFolder, const QString &name = QString())
        : token(name.isEmpty() ? QUuid::createUuid().toString(QUuid::Id128) : name)
    {
        const QString folder = databaseFolder + QStringLiteral("/.vellumo-printing");
        QDir().mkpath(folder);
        m_fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + token + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock l;
        std::memset(&l, 0, sizeof l);
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &l) == 0;
    }
    ~LiveOwner()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LiveOwner(const LiveOwner &) = delete;
    LiveOwner &operator=(const LiveOwner &) = delete;

    const QString token;
    bool held = false;

private:
    int m_fd = -1;
};

// The token of a program that stopped while it held a print: its lock file
// is there and nobody locks it. A clearing of the folder that already runs
// is waited for, as it knows no hold that names the token yet.
inline QString StoppedOwnerToken(const QString &databaseFolder)
{
    static_cast<void>(WaitForPrintOwnerClearing(10000));
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString folder = databaseFolder + QStringLiteral("/.vellumo-printing");
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + token + QStringLiteral(".lock"));
    static_cast<void>(file.open(QIODevice::WriteOnly));
    return token;
}
