#pragma once
// What the two batch windows share: a grid of cheque rows printed one by one
// through the cheque screen by a timed run, which closing the window ends,
// and the rows as last printed, recorded or loaded, which Esc may close
// without asking.
#include "batch/batchgrid.h"
#include "batch/gridprintrun.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>

class EscapeGuard;
class FlexGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class BatchWindow : public Window
{
protected:
    BatchWindow(const QString &name, QWidget *owner, const QString &title, ProgramTimer timer);
    void closeEvent(QCloseEvent *e) override;

    // The grid's data rows as they stand (heading row left out).
    virtual QList<batch::GridRow> gridRows() const = 0;
    bool isPrinting() const { return m_run.isRunning(); }
    // The rows as last printed, recorded or loaded: what Esc may close without asking.
    void keepRows() { m_keptRows = gridRows(); }
    // Last, once every control is made: Esc closes the window, asking first
    // while rows were typed and not kept.
    void guardEscape();
    // Close, Esc and the close box: asks first while closing would lose rows
    // never handed to a printer, naming the rows handed over as what they are.
    void closeAsked();
    QString closeQuestion();
    // Proposes the next cheque number of the account the cheque screen shows.
    void GetNewNos();
    // Proposes it afresh while the box still shows the last proposal (not a
    // number the user put there): another workstation may have printed
    // under it since.
    void refreshProposedNumber();
    // The starting number the box holds; nothing, after saying so and naming
    // the box, when it holds no cheque number: rows are never numbered from
    // a number other than the one shown.
    std::optional<qint64> startNumber();

    // Amounts a register row can carry and cheque numbers that are whole
    // numbers, row by row; false after naming the first row that has neither.
    // `rowText` is "Row %1: %2" as the window words it. With
    // `emptyNumberPrints` a row without a number passes: printed unrecorded,
    // it takes the account's next number as the cheque screen proposes it.
    bool rowsPrintable(const QList<batch::GridRow> &rows, int places, const QString &rowText,
                       bool emptyNumberPrints = false);

    // Before a run, on the account the cheque screen shows: rows whose
    // numbers the account already issued, or a paper not recorded carries
    // (ChequeNumberTaken; a run that does not record reserves nothing, so
    // this is the look before its paper), are named and left out; rows that
    // Add to PDC recorded without printing are offered, in one question, to
    // print as those register rows (else left out). False, after saying why,
    // when the register cannot be read or no row is left to print.
    bool settleRegisteredNumbers(bool record, int places);

    // A run disables these controls and gives each its own state back at
    // its end (a button its save had disabled stays disabled).
    void holdForRun(bool running, const QList<QWidget *> &controls);

    QLineEdit *m_startNumberBox = nullptr;   // txtCno
    batch::GridPrintRun m_run;
    QList<batch::GridRow> m_keptRows;
    bool m_closing = false;

private:
    // Prints a row, as its register row while it is still the cheque that row holds.
    batch::RowPrint printRow(const batch::RunRow &row, const batch::RunPin &pin);

    // The register rows rows print as, with the cells that made them match.
    struct PrintAs
    {
        qint64 key = 0;
        QStringList cells;
    };
    QHash<quint64, PrintAs> m_printAs;
    QList<QPair<QPointer<QWidget>, bool>> m_heldControls;
    EscapeGuard *m_guard = nullptr;
    QString m_proposedNumber; // what GetNewNos last put in the starting number box
    QString m_lastProposalError; // why the last proposal failed, said once
};
