#include "printing/indoubt.h"

#include "printing/printhold.h"
#include "printing/spooler.h"
#include "storage/database.h"
#include "widgets/messages.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSysInfo>

namespace {

QString numberOf(const InDoubtCheque &c)
{
    return QStringLiteral("%1").arg(c.number, 6, 10, QLatin1Char('0'));
}

} // namespace

namespace {

QString chequeOf(const InDoubtCheque &c)
{
    return QStringLiteral("Cheque %1 of %2").arg(numberOf(c), c.accountLabel.isEmpty() ? QStringLiteral("the account")
                                                                                     : c.accountLabel);
}

// "cheque 000810 of NBD-1001", within a sentence.
QString chequeWithin(const InDoubtCheque &c)
{
    QString text = chequeOf(c);
    text[0] = text[0].toLower();
    return text;
}

// What became of the row when nothing printed, in words.
QString releasedRow(const InDoubtCheque &c)
{
    return c.reserved.newRow ? QStringLiteral("its row goes and its number is given out again")
           : c.reserved.addedUnprinted
               ? QStringLiteral("its row goes back to a cheque added to the register without printing")
               : QStringLiteral("its row goes back to \"%1\"").arg(c.reserved.previousStatus);
}

// Its job was made by a spooler of this computer.
bool jobOnThisComputer(const InDoubtCheque &c)
{
    return c.job.jobId > 0 && !c.job.queue.isEmpty() && c.host == QSysInfo::machineHostName();
}

// Its job was noted by an earlier version: its queue and number, without
// the job's identity.
bool notedByEarlierVersion(const InDoubtCheque &c)
{
    return c.job.jobId > 0 && c.job.uuid.isEmpty();
}

// The title the earlier version gave its job, by which alone such a job can
// be found; empty for a job noted with its identity.
QString earlierTitle(const InDoubtCheque &c)
{
    return notedByEarlierVersion(c) ? QStringLiteral("Cheque %1").arg(numberOf(c)) : QString();
}

// Its job can be asked about: a spooler of this computer made it, and it
// was noted with its identity (or by an earlier version, found by its title).
bool spoolerKnowsJob(const InDoubtCheque &c)
{
    return jobOnThisComputer(c) && (c.job.known() || notedByEarlierVersion(c));
}

// What an earlier version's note leaves unverified, said wherever its job
// is named.
QString unverifiedJob(const InDoubtCheque &c)
{
    return notedByEarlierVersion(c)
               ? QStringLiteral("\nJob %1 was found by its number and its title \"%2\" on \"%3\" only: an earlier "
                                "version of the program noted this print without the job's identity, and whether "
                                "the job is this cheque's could not be verified otherwise.")
                     .arg(c.job.jobId)
                     .arg(earlierTitle(c), c.job.queue)
               : QString();
}

QString handedTo(const InDoubtCheque &c)
{
    if (c.job.queue.isEmpty())
        return QString();
    QString text = QStringLiteral("It was handed to the printer \"%1\"").arg(c.job.queue);
    if (c.job.jobId > 0)
        text += QStringLiteral(" (job %1)").arg(c.job.jobId);
    if (c.host != QSysInfo::machineHostName())
        text += QStringLiteral(" on the computer \"%1\"").arg(c.host);
    return text + QStringLiteral(" and may still print: look at that printer's queue before you answer No.");
}

// What the spooler of this computer said of its job, when that leaves the
// question to the user.
QString spoolerSaid(const InDoubtCheque &c, SpoolJobNow now)
{
    if (now == SpoolJobNow::NotKnown)
        return QStringLiteral("The printer \"%1\" no longer knows its job %2 (its spooler's history was cleared, "
                              "or the number now names another print, or its address now leads to another "
                              "spooler): the spooler cannot say whether it printed; no other print is recorded or "
                              "cancelled for it. The cheque may be on paper, or may still print: look at the "
                              "printer and its queue before you answer No.")
            .arg(c.job.queue)
            .arg(c.job.jobId);
    // A job found by its title only settles nothing by itself: the user is told what it says.
    if (notedByEarlierVersion(c) && (now == SpoolJobNow::Printed || now == SpoolJobNow::NotPrinted))
        return QStringLiteral("The printer \"%1\" says its job %2 %3.%4\nIf that is not this cheque's job, the "
                              "cheque may be on paper, or may still print: look at the printer and its queue before "
                              "you answer No.")
            .arg(c.job.queue)
            .arg(c.job.jobId)
            .arg(now == SpoolJobNow::Printed ? QStringLiteral("printed (or is printing now)")
                                             : QStringLiteral("did not print (it was cancelled or aborted)"),
                 unverifiedJob(c));
    return handedTo(c);
}

// "A print stopped ...: Cheque 000810 to ... of NBD-1001, printing since ... on the computer "TILL-2"."
QString stoppedPrint(const InDoubtCheque &c)
{
    HeldNumber held;
    held.party = c.party;
    held.amount = c.amount;
    held.chequeDate = c.chequeDate;
    QString cheque = DescribeHeldNumber(held, c.number);
    cheque[0] = cheque[0].toUpper();
    return QStringLiteral("A print stopped before it was known whether its paper came out:\n"
                          "%1 of %2, printing since %3 on the computer \"%4\".")
        .arg(cheque, c.accountLabel.isEmpty() ? QStringLiteral("the account") : c.accountLabel,
             c.reservedOn.isValid() ? c.reservedOn.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"))
                                    : QStringLiteral("-"),
             c.host);
}

} // namespace

