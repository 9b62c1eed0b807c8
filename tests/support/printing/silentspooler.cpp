/*
 * Reserves the cheque's number, sets up a hold for its paper, and leaves that hold waiting on a
 * fresh cell. The test receives the register key and a function that delivers the spooler's late
 * answer through that cell.
 */
#include "silentspooler.h"

std::optional<SilentSpoolerPrint> PrintToSilentSpooler(const ChequeRecord &cheque, bool ownPrint)
{
    const Result<Reservation> reserved = ReserveChequeNumber(cheque);
    // Nothing is returned both when reserving fails and when it succeeds without a reserved row.
    if (!reserved.ok() || !reserved.value().reserved)
        return std::nullopt;
    HoldPaper paper;
    paper.record = cheque;
    paper.number = cheque.chequeNumber.toLongLong();
    // The number is zero-padded to six digits, so 42 becomes "000042".
    paper.numberText = QStringLiteral("%1").arg(paper.number, 6, 10, QLatin1Char('0'));
    paper.accountLabel = cheque.accountLabel;
    paper.askToRecord = ownPrint;
    PrintHold hold(*reserved.value().reserved, paper);
    const std::shared_ptr<PrintHold::Waiting> cell = NewWaitingCell();
    SilentSpoolerPrint print;
    print.key = reserved.value().reserved->key;
    print.answer = SpoolerLateAnswer(cell);
    hold.paperMayBeOut();
    hold.waitFor(cell);
    return print;
}
