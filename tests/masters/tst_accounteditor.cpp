// The bank account editor: the label it forms, the row it writes on insert
// and update, its required fields and messages, Esc as Close, the company
// chosen by key, the rights check of Save and a failing insert.
#include "officewindows.h"

#include "masters/mastersforms.h"
#include "masters/frmAccount.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace fixture;

namespace {
// The one message the editor shows when Save finds the company, the bank code or the account
// number empty; requiredFields expects exactly this text and nothing else.
const QString kMissing = QStringLiteral("Choose the company and enter the bank code and the account number.");

// Every column comes back as text, so the tests compare keys and flags as strings, for example
// active as "1" or "0".
struct StoredAccount
{
    QString company, bankCode, bank, accNo, label, active, enteredBy, enteredOn;
};

// Reads the account row of that key, with its columns in the struct's order. When no row matches
// it returns a default struct, so every field is an empty QString.
StoredAccount stored(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT compAutokey, bankCode, Bank, AccNo, AccBank, active, enteredBy, "
                                              "enteredOn FROM tblAccount WHERE ACCAutokey = ?"),
                               {key});
    if (r.isEmpty())
        return {};
    const SqlRow &row = r.first();
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6), row.text(7)};
}

// Counts the rows of every company. Because each test starts from a fresh database, a count of 0
// or 1 shows whether a save reached the table.
int accountCount()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblAccount")).scalar().toInt();
}
} // namespace

// Each test gets a fresh Office from init. cleanup closes every window and then checks that none
// was left open, so a test that leaves an editor up fails itself and not the next test.
class tst_AccountEditor : public QObject
{
    Q_OBJECT

    Office office;

    // With key 0 the editor is empty, as for a new account. With a key, it is loaded before it is
    // shown.
    frmAccount *openEditor(qint32 key = 0)
    {
        // The form is opened hidden. The cast gives nullptr if the registered form is not a
        // frmAccount, and every later step is then skipped.
        QWidget *w = OpenForm(QStringLiteral("frmAccount"), nullptr, FormShow::Hidden);
        auto *editor = qobject_cast<frmAccount *>(w);
        // The key is written to lblRef before getDetails runs, because getDetails fills the fields
        // from the key found there (see missingAccountKeepsFields).
        if (editor && key) {
            editor->lblRef()->setText(QString::number(key));
            editor->getDetails();
        }
        // The editor is shown only after it is loaded. activate waits until it is the active
        // window, so the later keystrokes and clicks reach it.
        if (editor)
            activate(editor);
        return editor;
    }

    // Types as a user would. An empty company leaves the drop-down as it is, which is how an
    // existing account is edited without choosing the company again.
    static void fill(frmAccount *e, const QString &company, const QString &code, const QString &bank,
                     const QString &number)
    {
        if (!company.isEmpty())
            QVERIFY(chooseItem(control<QComboBox>(e, "cmbComp"), company));
        // Each field is cleared first because keyClicks appends. Typing "abc" into a loaded "ABC"
        // would otherwise give "ABCabc".
        for (auto [name, text] : {std::pair{"txtBcode", code}, std::pair{"txtBankName", bank}, std::pair{"txtAccNo", number}}) {
            control<QLineEdit>(e, name)->clear();
            QTest::keyClicks(control<QLineEdit>(e, name), text);
        }
    }

private slots:
    // The masters forms are registered once for the whole run. The Office fixture registers the
    // program's own windows on each open.
    void initTestCase() { RegisterMastersForms(); }

    void init() { QVERIFY(office.open()); }
    void cleanup()
    {
        office.close();
        VerifyNoWindowLeftOpen();
    }