QString InDoubtQuestion(const InDoubtCheque &c, const QString &said)
{
    // An existing row (a voucher's cheque, a reprint) keeps its number either
    // way: No gives it back its earlier status.
    const QString no =
        c.reserved.newRow ? QStringLiteral("No: it did not print; its row goes and its number is given out again.")
        : c.reserved.addedUnprinted
            ? QStringLiteral("No: it did not print; its row goes back to a cheque added to the register without "
                             "printing, keeping its number, to be printed later.")
            : QStringLiteral("No: it did not print; its row goes back to \"%1\", keeping its number.")
                  .arg(c.reserved.previousStatus);
    const QString handed = said.isNull() ? handedTo(c) : said;
    return QStringLiteral("%1%2\n\n"
                          "Did this cheque print?\n"
                          "Yes: it printed; it is recorded as printed.\n"
                          "%3\n"
                          "Cancel: decide later; it stays in doubt and its number stays taken.")
        .arg(stoppedPrint(c), handed.isEmpty() ? QString() : QLatin1Char('\n') + handed, no);
}

QString HeldJobQuestion(const InDoubtCheque &c, bool chequeReceived)
{
    // A job that never received its cheque whole cannot print it: no "the queue may print it".
    const QString held = chequeReceived
                             ? QStringLiteral("The printer's spooler still holds it as job %1 on \"%2\" and may print "
                                              "it.\n\nDid this cheque print, or shall it?\nYes: it printed, or the "
                                              "queue may print it; it is recorded as printed.")
                             : QStringLiteral("The printer's spooler holds job %1 on \"%2\" for it, but never received "
                                              "the cheque whole: that job cannot print it.\n\nDid this cheque print "
                                              "(an earlier copy)?\nYes: it printed; it is recorded as printed.");
    return QStringLiteral("%1%5\n%2\n"
                          "No: job %3 is cancelled first; then %4.\n"
                          "Cancel: decide later; it stays in doubt and its number stays taken.")
        .arg(stoppedPrint(c), held.arg(c.job.jobId).arg(c.job.queue))
        .arg(c.job.jobId)
        .arg(releasedRow(c), unverifiedJob(c));
}

QString SilentSpoolerQuestion(const InDoubtCheque &c)
{
    return QStringLiteral("%1\n"
                          "It was handed to the printer \"%2\" (job %3) on this computer, whose spooler does not "
                          "answer: the job cannot be cancelled, and may still print. The cheque stays in doubt until "
                          "the spooler answers, or until you say it printed.\n\n"
                          "Did this cheque print?\n"
                          "Yes: it printed; it is recorded as printed.\n"
                          "Cancel: decide later; it stays in doubt and its number stays taken.")
        .arg(stoppedPrint(c), c.job.queue)
        .arg(c.job.jobId);
}

