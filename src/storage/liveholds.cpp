#include "storage/liveholds.h"

#include "storage/database.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

// What a hold is here now; one record per hold.
enum class HeldAs {
    AtWork,  // this program's, reserved, printing
    Waiting, // this program's, sent, the spooler silent
    Known,   // not at work here: ended, let go, or another program's
};

struct Held
{
    HeldAs as = HeldAs::Known;
    WaitingPrint print;                      // Waiting: what it printed
    std::optional<ChequeRecord> unrecorded;  // let go with its paper out and unrecorded: the row it needs
    std::weak_ptr<void> keeper;              // kept for recording by a window's own hold
    qint32 keptAccount = 0;
    qint32 paperAccount = 0;                 // a paper the user chose not to record: its account and number
    qint64 paperNumber = 0;
    std::optional<LateEnding> late;          // how it ended on the spooler's late answer
    QList<DoubtDone> done;                   // what was done here with it in doubt
    bool inHand = false;                     // a hold object or an in-doubt question of this program has it
};

bool atWork(const Held &h)
{
    return h.as == HeldAs::AtWork || h.as == HeldAs::Waiting;
}

// Nothing left to know about it.
bool empty(const Held &h)
{
    return h.as == HeldAs::Known && !h.unrecorded && h.keeper.expired() && h.paperNumber == 0 && !h.late
           && h.done.isEmpty() && !h.inHand;
}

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

// Changes the record of the hold (made when there is none) under the lock;
// a record left with nothing to know goes.
template<typename Change>
void change(const QString &path, qint64 reservation, Change how)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    QMap<qint64, Held> &database = r.holds[path];
    Held &h = database[reservation];
    how(h);
    if (empty(h))
        database.remove(reservation);
    if (database.isEmpty())
        r.holds.remove(path);
}

// Whether this program made a record of the hold in that database.
bool recorded(const QString &path, qint64 reservation)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    const auto database = r.holds.constFind(path);
    return database != r.holds.cend() && database->contains(reservation);
}

// Reads the records of the open database's holds under the lock.
template<typename Read>
void read(const QString &path, Read each)
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    const auto database = r.holds.constFind(path);
    if (database == r.holds.cend())
        return;
    for (auto it = database->cbegin(); it != database->cend(); ++it)
        if (!each(it.key(), it.value()))
            return;
}

Held heldOf(qint64 reservation)
{
    Held found;
    read(GetDatabasePath(), [&](qint64 r, const Held &h) {
        if (r != reservation)
            return true;
        found = h;
        return false;
    });
    return found;
}

} // namespace

void AddLiveHold(qint64 reservation)
{
    change(GetDatabasePath(), reservation, [](Held &h) {
        h = Held{};
        h.as = HeldAs::AtWork;
    });
}

void RemoveLiveHold(qint64 reservation)
{
    RemoveLiveHold(GetDatabasePath(), reservation);
}

void RemoveLiveHold(const QString &path, qint64 reservation)
{
    if (!recorded(path, reservation))
        return; // never made a record of it
    change(path, reservation, [](Held &h) {
        if (atWork(h))
            h.as = HeldAs::Known;
    });
}

bool TakeHoldInHand(qint64 reservation, HoldInHand as)
{
    bool taken = false;
    change(GetDatabasePath(), reservation, [&](Held &h) {
        // A hold object begins only on a hold at work here; a question only
        // on one that is not.
        taken = !h.inHand && atWork(h) == (as == HoldInHand::Holding);
        if (taken)
            h.inHand = true;
    });
    return taken;
}

void LetHoldOutOfHand(const QString &path, qint64 reservation)
{
    if (!recorded(path, reservation))
        return;
    change(path, reservation, [](Held &h) { h.inHand = false; });
}

bool IsLiveHold(qint64 reservation)
{
    return atWork(heldOf(reservation));
}

void SetLiveHoldWaiting(qint64 reservation, const WaitingPrint &print)
{
    change(GetDatabasePath(), reservation, [&](Held &h) {
        h.as = HeldAs::Waiting;
        h.print = print;
    });
}

bool AnyHoldWaiting()
{
    Registry &r = registry();
    const QMutexLocker guard(&r.lock);
    for (const QMap<qint64, Held> &database : std::as_const(r.holds))
        for (const Held &h : database)
            if (h.as == HeldAs::Waiting)
                return true;
    return false;
}

