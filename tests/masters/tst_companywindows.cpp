// The company list and editor: reached from "Company Details" for Admin only,
// the grid of every company, a new company with its first Admin login and
// password (asked twice, never empty, stored hashed), a change, an emptied
// name, Esc in both windows, and the rights checked by each handler.
#include "chequescreen.h"

#include "masters/mastersforms.h"
#include "base/passwords.h"
#include "base/settings.h"
#include "cheque/frmMain.h"
#include "masters/frmCompLst.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace fixture;

namespace {
// The refusal text shown when anyone but Admin reaches the company windows; onlyAdminOpensIt
// expects it once from the menu and once from each of the two OpenForm calls, three in all.
const QString kNoPermission = QStringLiteral("Sorry....No permission to access the Company Details");

// Counts every row of tblCompMain, active or not, so a company saved as inactive still counts; the
// tests expect 1 before anything is added.
int companyCount()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt();
}
} // namespace

class tst_CompanyWindows : public QObject
{
    Q_OBJECT

    Office office;

    // Clears the named box and then types key by key, so the widget's own key handling runs as it
    // would for a user; a line edit is looked for first, then a plain text box, and a name that
    // matches neither is skipped without failing.
    static void type(QWidget *w, const char *name, const QString &text)
    {
        if (auto *line = w->findChild<QLineEdit *>(QLatin1String(name))) {
            line->clear();
            QTest::keyClicks(line, text);
        } else if (auto *box = w->findChild<QPlainTextEdit *>(QLatin1String(name))) {
            box->clear();
            QTest::keyClicks(box, text);
        }
    }

private slots:
    // Registers the masters forms so OpenForm and openActive can build them from their names.
    void initTestCase() { RegisterMastersForms(); }

    void init() { QVERIFY(office.open()); }
    // Each test opens a fresh office and closes it here, then checks that no window is left open,
    // so a window leaked by one test fails that test and not a later one.
    void cleanup()
    {
        office.close();
        closeScreens();
        VerifyNoWindowLeftOpen();
    }

    void onlyAdminOpensIt()
    {
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        office.logInAs(QStringLiteral("User"));
        frmMain *screen = frmMain::instance();
        // Logged in as User, the menu item opens no list and adds the first refusal message.
        screen->menu()->item("CompDet")->trigger();
        QVERIFY(!frmCompLst::existing());
        // Reached by name, past the menu, it refuses all the same.
        QCOMPARE(OpenForm(QStringLiteral("frmCompLst"), nullptr, FormShow::Modeless), nullptr);
        QCOMPARE(OpenForm(QStringLiteral("frmCompany"), nullptr, FormShow::Modeless), nullptr);
        // All three attempts give the same refusal: the menu, then the list and the editor opened
        // by name.
        QCOMPARE(office.messages->texts(), QStringList(3, kNoPermission));

        office.logInAs(QStringLiteral("Admin"));
        screen->menu()->item("CompDet")->trigger();
        QVERIFY(frmCompLst::existing() && frmCompLst::existing()->isVisible());
        QCOMPARE(frmCompLst::existing()->windowTitle(), QStringLiteral("Company List"));

        // The list and editor check again in their own handlers.
        office.logInAs(QStringLiteral("User"));
        // Command3 is the list's add button; with the login switched to User while the list is
        // open, clicking it opens no editor and adds a fourth refusal.
        QTest::mouseClick(control<QPushButton>(frmCompLst::existing(), "Command3"), Qt::LeftButton);
        QVERIFY(!frmCompany::existing());
        QCOMPARE(office.messages->texts().size(), 4);
    }