namespace {

// What became of one cheque in doubt, and what the user is told (nothing
// when the text is empty): a value, said by the settle's loop in one place.
struct DoubtOutcome
{
    bool settled = false; // its hold ended: printed or not printed
    bool printed = false; // recorded as printed
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
};

DoubtOutcome stillInDoubt(const InDoubtCheque &c, const QString &text = QString(),
                          QMessageBox::Icon icon = QMessageBox::Warning)
{
    NoteDoubtDone(c.reserved.reservation, DoubtDone::PutOff);
    DoubtOutcome o;
    o.text = text;
    o.icon = icon;
    return o;
}

// What the spooler that took its copy says of its job now; NoAnswer when
// no job of this computer's spooler was noted.
SpoolJobReport askJob(const InDoubtCheque &c)
{
    return spoolerKnowsJob(c) ? AskSpoolJob(c.job, earlierTitle(c)) : SpoolJobReport();
}

QString spoolerSaysPrinted(const InDoubtCheque &c)
{
    return QStringLiteral("%1 printed: the printer \"%2\" says its job %3 printed (or is printing now). It is "
                          "recorded as printed.")
        .arg(chequeOf(c), c.job.queue)
        .arg(c.job.jobId);
}

QString spoolerSaysCancelled(const InDoubtCheque &c, const QString &reason)
{
    return QStringLiteral("%1 did not print: the printer \"%2\" cancelled its job %3%4. Then %5.")
        .arg(chequeOf(c), c.job.queue)
        .arg(c.job.jobId)
        .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason), releasedRow(c));
}

// The row of the hold is still the cheque of that paper.
bool isThatCheque(const InDoubtCheque &c, const ChequeRecord &paper)
{
    bool numbered = false;
    const qint64 number = paper.chequeNumber.toLongLong(&numbered);
    return c.accountKey == paper.accountKey && c.number == (numbered ? number : 0) && c.party == paper.party
           && c.amount == paper.amount;
}

// "Cheque 000420 to Kept Payee, 100.00 of NBD-1001"
QString paperName(const ChequeRecord &paper)
{
    bool numbered = false;
    const qint64 number = paper.chequeNumber.toLongLong(&numbered);
    return QStringLiteral("Cheque %1 to %2, %3 of %4")
        .arg(numbered ? number : 0, 6, 10, QLatin1Char('0'))
        .arg(paper.party, paper.amount.text(),
             paper.accountLabel.isEmpty() ? QStringLiteral("the account") : paper.accountLabel);
}

// Another program answers for it, or did: nothing is asked or done here.
DoubtOutcome answeredElsewhere(const InDoubtCheque &c, const HoldClaimed &claimed)
{
    if (claimed.claim == HoldClaim::Answering)
        return stillInDoubt(c,
                            QStringLiteral("%1 is being answered for on the computer \"%2\": whether it printed is "
                                           "asked there, not here. Until then it stays in doubt and its number "
                                           "stays taken.")
                                .arg(chequeOf(c), claimed.host.isEmpty() ? QStringLiteral("-") : claimed.host),
                            QMessageBox::Information);
    DoubtOutcome o;
    o.settled = true;
    o.text = QStringLiteral("Cheque %1 was answered for on another workstation meanwhile; nothing was asked or "
                            "changed here. Its register row is %2.")
                 .arg(numberOf(c), RegisterRowStanding(c.reserved.key));
    return o;
}

// The user answered, but the claim went meanwhile (a program that asked
// without one settled the row): the answer could not act. A paper the user
// said printed that no row records is named, as it must be recorded or voided.
DoubtOutcome answerNotActedOn(const InDoubtCheque &c, bool saidPrinted)
{
    DoubtOutcome o;
    o.settled = true;
    o.icon = QMessageBox::Warning;
    o.text = QStringLiteral("Your answer about %1 could not be acted on: it was answered for on another workstation "
                            "meanwhile. Its register row is %2.")
                 .arg(chequeWithin(c), RegisterRowStanding(c.reserved.key));
    if (!saidPrinted)
        return o;
    const Result<std::optional<HeldNumber>> row = IssuedChequeHolding(c.accountKey, c.number);
    const bool recorded = row.ok() && row.value() && row.value()->status == QLatin1String("Printed")
                          && row.value()->party == c.party && row.value()->amount == c.amount;
    if (!recorded) {
        HeldNumber paper;
        paper.party = c.party;
        paper.amount = c.amount;
        paper.chequeDate = c.chequeDate;
        o.text += QStringLiteral("\nYou said it printed, but that paper is in no row of the register: %1 of %2. "
                                 "Record it again, or void that paper.")
                      .arg(DescribeHeldNumber(paper, c.number),
                           c.accountLabel.isEmpty() ? QStringLiteral("the account") : c.accountLabel);
    }
    return o;
}

