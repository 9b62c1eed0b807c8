// The header bar: words language, Russian currency word, move-payee-right
// flag, copies per print of the account, stretching, and its menu.
#include "chequescreen.h"

#include "base/settings.h"
#include "base/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace fixture;

// Each test slot runs between init and cleanup, so every test gets fresh databases and a recorder,
// and none of them sees screens or windows left over from another test.
class tst_HeaderBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Kept for the whole test, and reset in cleanup before the environment it was made after.
    std::unique_ptr<MessageRecorder> messages;
    // The settings name under which the Russian currency word and the copies per print are stored;
    // the words language and the Arab flag go under ExecutableSettingsName() instead.
    const QString App = QStringLiteral("Vellumo");

    // Chooses an item as a user does from the list; setCurrentIndex alone never emits activated,
    // so the signal is emitted by hand for the screen's handlers to react.
    static void pick(QComboBox *box, const QString &item)
    {
        const int i = box->findText(item);
        // QVERIFY returns from pick only: a missing item marks the test failed, but the calling
        // slot goes on.
        QVERIFY(i >= 0);
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // Every test needs the databases, so a failure here stops the test before any screen
        // loads.
        QVERIFY(env->createDatabases());
        // The cheque screen asks for the settings window at first load; this
        // test has none registered, which is said in a message.
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // Screens close while the recorder and environment still exist; the final check then
        // proves nothing else stayed open.
        closeScreens();
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // With nothing stored, English is chosen, the currency box is hidden yet already holds руб,
    // the move-payee-right flag is 0, and the title is empty.
    void firstStartDefaults()
    {
        frmFoil *foil = frmFoil::instance();
        QCOMPARE(WordsLanguage, QStringLiteral("English"));
        QCOMPARE(control<QComboBox>(foil, "cmbALang")->currentText(), QStringLiteral("English"));
        QVERIFY(control<QComboBox>(foil, "cmbRuss")->isHidden());
        QCOMPARE(control<QComboBox>(foil, "cmbRuss")->currentText(), QStringLiteral("руб"));
        // Both sides are cast to qint16 so QCOMPARE sees one type whatever the getter returns.
        QCOMPARE(qint16(frmFoil::existing()->movePayeeRight()), qint16(0));
        QVERIFY(control<QCheckBox>(foil, "chkArab")->isHidden() && control<QLineEdit>(foil, "txtNo")->isHidden());
        QVERIFY(foil->windowTitle().isEmpty());
    }

    // Each pick is written at once: Russian shows the currency box, the currency goes under App,
    // Arabic hides the box and stores the flag "1", and English stores "0".
    void pickingLanguages()
    {
        frmFoil *foil = frmFoil::instance();
        const QString exe = ExecutableSettingsName();
        pick(control<QComboBox>(foil, "cmbALang"), QStringLiteral("Russian"));
        QCOMPARE(WordsLanguage, QStringLiteral("Russian"));
        QVERIFY(!control<QComboBox>(foil, "cmbRuss")->isHidden());
        QCOMPARE(ReadSetting(exe, QStringLiteral("lang"), QStringLiteral("amtLang")), QStringLiteral("Russian"));
        pick(control<QComboBox>(foil, "cmbRuss"), QStringLiteral("евр"));
        QCOMPARE(ReadSetting(App, QStringLiteral("Lang"), QStringLiteral("Russ")), QStringLiteral("евр"));

        pick(control<QComboBox>(foil, "cmbALang"), QStringLiteral("Arabic"));
        QVERIFY(control<QComboBox>(foil, "cmbRuss")->isHidden());
        QCOMPARE(qint16(frmFoil::existing()->movePayeeRight()), qint16(1));
        QCOMPARE(ReadSetting(exe, QStringLiteral("sec"), QStringLiteral("Arab")), QStringLiteral("1"));
        QCOMPARE(ReadSetting(exe, QStringLiteral("lang"), QStringLiteral("amtLang")), QStringLiteral("Arabic"));
        pick(control<QComboBox>(foil, "cmbALang"), QStringLiteral("English"));
        QCOMPARE(qint16(frmFoil::existing()->movePayeeRight()), qint16(0));
        QCOMPARE(ReadSetting(exe, QStringLiteral("sec"), QStringLiteral("Arab")), QStringLiteral("0"));

        // The choices come back at the next start.
        pick(control<QComboBox>(foil, "cmbALang"), QStringLiteral("Russian"));
        // Closing the screens and clearing the global forces instance() to build a new screen that
        // must read the stored Russian and евр back.
        closeScreens();
        WordsLanguage.clear();
        foil = frmFoil::instance();
        QCOMPARE(WordsLanguage, QStringLiteral("Russian"));
        QCOMPARE(control<QComboBox>(foil, "cmbRuss")->currentText(), QStringLiteral("евр"));
        QVERIFY(!control<QComboBox>(foil, "cmbRuss")->isHidden());
    }

    void typingChangesNoLanguage()
    {
        frmFoil *foil = frmFoil::instance();
        foil->show();
        foil->activateWindow();
        // Key clicks only reach the line edit once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(foil));
        QLineEdit *edit = control<QComboBox>(foil, "cmbALang")->lineEdit();
        edit->setFocus();
        // A typed letter stays a letter: nothing completes it to a language.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("a"));
        // The text stays "a" as typed, and neither the Arab box nor the flag follows it.
        QCOMPARE(control<QComboBox>(foil, "cmbALang")->currentText(), QStringLiteral("a"));
        QVERIFY(!control<QCheckBox>(foil, "chkArab")->isChecked());
        QCOMPARE(qint16(frmFoil::existing()->movePayeeRight()), qint16(0));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("R"));
        // The currency box follows the text as typed, hidden after "R" and shown once "Russian" is
        // complete, even though no language is chosen.
        QVERIFY(control<QComboBox>(foil, "cmbRuss")->isHidden());
        QTest::keyClicks(edit, QStringLiteral("ussian"));
        QVERIFY(!control<QComboBox>(foil, "cmbRuss")->isHidden());
        // Enter (as leaving the box) after typing picks nothing.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(WordsLanguage, QStringLiteral("English"));
        // The "unset" default tells a missing key apart from a stored empty value.
        QCOMPARE(ReadSetting(ExecutableSettingsName(), QStringLiteral("lang"), QStringLiteral("amtLang"), QStringLiteral("unset")),
                 QStringLiteral("unset"));
        control<QComboBox>(foil, "cmbRuss")->lineEdit()->setFocus();
        control<QComboBox>(foil, "cmbRuss")->lineEdit()->clear();
        // insert puts the Cyrillic text in directly, without key events for each letter.
        control<QComboBox>(foil, "cmbRuss")->lineEdit()->insert(QStringLiteral("дол"));
        QTest::keyClick(control<QComboBox>(foil, "cmbRuss")->lineEdit(), Qt::Key_Return);
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Lang"), QStringLiteral("Russ"), QStringLiteral("unset")),
                 QStringLiteral("unset"));
        // Activate puts the chosen language back, and the flag from its setting.
        HeaderBarProbe::Form_Activate(foil);
        // Activation restores the chosen English over the typed "Russian" and hides the currency
        // box again.
        QCOMPARE(control<QComboBox>(foil, "cmbALang")->currentText(), QStringLiteral("English"));
        QVERIFY(control<QComboBox>(foil, "cmbRuss")->isHidden());
        // The flag is written straight into the settings; the next activation takes it from there,
        // although English stays chosen.
        WriteSetting(ExecutableSettingsName(), QStringLiteral("sec"), QStringLiteral("Arab"), QStringLiteral("1"));
        HeaderBarProbe::Form_Activate(foil);
        QCOMPARE(qint16(frmFoil::existing()->movePayeeRight()), qint16(1));
    }

    // Columns are the stored text, the copies the screen uses, and what the key holds afterwards;
    // for example "2.5" rounds half to even to 2 and is left as it was, while "abc", empty, "0"
    // and "40000" give 1 and are rewritten as "1".
    void copiesPerPrint_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("three") << QStringLiteral("3") << 3 << QStringLiteral("3");
        QTest::newRow("not a number") << QStringLiteral("abc") << 1 << QStringLiteral("1");
        QTest::newRow("empty") << QString(QLatin1String("")) << 1 << QStringLiteral("1");
        QTest::newRow("half to even") << QStringLiteral("2.5") << 2 << QStringLiteral("2.5");
        QTest::newRow("zero prints nothing") << QStringLiteral("0") << 1 << QStringLiteral("1");
        QTest::newRow("too large") << QStringLiteral("40000") << 1 << QStringLiteral("1");
        // Nothing stored and the box already shows "1": the box does not change, nothing is stored.
        QTest::newRow("none stored") << QString() << 1 << QStringLiteral("unset");
    }
    // The copies key is the header title itself, with its two trailing spaces, which both labels
    // must show exactly.
    void copiesPerPrint()
    {
        QFETCH(QString, stored);
        QFETCH(int, copies);
        QFETCH(QString, storedAfter);
        const int company = env->addCompany(QStringLiteral("Alpha"));
        // The session's company must be the new one for the screen to find account A-1.
        SetSession(CurrentSession().withCompany(company));
        const int acc = addAccount(company, QStringLiteral("A-1"), QStringLiteral("Able"), QStringLiteral("1"));
        addLayout(acc);
        addOptions(acc);
        const QString title = QStringLiteral("Able (1)  ");
        if (!stored.isNull())
            WriteSetting(App, QStringLiteral("Print"), title, stored);
        auto *w = new frmMain;
        // Loading the cheque screen also creates the foil that existing() returns below.
        ChequeScreenProbe::Form_Load(w);
        QCOMPARE(control<QLabel>(frmFoil::existing(), "Label1")->text(), title);
        QCOMPARE(control<QLabel>(frmFoil::existing(), "Label3")->text(), title);
        QCOMPARE(frmFoil::existing()->copiesPerPrint(), copies);
        QCOMPARE(ReadSetting(App, QStringLiteral("Print"), title, QStringLiteral("unset")), storedAfter);
    }

    // With no account to show, the title reads "Not Found  " and the copies still come from that
    // title's own key.
    void notFoundTitleKeepsItsOwnCopies()
    {
        WriteSetting(App, QStringLiteral("Print"), QStringLiteral("Not Found  "), QStringLiteral("2"));
        auto *w = new frmMain;
        ChequeScreenProbe::Form_Load(w);
        w->showFoil();
        QCOMPARE(control<QLabel>(frmFoil::existing(), "Label1")->text(), QStringLiteral("Not Found  "));
        QCOMPARE(qint16(frmFoil::existing()->copiesPerPrint()), qint16(2));
    }

    void totalsLineFollowsStatus()
    {
        auto *w = new frmMain;
        ChequeScreenProbe::Form_Load(w);
        // One status text feeds both the screen's Label8 and the foil's lblTot.
        ChequeScreenProbe::SetStatusText(w, QStringLiteral("Today: 1,250.00"));
        QCOMPARE(control<QLabel>(w, "Label8")->text(), QStringLiteral("Today: 1,250.00"));
        QCOMPARE(control<QLabel>(frmFoil::existing(), "lblTot")->text(), QStringLiteral("Today: 1,250.00"));
    }

    // A long total shows whole on its own line, clear of the language row.
    void longTotalShowsWhole()
    {
        frmFoil *foil = frmFoil::instance();
        foil->show();
        auto *total = control<QLabel>(foil, "lblTot");
        // The text has to fit the label's contents in both width and height, lie inside the foil,
        // and overlap none of the language row's widgets.
        foil->setTotals(QStringLiteral("Total Amount On 14 Dec 2026 988062.40"));
        const QFontMetrics metrics = total->fontMetrics();
        QVERIFY(metrics.horizontalAdvance(total->text()) <= total->contentsRect().width());
        QVERIFY(metrics.height() <= total->contentsRect().height());
        QVERIFY(foil->rect().contains(total->geometry()));
        for (const char *name : {"Label7", "cmbALang", "cmbRuss", "Image1", "Label4"})
            QVERIFY2(!total->geometry().intersects(control<QWidget>(foil, name)->geometry()), name);
        for (const char *name : {"Label7", "cmbALang"})
            QVERIFY2(foil->rect().contains(control<QWidget>(foil, name)->geometry()), name);
    }

    void resizeStretches()
    {
        frmFoil *foil = frmFoil::instance();
        foil->show();
        // 600 pixels is 9000 twips, so one pixel is 15 twips here.
        foil->resize(600, 80); // 9000 twips wide
        QCOMPARE(control<QLabel>(foil, "Label1")->width(), 600);
        QCOMPARE(control<QLabel>(foil, "Label4")->width(), 600);
        // Image1 should sit at 7000 twips, 7000 / 15 ≈ 466.7 pixels; one pixel of slack allows for
        // rounding.
        QVERIFY(std::abs(control<QLabel>(foil, "Image1")->x() - 7000 / 15.0) <= 1);
    }

    // A right click on either label, the image or the foil's bare area pops up the bank submenu,
    // and a left click pops up nothing.
    void rightClickOpensScreenMenu()
    {
        auto *w = new frmMain;
        ChequeScreenProbe::Form_Load(w);
        w->show();
        frmFoil *foil = frmFoil::existing();
        QVERIFY(foil && foil->isVisible());
        w->menu()->item("ext")->setEnabled(false);
        for (QWidget *target : std::initializer_list<QWidget *>{control<QLabel>(foil, "Label1"), control<QLabel>(foil, "lblTot"), control<QLabel>(foil, "Image1"), foil}) {
            // catchPopup returns the menu that popped up while the lambda ran, or null when none
            // did.
            QMenu *m = catchPopup([&] { QTest::mouseClick(target, Qt::RightButton, {}, QPoint(3, 3)); });
            QVERIFY2(m == w->menu()->submenu("bank"), qPrintable(target->objectName()));
            QVERIFY(!w->menu()->item("ext")->isEnabled()); // Exit is left as it was
            QVERIFY(!catchPopup([&] { QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3)); }));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init and cleanup around
// each one.
QTEST_MAIN(tst_HeaderBar)
#include "tst_headerbar.moc"
