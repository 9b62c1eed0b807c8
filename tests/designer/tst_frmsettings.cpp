// The settings dialog driven as a user drives it: reached from the cheque
// screen's menu and Load, its defaults, the values it stores at once and on
// Save, the account's options row, the previews and guards, the theme, the
// rights of a User.
#include "chequescreen.h"
#include "settingsoffice.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "designer/frmSettings.h"
#include "shell/frmMdi.h"
#include "shell/reminders.h"
#include "widgets/filedialogs.h"
#include "widgets/forms.h"
#include "widgets/language.h"
#include "base/paths.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace fixture;

namespace {

// The application name under which this file reads and writes stored settings; one check in
// immediateAndSavedValues instead reads under the lowercase spelling.
const QString App = QStringLiteral("Vellumo");

QString setting(const QString &section, const QString &key)
{
    return ReadSetting(App, section, key, QStringLiteral("<none>"));
}

// Reads one column of the options row of an account. "<no row>" comes back when tblBankSettings
// has no row with that AccAutokey, which is how accountRowOnSave shows that Save created none. The
// column name is spliced into the SQL text, while the account key is bound as a parameter.
QString optionOf(int account, const QString &column)
{
    return RunSql(QStringLiteral("SELECT %1 FROM tblBankSettings WHERE AccAutokey = ?").arg(column), {account})
        .scalar(QStringLiteral("<no row>"))
        .toString();
}

// Selects an entry by its exact text, as a user picking from the list would. A missing entry
// records a failure that carries the box's object name and the text asked for. QVERIFY2 returns
// from this helper only, so the calling test goes on running after that failure.
void pick(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(box->objectName() + QLatin1Char(' ') + text));
    box->setCurrentIndex(i);
}

// Types into a line edit, or into the editor of an editable combo box, through key events. The
// widget's validators and change handlers then run just as they would for a user.
void type(QWidget *box, const QString &text)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    if (!edit)
        edit = qobject_cast<QComboBox *>(box)->lineEdit();
    // Without the selection the keys would be appended: typing "30" into a txtCont holding "1"
    // would give "130" instead of "30".
    edit->selectAll(); // typing replaces it
    QTest::keyClicks(edit, text);
}

} // namespace

// The fixture helpers used here without qualification (openOffice, addAccount, openScreen,
// openDialog, gone, messages, env) come from SettingsOffice or the fixture namespace.
class tst_frmSettings : public QObject, SettingsOffice
{
    Q_OBJECT

    int bare = 0;

    // Clicks Command1, the button these tests treat as Save. Callers then poll gone() with
    // QTRY_VERIFY instead of checking once, so a close that happens later than the click still
    // passes.
    static void save(frmSettings *d) { QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton); }
    // Returns the menu index of the bank-name entry whose caption equals the label, or -1 when
    // none matches. The index is for SelectAccountByMenuIndex. The scan runs from 2 through
    // banknameCount inclusive, so entries below index 2 are not considered.
    int indexOf(const QString &label)
    {
        frmMain *w = frmMain::existing();
        for (int i = 2; i <= w->menu()->banknameCount(); ++i)
            if (w->menu()->bankname(i)->text() == label)
                return i;
        return -1;
    }