    void newAccountThenChange()
    {
        frmAccount *e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Create Bank Account"));
        QVERIFY(control<QCheckBox>(e, "Check1")->isChecked());
        QCOMPARE(control<QComboBox>(e, "cmbComp")->currentText(), QString());
        fill(e, QStringLiteral("Alpha"), QStringLiteral("abc"), QString(), QStringLiteral("00123"));
        // Taken a second early; the check below allows one more second. A save near a clock tick
        // therefore still passes, while a wrong or missing time fails.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        // QTRY polls while the event loop runs, so a close that finishes after the click is still
        // seen.
        QTRY_VERIFY(!frmAccount::existing());
        QVERIFY(office.messages->seen.isEmpty());

        // The label is the upper-cased code, a dash and the number as typed: "abc" and "00123"
        // give "ABC-00123", keeping the leading zeros.
        const qint32 key = GetAccountKey(QStringLiteral("ABC-00123")).value();
        QVERIFY(key > 0);
        StoredAccount a = stored(key);
        QCOMPARE(a.company, QString::number(office.company));
        QCOMPARE(a.bankCode, QStringLiteral("ABC"));
        QCOMPARE(a.bank, QString());
        QCOMPARE(a.accNo, QStringLiteral("00123"));
        QCOMPARE(a.active, QStringLiteral("1"));
        QCOMPARE(a.enteredBy, QString::number(office.admin));
        // On insert the time is stored to the second. After the update below it is compared with
        // the date alone.
        const QDateTime entered = QDateTime::fromString(a.enteredOn, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(entered.isValid() && entered >= before.addSecs(-1), qPrintable(a.enteredOn));

        // Changed with a lower-case code: the same code and label; the date alone.
        e = openEditor(key);
        QCOMPARE(control<QComboBox>(e, "cmbComp")->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(control<QLineEdit>(e, "txtBcode")->text(), QStringLiteral("ABC"));
        QCOMPARE(control<QLineEdit>(e, "txtAccNo")->text(), QStringLiteral("00123"));
        // The code is typed in lower case again, and a bank name is given this time.
        fill(e, QString(), QStringLiteral("abc"), QStringLiteral("First Bank"), QStringLiteral("00123"));
        // Space unticks Check1, which starts ticked, so the update must store active as "0".
        QTest::keyClick(control<QCheckBox>(e, "Check1"), Qt::Key_Space);
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        QTRY_VERIFY(!frmAccount::existing());
        a = stored(key);
        QCOMPARE(a.label, QStringLiteral("ABC-00123"));
        QCOMPARE(a.bank, QStringLiteral("First Bank"));
        QCOMPARE(a.active, QStringLiteral("0"));
        QCOMPARE(a.enteredOn, QDate::currentDate().toString(Qt::ISODate));

        // Another code or number gives another label; the register keeps the old text.
        e = openEditor(key);
        fill(e, QString(), QStringLiteral("xy"), QStringLiteral("First Bank"), QStringLiteral("9"));
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        // The count stays 1, so a changed label updates the same row and does not insert another.
        QTRY_COMPARE(stored(key).label, QStringLiteral("XY-9"));
        QCOMPARE(accountCount(), 1);
    }

    void requiredFields_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no company") << "" << "abc" << "1" << false;
        QTest::newRow("no bank code") << "Alpha" << "" << "1" << false;
        QTest::newRow("no account number") << "Alpha" << "abc" << "" << false;
        // A single space in the code and in the number passes the required check and is stored.
        QTest::newRow("blanks count as filled") << "Alpha" << " " << " " << true;
    }

    void requiredFields()
    {
        QFETCH(QString, company);
        QFETCH(QString, code);
        QFETCH(QString, number);
        QFETCH(bool, stored);
        frmAccount *e = openEditor();
        fill(e, company, code, QString(), number);
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        // Runs the pending deferred deletions. If the save closed the editor, existing() then no
        // longer returns it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(accountCount(), stored ? 1 : 0);
        QCOMPARE(office.messages->texts(), stored ? QStringList() : QStringList{kMissing});
        // After a refused save the editor stays, keeping the single message and the typed text.
        QCOMPARE(bool(frmAccount::existing()), !stored);
        if (!stored)
            QVERIFY(e->isVisible());
    }

    void escapeClosesWithoutStoring()
    {
        // A new account and a change to a stored one: Esc stores neither.
        frmAccount *e = openEditor();
        // Esc is pressed in a line edit, not on the form, and still acts as Close.
        fill(e, QStringLiteral("Alpha"), QStringLiteral("abc"), QString(), QStringLiteral("7"));
        QTest::keyClick(control<QLineEdit>(e, "txtAccNo"), Qt::Key_Escape);
        QTRY_VERIFY(!frmAccount::existing());
        QVERIFY(office.messages->texts().isEmpty());
        QCOMPARE(accountCount(), 0);

        e = openEditor();
        fill(e, QStringLiteral("Alpha"), QStringLiteral("abc"), QString(), QStringLiteral("7"));
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        // The key is looked up by the label the save formed, "abc" and "7" giving "ABC-7".
        const qint32 key = GetAccountKey(QStringLiteral("ABC-7")).value();
        QVERIFY(key > 0);
        QTRY_VERIFY(!frmAccount::existing());
        e = openEditor(key);
        fill(e, QString(), QStringLiteral("xyz"), QString(), QStringLiteral("8"));
        QTest::keyClick(control<QLineEdit>(e, "txtAccNo"), Qt::Key_Escape);
        QTRY_VERIFY(!frmAccount::existing());
        // The typed "xyz" and "8" never reached the row.
        QCOMPARE(stored(key).label, QStringLiteral("ABC-7"));
    }

    void closeStoresNothing()
    {
        frmAccount *e = openEditor();
        fill(e, QStringLiteral("Alpha"), QStringLiteral("abc"), QString(), QStringLiteral("1"));
        QTest::mouseClick(control<QPushButton>(e, "Command1"), Qt::LeftButton);
        QTRY_VERIFY(!frmAccount::existing());
        QCOMPARE(accountCount(), 0);
        // A new editor starts empty.
        e = openEditor();
        QCOMPARE(control<QLineEdit>(e, "txtBcode")->text(), QString());
        // A fresh editor opened after Close shows neither the old fields nor the old key.
        QCOMPARE(e->lblRef()->text(), QString());
    }

    void sameLabelTwiceAndOtherCompanies()
    {
        // Every company is offered (an inactive one and a name with an
        // apostrophe too); the account goes to the company chosen.
        const qint32 other = office.env->addCompany(QStringLiteral("O'Brien & Sons"));
        // The second company is made inactive. The count of 2 below shows that inactive companies
        // are still offered.
        RunSql(QStringLiteral("UPDATE tblCompMain SET active = '0' WHERE compAutokey = ?"), {other});
        addEditedAccount(office.company, QStringLiteral("ABC"), QStringLiteral("1"));
        frmAccount *e = openEditor();
        QCOMPARE(control<QComboBox>(e, "cmbComp")->count(), 2);
        fill(e, QStringLiteral("O'Brien & Sons"), QStringLiteral("abc"), QString(), QStringLiteral("1"));
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        QTRY_VERIFY(!frmAccount::existing());
        // Ordered by key, so row 1 is the newer insert. Two rows with "ABC-1" show that the label
        // need not be unique across companies.
        const SqlResult r = RunSql(QStringLiteral("SELECT compAutokey FROM tblAccount WHERE AccBank = 'ABC-1' ORDER BY ACCAutokey"));
        QCOMPARE(r.count(), 2);
        QCOMPARE(r.rows.at(1).at(0).toInt(), other);
    }

    void missingAccountKeepsFields()
    {
        frmAccount *e = openEditor();
        fill(e, QStringLiteral("Alpha"), QStringLiteral("abc"), QString(), QStringLiteral("1"));
        // No account exists yet in this test, so key 4711 finds none.
        e->lblRef()->setText(QStringLiteral("4711"));
        e->getDetails();
        QCOMPARE(control<QLineEdit>(e, "txtBcode")->text(), QStringLiteral("abc"));
        QCOMPARE(control<QComboBox>(e, "cmbComp")->currentText(), QStringLiteral("Alpha"));
        // Saving a change of an account that is gone writes nothing, says
        // so, and keeps the editor with what was typed.
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        // Saving against that key shows one message and stores nothing, because the count stays 0.
        QCOMPARE(office.messages->seen.size(), 1);
        QVERIFY(office.messages->seen.first().text.contains(QLatin1String("no longer exists")));
        QVERIFY(frmAccount::existing() && e->isVisible());
        QCOMPARE(control<QLineEdit>(e, "txtBcode")->text(), QStringLiteral("abc"));
        QCOMPARE(accountCount(), 0);
    }

    void userMayNotSave()
    {
        frmAccount *e = openEditor();
        fill(e, QStringLiteral("Alpha"), QStringLiteral("abc"), QString(), QStringLiteral("1"));
        // The session changes after the fields are filled, so the rights check happens at Save and
        // not when the editor opens.
        office.logInAs(QStringLiteral("User"));
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        // The expected text ends in two spaces, and the comparison is exact.
        QCOMPARE(office.messages->texts(), QStringList{QStringLiteral("Access denied  ")});
        QCOMPARE(accountCount(), 0);
        QVERIFY(e->isVisible());
    }

    // Every company name shows whole: "Default Company" (once cut) and the
    // others in the closed list, a name longer than the window allows in
    // the drop-down.
    void companyNamesShowWhole()
    {
        const QString longName = QStringLiteral("Northern Lights General Trading and Contracting Company W.L.L.");
        for (const QString &name : {QStringLiteral("Default Company"), longName})
            QVERIFY(office.env->addCompany(name) > 0);
        frmAccount *e = openEditor();
        auto *box = control<QComboBox>(e, "cmbComp");
        QVERIFY(box->findText(QStringLiteral("Default Company")) >= 0);
        // The option is built as the combo box paints itself, so subControlRect gives the real
        // text field. Two pixels are kept back as a margin.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i) {
            const QString name = box->itemText(i);
            if (name == longName)
                continue;
            QVERIFY2(box->fontMetrics().horizontalAdvance(name) <= field.width() - 2, qPrintable(name));
        }
        // Waits for the layout so that the drop-down lies inside the window before the popup
        // opens.
        QTRY_VERIFY(box->geometry().right() < e->width()); // once the layout has run
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        // The widest entry's text and margins fit the list.
        QCOMPARE(list->sizeHintForColumn(0), list->sizeHintForIndex(list->model()->index(box->findText(longName), 0)).width());
        QVERIFY(list->viewport()->width() >= list->sizeHintForColumn(0));
        box->hidePopup();
    }