// Settles one cheque in doubt: claimed first, so one program answers; then
// the spooler, else the user's answer, the spooler asked again just before
// the answer acts. Asks its questions; tells nothing.
DoubtOutcome settleOne(InDoubtCheque c, QWidget *parent, QString *keptApartSaid)
{
    if (c.claimRunning)
        return answeredElsewhere(c, HoldClaimed{HoldClaim::Answering, c.claimHost});
    // A settle that starts while its question is open here (another
    // window's print meanwhile) passes over it: the claim is this program's
    // own, and would otherwise be taken again, asked twice, and given back
    // under the open question. The hold's record says it is in hand.
    const qint64 reservation = c.reserved.reservation;
    if (!TakeHoldInHand(reservation, HoldInHand::Answering))
        return DoubtOutcome(); // its question is open here: answered there
    const auto answered = qScopeGuard([reservation, database = GetDatabasePath()] {
        LetHoldOutOfHand(database, reservation);
    });
    const Result<HoldClaimed> claimed = ClaimHoldInDoubt(c);
    if (!claimed.ok())
        return stillInDoubt(c, QStringLiteral("Cheque %1 could not be claimed for an answer in the register: %2\nIt "
                                              "stays in doubt; its number stays taken.")
                                   .arg(numberOf(c), claimed.error()));
    if (claimed.value().claim != HoldClaim::Claimed)
        return answeredElsewhere(c, claimed.value());
    // An answer put off, or one that could not be written, gives the claim back.
    auto giveBack = qScopeGuard([&c] { DropHoldClaim(c.reserved); });

    // A paper this program printed and could not record is recorded now,
    // on its row only while that row is still its cheque; a row that came to
    // hold another cheque (a restore) is asked about as any other, and the
    // paper gets a row of its own.
    QString &keptApart = *keptApartSaid;
    bool printedHere = false;
    if (const std::optional<ChequeRecord> kept = PrintedUnrecordedPaper(c.reserved.reservation)) {
        printedHere = isThatCheque(c, *kept);
        if (!printedHere) {
            ChequeRecord row = *kept;
            row.status = QStringLiteral("Printed");
            const Result<qint64> own = AppendCheque(row);
            if (!own.ok())
                return stillInDoubt(c,
                                    QStringLiteral("%1, printed earlier on this computer, could not be recorded: %2")
                                        .arg(paperName(*kept), own.error()),
                                    QMessageBox::Critical);
            ForgetLiveHold(c.reserved.reservation);
            keptApart = QStringLiteral("%1, printed earlier on this computer, is now recorded as printed in a row of "
                                       "its own: the register row it was printed for now holds another cheque, "
                                       "%2, which is asked about as a cheque in doubt.")
                            .arg(paperName(*kept), chequeWithin(c));
        }
    }
    // The spooler that took its copy is asked first: what it knows is
    // recorded without a question, and a job it still holds is named.
    const SpoolJobReport spooled = printedHere ? SpoolJobReport() : askJob(c);
    bool printed = false;
    std::optional<bool> said; // the user's answer: printed or not
    QString told; // what the spooler's answer settled, said once the row is written
    if (printedHere) {
        printed = true;
        told = QStringLiteral("%1, printed earlier on this computer, is now recorded as printed in the register.")
                   .arg(chequeOf(c));
    } else if (!notedByEarlierVersion(c)
               && (spooled.now == SpoolJobNow::Printed || spooled.now == SpoolJobNow::NotPrinted)) {
        printed = spooled.now == SpoolJobNow::Printed;
        told = printed ? spoolerSaysPrinted(c) : spoolerSaysCancelled(c, spooled.reason);
    } else {
        // A job of this computer's spooler that it does not answer about
        // cannot be cancelled: No, which would let the row go, is not offered.
        const bool silent = spoolerKnowsJob(c) && spooled.now == SpoolJobNow::NoAnswer;
        const bool cancellable = spooled.now == SpoolJobNow::Queued || spooled.now == SpoolJobNow::Receiving;
        const QString question = silent        ? SilentSpoolerQuestion(c)
                                 : cancellable ? HeldJobQuestion(c, spooled.now == SpoolJobNow::Queued)
                                               : InDoubtQuestion(c, spoolerSaid(c, spooled.now));
        const QMessageBox::StandardButtons buttons =
            silent ? QMessageBox::Yes | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        const QMessageBox::StandardButton answer =
            ShowMessage(question, buttons, QString(), QMessageBox::Question, parent);
        if (answer != QMessageBox::Yes && (silent || answer != QMessageBox::No))
            return stillInDoubt(c);
        printed = answer == QMessageBox::Yes;
        said = printed;
        // The answer acts only while the claim stands: a row settled
        // meanwhile (by a program that asked without a claim) never has its
        // job cancelled nor is recorded again.
        const Result<bool> stands = HoldClaimStands(c.reserved);
        if (!stands.ok())
            return stillInDoubt(c,
                                QStringLiteral("Cheque %1 could not be read again before the answer: %2\nIt stays in "
                                               "doubt; its number stays taken.")
                                    .arg(numberOf(c), stands.error()),
                                QMessageBox::Critical);
        if (!stands.value())
            return answerNotActedOn(c, printed);
        // What the spooler says now outweighs the answer: a job cancelled
        // meanwhile is never recorded as printed, one printed meanwhile is
        // never cancelled.
        // A job found by its title only never outweighs it.
        const SpoolJobReport now = askJob(c);
        const bool verified = !notedByEarlierVersion(c);
        if (verified && printed && now.now == SpoolJobNow::NotPrinted) {
            printed = false;
            told = spoolerSaysCancelled(c, now.reason);
        } else if (verified && !printed && now.now == SpoolJobNow::Printed) {
            printed = true;
            told = QStringLiteral("%1 printed meanwhile: the printer \"%2\" printed its job %3 before the answer "
                                  "could act. It is recorded as printed.")
                       .arg(chequeOf(c), c.job.queue)
                       .arg(c.job.jobId);
        } else if (!printed && (now.now == SpoolJobNow::Queued || now.now == SpoolJobNow::Receiving)) {
            // Its row goes only once the job can no longer print.
            const SpoolJobReport cancelled = CancelSpoolJob(c.job, earlierTitle(c));
            if (cancelled.now == SpoolJobNow::Printed) {
                printed = true;
                told = QStringLiteral("%1 printed meanwhile: the printer \"%2\" printed its job %3 before it "
                                      "could be cancelled. It is recorded as printed.")
                           .arg(chequeOf(c), c.job.queue)
                           .arg(c.job.jobId);
            } else if (cancelled.now != SpoolJobNow::NotPrinted) {
                return stillInDoubt(c, QStringLiteral("Job %1 of %2 could not be cancelled on the printer \"%3\": it "
                                                      "may still print. It stays in doubt; its number stays taken.")
                                           .arg(c.job.jobId)
                                           .arg(chequeWithin(c), c.job.queue));
            }
        } else if (!printed && cancellable && now.now == SpoolJobNow::NoAnswer) {
            // The job it named can no longer be asked about: it may print.
            return stillInDoubt(c, QStringLiteral("The printer \"%1\" no longer answers about job %2 of %3: it may "
                                                  "still print. It stays in doubt; its number stays taken.")
                                       .arg(c.job.queue)
                                       .arg(c.job.jobId)
                                       .arg(chequeWithin(c)));
        }
    }
    const HoldEnding ended = SettleAnsweredInDoubt(c, printed);
    if (ended.end == HoldEnd::Open || ended.end == HoldEnd::InDoubt)
        return stillInDoubt(c,
                            QStringLiteral("Cheque %1 could not be settled in the register: %2\nIt stays in doubt; its "
                                           "number stays taken.")
                                .arg(numberOf(c), ended.note),
                            QMessageBox::Critical);
    giveBack.dismiss(); // the claim went with the hold's note
    if (printedHere)
        ForgetLiveHold(c.reserved.reservation);
    if (ended.elsewhere)
        return said ? answerNotActedOn(c, *said) : answeredElsewhere(c, HoldClaimed{});
    DoubtOutcome o;
    o.settled = true;
    o.printed = printed;
    o.text = ended.note.isEmpty() ? told : ended.note;
    return o;
}

