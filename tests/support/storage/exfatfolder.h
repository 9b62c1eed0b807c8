#pragma once
// Folders of the tests on another kind of file system than the machine's own.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A folder on a real exFAT file system (no hard links; change times that
// follow modification times), mounted through FUSE (Debian's exfat-fuse) on
// a loop device, and let go with this object; needs the rights to mount.
class ExfatFolder
{
public:
    // Its path; empty when it could not be mounted (why() says why).
    QString mount()
    {
        const QString image = m_dir.filePath(QStringLiteral("exfat.img"));
        QFile file(image);
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) || !file.resize(qint64(256) << 20))
            return fail(QStringLiteral("no image file could be made"));
        file.close();
        if (!run(QStringLiteral("mkfs.exfat"), {image}))
            return {};
        if (!run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &m_loop))
            return {};
        const QString point = m_dir.filePath(QStringLiteral("mounted"));
        if (!QDir().mkpath(point) || !run(QStringLiteral("mount.exfat-fuse"), {m_loop, point}))
            return {};
        m_point = point;
        return point;
    }
    QString why() const { return m_why; }
    ~ExfatFolder()
    {
        if (!m_point.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {m_point});
        if (!m_loop.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
    }

private:
    QString fail(const QString &why)
    {
        m_why = why;
        return {};
    }
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            fail(program + QLatin1String(": ") + (p.error() == QProcess::FailedToStart ? QStringLiteral("not installed")
                                                                                      : QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
            return false;
        }
        if (output)
            *output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return true;
    }

    QTemporaryDir m_dir;
    QString m_loop, m_point, m_why;
};

// Temporary folders (the program's, the backups') made under `folder`
// while this object lives.
class TemporaryFoldersUnder
{
public:
    explicit TemporaryFoldersUnder(const QString &folder) : m_before(qgetenv("TMPDIR"))
    {
        if (!folder.isEmpty())
            qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFoldersUnder()
    {
        if (m_before.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_before);
    }

private:
    QByteArray m_before;
};