    void newCompanyWithItsAdmin()
    {
        QWidget *list = openActive("frmCompLst");
        FlexGrid *fg = control<FlexGrid>(list, "FG");
        // Column 2 of the grid holds company names; at the start only Alpha is listed.
        QCOMPARE(column(fg, 2), QStringList{QStringLiteral("Alpha")});
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        frmCompany *editor = frmCompany::existing();
        QVERIFY(editor && editor->isVisible());
        // A new company starts with Check1 unchecked and the password box shown; an existing one
        // opens with Check1 checked and the password boxes hidden, as editAndEmptiedName checks.
        QVERIFY(!control<QCheckBox>(editor, "Check1")->isChecked());
        QVERIFY(control<QLineEdit>(editor, "txtPass1")->isVisible());

        type(editor, "TxtName", QStringLiteral("Beta"));
        type(editor, "txtAddress", QStringLiteral("1 High St"));
        // Return inside the address box starts a new line, which is stored as "\r\n": "1 High St",
        // Return, "Town" is read back as "1 High St\r\nTown".
        QTest::keyClick(control<QPlainTextEdit>(editor, "txtAddress"), Qt::Key_Return);
        QTest::keyClicks(control<QPlainTextEdit>(editor, "txtAddress"), QStringLiteral("Town"));
        type(editor, "txtPhone", QStringLiteral("555"));
        type(editor, "txtemail", QStringLiteral("b@example.com"));
        type(editor, "txtCName", QStringLiteral("Bea"));
        type(editor, "txtCPhone", QStringLiteral("556"));
        // Space turns Check1 on, and the company is stored with active "1".
        QTest::keyClick(control<QCheckBox>(editor, "Check1"), Qt::Key_Space);

        // The Admin's password: typed twice, the same, not empty.
        const QString passwordMessage = control<QLabel>(editor, "lbl2")->text();
        // Three failing pairs: both boxes empty, two values that differ only in case, and the
        // second box left empty. The two boxes must match exactly, case included, even though the
        // later login lookup ignores case.
        for (auto [first, second] : {std::pair{"", ""}, std::pair{"Pass1", "pass1"}, std::pair{"Pass1", ""}}) {
            type(editor, "txtPass1", QLatin1String(first));
            type(editor, "txtPass2", QLatin1String(second));
            QTest::mouseClick(control<QPushButton>(editor, "Command1"), Qt::LeftButton);
        }
        // Each failed try shows lbl2's text and keeps the editor open, and no company is added, so
        // the count stays at 1.
        QCOMPARE(office.messages->texts(), QStringList(3, passwordMessage));
        QCOMPARE(companyCount(), 1);
        QVERIFY(editor->isVisible());

        // The apostrophe checks that a quote in the password is saved and later matched like any
        // other character.
        type(editor, "txtPass1", QStringLiteral("Pass'1"));
        type(editor, "txtPass2", QStringLiteral("Pass'1"));
        QTest::mouseClick(control<QPushButton>(editor, "Command1"), Qt::LeftButton);
        // QTRY is used because the editor may close only after the event loop runs.
        QTRY_VERIFY(!frmCompany::existing());
        // A successful save adds no message, so the total stays at three.
        QCOMPARE(office.messages->texts().size(), 3);

        // value_or(0) turns a missing company into a failed beta > 0 check rather than an empty
        // optional being read.
        const qint32 beta = CompanyKeyByName(QStringLiteral("Beta")).value_or(0);
        QVERIFY(beta > 0);
        const SqlResult c = RunSql(QStringLiteral("SELECT fixedCode, address, phone, email, contactName, contactPhone, active "
                                                  "FROM tblCompMain WHERE compAutokey = ?"),
                                   {beta});
        QCOMPARE(c.first().values(), (QVariantList{12222, QStringLiteral("1 High St\r\nTown"), QStringLiteral("555"),
                                                   QStringLiteral("b@example.com"), QStringLiteral("Bea"),
                                                   QStringLiteral("556"), QStringLiteral("1")}));
        const SqlResult u = RunSql(QStringLiteral("SELECT username1, password1, userType, active, enteredOn FROM tblLogin "
                                                  "WHERE compautokey = ?"),
                                   {beta});
        QCOMPARE(u.count(), 1);
        QCOMPARE(u.first().text(0), QStringLiteral("Admin"));
        // The stored password must be a hash and must not contain the typed text.
        QVERIFY(IsPasswordHash(u.first().text(1)));
        QVERIFY(!u.first().text(1).contains(QStringLiteral("Pass")));
        QCOMPARE(u.first().text(2), QStringLiteral("Admin"));
        QCOMPARE(u.first().text(3), QStringLiteral("Yes"));
        // enteredOn is today's date in ISO form.
        QCOMPARE(u.first().text(4), QDate::currentDate().toString(Qt::ISODate));
        // The lookup matches "admin" and "PASS'1" against "Admin" and "Pass'1", so both the user
        // name and the password are compared without regard to case.
        QVERIFY(FindLoginUser(beta, QStringLiteral("admin"), QStringLiteral("PASS'1")));

        // The list shows it once it is active again.
        QTRY_COMPARE(column(fg, 2), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        // Column 1 numbers the rows from 1, column 3 keeps the address with its line break, and
        // column 5 shows the active flag as Yes or No.
        QCOMPARE(column(fg, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(fg->textMatrix(2, 3), QStringLiteral("1 High St\r\nTown"));
        QCOMPARE(column(fg, 5), (QStringList{QStringLiteral("Yes"), QStringLiteral("Yes")}));
    }

    // Check1 is left unchecked, so Gamma is saved inactive: the grid shows "No" and
    // ActiveCompanyNames leaves it out, yet its Admin login with password "g" is still created.
    void inactiveCompanyStillGetsItsAdmin()
    {
        QWidget *list = openActive("frmCompLst");
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        frmCompany *editor = frmCompany::existing();
        type(editor, "TxtName", QStringLiteral("Gamma"));
        type(editor, "txtPass1", QStringLiteral("g"));
        type(editor, "txtPass2", QStringLiteral("g"));
        QTest::mouseClick(control<QPushButton>(editor, "Command1"), Qt::LeftButton);
        QTRY_COMPARE(column(control<FlexGrid>(list, "FG"), 5), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        QVERIFY(!ActiveCompanyNames().value().contains(QStringLiteral("Gamma")));
        QVERIFY(FindLoginUser(CompanyKeyByName(QStringLiteral("Gamma")).value_or(0), QStringLiteral("Admin"), QStringLiteral("g")));
    }

    void editAndEmptiedName()
    {
        const qint32 beta = office.env->addCompany(QStringLiteral("Beta"));
        QWidget *list = openActive("frmCompLst");
        FlexGrid *fg = control<FlexGrid>(list, "FG");
        // Nothing chosen: Edit does nothing.
        QTest::mouseClick(control<QPushButton>(list, "Command2"), Qt::LeftButton);
        QVERIFY(!frmCompany::existing());

        // A double click on row 2 opens the editor for Beta as a child of the list, with its key
        // in lblref.
        doubleClickRow(fg, 2);
        frmCompany *editor = frmCompany::existing();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->parentWidget(), list);
        QCOMPARE(editor->lblref()->text(), QString::number(beta));
        QCOMPARE(control<QLineEdit>(editor, "TxtName")->text(), QStringLiteral("Beta"));
        QVERIFY(control<QCheckBox>(editor, "Check1")->isChecked());
        QVERIFY(!control<QLineEdit>(editor, "txtPass1")->isVisible());
        // The apostrophe in the name checks that a quote is saved and read back unchanged.
        type(editor, "TxtName", QStringLiteral("Beta O'Neil"));
        type(editor, "txtPhone", QStringLiteral("777"));
        // Space clears Check1, so the saved company becomes inactive.
        QTest::keyClick(control<QCheckBox>(editor, "Check1"), Qt::Key_Space);
        QTest::mouseClick(control<QPushButton>(editor, "Command1"), Qt::LeftButton);
        QTRY_VERIFY(!frmCompany::existing());
        std::optional<CompanyRecord> c = ReadCompany(beta);
        QCOMPARE(c->displayName, QStringLiteral("Beta O'Neil"));
        QCOMPARE(c->phone, QStringLiteral("777"));
        QVERIFY(!c->active);
        QCOMPARE(companyCount(), 2);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblLogin")).scalar().toInt(), 2); // no login added

        // A name emptied: the editor closes, the row stays.
        QVERIFY(activate(list));
        // A single click selects the row, and Edit (Command2) then opens the editor for it.
        clickRow(fg, 2);
        QTest::mouseClick(control<QPushButton>(list, "Command2"), Qt::LeftButton);
        editor = frmCompany::existing();
        // With the name emptied, Save closes the editor without writing anything: the phone typed
        // alongside it is dropped too, and no message is shown.
        type(editor, "TxtName", QString());
        type(editor, "txtPhone", QStringLiteral("000"));
        QTest::mouseClick(control<QPushButton>(editor, "Command1"), Qt::LeftButton);
        QTRY_VERIFY(!frmCompany::existing());
        QCOMPARE(ReadCompany(beta)->displayName, QStringLiteral("Beta O'Neil"));
        QCOMPARE(ReadCompany(beta)->phone, QStringLiteral("777"));
        QVERIFY(office.messages->seen.isEmpty());
    }

    void escapeClosesBoth()
    {
        QWidget *list = openActive("frmCompLst");
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        frmCompany *editor = frmCompany::existing();
        QVERIFY(activate(editor));
        // Its cancel button lies beyond the window's edge: only Esc reaches it.
        QPushButton *cancel = control<QPushButton>(editor, "Command2");
        // The check proves the button's geometry is not inside the editor's rectangle.
        QVERIFY(!editor->rect().contains(cancel->geometry()));
        type(editor, "TxtName", QStringLiteral("Delta"));
        // Esc from the name box closes the editor and drops the typed "Delta", so the count stays
        // at 1.
        QTest::keyClick(control<QLineEdit>(editor, "TxtName"), Qt::Key_Escape);
        QTRY_VERIFY(!frmCompany::existing());
        QCOMPARE(companyCount(), 1);
        QVERIFY(activate(list));
        // Esc in the grid closes the list itself.
        QTest::keyClick(control<FlexGrid>(list, "FG"), Qt::Key_Escape);
        QTRY_VERIFY(!frmCompLst::existing());
    }

    // Save on an untouched new editor closes it without a message, even though both password boxes
    // are empty; an empty name is handled before the password check that newCompanyWithItsAdmin
    // runs into.
    void emptyNameAddsNothing()
    {
        QWidget *list = openActive("frmCompLst");
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(frmCompany::existing(), "Command1"), Qt::LeftButton);
        QTRY_VERIFY(!frmCompany::existing());
        QCOMPARE(companyCount(), 1);
        QVERIFY(office.messages->seen.isEmpty());
    }
};

QTEST_MAIN(tst_CompanyWindows)
#include "tst_companywindows.moc"