// Settles one cheque in doubt, a paper of this program kept apart from it
// said first.
DoubtOutcome settleOne(InDoubtCheque c, QWidget *parent)
{
    QString keptApart;
    DoubtOutcome o = settleOne(std::move(c), parent, &keptApart);
    if (!keptApart.isEmpty()) {
        o.text = o.text.isEmpty() ? keptApart : keptApart + QStringLiteral("\n\n") + o.text;
        o.icon = QMessageBox::Warning;
    }
    return o;
}

// Records as printed the papers of the account (every account for 0) that
// this program printed and keeps unrecorded (see KeepForRecording). One
// whose record still fails is told once until the user's next new print,
// and tried again at every print on the account.
QList<DoubtOutcome> recordKeptPapers(qint32 accountKey)
{
    QList<DoubtOutcome> out;
    for (const std::shared_ptr<PrintHold> &hold : KeptPapers(accountKey)) {
        const HoldPaper &paper = hold->paper();
        const qint64 reservation = hold->reserved().reservation;
        const HoldEnding ended = hold->printed();
        DoubtOutcome o;
        if (ended.end == HoldEnd::Open) {
            if (!DoubtWasDone(reservation, DoubtDone::NamedUnrecorded)) {
                NoteDoubtDone(reservation, DoubtDone::NamedUnrecorded);
                o.text = ended.note + QStringLiteral("\nIt is tried again at the next print on the account.");
                o.icon = QMessageBox::Critical;
                out << o;
            }
            continue;
        }
        ForgetDoubtDone(reservation, DoubtDone::NamedUnrecorded);
        o.settled = o.printed = true;
        o.text = ended.note;
        o.icon = QMessageBox::Warning;
        if (ended.note.isEmpty()) {
            o.text = QStringLiteral("Cheque %1 of %2, printed earlier, is now recorded as printed in the register.")
                         .arg(paper.numberText,
                              paper.accountLabel.isEmpty() ? QStringLiteral("the account") : paper.accountLabel);
            o.icon = QMessageBox::Information;
        }
        out << o;
    }
    return out;
}