    void failingInsertKeepsEntries()
    {
        frmAccount *e = openEditor();
        fill(e, QStringLiteral("Alpha"), QStringLiteral("abc"), QString(), QStringLiteral("1"));
        // With the table renamed the insert fails. The message must start with the fixed text and
        // a CRLF, and must also name the table.
        QVERIFY(RunSql(QStringLiteral("ALTER TABLE tblAccount RENAME TO tblAccountAway")).ok);
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        QCOMPARE(office.messages->seen.size(), 1);
        QVERIFY2(office.messages->seen.first().text.startsWith(QStringLiteral("The account could not be saved.\r\n")),
                 qPrintable(office.messages->seen.first().text));
        QVERIFY(office.messages->seen.first().text.contains(QStringLiteral("tblAccount")));
        QVERIFY(e->isVisible());
        QCOMPARE(control<QLineEdit>(e, "txtBcode")->text(), QStringLiteral("abc"));
        // Once the table is back the same entries save.
        QVERIFY(RunSql(QStringLiteral("ALTER TABLE tblAccountAway RENAME TO tblAccount")).ok);
        // The same entries, unchanged since the failed attempt, now save and close the editor.
        QTest::mouseClick(control<QPushButton>(e, "Command2"), Qt::LeftButton);
        QTRY_VERIFY(!frmAccount::existing());
        QCOMPARE(accountCount(), 1);
    }
};

// QTEST_MAIN creates the application and runs each slot in declaration order, with init before
// each test and cleanup after it.
QTEST_MAIN(tst_AccountEditor)
#include "tst_accounteditor.moc"
