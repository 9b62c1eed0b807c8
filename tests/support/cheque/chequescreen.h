#pragma once
// The cheque screen in tests: its windows closed between tests, what it
// keeps to itself reached by the tests that check it, and an office whose
// screen is up.
#include "cheque/accountoptions.h"
#include "cheque/chequemenu.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "printing/composedcheque.h"
#include "widgets/pictures.h"
#include "base/settings.h"
#include "officewindows.h"

namespace fixture {

// Sends every print to the next PDF in the folder (<stem>1.pdf, <stem>2.pdf, …)
// on Letter paper and lists each file in `printed` as it is written.
void PrintIntoFolder(const QString &folder, QStringList *printed, const QString &stem = QStringLiteral("copy"));

// Removes the cheque screen and its header bar, so each test starts them anew.
void closeScreens();

// ADMIN of "Acme" (user 1) printing to "PDF", with one account "Able" 778
// made as the account editor makes it, the account list answered as a user
// picks in it, and the cheque screen shown. The suite registers the windows
// it reaches by name.
struct DesignScreen
{
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<AccountPicker> picker;
    int company = 0, account = 0;
    frmMain *w = nullptr;

    void open();
    void showScreen();
    void close();
};

} // namespace fixture

// What the cheque screen keeps to itself, reached by the tests that check it.
struct HeaderBarProbe
{
    static void Form_Activate(frmFoil *w) { w->Form_Activate(); }
};

struct ChequeScreenProbe
{
    static void Form_Load(frmMain *w) { w->Form_Load(); }
    static void Form_Activate(frmMain *w) { w->Form_Activate(); }
    static void Form_Resize(frmMain *w) { w->Form_Resize(); }
    static void changeAlign(frmMain *w) { w->changeAlign(); }
    static void chFont(frmMain *w) { w->chFont(); }
    static double formTextWidth(frmMain *w, const QString &text) { return w->formTextWidth(text); }
    static QFont &FormFont(frmMain *w) { return w->FormFont; }
    static qint64 &GCno(frmMain *w) { return w->GCno; }
    static Flag &DesignMode(frmMain *w) { return w->DesignMode; }
    // The cheque the screen's Print composes (an empty one, the test failed,
    // when it refused).
    static ComposedCheque BuildComposedCheque(frmMain *w);
    // The cheque as the screen shows it: each field's place and size in
    // twips and its font read off the widget, its text as shown. What the
    // composer makes is compared with it.
    static ComposedCheque ShownCheque(frmMain *w);
    static StoredPrintResult lastPrintResult(frmMain *w) { return w->lastPrintResult(); }
    static void SetStatusText(frmMain *w, const QString &text) { w->SetStatusText(text); }
    static void Tray_MouseButton(frmMain *w, int button) { w->Tray_MouseButton(button); }
    static void Tray_Restore(frmMain *w) { w->Tray_Restore(); }
    static cheque::AccountOptions &options(frmMain *w) { return w->m_options; }
};
