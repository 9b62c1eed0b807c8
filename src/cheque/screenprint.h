#pragma once
// Printing a cheque through the cheque screen: the one way the register, the
// voucher and the batch screens print. They fill the screen's fields and run
// its Words and Print, so every printed cheque is composed the same way.
//
//   ChequePrintRun run(ScreenPrintKind::Reprint);   // sets the switches
//   for (each selected row) run.print(cheque);      // one copy each
//   // leaving the scope (or run.end()) clears the switches it set
//
// A batch screen keeps its run for as long as it prints and ends it when it
// closes; it also closes the preview after its last row.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

enum class ScreenPrintKind {
    Reprint,           // a recorded cheque printed again on its own account; nothing is recorded
    Batch,             // on the account the screen shows; recorded only with "Add to Report"
    ChequeWithVoucher, // on the voucher's account; recorded by the voucher's own save, not here
};

// What the caller puts on the screen for one cheque.
struct ScreenCheque
{
    QString accountLabel;       // reprint and voucher: the cheque's account label (AccBank)
    qint32 accountKey = 0;      // the same account by key, when the caller has it (preferred)
    QString payee;
    QDate date;
    QString amount;             // as typed; empty prints no amount
    QString reference;
    std::optional<QString> chequeNumber; // left as the screen has it when absent
};

enum class ScreenPrintResult {
    Printed,         // one copy printed (and recorded when the run asks for it)
    Previewed,       // the user's own Print: the preview waits for Enter or Esc
    DesignMode,      // refused: the screen is in layout design mode
    NoAccount,       // no account shown, or the caller's account is not in the Bank menu
    AccountMismatch, // reprint: the account shown is not the cheque's
    NoPayee,         // the user's own Print without a payee
    AmountRefused,   // Words refused the amount (and said why); nothing printed
    NotPrinted,      // the print run failed or its printer dialog was cancelled (it reported why)
};

// One printing run of a calling screen. Setting up the run sets its print-mode
// switches; end() (or the destructor) clears exactly those again, so the user's
// own Print afterwards takes its usual path.
class ChequePrintRun
{
public:
    explicit ChequePrintRun(ScreenPrintKind kind, bool addToReport = false);
    ~ChequePrintRun();
    ChequePrintRun(const ChequePrintRun &) = delete;
    ChequePrintRun &operator=(const ChequePrintRun &) = delete;

    // Fills the cheque screen (created on first use) and prints one copy.
    ScreenPrintResult print(const ScreenCheque &cheque);
    void end();
    bool ended() const { return m_ended; }
    ScreenPrintKind kind() const { return m_kind; }

private:
    void setSwitches();

    ScreenPrintKind m_kind;
    bool m_addToReport;
    bool m_ended = false;
};
