#include "storage/liveholds.h"

#include "storage/database.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

struct Held
{
    bool waiting = false;
    WaitingPrint print;
};

// By database, then by reservation (its counter orders them oldest first).
struct Registry
{
    QMutex lock;
    QMap<QString, QMap<qint64, Held>> holds;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void AddLiveHold(qint64 reservation)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    r.holds[GetDatabasePath()].insert(reservation, Held{});
}

void RemoveLiveHold(qint64 reservation)
{
    RemoveLiveHold(GetDatabasePath(), reservation);
}

void RemoveLiveHold(const QString &path, qint64 reservation)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    const auto database = r.holds.find(path);
    if (database == r.holds.end())
        return;
    database->remove(reservation);
    if (database->isEmpty())
        r.holds.erase(database);
}

bool IsLiveHold(qint64 reservation)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    return r.holds.value(GetDatabasePath()).contains(reservation);
}

void SetLiveHoldWaiting(qint64 reservation, const WaitingPrint &print)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    r.holds[GetDatabasePath()][reservation] = Held{true, print};
}

bool AnyHoldWaiting()
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    for (const QMap<qint64, Held> &database : std::as_const(r.holds))
        for (const Held &h : database)
            if (h.waiting)
                return true;
    return false;
}

QList<WaitingPrint> LiveHoldsWaiting()
{
    return LiveHoldsWaiting(GetDatabasePath());
}

QList<WaitingPrint> LiveHoldsWaiting(const QString &path)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    QList<WaitingPrint> list;
    for (const Held &h : r.holds.value(path))
        if (h.waiting)
            list << h.print;
    return list;
}

QString DescribeWaitingPrint(const WaitingPrint &p)
{
    QString text = QStringLiteral("cheque %1 to %2, %3").arg(p.numberText, p.party, p.amount.text());
    if (!p.accountLabel.isEmpty())
        text += QStringLiteral(" (%1)").arg(p.accountLabel);
    if (!p.queue.isEmpty()) {
        text += QStringLiteral(", handed to the printer \"%1\"").arg(p.queue);
        if (p.jobId > 0)
            text += QStringLiteral(" (job %1)").arg(p.jobId);
    }
    return text;
}

QString ExitQuestionNamingWaiting(const QString &question)
{
    const QList<WaitingPrint> waiting = LiveHoldsWaiting();
    if (waiting.isEmpty())
        return question;
    QStringList cheques;
    for (const WaitingPrint &w : waiting)
        cheques << QStringLiteral("Cheque %1 to %2, %3").arg(w.numberText, w.party, w.amount.text());
    return QStringLiteral("%1 was sent to the printer, whose spooler has not answered yet: whether it printed "
                          "is not known. Once this program ends, nothing here waits for that answer; the other "
                          "workstations (and this one at its next start) will be asked whether it printed.\n\n%2")
        .arg(cheques.join(QStringLiteral("; ")), question);
}
