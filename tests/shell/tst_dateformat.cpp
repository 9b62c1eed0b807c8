/*
 * Tests the Change Date Format dialog, frmDate: which format its combo box shows on opening, and
 * where a confirmed format is written, namely the Settings/dFormat setting and the orient column
 * of the account's tblBankSettings row. Each test builds a fresh TestEnvironment with databases
 * and seeds settings rows for accounts 5 and 6. The dialog gets its account in one of three ways:
 * from a fake cheque screen registered as the "frmMain" opener, from an owner widget's MBankauto
 * property, or as a constructor argument. A MessageRecorder captures every message box so the test
 * can check what the user was told.
 */
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "shell/frmDate.h"
#include "widgets/forms.h"
#include "base/settings.h"
#include "base/state.h"
#include "widgets/theme.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
QString orientOf(int account)
{
    // Reads the row straight from the database, so the test sees what the dialog stored and not
    // what it shows.
    return RunSql(QStringLiteral("SELECT orient FROM tblBankSettings WHERE AccAutokey = ?"), {account}).scalar().toString();
}

QString storedDefault()
{
    // The last argument is what escapeStoresNothing expects when no format has been written.
    return ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("dFormat"),
                       QStringLiteral("<none>"));
}

void addSettingsRow(int account, const QString &orient)
{
    QVERIFY(InsertRow(QStringLiteral("tblBankSettings"),
                      {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("orient"), orient}})
                .ok);
}

// Stands in for the cheque screen: only its account key is read.
struct FakeChequeScreen {
    QWidget widget;
    explicit FakeChequeScreen(int key)
    {
        widget.setProperty("MBankauto", key);
        // The opener hands back this struct's own widget, so any frmDate built while it lives
        // finds the account in MBankauto.
        RegisterFormOpener(QStringLiteral("frmMain"), [this](QWidget *, FormShow) { return &widget; });
    }
    // Clearing the opener on destruction keeps later tests from being handed this struct's
    // destroyed widget.
    ~FakeChequeScreen() { RegisterFormOpener(QStringLiteral("frmMain"), {}); }
};
} // namespace

