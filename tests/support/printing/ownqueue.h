#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A queue of its own on the private CUPS daemon, for a test to refuse, stop
// or pause: the daemon's shared queue is printed to by every suite at once,
// and a suite killed while that one were paused would leave it paused.
class OwnQueue
{
public:
    explicit OwnQueue(const QString &kind = QStringLiteral("numbers"))
        : name(QStringLiteral("vellumo-%1-%2").arg(kind).arg(QCoreApplication::applicationPid()))
    {
        made = run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                                               QStringLiteral("-P"), QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"),
                                               QStringLiteral("-E")});
    }
    ~OwnQueue()
    {
        run(QStringLiteral("cancel"), {QStringLiteral("-a"), name});
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
    }
    OwnQueue(const OwnQueue &) = delete;
    OwnQueue &operator=(const OwnQueue &) = delete;

    static bool run(const QString &tool, const QStringList &args)
    {
        const QString path = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        QProcess p;
        p.start(path.isEmpty() ? tool : path, args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString name;
    bool made = false;
};