private slots:
    // Runs once for the whole run, before any test opens a screen or calls OpenForm with the name
    // "frmSettings".
    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterForms();
    }

    // Gives each test a fresh office. It adds a third account, kept in bare, that gets a layout
    // but no options row. It gives a1 options with style Bold, Right alignment, lng "A", ar "1000"
    // and block "1". Finally it stores A-1 as the bank name, which the tests expect the screen to
    // load as a1.
    void init()
    {
        openOffice();
        bare = addAccount(company, QStringLiteral("C-3"), QStringLiteral("Charlie"), QStringLiteral("3"));
        for (int k : {a1, b2, bare})
            addLayout(k);
        addOptions(a1, {{QStringLiteral("fontStyle"), QStringLiteral("Bold")},
                        {QStringLiteral("amountAlign"), QStringLiteral("Right")},
                        {QStringLiteral("lng"), QStringLiteral("A")},
                        {QStringLiteral("ar"), QStringLiteral("1000")},
                        {QStringLiteral("block"), QStringLiteral("1")}});
        // b2 gets an options row holding only the fixture's default values, so accountRowOnSave
        // has a row to update for "B-2".
        addOptions(b2);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), QStringLiteral("A-1"));
    }

    // The dialog is deleted before the screens are closed. The posted deferred deletes are then
    // flushed, so VerifyNoWindowLeftOpen sees only windows that still exist. The file-dialog
    // answerer, the message log and the environment are reset so that no test inherits them.
    void cleanup()
    {
        delete frmSettings::existing();
        closeScreens();
        // Widgets released with deleteLater are destroyed only when DeferredDelete events are
        // processed. Without this call they would still count as open windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetFileDialogAnswerer({});
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // A new user with nothing stored meets the dialog as the cheque screen
    // opens (no printer chosen yet), with the designed defaults.
    void defaultsWithNothingStored()
    {
        // Opening the cheque screen with no printer stored makes the screen open the settings
        // dialog itself. The test fetches that instance rather than opening one.
        frmMain *w = openScreen();
        QPointer<frmSettings> d = frmSettings::existing();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->parentWidget(), w);
        // The dialog is made active before any box is checked, since some boxes are filled at
        // activation.
        QVERIFY(waitActive(d));

        QVERIFY(!control<QCheckBox>(d, "Check6")->isChecked());
        // Shown as in force: with nothing stored the start-up reminder runs.
        QVERIFY(control<QCheckBox>(d, "Check4")->isChecked());
        // Check4 shows the reminder as on, and the reminder planner agrees for today, although no
        // setting has been written yet.
        QVERIFY(PlanRegisterReminder(QDate::currentDate()).on);
        QVERIFY(control<QCheckBox>(d, "Check3")->isChecked());
        QVERIFY(!control<QCheckBox>(d, "Check2")->isChecked());
        QVERIFY(!control<QCheckBox>(d, "chkBalance")->isChecked());
        QVERIFY(!control<QCheckBox>(d, "chkCap")->isChecked());
        QVERIFY(!control<QCheckBox>(d, "chkCustom")->isChecked());
        QVERIFY(!control<QCheckBox>(d, "Check5")->isChecked());
        QCOMPARE(control<QComboBox>(d, "cmbDays")->currentText(), QStringLiteral("3"));
        // The days list holds nine entries. activationRefills checks that repeated activations
        // leave it at nine, so a refill must replace the entries rather than add to them.
        QCOMPARE(control<QComboBox>(d, "cmbDays")->count(), 9);
        QCOMPARE(control<QComboBox>(d, "cmbTheme")->currentText(), QStringLiteral("Olive"));
        QCOMPARE(control<QComboBox>(d, "cmbBar")->currentText(), QStringLiteral("Vertical"));
        QCOMPARE(control<QComboBox>(d, "cmbOrient")->currentText(), QStringLiteral("Portrait"));
        // Both printer boxes are empty because no printer is stored in this test.
        QCOMPARE(control<QComboBox>(d, "cmbPrinter")->currentText(), QString());
        QCOMPARE(control<QComboBox>(d, "cmbPrinter1")->currentText(), QString());
        QCOMPARE(control<QLineEdit>(d, "txtSymb")->text(), QStringLiteral("#"));
        QCOMPARE(control<QLineEdit>(d, "txtCont")->text(), QStringLiteral("1"));
        QCOMPARE(control<QComboBox>(d, "cmbD")->currentText(), QStringLiteral("100"));
        QVERIFY(control<QRadioButton>(d, "Option1")->isChecked());
        // The lists the dialog offers.
        QCOMPARE(control<QComboBox>(d, "cmbSize")->count(), 4);
        QVERIFY(control<QComboBox>(d, "cmbFont")->count() > 0);
        // The printers come from the spooler off the window's thread.
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        // The printer list fills asynchronously, so the count is polled. With no printer
        // installed, a single placeholder entry is expected, hence qMax(1, count).
        QTRY_COMPARE(control<QComboBox>(d, "cmbPrinter")->count(), qMax<int>(1, printers.size()));
        if (printers.isEmpty())
            QCOMPARE(control<QComboBox>(d, "cmbPrinter")->itemText(0), QStringLiteral("(No Printer Installed)"));
        // The screen loaded no account yet when it opened the dialog: nothing
        // of an account can be changed here, so nothing is written to one.
        QCOMPARE(d->accountKey(), 0);
        QVERIFY(!control<QComboBox>(d, "cmbFont")->isEnabled());
        QTest::mouseClick(control<QPushButton>(d, "FrameCommand4"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Select a cheque first")});
        // The message log is emptied so that later checks count only new messages.
        messages->clear();

        // Opened for the account now shown, it reads the account's row.
        w->menu()->item("mnuSettings")->trigger();
        QCOMPARE(frmSettings::existing(), d.data());
        QCOMPARE(d->accountKey(), a1);
        QCOMPARE(control<QLabel>(d, "lblRef")->text(), QString::number(a1));
        QVERIFY(!control<QCheckBox>(d, "chk2Line")->isChecked());
        QCOMPARE(control<QLineEdit>(d, "txtHeight")->text(), QStringLiteral("15"));
        // These values come from a1's options set in init. Style Bold goes to cmbSize, ar 1000 to
        // cmbD and block 1 to Check1. lng "A" selects Option2, matching what accountRowOnSave
        // saves when Option2 is clicked.
        QCOMPARE(control<QComboBox>(d, "cmbSize")->currentText(), QStringLiteral("Bold"));
        QCOMPARE(control<QComboBox>(d, "cmbAlign")->currentText(), QStringLiteral("Right"));
        QVERIFY(control<QRadioButton>(d, "Option2")->isChecked());
        QCOMPARE(control<QComboBox>(d, "cmbD")->currentText(), QStringLiteral("1000"));
        QVERIFY(control<QCheckBox>(d, "Check1")->isChecked());
        QCOMPARE(control<QComboBox>(d, "cmbDec")->currentText(), QStringLiteral("Cents"));
        QCOMPARE(control<QComboBox>(d, "txtACurr")->currentText(), QStringLiteral("dinar"));
        QCOMPARE(control<QLineEdit>(d, "txtLogo")->text(), QStringLiteral("No"));
        // The symbol box shows the account's own symbol.
        QCOMPARE(control<QLineEdit>(d, "txtSymb")->text(), QStringLiteral("$"));
        QVERIFY(control<QComboBox>(d, "cmbFont")->isEnabled());

        // The stand-in shown when no printer is installed is stored as no printer.
        type(control<QComboBox>(d, "cmbPrinter1"), QStringLiteral("(No Printer Installed)"));
        save(d);
        QTRY_VERIFY(gone());
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Printer1")), QString());
    }

    // Before it reads an account's row (a new workstation, no printer chosen
    // yet) the dialog shows the office's stored font and style, or the
    // program's own, never the first family installed with no style.
    void newWorkstationShowsTheOfficeFont_data()
    {
        // A null storedFont deletes the AccAutokey = 0 row. An empty string keeps that row but
        // empties its font values. Both cases expect Arial Normal.
        QTest::addColumn<QString>("storedFont"); // the office's; null: no stored row
        QTest::addColumn<QString>("storedStyle");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("style");
        QTest::newRow("as first stored") << "Arial" << "Normal" << "Arial" << "Normal";
        QTest::newRow("the office's own") << "Liberation Serif" << "Italic" << "Liberation Serif" << "Italic";
        QTest::newRow("stored empty") << "" << "" << "Arial" << "Normal";
        QTest::newRow("none stored") << QString() << QString() << "Arial" << "Normal";
    }
    void newWorkstationShowsTheOfficeFont()
    {
        QFETCH(QString, storedFont);
        QFETCH(QString, storedStyle);
        QFETCH(QString, font);
        QFETCH(QString, style);
        // The row with AccAutokey 0 holds the office-wide font that the dialog shows before it has
        // read an account's row.
        if (storedFont.isNull())
            QVERIFY(RunSql(QStringLiteral("DELETE FROM tblBankSettings WHERE AccAutokey = 0")).ok);
        else
            QVERIFY(UpdateRows(QStringLiteral("tblBankSettings"),
                               {{QStringLiteral("fontName"), storedFont}, {QStringLiteral("fontStyle"), storedStyle}},
                               QStringLiteral("AccAutokey = 0"), {})
                        .ok);
        openScreen();
        frmSettings *d = frmSettings::existing();
        QVERIFY(d);
        // The key is still 0 here, because the screen opened the dialog before loading an account.
        QCOMPARE(d->accountKey(), 0);
        QCOMPARE(control<QComboBox>(d, "cmbFont")->currentText(), font);
        QCOMPARE(control<QComboBox>(d, "cmbSize")->currentText(), style);
        const QLabel *preview = control<QLabel>(d, "lblTest");
        // The preview label's text is the family name. It is italic exactly when the style is
        // Italic, and none of these rows asks for bold.
        QCOMPARE(preview->text(), font);
        QCOMPARE(preview->font().italic(), style == QLatin1String("Italic"));
        QVERIFY(!preview->font().bold());
    }

    // Opened on an account, the font preview shows the style its box says.
    void fontPreviewFollowsTheStoredStyle()
    {
        // Every account is set to Normal, so whichever account the dialog opens on must show a
        // preview that is neither bold nor italic. The results of UpdateRows are not checked here.
        for (int key : {a1, b2, bare})
            UpdateRows(QStringLiteral("tblBankSettings"), {{QStringLiteral("fontStyle"), QStringLiteral("Normal")}},
                       QStringLiteral("AccAutokey = ?"), {key});
        frmSettings *d = openDialog();
        QVERIFY(d);
        QCOMPARE(control<QComboBox>(d, "cmbSize")->currentText(), QStringLiteral("Normal"));
        const QFont shown = control<QLabel>(d, "lblTest")->font();
        QVERIFY(!shown.bold() && !shown.italic());
    }

    // The reminder captions show whole, in the language file's wording, and
    // "Days" stands on the line of its list.
    void reminderCaptionsShowWhole()
    {
        frmSettings *d = openDialog();
        QVERIFY(d);
        // Label10 is a control array; elements 0 to 2 are the reminder captions checked here.
        for (int index : {0, 1, 2}) {
            auto *label = control<QLabel>(d, "Label10", index);
            QVERIFY(label);
            // This is the pixel width the caption needs in the label's own font. A clipped caption
            // fails with its text, the width it needs and the width it has, for example "Days: 48
            // > 40".
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(label->text()).arg(needed).arg(label->contentsRect().width())));
        }
        auto *days = control<QLabel>(d, "Label10", 1);
        auto *list = control<QComboBox>(d, "cmbDays");
        // "Days" counts as on the list's line when the two vertical centres differ by 2 px or
        // less. It must also start at or beyond the list's right edge.
        QVERIFY(qAbs(days->geometry().center().y() - list->geometry().center().y()) <= 2);
        QVERIFY(days->geometry().left() >= list->geometry().right());
    }

    // Some boxes store their value the moment it changes, whether or not
    // the dialog is saved; the rest wait for Save. Keys read under one
    // spelling and written under another meet again.
    void immediateAndSavedValues()
    {
        // "Old Printer" is stored first so that Esc can be shown to leave it unchanged.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("Old Printer"));
        frmSettings *d = openDialog();
        QVERIFY(d);
        // Each of these clicks is stored at once: Check2 as ref, Check3 as google, Check4 as days,
        // chkBalance as balance and Check6 as img under Show. The days value goes to nodays. Some
        // are written under the lowercase section "settings".
        control<QCheckBox>(d, "Check2")->click();
        control<QCheckBox>(d, "Check3")->click();
        control<QCheckBox>(d, "Check4")->click();
        control<QCheckBox>(d, "chkBalance")->click();
        control<QCheckBox>(d, "Check6")->click();
        pick(control<QComboBox>(d, "cmbDays"), QStringLiteral("7"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("ref")), QStringLiteral("1"));
        QCOMPARE(setting(QStringLiteral("settings"), QStringLiteral("google")), QStringLiteral("0"));
        QCOMPARE(setting(QStringLiteral("settings"), QStringLiteral("days")), QStringLiteral("0"));
        // With Check4 cleared, days holds 0 and the planner reports the reminder off for today.
        QVERIFY(!PlanRegisterReminder(QDate::currentDate()).on);
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("balance")), QStringLiteral("1"));
        QCOMPARE(setting(QStringLiteral("settings"), QStringLiteral("nodays")), QStringLiteral("7"));
        QCOMPARE(RegReadValue(App, QStringLiteral("Show"), QStringLiteral("img"), QStringLiteral("<none>")), QStringLiteral("1"));

        // Save-only values are dropped by Esc.
        type(control<QComboBox>(d, "cmbPrinter"), QStringLiteral("Front Desk"));
        pick(control<QComboBox>(d, "cmbBar"), QStringLiteral("Horizontal"));
        control<QCheckBox>(d, "chkCap")->click();
        // Esc closes the dialog without saving. Printer keeps "Old Printer", and bar and caps are
        // still unwritten.
        QTest::keyClick(d, Qt::Key_Escape);
        QTRY_VERIFY(gone());
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Printer")), QStringLiteral("Old Printer"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("bar")), QStringLiteral("<none>"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("caps")), QStringLiteral("<none>"));

        // On the second opening the immediate values show again, while the printer typed before
        // Esc has been dropped.
        d = openDialog();
        QVERIFY(d);
        // The stored values come back, the immediate ones too.
        QVERIFY(control<QCheckBox>(d, "Check2")->isChecked());
        QVERIFY(!control<QCheckBox>(d, "Check3")->isChecked());
        QVERIFY(control<QCheckBox>(d, "Check6")->isChecked());
        QCOMPARE(control<QComboBox>(d, "cmbDays")->currentText(), QStringLiteral("7"));
        QCOMPARE(control<QComboBox>(d, "cmbPrinter")->currentText(), QStringLiteral("Old Printer"));
        type(control<QComboBox>(d, "cmbPrinter"), QStringLiteral("Front Desk"));
        type(control<QComboBox>(d, "cmbPrinter1"), QStringLiteral("Back Office"));
        // cmbOrient is editable, so the orientation is typed like the printers rather than picked.
        type(control<QComboBox>(d, "cmbOrient"), QStringLiteral("Landscape Center"));
        pick(control<QComboBox>(d, "cmbBar"), QStringLiteral("Horizontal"));
        control<QCheckBox>(d, "chkCap")->click();
        control<QCheckBox>(d, "chkCustom")->click();
        // The selection made by type() replaces the "1" shown, so "30" is stored and not "130".
        type(control<QLineEdit>(d, "txtCont"), QStringLiteral("30"));
        type(control<QLineEdit>(d, "txtSymb"), QStringLiteral("$"));
        save(d);
        QTRY_VERIFY(gone());
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Printer")), QStringLiteral("Front Desk"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Printer1")), QStringLiteral("Back Office"));
        // The orientation is stored under the key spelled "Orintation"; that is the key the dialog
        // reads back on the next opening.
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Orintation")), QStringLiteral("Landscape Center"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("bar")), QStringLiteral("Horizontal"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("caps")), QStringLiteral("1"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Custom")), QStringLiteral("1"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Cont")), QStringLiteral("30"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("blockSymbol")), QStringLiteral("$"));
        // Save also writes 0 to ask in section sec, under the lowercase application name.
        QCOMPARE(ReadSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), QStringLiteral("<none>")),
                 QStringLiteral("0"));

        d = openDialog();
        QVERIFY(d);
        QCOMPARE(control<QComboBox>(d, "cmbBar")->currentText(), QStringLiteral("Horizontal"));  // read as "Bar"
        QCOMPARE(control<QComboBox>(d, "cmbDays")->currentText(), QStringLiteral("7"));          // read as "noDays"
        QCOMPARE(control<QComboBox>(d, "cmbOrient")->currentText(), QStringLiteral("Landscape Center"));
        QCOMPARE(control<QLineEdit>(d, "txtSymb")->text(), QStringLiteral("$"));
    }

    // Save writes the account's options row and its two per-account
    // settings; an account without a row gets none.
    void accountRowOnSave_data()
    {
        // Each row gives the caption stored as the bank name and says whether that account has an
        // options row. "C-3" is the account added in init without addOptions.
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("hasRow");
        QTest::newRow("account with options") << "B-2" << true;
        QTest::newRow("account without options") << "C-3" << false;
    }
    void accountRowOnSave()
    {
        QFETCH(QString, label);
        QFETCH(bool, hasRow);
        const int key = hasRow ? b2 : bare;
        // The bank name is written before opening, so the screen, and through it the dialog, loads
        // that account.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), label);
        frmSettings *d = openDialog();
        QVERIFY(d);
        QCOMPARE(d->accountKey(), key);
        // The height shows 15 for the account with an options row and empty for the one without.
        QCOMPARE(control<QLineEdit>(d, "txtHeight")->text(), hasRow ? QStringLiteral("15") : QString());
        type(control<QComboBox>(d, "cmbFont"), QStringLiteral("Tahoma"));
        pick(control<QComboBox>(d, "cmbSize"), QStringLiteral("Italic"));
        // The text typed into cmbDec is saved as subunit and later becomes the screen's
        // subunitName.
        type(control<QComboBox>(d, "cmbDec"), QStringLiteral("Paisa"));
        pick(control<QComboBox>(d, "cmbAlign"), QStringLiteral("Right"));
        control<QRadioButton>(d, "Option2")->click();
        pick(control<QComboBox>(d, "cmbD"), QStringLiteral("1000"));
        control<QCheckBox>(d, "Check1")->click();
        // The entry is picked by its exact text, leading space included, and Ar2 must hold that
        // same text.
        pick(control<QComboBox>(d, "txtADec"), QStringLiteral(" فلس"));
        control<QCheckBox>(d, "chk2Line")->click();
        type(control<QLineEdit>(d, "txtHeight"), QStringLiteral("40"));
        type(control<QComboBox>(d, "cmbPrinter"), QStringLiteral("Front Desk"));
        save(d);
        QTRY_VERIFY(gone());
        QVERIFY(messages->seen.isEmpty());

        // line2 and height are sections keyed by the account number. They are written for both
        // rows, so the account without an options row still gets line2 = 1 and height = 40.
        QCOMPARE(setting(QStringLiteral("line2"), QString::number(key)), QStringLiteral("1"));
        QCOMPARE(setting(QStringLiteral("height"), QString::number(key)), QStringLiteral("40"));
        if (!hasRow) {
            // No options row was created, and picture in tblBankDetails stays empty.
            QCOMPARE(optionOf(key, QStringLiteral("fontName")), QStringLiteral("<no row>"));
            QCOMPARE(RunSql(QStringLiteral("SELECT picture FROM tblBankDetails WHERE AccAutokey = ?"), {key}).scalar().toString(),
                     QString());
            return;
        }
        QCOMPARE(optionOf(key, QStringLiteral("fontName")), QStringLiteral("Tahoma"));
        QCOMPARE(optionOf(key, QStringLiteral("fontStyle")), QStringLiteral("Italic"));
        QCOMPARE(optionOf(key, QStringLiteral("printerName")), QStringLiteral("Front Desk"));
        QCOMPARE(optionOf(key, QStringLiteral("subunit")), QStringLiteral("Paisa"));
        QCOMPARE(optionOf(key, QStringLiteral("amountAlign")), QStringLiteral("Right"));
        QCOMPARE(optionOf(key, QStringLiteral("lng")), QStringLiteral("A"));
        QCOMPARE(optionOf(key, QStringLiteral("ar")), QStringLiteral("1000"));
        QCOMPARE(optionOf(key, QStringLiteral("block")), QStringLiteral("1"));
        QCOMPARE(optionOf(key, QStringLiteral("symbol")), QStringLiteral("$")); // its own, kept
        QCOMPARE(optionOf(key, QStringLiteral("curname")), QStringLiteral("Dollars")); // hidden: carried through
        // ar1 holds the currency text txtACurr showed. This test leaves it as loaded, so it is
        // written back unchanged.
        QCOMPARE(optionOf(key, QStringLiteral("ar1")), QStringLiteral("dinar"));
        QCOMPARE(optionOf(key, QStringLiteral("Ar2")), QStringLiteral(" فلس"));
        QCOMPARE(optionOf(key, QStringLiteral("logo")), QStringLiteral("No"));
        // The logo value "No" is copied into picture in tblBankDetails as well.
        QCOMPARE(RunSql(QStringLiteral("SELECT picture FROM tblBankDetails WHERE AccAutokey = ?"), {key}).scalar().toString(),
                 QStringLiteral("No"));
        // Another account's row is untouched.
        QCOMPARE(optionOf(a1, QStringLiteral("fontStyle")), QStringLiteral("Bold"));

        // The cheque screen showing the account takes the new options at once.
        frmMain *w = frmMain::existing();
        // The open screen's options changed with Save, without reloading: fraction from cmbD,
        // subunitName from cmbDec and wordsMode from Option2.
        QCOMPARE(w->accountOptions().fraction, QStringLiteral("1000"));
        QCOMPARE(w->accountOptions().subunitName, QStringLiteral("Paisa"));
        QCOMPARE(w->accountOptions().wordsMode, QStringLiteral("A"));
    }

    // The logo flag: kept "Yes", "None"/"No" saved as "No"; a style outside
    // the list leaves no selection and is saved empty.
    void storedFlagsOnSave_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("savedLogo");
        QTest::newRow("Yes kept") << "Yes" << "Yes";
        QTest::newRow("None saved as No") << "None" << "No";
        QTest::newRow("No kept") << "No" << "No";
    }
    void storedFlagsOnSave()
    {
        QFETCH(QString, logo);
        QFETCH(QString, savedLogo);
        // "Heavy" is not among cmbSize's four entries, so the box has no selection (index -1) and
        // Save writes an empty fontStyle.
        QVERIFY(UpdateRows(QStringLiteral("tblBankSettings"),
                           {{QStringLiteral("logo"), logo}, {QStringLiteral("fontStyle"), QStringLiteral("Heavy")}},
                           QStringLiteral("AccAutokey = ?"), {a1})
                    .ok);
        frmSettings *d = openDialog();
        QVERIFY(d);
        // txtLogo shows the stored text as it is, "None" included; the change to "No" happens only
        // on Save.
        QCOMPARE(control<QLineEdit>(d, "txtLogo")->text(), logo);
        QCOMPARE(control<QComboBox>(d, "cmbSize")->currentIndex(), -1);
        save(d);
        QTRY_VERIFY(gone());
        QCOMPARE(optionOf(a1, QStringLiteral("logo")), savedLogo);
        QCOMPARE(optionOf(a1, QStringLiteral("fontStyle")), QString());
    }

    // The previews and the guards follow the boxes as they change.
    void previewsAndGuards()
    {
        frmSettings *d = openDialog();
        QVERIFY(d);
        // Label13 is the sample amount, and Line1 is the frame the test treats as the decimal
        // point.
        auto *align = control<QComboBox>(d, "cmbAlign");
        auto *sample = control<QLabel>(d, "Label13");
        auto *point = control<QFrame>(d, "Line1");
        QCOMPARE(align->currentText(), QStringLiteral("Right")); // the account's
        // With Right alignment the sample is padded with spaces, has two spaces where the point
        // goes, and shows Line1. Left gives "123.00" and hides Line1.
        QCOMPARE(sample->text(), QStringLiteral("    123  00"));
        QVERIFY(point->isVisible());
        pick(align, QStringLiteral("Left"));
        QCOMPARE(sample->text(), QStringLiteral("123.00"));
        QVERIFY(!point->isVisible());
        pick(align, QStringLiteral("Right"));
        QCOMPARE(sample->text(), QStringLiteral("    123  00"));
        QVERIFY(point->isVisible());

        auto *preview = control<QLabel>(d, "lblTest");
        // The preview takes both its text and its family from cmbFont as typed, at 14 points.
        type(control<QComboBox>(d, "cmbFont"), QStringLiteral("Liberation Serif"));
        QCOMPARE(preview->text(), QStringLiteral("Liberation Serif"));
        QCOMPARE(preview->font().family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(preview->font().pointSize(), 14);
        // Each cmbSize style maps to a pair of bold and italic flags that the preview must show.
        const struct { const char *style; bool bold, italic; } styles[] = {
            {"Normal", false, false}, {"Bold", true, false}, {"Italic", false, true}, {"BoldItalic", true, true}};
        for (const auto &s : styles) {
            pick(control<QComboBox>(d, "cmbSize"), QLatin1String(s.style));
            QCOMPARE(preview->font().bold(), s.bold);
            QCOMPARE(preview->font().italic(), s.italic);
        }

        auto *cont = control<QLineEdit>(d, "txtCont");
        // txtCont rejects a non-digit, and clearing it puts "1" back.
        type(cont, QStringLiteral("x"));
        QCOMPARE(cont->text(), QStringLiteral("1"));
        cont->clear();
        QCOMPARE(cont->text(), QStringLiteral("1"));
        auto *symbol = control<QLineEdit>(d, "txtSymb");
        // txtSymb rejects the digit "5", leaving the box empty, and accepts "Rs".
        type(symbol, QStringLiteral("5"));
        QCOMPARE(symbol->text(), QString());
        type(symbol, QStringLiteral("Rs"));
        QCOMPARE(symbol->text(), QStringLiteral("Rs"));
        auto *height = control<QLineEdit>(d, "txtHeight");
        // Focus is set first so that Tab is a focus change away from txtHeight. The check runs on
        // leaving the box, and "tall" is replaced by 15.
        height->setFocus();
        type(height, QStringLiteral("tall"));
        QTest::keyClick(height, Qt::Key_Tab);
        QCOMPARE(height->text(), QStringLiteral("15"));

        auto *feed = control<QComboBox>(d, "cmbOrient");
        auto *land = control<QLabel>(d, "txtLand");
        auto *center = control<QLabel>(d, "txtCenter");
        // The feed starts as Portrait, so neither landscape label is shown. Landscape shows
        // txtLand, Landscape Center shows both landscape labels, and Portrait shows Text1.
        QVERIFY(!land->isVisible() && !center->isVisible());
        pick(feed, QStringLiteral("Landscape"));
        QVERIFY(land->isVisible());
        pick(feed, QStringLiteral("Landscape Center"));
        QVERIFY(land->isVisible() && center->isVisible()); // one place: the last on top
        QVERIFY(!center->text().isEmpty());
        pick(feed, QStringLiteral("Portrait"));
        QVERIFY(control<QLabel>(d, "Text1")->isVisible());
    }

    // A theme chosen here recolours the windows already open, and is the
    // one the next login takes.
    void themeRepaintsOpenWindows()
    {
        frmSettings *d = openDialog();
        QVERIFY(d);
        frmMain *w = frmMain::existing();
        // The screen must not already have Dark's background, so that the later comparison proves
        // a repaint.
        const ThemeColours dark = ThemeColoursFor(QStringLiteral("Dark"));
        QVERIFY(w->palette().color(QPalette::Window) != dark.background);
        // Picking the theme takes effect without Save. It sets ThemeName, stores theme and
        // repaints the open screen and the dialog: their background, the accent of Picture1 and
        // the screen's Command2 button.
        pick(control<QComboBox>(d, "cmbTheme"), QStringLiteral("Dark"));
        QCOMPARE(ThemeName, QStringLiteral("Dark"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("theme")), QStringLiteral("Dark"));
        QCOMPARE(w->palette().color(QPalette::Window), dark.background);
        QCOMPARE(d->palette().color(QPalette::Window), dark.background);
        QCOMPARE(control<QWidget>(d, "Picture1")->palette().color(QPalette::Window), dark.accent);
        QCOMPARE(control<QPushButton>(w, "Command2")->palette().color(QPalette::Button), dark.accent);
    }

    // The dialog loaded but not made the active window (opened just as a
    // late answer's message takes the activation, or opened hidden first as
    // the menu does) shows everything stored, not only what its loading
    // read; an activation later fills the same.
    void storedShownBeforeActivation()
    {
        // Bar is written with a capital B, and Printer and Cont are written too. The expected list
        // ends with the days count, 9.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Bar"), QStringLiteral("Horizontal"));
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("Front Desk"));
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Cont"), QStringLiteral("4"));
        frmMain *w = openScreen();
        QVERIFY(waitActive(w));
        const QStringList stored{QStringLiteral("Horizontal"), QStringLiteral("Front Desk"), QStringLiteral("4"),
                                 QStringLiteral("9")};
        auto shown = [](frmSettings *d) {
            return QStringList{control<QComboBox>(d, "cmbBar")->currentText(),
                               control<QComboBox>(d, "cmbPrinter")->currentText(),
                               control<QLineEdit>(d, "txtCont")->text(),
                               QString::number(control<QComboBox>(d, "cmbDays")->count())};
        };
        // The dialog is loaded hidden and was never activated, so the values must already be
        // filled by loading alone.
        auto *d = qobject_cast<frmSettings *>(OpenForm(QStringLiteral("frmSettings"), w, FormShow::Hidden));
        QVERIFY(d && !d->isVisible());
        QCOMPARE(shown(d), stored);
        // A second OpenForm, this time modeless, returns the same instance. After its activation
        // the same values still show.
        QCOMPARE(OpenForm(QStringLiteral("frmSettings"), w, FormShow::Modeless), d);
        QVERIFY(waitActive(d));
        QCOMPARE(shown(d), stored);
    }

    // Switching between the screen and the dialog refills the days list once
    // and puts back what is stored in the boxes filled at activation.
    void activationRefills()
    {
        frmSettings *d = openDialog();
        QVERIFY(d);
        // An unsaved printer is typed, then the screen and the dialog are activated in turn three
        // times.
        type(control<QComboBox>(d, "cmbPrinter"), QStringLiteral("Unsaved"));
        frmMain *w = frmMain::existing();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(waitActive(w));
            QVERIFY(waitActive(d));
        }
        // The days list still holds nine entries, so each refill replaced its contents.
        QCOMPARE(control<QComboBox>(d, "cmbDays")->count(), 9);
        // The printer box is refilled from what is stored. Nothing is stored in this test, so
        // "Unsaved" gives way to an empty box.
        QCOMPARE(control<QComboBox>(d, "cmbPrinter")->currentText(), QString());
        // Its own message does not count as leaving it.
        type(control<QComboBox>(d, "cmbPrinter"), QStringLiteral("Unsaved"));
        // Command3 raises a message, and exactly one is logged. That activation change does not
        // refill the box, so "Unsaved" stays.
        QTest::mouseClick(control<QPushButton>(d, "Command3"), Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(control<QComboBox>(d, "cmbPrinter")->currentText(), QStringLiteral("Unsaved"));
    }

    // A User reaches the dialog from the toolbar and sets this workstation's
    // printer and theme; the account's options, logo and image stay Admin's:
    // their controls are disabled and their handlers refuse.
    void userChangesOnlyTheWorkstation()
    {
        // The session's role is "User". The menu item is disabled for that role, so the dialog is
        // reached through launcher 2 of the frmMdi toolbar.
        SetSession({company, 8, {}, QStringLiteral("User")});
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("Old Printer"));
        frmMain *w = openScreen();
        QVERIFY(!w->menu()->item("mnuSettings")->isEnabled());
        frmMdi toolbar;
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        QTest::mouseClick(toolbar.launcher(2), Qt::LeftButton);
        frmSettings *d = frmSettings::existing();
        QVERIFY(d);
        QVERIFY(waitActive(d));
        QCOMPARE(d->accountKey(), a1);
        // The account's controls are disabled, while the workstation's controls, Save included,
        // stay enabled.
        for (const char *name : {"cmbFont", "cmbSize", "cmbAlign", "Check1", "txtLogo", "txtImg", "txtSymb", "chk2Line",
                                 "txtHeight", "Option1", "Option2", "cmbD", "cmbDec", "txtACurr", "txtADec",
                                 "FrameCommand3", "FrameCommand4"})
            QVERIFY2(!control<QWidget>(d, name)->isEnabled(), name);
        for (const char *name : {"cmbPrinter", "cmbOrient", "cmbTheme", "cmbBar", "Check4", "chkCap", "Command1"})
            QVERIFY2(control<QWidget>(d, name)->isEnabled(), name);

        // Even reached past the disabled controls, nothing of the account changes.
        SetFileDialogAnswerer([](const FileDialogRequest &) { return QString(); });
        // Enabling the buttons by force reaches their handlers. Each of the two clicks, and the
        // Delete key in txtImg, logs "Access denied  ", with its two trailing spaces: three
        // messages in all.
        for (const char *name : {"FrameCommand3", "FrameCommand4"}) {
            auto *b = control<QPushButton>(d, name);
            b->setEnabled(true);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        auto *image = control<QLineEdit>(d, "txtImg");
        image->setEnabled(true);
        // One image for a1 is put in tblimg so that Delete has something it could remove; the
        // count stays 1.
        addImage(a1, pngOf(Qt::red));
        QTest::keyClick(image, Qt::Key_Delete);
        QCOMPARE(messages->texts(), QStringList(3, QStringLiteral("Access denied  ")));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblimg"), {}, ImageConnection()).scalar().toInt(), 1);
        // cmbFont is forced on and given "Tahoma", yet after Save fontName is still Arial.
        control<QComboBox>(d, "cmbFont")->setEnabled(true);
        type(control<QComboBox>(d, "cmbFont"), QStringLiteral("Tahoma"));

        type(control<QComboBox>(d, "cmbPrinter"), QStringLiteral("Front Desk"));
        pick(control<QComboBox>(d, "cmbTheme"), QStringLiteral("Sky"));
        QCOMPARE(ThemeName, QStringLiteral("Sky"));
        // The denied messages are cleared so that Save can be shown to raise none.
        messages->clear();
        save(d);
        QTRY_VERIFY(gone());
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Printer")), QStringLiteral("Front Desk"));
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("theme")), QStringLiteral("Sky"));
        // The account row is unchanged: fontName stays Arial, printerName stays empty, and no
        // line2 value is written for a1.
        QCOMPARE(optionOf(a1, QStringLiteral("fontName")), QStringLiteral("Arial"));
        QCOMPARE(optionOf(a1, QStringLiteral("printerName")), QString());
        QCOMPARE(setting(QStringLiteral("line2"), QString::number(a1)), QStringLiteral("<none>"));
    }

    // The shipped language file captions the dialog: every key names one of
    // its controls, and the whole key list fits the reader's buffer.
    void languageFileCaptions()
    {
        // The file is copied from the source folder into the program folder's LNG, and the
        // language table is pointed at that single English entry.
        const QString file = SourceFolder() + QStringLiteral("/LNG/English_lng.ini");
        QVERIFY(QDir().mkpath(ProgramFolder() + QStringLiteral("/LNG")));
        QVERIFY(QFile::copy(file, ProgramFolder() + QStringLiteral("/LNG/English_lng.ini")));
        LanguageTable = {{QStringLiteral("English"), QStringLiteral("English_lng.ini")}};
        LanguageIndex = 0;
        // The key names are expected separated by NUL characters with one trailing NUL. Splitting
        // therefore leaves an empty last element, which removeLast drops.
        const QString keyList = ReadIniString(file, QStringLiteral("frmSettings"), QString(), QString());
        QStringList keys = keyList.split(QChar(0));
        keys.removeLast();
        QVERIFY(keys.size() > 40);
        // A list that reached IniBufferSize - 1 characters could have been cut at the buffer's
        // end.
        QVERIFY(keyList.size() < IniBufferSize - 1); // nothing cut off
        frmSettings *d = openDialog();
        QVERIFY(d);
        // The first key captions the window; every later key must find a control.
        QCOMPARE(d->windowTitle(), ReadIniString(file, QStringLiteral("frmSettings"), keys.first(), QString()));
        for (const QString &key : keys.mid(1)) {
            QString name;
            qint16 index = 0;
            // A key naming an element of a control array, such as Label10, is parsed into a name
            // and an index and looked up as that element. Any other key is looked up as a plain
            // control name.
            const QObject *c = ParseControlArrayKey(key, &name, &index) ? FindControlElement(d, name, index)
                                                                        : FindControl(d, key);
            QVERIFY2(c, qPrintable(key));
        }
        QCOMPARE(control<QCheckBox>(d, "Check3")->text(), QStringLiteral("Show Web Panel"));
        QCOMPARE(control<QLabel>(d, "txtCenter")->text(),
                 ReadIniString(file, QStringLiteral("frmSettings"), QStringLiteral("txtCenter"), QString()));
    }

    // Opened again for another account while it is open, the dialog works
    // on that account throughout: what it shows is what Save writes.
    // The symbol box shows the shown account's own symbol, not the last one
    // saved for any account, and Save keeps it on this account.
    void symbolIsTheAccounts()
    {
        // a1 gets "$", b2 gets "*", and "*" is also stored as blockSymbol. The dialog on a1 must
        // show "$", and Save must leave b2's "*" alone.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblBankSettings SET symbol = ? WHERE AccAutokey = ?"), {QStringLiteral("$"), a1}).ok);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblBankSettings SET symbol = ? WHERE AccAutokey = ?"), {QStringLiteral("*"), b2}).ok);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("blockSymbol"), QStringLiteral("*"));
        frmSettings *d = openDialog();
        QVERIFY(d);
        QCOMPARE(d->accountKey(), a1);
        QCOMPARE(control<QLineEdit>(d, "txtSymb")->text(), QStringLiteral("$"));
        save(d);
        QTRY_VERIFY(gone());
        QCOMPARE(optionOf(a1, QStringLiteral("symbol")), QStringLiteral("$"));
        QCOMPARE(optionOf(b2, QStringLiteral("symbol")), QStringLiteral("*"));
    }

    void reopenedForAnotherAccount()
    {
        // The dialog opens on a1 showing Bold. The screen is then switched to "B-2" through its
        // menu index, and opening again returns the same dialog loaded for b2. That shows b2's
        // defaults, and an Italic chosen there is saved to b2 only.
        frmSettings *d = openDialog();
        QVERIFY(d);
        QCOMPARE(control<QComboBox>(d, "cmbSize")->currentText(), QStringLiteral("Bold"));
        frmMain *w = frmMain::existing();
        w->SelectAccountByMenuIndex(indexOf(QStringLiteral("B-2")));
        QCOMPARE(openDialog(), d);
        QCOMPARE(d->accountKey(), b2);
        QCOMPARE(control<QLabel>(d, "lblRef")->text(), QString::number(b2));
        QCOMPARE(control<QComboBox>(d, "cmbSize")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(control<QLineEdit>(d, "txtSymb")->text(), QStringLiteral("$"));
        pick(control<QComboBox>(d, "cmbSize"), QStringLiteral("Italic"));
        save(d);
        QTRY_VERIFY(gone());
        QCOMPARE(optionOf(b2, QStringLiteral("fontStyle")), QStringLiteral("Italic"));
        QCOMPARE(optionOf(a1, QStringLiteral("fontStyle")), QStringLiteral("Bold"));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs the private slots. The
// moc include provides the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(tst_frmSettings)
#include "tst_frmsettings.moc"