class tst_DateFormat : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void initTestCase() { InstallThrowingEndHandler(); }

    void change_data()
    {
        QTest::addColumn<int>("account");     // on the cheque screen; 0 = none
        QTest::addColumn<QString>("typed");   // empty: keep what the box shows
        QTest::addColumn<QString>("shown");   // box text on opening
        QTest::addColumn<QString>("stored");  // Settings/dFormat afterwards
        QTest::addColumn<QString>("orient5"); // orient of account 5 afterwards
        QTest::newRow("account's own format shown and kept") << 5 << "" << "MM-dd-yyyy" << "MM-dd-yyyy" << "MM-dd-yyyy";
        QTest::newRow("typed format stored as typed") << 5 << "yyyy/MM/dd" << "MM-dd-yyyy" << "yyyy/MM/dd" << "yyyy/MM/dd";
        // Account 6 has a row with an empty orient, so the box falls back to dd-MM-yyyy, and only
        // account 6's row takes the typed format.
        QTest::newRow("account without a format") << 6 << "dd-MMM-yyyy" << "dd-MM-yyyy" << "dd-MMM-yyyy" << "MM-dd-yyyy";
        // Account 7 has no settings row; the format still reaches the setting, and no row is
        // inserted for the account.
        QTest::newRow("account without settings row") << 7 << "d.M.yy" << "dd-MM-yyyy" << "d.M.yy" << "MM-dd-yyyy";
        // With no account the dialog warns while it is being built, yet Change still stores the
        // format it shows.
        QTest::newRow("no account") << 0 << "" << "dd-MM-yyyy" << "dd-MM-yyyy" << "MM-dd-yyyy";
    }
    void change()
    {
        QFETCH(int, account);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, orient5);

        TestEnvironment env;
        QVERIFY(env.createDatabases());
        addSettingsRow(5, QStringLiteral("MM-dd-yyyy"));
        // An empty orient is what makes account 6 show the fallback format.
        addSettingsRow(6, QString());
        FakeChequeScreen cheque(account);

        MessageRecorder messages;
        frmDate dlg;
        // The warning for a missing account comes from the constructor, before show.
        QCOMPARE(messages.texts(), account == 0 ? QStringList{QStringLiteral("First Select a bank and try again")}
                                                : QStringList{});
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Change Date Format"));
        auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("Combo1"));
        QCOMPARE(combo->currentText(), shown);
        if (!typed.isEmpty()) {
            // Selecting everything first makes the typed keys replace the shown format instead of
            // adding to it.
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), typed);
        }
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(storedDefault(), stored);
        QCOMPARE(orientOf(5), orient5);
        // Account 6's orient changes only in the row run for account 6; otherwise it stays empty.
        QCOMPARE(orientOf(6), account == 6 ? stored : QString());
        // Storing for account 7 must not create a row that was not there.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = 7")).scalar().toInt(), 0);
        QCOMPARE(messages.seen.size(), account == 0 ? 1 : 0);
    }

    void escapeStoresNothing()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        addSettingsRow(5, QStringLiteral("MM-dd-yyyy"));
        MessageRecorder messages;
        // The cheque screen as owner gives the account itself.
        QWidget owner;
        owner.setProperty("MBankauto", 5);
        // No fake opener is registered here, so the account reaches the dialog only through its
        // owner's property.
        frmDate dlg(&owner);
        dlg.show();
        auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("Combo1"));
        QCOMPARE(combo->currentText(), QStringLiteral("MM-dd-yyyy"));
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("yyyy-MM-dd"));
        // Escape comes before Change is clicked, so neither the setting nor the row may change.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(storedDefault(), QStringLiteral("<none>"));
        QCOMPARE(orientOf(5), QStringLiteral("MM-dd-yyyy"));
        QVERIFY(messages.seen.isEmpty());
    }

    // A failure while storing: the message of lbl1, and the dialog stays open.
    void failureKeepsDialogOpen()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        addSettingsRow(5, QStringLiteral("MM-dd-yyyy"));
        MessageRecorder messages;
        frmDate dlg(nullptr, 5);
        dlg.show();
        // The databases are closed only after the dialog has read its format, so the failure
        // happens while storing.
        CloseDatabases();
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{dlg.findChild<QLabel *>(QStringLiteral("lbl1"))->text()});
        QVERIFY(dlg.isVisible());
    }

    // Activation gives Change the window's background; its caption must stay
    // readable on it in every theme.
    void changeButtonReadableInEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        // One data row per theme, named after the theme.
        for (const QString &name : ThemeNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void changeButtonReadableInEveryTheme()
    {
        QFETCH(QString, theme);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // The theme is global state, set before the dialog is built and cleared at the end of the
        // test.
        ThemeName = theme;
        MessageRecorder messages;
        frmDate dlg(nullptr, 5);
        dlg.show();
        dlg.activateWindow();
        // The button takes the window's background only on activation, so the palette is read
        // after the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        const QPalette button = dlg.findChild<QPushButton *>(QStringLiteral("Command1"))->palette();
        QCOMPARE(button.color(QPalette::Button), ThemeColoursFor(theme).background);
        const double ratio = ContrastRatio(button.color(QPalette::ButtonText), button.color(QPalette::Button));
        // A contrast ratio of at least 4.5 to 1 between the caption and the button face counts as
        // readable.
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        ThemeName.clear();
    }

    void modalThroughOpener()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        addSettingsRow(5, QStringLiteral("dd-MMM-yyyy"));
        RegisterFormOpener(QStringLiteral("frmDate"), OpenDateFormatWindow);
        FakeChequeScreen cheque(5);
        MessageRecorder messages;
        QString shown;
        // The timer fires inside the modal loop that OpenForm starts, where the dialog is the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            shown = w->findChild<QComboBox *>(QStringLiteral("Combo1"))->currentText();
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        });
        // Blocks until the timer's click on Change closes the dialog.
        OpenForm(QStringLiteral("frmDate"), &cheque.widget, FormShow::Modal);
        QCOMPARE(shown, QStringLiteral("dd-MMM-yyyy"));
        QCOMPARE(storedDefault(), QStringLiteral("dd-MMM-yyyy"));
    }
};

QTEST_MAIN(tst_DateFormat)
#include "tst_dateformat.moc"
