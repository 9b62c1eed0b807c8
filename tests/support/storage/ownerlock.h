#pragma once
// A print owner that is still at work, as another program would be: its
// lock file beside the database, locked by an open file of its own for as
// long as this object lives.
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
    // `databaseFolder`: the folder of Vellumo.mdb.
    explicit LiveOwner(const QString &databaseFolder)
        : token(QUuid::createUuid().toString(QUuid::Id128))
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