void note(InDoubtSettled &settled, const DoubtOutcome &o)
{
    if (!o.text.isEmpty())
        settled.said << InDoubtSaid{o.text, o.icon};
}

} // namespace

InDoubtSettled SettleChequesInDoubt(qint32 companyKey, qint32 accountKey, QWidget *parent)
{
    InDoubtSettled out;
    // Papers this program printed and keeps unrecorded are recorded first.
    for (const DoubtOutcome &o : recordKeptPapers(accountKey))
        note(out, o);
    const Result<QList<InDoubtCheque>> found = ChequesInDoubt(companyKey, accountKey);
    if (!found.ok()) {
        out.said << InDoubtSaid{
            QStringLiteral("The cheques left printing could not be read from the register: %1").arg(found.error()),
            QMessageBox::Warning};
        out.allSettled = false;
        return out;
    }
    for (const InDoubtCheque &c : found.value()) {
        if (c.ownerRunning)
            continue;
        if (!c.unreadable.isEmpty()) {
            out.allSettled = false;
            if (!DoubtWasDone(c.reserved.reservation, DoubtDone::NamedUnreadable)) {
                NoteDoubtDone(c.reserved.reservation, DoubtDone::NamedUnreadable);
                out.said << InDoubtSaid{QStringLiteral("A cheque left printing (register row %1, cheque %2) could not "
                                                       "be read and is not asked about: %3\nThe other cheques left "
                                                       "printing are.")
                                            .arg(c.reserved.key)
                                            .arg(numberOf(c), c.unreadable),
                                        QMessageBox::Warning};
            }
            continue;
        }
        if (DoubtWasDone(c.reserved.reservation, DoubtDone::PutOff)) {
            out.allSettled = false;
            continue;
        }
        const DoubtOutcome o = settleOne(c, parent);
        out.allSettled = out.allSettled && o.settled;
        if (o.printed)
            out.answeredPrinted.insert(c.reserved.key);
        note(out, o);
    }
    return out;
}

void SayInDoubtSettled(const InDoubtSettled &settled, QWidget *parent)
{
    for (const InDoubtSaid &s : settled.said)
        ShowMessage(s.text, QMessageBox::Ok, QString(), s.icon, parent);
}

void AskAgainAboutLeftInDoubt()
{
    ForgetPutOffDoubts();
}
