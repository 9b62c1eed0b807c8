#pragma once
// The cheque preview: shows the composed cheque as it will print, prints it
// in the account's number of copies on Enter, closes on Esc, and records the
// printed cheque in the register when the user (or the batch) says so.
#include "printing/printrequest.h"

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

class frmPrevew : public QWidget
{
    Q_OBJECT
public:
    enum class CopyResult { Printed, Cancelled, Failed };

    // The open preview, or nullptr.
    static frmPrevew *instance();

    // Puts the request's cheque on the window's controls (the window takes
    // the cheque's size); the request says how it prints and is recorded.
    void fill(const PrintRequest &request);
    const ComposedCheque &cheque() const { return m_request.cheque; }
    PrintRequest &request() { return m_request; }

    // One copy: choose printer and paper feed, print, decide on recording,
    // close after the last copy, clear the cheque screen.
    CopyResult startPrint();
    // Reads the printer name and paper feed for the next copy (warns when unset).
    void getOrient();
    // Records the previewed cheque with status "Printed"; false (reported) on failure.
    bool ADRC();

    // Enter: the request's copies, one after another.
    void printCopies();
    // Esc and the print run's end: the window goes (later, never inside its own handler).
    void unload();
    bool isUnloaded() const { return m_unloaded; }
    // How the print run clears the cheque screen after a copy. Without one,
    // the screen's invokable clr1() is used when it has one.
    void setScreenClear(std::function<void()> clear) { m_screenClear = std::move(clear); }

    QString Printr; // printer of the current copy
    QString Orient; // paper feed of the current copy

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend frmPrevew *ShowChequePreview(const PrintRequest &request, QWidget *owner);
    explicit frmPrevew(QWidget *owner);
    void placeFooter();
    void blink();
    void afterCopy();
    int px(double twips) const;
    int py(double twips) const;

    PrintRequest m_request;
    int m_copyIndex = 0; // the copy being printed, from 1; 0 outside Enter
    QPointer<QWidget> m_owner;
    std::function<void()> m_screenClear;
    bool m_unloaded = false;
    bool m_placed = false;

    QLineEdit *Label1 = nullptr;
    QLineEdit *label8 = nullptr;
    QLabel *txtPay2 = nullptr;
    QLineEdit *label9 = nullptr;
    QLineEdit *Label12 = nullptr;
    QLineEdit *label10 = nullptr;
    QLineEdit *Label17 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Logo = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label11 = nullptr;
    QFrame *Shape1 = nullptr;
    QWidget *Picture1 = nullptr;
    QTimer *Timer1 = nullptr;
};

// Fills the preview from the request and shows it without blocking,
// owned by the cheque screen (which gives the window its payee box Combo1,
// second payee line txtPay2, date picker dt, menu bank and operation clr1).
// Creates the window on first use; returns it.
frmPrevew *ShowChequePreview(const PrintRequest &request, QWidget *owner);
