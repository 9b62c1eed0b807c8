#pragma once
// The cheque preview: shows the composed cheque as it will print, prints it
// in the account's number of copies on Enter, closes on Esc, and records the
// printed cheque in the register when the user (or the batch) says so.
#include "printing/jobprint.h"
#include "printing/printjob.h"
#include "widgets/window.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPrinter;
class QTimer;

class frmPrevew : public FormBase<QWidget>, public SingleInstance<frmPrevew>
{
    Q_OBJECT
public:
    enum class CopyResult { Printed, Cancelled, Failed };

    // The open preview is existing(); only ShowChequePreview creates one.
    // The cheque it holds and how it prints.
    const ComposedCheque &cheque() const { return m_job.cheque; }
    PrintJob &job() { return m_job; }

    // One copy of the job held when it was called: choose printer and paper
    // feed, print, decide on recording, close after the last copy, clear the
    // cheque screen. Refused (Failed, said why) while another print is at work.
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
    friend frmPrevew *ShowChequePreview(const PrintJob &job, QWidget *owner);
    explicit frmPrevew(QWidget *owner);
    // Puts the job's cheque on the window's controls (the window takes
    // the cheque's size); the job says how it prints and is recorded.
    void fill(const PrintJob &job);
    // Enter: the job's copies, one after another.
    void printCopies();
    // The job as a print starts it: pinned to the settings as they stand.
    PrintJob pinnedJob();
    // One copy of `job` while the print slot is held.
    CopyResult printCopy(const PrintJob &job);
    // The user's own cheque: its number reserved, the copies, then the record
    // question for what printed (Yes marks the row printed, No frees the number).
    CopyResult printOwn(const PrintJob &job, int copies);
    // Says what the print road's ending of the hold tells, if anything.
    void tellEnding(const HoldEnding &ended);
    void placeFooter();
    void blink();
    void afterCopy(const PrintJob &job);

    PrintJob m_job;
    int m_copyIndex = 0; // the copy being printed, from 1; 0 outside Enter
    QPointer<QWidget> m_owner;
    std::function<void()> m_screenClear;
    bool m_unloaded = false;
    bool m_placed = false;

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

// Fills the preview from the job and shows it without blocking,
// owned by the cheque screen (which gives the window its payee box Combo1,
// second payee line txtPay2, date picker dt, menu bank and operation clr1).
// Creates the window on first use; returns it.
frmPrevew *ShowChequePreview(const PrintJob &job, QWidget *owner);