QList<WaitingPrint> LiveHoldsWaiting()
{
    return LiveHoldsWaiting(GetDatabasePath());
}

QList<WaitingPrint> LiveHoldsWaiting(const QString &path)
{
    QList<WaitingPrint> list;
    read(path, [&](qint64, const Held &h) {
        if (h.as == HeldAs::Waiting)
            list << h.print;
        return true;
    });
    return list;
}

void SetLiveHoldPrintedUnrecorded(qint64 reservation, const ChequeRecord &paper)
{
    change(GetDatabasePath(), reservation, [&](Held &h) { h.unrecorded = paper; });
}

std::optional<ChequeRecord> PrintedUnrecordedPaper(qint64 reservation)
{
    return heldOf(reservation).unrecorded;
}

void ForgetLiveHold(qint64 reservation)
{
    change(GetDatabasePath(), reservation, [](Held &h) {
        h.unrecorded.reset();
        h.keeper.reset();
        h.done.removeAll(DoubtDone::NamedUnrecorded);
    });
}

void KeepLiveHoldForRecording(qint64 reservation, qint32 accountKey, const std::weak_ptr<void> &keeper)
{
    change(GetDatabasePath(), reservation, [&](Held &h) {
        h.keeper = keeper;
        h.keptAccount = accountKey;
    });
}

QList<std::shared_ptr<void>> LiveHoldKeepers(qint32 accountKey)
{
    QList<std::shared_ptr<void>> list;
    read(GetDatabasePath(), [&](qint64, const Held &h) {
        if (accountKey == 0 || h.keptAccount == accountKey)
            if (std::shared_ptr<void> keeper = h.keeper.lock())
                list << keeper;
        return true;
    });
    return list;
}

void NotePaperNotRecorded(qint64 reservation, qint32 accountKey, qint64 number)
{
    change(GetDatabasePath(), reservation, [&](Held &h) {
        h.paperAccount = accountKey;
        h.paperNumber = number;
    });
}

bool IsNumberOnPaperNotRecorded(qint32 accountKey, qint64 number)
{
    bool found = false;
    read(GetDatabasePath(), [&](qint64, const Held &h) {
        found = h.paperNumber > 0 && h.paperAccount == accountKey && h.paperNumber == number;
        return !found;
    });
    return found;
}

void NoteLateEnding(qint64 reservation, const LateEnding &ending)
{
    ForgetLateEndingOfRow(ending.key);
    change(GetDatabasePath(), reservation, [&](Held &h) { h.late = ending; });
}

std::optional<LateEnding> LateEndingOfRow(qint64 key)
{
    std::optional<LateEnding> found;
    read(GetDatabasePath(), [&](qint64, const Held &h) {
        if (h.late && h.late->key == key)
            found = h.late;
        return !found;
    });
    return found;
}

void ForgetLateEndingOfRow(qint64 key)
{
    QList<qint64> holds;
    read(GetDatabasePath(), [&](qint64 reservation, const Held &h) {
        if (h.late && h.late->key == key)
            holds << reservation;
        return true;
    });
    for (const qint64 reservation : std::as_const(holds))
        change(GetDatabasePath(), reservation, [](Held &h) { h.late.reset(); });
}

void NoteDoubtDone(qint64 reservation, DoubtDone done)
{
    change(GetDatabasePath(), reservation, [done](Held &h) {
        if (!h.done.contains(done))
            h.done << done;
    });
}

bool DoubtWasDone(qint64 reservation, DoubtDone done)
{
    return heldOf(reservation).done.contains(done);
}

void ForgetDoubtDone(qint64 reservation, DoubtDone done)
{
    change(GetDatabasePath(), reservation, [done](Held &h) { h.done.removeAll(done); });
}

void ForgetPutOffDoubts()
{
    QList<qint64> holds;
    read(GetDatabasePath(), [&](qint64 reservation, const Held &h) {
        if (h.done.contains(DoubtDone::PutOff) || h.done.contains(DoubtDone::NamedUnrecorded))
            holds << reservation;
        return true;
    });
    for (const qint64 reservation : std::as_const(holds))
        change(GetDatabasePath(), reservation, [](Held &h) {
            h.done.removeAll(DoubtDone::PutOff);
            h.done.removeAll(DoubtDone::NamedUnrecorded);
        });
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
