#pragma once
// The cheque preview: shows the composed cheque as it will print, prints it
// in the account's number of copies on Enter, closes on Esc, and records the
// printed cheque in the register when the user (or the batch) says so.
#include "printing/printrequest.h"
#include "widgets/window.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPrinter;
class QTimer;

// Shows the printer dialog for the printer; true when the user chose one.
// Tests install an answer instead (an empty function restores the dialog).
using PrinterDialogHook = std::function<bool(QPrinter &printer, QWidget *parent)>;
void SetPrinterDialogHook(PrinterDialogHook hook);

// Called once per copy just before it prints, after the printer is chosen:
// tests send copies to PDF files here (an empty function removes it).
using PrintTargetHook = std::function<void(QPrinter &printer)>;
void SetPrintTargetHook(PrintTargetHook hook);

// The printer copies go to; kept between copies and previews, as the
// current printer of the program.
QPrinter &CurrentChequePrinter();

// Makes the installed printer whose name equals `name` exactly (letter case
// included) the printer's target; false, changing nothing, when none does.
bool ChoosePrinterNamed(QPrinter &printer, const QString &name);

class frmPrevew : public FormBase<QWidget>, public SingleInstance<frmPrevew>
{
    Q_OBJECT
public:
    enum class CopyResult { Printed, Cancelled, Failed };

    // The open preview is existing(); only ShowChequePreview creates one.
    // The cheque it holds and how it prints.
    const ComposedCheque &cheque() const { return m_request.cheque; }
    PrintRequest &request() { return m_request; }

    // One copy: choose printer and paper feed, print, decide on recording,
    // close after the last copy, clear the cheque screen.
    CopyResult startPrint();
    // Records the previewed cheque with status "Printed"; false (reported) on failure.
    bool ADRC();

    // Esc and the print run's end: the window goes (later, never inside its own handler).
    void unload();
    bool isUnloaded() const { return m_unloaded; }
    // How the print run clears the cheque screen after a copy. Without one,
    // the screen's invokable clr1() is used when it has one.
    void setScreenClear(std::function<void()> clear) { m_screenClear = std::move(clear); }

protected:
    void Form_Activate() override;
    void Form_Resize() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend frmPrevew *ShowChequePreview(const PrintRequest &request, QWidget *owner);
    explicit frmPrevew(QWidget *owner);
    // Puts the request's cheque on the window's controls (the window takes
    // the cheque's size); the request says how it prints and is recorded.
    void fill(const PrintRequest &request);
    // Enter: the request's copies, one after another.
    void printCopies();
    // Reads the printer name and paper feed for the next copy (warns when unset).
    void readPrinterSettings();
    void placeFooter();
    void blink();
    void afterCopy();

    PrintRequest m_request;
    int m_copyIndex = 0; // the copy being printed, from 1; 0 outside Enter
    QPointer<QWidget> m_owner;
    std::function<void()> m_screenClear;
    bool m_unloaded = false;
    bool m_placed = false;
    QString m_printer;   // printer of the current copy
    QString m_paperFeed; // paper feed of the current copy

    QLineEdit *m_referenceBox = nullptr;   // Label1
    QLineEdit *m_payeeBox = nullptr;       // label8 (its tag: the payee recorded)
    QLabel *m_payeeLine2 = nullptr;        // txtPay2
    QLineEdit *m_wordsLine1Box = nullptr;  // label9
    QLineEdit *m_wordsLine2Box = nullptr;  // Label12
    QLineEdit *m_amountBox = nullptr;      // label10
    QLineEdit *m_dateBox = nullptr;        // Label17
    QLabel *m_stamp = nullptr;             // Image1
    QLabel *m_logo = nullptr;              // Logo
    QLabel *m_payeeCaption = nullptr;      // Label2
    QLabel *m_wordsCaption = nullptr;      // Label3
    QLabel *m_amountCaption = nullptr;     // Label4
    QLabel *m_dateCaption = nullptr;       // Label5
    QLabel *m_footerBand = nullptr;        // Label6
    QLabel *m_footerText = nullptr;        // Label11
    QFrame *m_frame = nullptr;             // Shape1
    QWidget *m_bottomBar = nullptr;        // Picture1
    QTimer *m_blinkTimer = nullptr;        // Timer1
};

// Fills the preview from the request and shows it without blocking,
// owned by the cheque screen (which gives the window its payee box Combo1,
// second payee line txtPay2, date picker dt, menu bank and operation clr1).
// Creates the window on first use; returns it.
frmPrevew *ShowChequePreview(const PrintRequest &request, QWidget *owner);
