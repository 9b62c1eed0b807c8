// The editors' Save where it must not lose what was typed: a row deleted
// meanwhile (account, payee, company) is said to be gone and the editor
// stays open; a payee name longer than the column is refused with a message,
// never cut short.
#include "officewindows.h"

#include "masters/mastersforms.h"
#include "masters/frmAccount.h"
#include "masters/frmAddParty.h"
#include "masters/frmCompLst.h"
#include "storage/payees.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace fixture;

class tst_EditorSaves : public QObject
{
    Q_OBJECT

    Office office;

private slots:
    // Registers the masters forms so OpenForm can build each editor from its name.
    void initTestCase() { RegisterMastersForms(); }

    void init() { QVERIFY(office.open()); }
    // Each test starts from a fresh office, and no window may be left open after it.
    void cleanup()
    {
        office.close();
        VerifyNoWindowLeftOpen();
    }

    // One row for each editor, given by form name; the test body picks the table, key column, name
    // box and save button from that name.
    void rowDeletedMeanwhile_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("account") << "frmAccount";
        QTest::newRow("payee") << "frmAddParty";
        QTest::newRow("company") << "frmCompany";
    }
    void rowDeletedMeanwhile()
    {
        QFETCH(QString, editor);
        // The editor is opened hidden and loaded directly from a row key, not through its list.
        QWidget *w = OpenForm(editor, nullptr, FormShow::Hidden);
        QVERIFY(w);
        QString table, keyColumn;
        // Account and payee save with Command2; the company editor uses Command1, set in its
        // branch below.
        const char *save = "Command2";
        const char *nameBox = nullptr;
        if (editor == QLatin1String("frmAccount")) {
            const qint32 key = addEditedAccount(office.company, QStringLiteral("abc"), QStringLiteral("001"));
            auto *e = qobject_cast<frmAccount *>(w);
            e->lblRef()->setText(QString::number(key));
            e->getDetails();
            table = QStringLiteral("tblAccount");
            keyColumn = QStringLiteral("ACCAutokey");
            nameBox = "txtBankName";
        } else if (editor == QLatin1String("frmAddParty")) {
            const qint32 key = AddPayee({0, office.company, QStringLiteral("Harbour"), true}).value();
            auto *e = qobject_cast<frmAddParty *>(w);
            e->setPayeeKey(key);
            e->getDetails();
            table = QStringLiteral("tblPartyName");
            keyColumn = QStringLiteral("partyAutokey");
            nameBox = "txtParty";
        } else {
            const qint32 key = office.env->addCompany(QStringLiteral("Beta"));
            auto *e = qobject_cast<frmCompany *>(w);
            e->lblref()->setText(QString::number(key));
            e->loadData();
            table = QStringLiteral("tblCompMain");
            keyColumn = QStringLiteral("compAutokey");
            save = "Command1";
            nameBox = "TxtName";
        }
        QVERIFY(activate(w));
        auto *name = control<QLineEdit>(w, nameBox);
        QVERIFY(name);
        name->setText(QStringLiteral("Changed Meanwhile"));
        const int before = RunSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).scalar().toInt();
        // Another workstation deletes the row.
        QVERIFY(RunSql(QStringLiteral("DELETE FROM %1 WHERE %2 = (SELECT MAX(%2) FROM %1)").arg(table, keyColumn)).ok);
        QTest::mouseClick(control<QPushButton>(w, save), Qt::LeftButton);
        // Exactly one message, which must say the row no longer exists; QVERIFY2 prints the actual
        // text if it does not.
        QCOMPARE(office.messages->seen.size(), 1);
        QVERIFY2(office.messages->seen.first().text.contains(QLatin1String("no longer exists")),
                 qPrintable(office.messages->seen.first().text));
        // The editor stays open with the typed name intact, and the save re-created nothing: the
        // count is one less than before the delete.
        QVERIFY(w->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Changed Meanwhile"));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).scalar().toInt(), before - 1);
    }

    // A pasted name of 300 characters is kept in the box and refused by
    // Save with a message, as the import refuses it; nothing is stored.
    void payeeNameTooLong()
    {
        // Opened modeless and made active so the pasted keys reach the box.
        QWidget *w = OpenForm(QStringLiteral("frmAddParty"), nullptr, FormShow::Modeless);
        QVERIFY(w && activate(w));
        const QString longName = QString(300, QLatin1Char('x'));
        auto *name = control<QLineEdit>(w, "txtParty");
        // Pasting with Ctrl+V goes through the box's own input handling; the test requires that
        // all 300 characters stay in it.
        QGuiApplication::clipboard()->setText(longName);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(name->text(), longName);
        QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton);
        // Save refuses with this exact message, the editor stays open and no payee row is written.
        QCOMPARE(office.messages->texts(), QStringList{QStringLiteral("The payee name is longer than 255 characters.")});
        QVERIFY(w->isVisible());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt(), 0);
        // 255 characters are stored whole.
        name->setText(QString(255, QLatin1Char('y')));
        // Earlier messages are cleared so the check below sees only what this save produces.
        office.messages->clear();
        QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton);
        QVERIFY(office.messages->seen.isEmpty());
        QCOMPARE(RunSql(QStringLiteral("SELECT length(partyname) FROM tblPartyName")).scalar().toInt(), 255);
    }
};

QTEST_MAIN(tst_EditorSaves)
#include "tst_editorsaves.moc"
