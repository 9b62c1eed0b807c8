#pragma once
// The splash window: after a good login it sets the date formats, loads the
// launcher toolbar unseen, registers the report runner's data source and runs
// the remaining schema probes; then, once and not before its hand-over timer
// has run out, it shows the start-up reminders, closes, and hands over to the
// toolbar and the cheque screen.
#include "widgets/window.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public FormBase<QWidget>, public SingleInstance<frmSplash>
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    // The one instance, created on first use (nullptr once it has handed over).
    static frmSplash *instance();

    // Width of the progress strip in twips.
    double progressWidthTwips() const { return m_progressTwips; }

signals:
    // The start-up steps have run (probes included).
    void startedUp();
    // The reminders have been shown and the main windows opened.
    void handedOver();

protected:
    void Form_Activate() override;
    void showEvent(QShowEvent *e) override;

private:
    void buildControls();
    void startUp();
    // The schema probes of this start (with their upgrades).
    void runSchemaProbes();
    void handOver();
    void growProgressStrip();

    bool m_started = false;
    bool m_probing = false;
    bool m_handOverDue = false;
    bool m_handOverStarted = false;
    double m_progressTwips = 615;
    QPointer<QWidget> m_toolbar;

    QWidget *m_bottomBar = nullptr;     // Picture1
    QLabel *m_picture = nullptr;        // Image1
    QLabel *m_namePicture = nullptr;    // Image2
    QLabel *m_version = nullptr;        // Label5
    QLabel *m_progressStrip = nullptr;  // Label6
    QTimer *m_handOverTimer = nullptr;  // Timer1: the hand-over, once
    QTimer *m_progressTimer = nullptr;  // Timer2: the progress strip
};

// Shown at the hand-over when neither the toolbar nor the cheque screen is
// part of this build, so a logged-in user is never left without a window.
QWidget *ShowStartupPlaceholder();
