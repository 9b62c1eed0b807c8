// The account list in both modes: reached from the cheque screen's menu for
// management, opened by name as the layout designer opens it for picking;
// the grid and its "Show All" setting, the search list, Select, Find, Edit,
// Add New, the double-click, the restored row and the Bank menu rebuilt on Close.
#include "chequescreen.h"

#include "masters/mastersforms.h"
#include "cheque/frmMain.h"
#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "base/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace fixture;

namespace {
QString showAllSetting()
{
    return ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("SecShow"), QStringLiteral("Key"), QStringLiteral("<none>"));
}

QStringList bankMenu(frmMain *screen)
{
    QStringList labels;
    for (int i = 2; i <= screen->menu()->banknameCount(); ++i)
        labels << screen->menu()->bankname(i)->text();
    return labels;
}

QStringList searchItems(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}
} // namespace

class tst_AccountList : public QObject
{
    Q_OBJECT

    Office office;
    qint32 dena = 0, able = 0, cody = 0, idle = 0;

    // Management mode, as the cheque screen's "Create Bank Accounts" opens it.
    QWidget *openFromMenu(frmMain *screen)
    {
        screen->menu()->item("createacc")->trigger();
        QWidget *list = frmAccList::existing();
        if (list && !activate(list))
            qWarning("account list not active");
        return list;
    }

    // Picker mode, step by step as the layout designer opens it; `act`
    // runs while the list is up modally.
    QWidget *openPicker(QWidget *owner, const std::function<void(QWidget *)> &act)
    {
        PickedAccountKey = 0;
        QWidget *list = OpenForm(QStringLiteral("frmAccList"), owner, FormShow::Hidden);
        list->setWindowTitle(list->windowTitle() + QStringLiteral("- Select a Bank"));
        control<QPushButton>(list, "Command2")->setEnabled(false);
        control<QPushButton>(list, "Command3")->setEnabled(false);
        whileModal("frmAccList", act, [owner] { OpenForm(QStringLiteral("frmAccList"), owner, FormShow::Modal); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return list;
    }

    static FlexGrid *grid(QWidget *list) { return control<FlexGrid>(list, "FG"); }

private slots:
    void initTestCase() { RegisterMastersForms(); }

    void init()
    {
        QVERIFY(office.open());
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        dena = addEditedAccount(office.company, QStringLiteral("DENA"), QStringLiteral("4"));
        able = addEditedAccount(office.company, QStringLiteral("ABLE"), QStringLiteral("1"));
        idle = addEditedAccount(office.company, QStringLiteral("BURY"), QStringLiteral("2"), false);
        cody = addEditedAccount(office.company, QStringLiteral("CODY"), QStringLiteral("3"));
        addEditedAccount(office.env->addCompany(QStringLiteral("Beta")), QStringLiteral("ZED"), QStringLiteral("9"));
        for (qint32 key : {dena, able, cody})
            addBareLayout(key);
    }
    void cleanup()
    {
        office.close();
        closeScreens();
        VerifyNoWindowLeftOpen();
    }

    void managementFromTheMenu()
    {
        frmMain *screen = frmMain::instance();
        QWidget *list = openFromMenu(screen);
        QVERIFY(list);
        QCOMPARE(list->parentWidget(), screen);
        QCOMPARE(list->windowTitle(), QStringLiteral("Account List"));
        QVERIFY(!control<QPushButton>(list, "Command4")->isEnabled());
        QVERIFY(control<QPushButton>(list, "Command2")->isEnabled());
        // All accounts of the company by bank code, numbered in that order.
        QVERIFY(control<QCheckBox>(list, "chkAll")->isChecked());
        QCOMPARE(column(grid(list), 2), (QStringList{"ABLE", "BURY", "CODY", "DENA"}));
        QCOMPARE(column(grid(list), 1), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(grid(list), 0), (QStringList{QString::number(able), QString::number(idle), QString::number(cody),
                                                     QString::number(dena)}));
        QCOMPARE(column(grid(list), 5), (QStringList{"Yes", "No", "Yes", "Yes"}));
        QCOMPARE(grid(list)->textMatrix(0, 2), QStringLiteral("Bank Code"));
        QCOMPARE(ChosenGridRow(grid(list)), 0);
        QCOMPARE(searchItems(control<QComboBox>(list, "Combo1")),
                 (QStringList{"ABLE-1", "BURY-2", "CODY-3", "DENA-4"}));

        // A double-click does nothing here; Select cannot be pressed.
        doubleClickRow(grid(list), 2);
        QVERIFY(list->isVisible());
        QVERIFY(!frmAccount::existing());
        QCOMPARE(PickedAccountKey, 0);

        // Close rebuilds the Bank menu from what changed meanwhile.
        QCOMPARE(bankMenu(screen), (QStringList{"ABLE-1", "CODY-3", "DENA-4"}));
        addBareLayout(idle);
        RunSql(QStringLiteral("UPDATE tblAccount SET active = '1' WHERE ACCAutokey = ?"), {idle});
        QTest::mouseClick(control<QPushButton>(list, "Command1"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmAccList::existing());
        QCOMPARE(bankMenu(screen), (QStringList{"ABLE-1", "BURY-2", "CODY-3", "DENA-4"}));
    }

    void showAllIsKept()
    {
        QWidget *list = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
        QVERIFY(activate(list));
        QTest::keyClick(control<QCheckBox>(list, "chkAll"), Qt::Key_Space);
        QCOMPARE(showAllSetting(), QStringLiteral("0"));
        QCOMPARE(column(grid(list), 2), (QStringList{"ABLE", "CODY", "DENA"}));
        QCOMPARE(column(grid(list), 1), (QStringList{"1", "2", "3"}));
        // The search list still holds every account.
        QCOMPARE(control<QComboBox>(list, "Combo1")->count(), 4);
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Active by its number whatever its spelling, on opening as on every activation.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblAccount SET active = ' 1.0' WHERE ACCAutokey = ?"), {cody}).ok);
        list = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
        QVERIFY(activate(list));
        QVERIFY(!control<QCheckBox>(list, "chkAll")->isChecked());
        QCOMPARE(grid(list)->rows(), 4);
        QCOMPARE(column(grid(list), 2), (QStringList{"ABLE", "CODY", "DENA"}));
        QTest::keyClick(control<QCheckBox>(list, "chkAll"), Qt::Key_Space);
        QCOMPARE(showAllSetting(), QStringLiteral("1"));
        QCOMPARE(grid(list)->rows(), 5);
    }

    void picker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("picks");
        QTest::addColumn<bool>("menuRebuilt");
        QTest::newRow("Select") << "select" << true << false;
        QTest::newRow("Find") << "find" << true << false;
        QTest::newRow("double click") << "double" << true << false;
        QTest::newRow("Close") << "close" << false << true;
        QTest::newRow("Esc") << "esc" << false << true;
        QTest::newRow("close box") << "box" << false << false;
    }

    void picker()
    {
        QFETCH(QString, how);
        QFETCH(bool, picks);
        QFETCH(bool, menuRebuilt);
        frmMain *screen = frmMain::instance();
        // Changed behind the menu's back: only a rebuild shows it.
        RunSql(QStringLiteral("UPDATE tblAccount SET AccBank = 'NEW-1' WHERE ACCAutokey = ?"), {able});
        PickedAccountKey = 99; // an earlier pick the opener clears

        QString title;
        bool selectEnabled = false;
        QWidget *owner = nullptr;
        openPicker(screen, [&](QWidget *list) {
            title = list->windowTitle();
            owner = list->parentWidget();
            selectEnabled = control<QPushButton>(list, "Command4")->isEnabled();
            FlexGrid *fg = grid(list);
            if (how == QLatin1String("select")) {
                clickRow(fg, rowOfKey(fg, cody));
                QTest::mouseClick(control<QPushButton>(list, "Command4"), Qt::LeftButton);
            } else if (how == QLatin1String("find")) {
                QVERIFY(chooseItem(control<QComboBox>(list, "Combo1"), QStringLiteral("CODY-3")));
                QTest::mouseClick(control<QPushButton>(list, "Command5"), Qt::LeftButton);
            } else if (how == QLatin1String("double")) {
                doubleClickRow(fg, rowOfKey(fg, cody));
            } else if (how == QLatin1String("close")) {
                clickRow(fg, rowOfKey(fg, cody));
                QTest::mouseClick(control<QPushButton>(list, "Command1"), Qt::LeftButton);
            } else if (how == QLatin1String("esc")) {
                clickRow(fg, rowOfKey(fg, cody));
                QTest::keyClick(fg, Qt::Key_Escape);
            } else {
                clickRow(fg, rowOfKey(fg, cody));
                list->close();
            }
        });
        QCOMPARE(title, QStringLiteral("Account List- Select a Bank"));
        QCOMPARE(owner, screen);
        QVERIFY(selectEnabled);
        QCOMPARE(PickedAccountKey, picks ? cody : 0);
        QVERIFY(!frmAccList::existing());
        QCOMPARE(bankMenu(screen).contains(QStringLiteral("NEW-1")), menuRebuilt);
    }

    void selectNeedsAChosenRow()
    {
        QWidget *list = nullptr;
        openPicker(nullptr, [&](QWidget *l) {
            list = l;
            QCOMPARE(ChosenGridRow(grid(l)), 0);
            QTest::mouseClick(control<QPushButton>(l, "Command4"), Qt::LeftButton);
            QCOMPARE(office.messages->texts(), QStringList{QStringLiteral("Choose an account in the list first.")});
            QVERIFY(l->isVisible());
            // Dragging over rows: the row where the selection ends is chosen.
            FlexGrid *fg = grid(l);
            QTest::mousePress(fg->viewport(), Qt::LeftButton, {}, cellCentre(fg, 1));
            QTest::mouseMove(fg->viewport(), cellCentre(fg, 3));
            QTest::mouseRelease(fg->viewport(), Qt::LeftButton, {}, cellCentre(fg, 3));
            QTest::mouseClick(control<QPushButton>(l, "Command4"), Qt::LeftButton);
        });
        QCOMPARE(PickedAccountKey, cody);
        // Select leaves the remembered row alone.
        QCOMPARE(LastSelectedListRow, qint16(0));
    }

    void findInPickerKeepsTheGridRow()
    {
        // An inactive account is not in the grid while "Show All" is clear:
        // choosing it in the search list leaves the grid as it is, Find still picks it.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("SecShow"), QStringLiteral("Key"), QStringLiteral("0"));
        openPicker(nullptr, [&](QWidget *l) {
            FlexGrid *fg = grid(l);
            clickRow(fg, rowOfKey(fg, dena));
            QVERIFY(chooseItem(control<QComboBox>(l, "Combo1"), QStringLiteral("BURY-2")));
            QCOMPARE(ChosenGridRow(fg), rowOfKey(fg, dena));
            QTest::mouseClick(control<QPushButton>(l, "Command5"), Qt::LeftButton);
        });
        QCOMPARE(PickedAccountKey, idle);
        QCOMPARE(LastSelectedListRow, qint16(3)); // DENA, third of the active ones
    }

    void editRefillsAndRestoresTheRow()
    {
        QWidget *list = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
        control<QPushButton>(list, "Command4")->setEnabled(false);
        QVERIFY(activate(list));
        // Nothing chosen: Edit does nothing.
        QTest::mouseClick(control<QPushButton>(list, "Command2"), Qt::LeftButton);
        QVERIFY(!frmAccount::existing());

        clickRow(grid(list), 3);
        QTest::mouseClick(control<QPushButton>(list, "Command2"), Qt::LeftButton);
        QCOMPARE(LastSelectedListRow, qint16(3));
        frmAccount *editor = frmAccount::existing();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->parentWidget(), nullptr);
        QCOMPARE(editor->lblRef()->text(), QString::number(cody));
        QCOMPARE(control<QLineEdit>(editor, "txtBcode")->text(), QStringLiteral("CODY"));

        // Add New while it is open shows it unchanged: a change stays a change.
        QVERIFY(activate(list));
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        QCOMPARE(frmAccount::existing(), editor);
        QCOMPARE(editor->lblRef()->text(), QString::number(cody));

        clickRow(grid(list), 1);
        control<QLineEdit>(editor, "txtBankName")->setText(QStringLiteral("Cody Savings"));
        QTest::mouseClick(control<QPushButton>(editor, "Command2"), Qt::LeftButton);
        // The editor closes over the list, which refills and chooses the remembered row.
        QTRY_COMPARE(grid(list)->textMatrix(3, 3), QStringLiteral("Cody Savings"));
        QCOMPARE(ChosenGridRow(grid(list)), 3);
        QCOMPARE(list->windowTitle(), QStringLiteral("Account List"));

        // Find in management mode opens the search list's account in the editor.
        QVERIFY(chooseItem(control<QComboBox>(list, "Combo1"), QStringLiteral("DENA-4")));
        QCOMPARE(ChosenGridRow(grid(list)), 4);
        QTest::mouseClick(control<QPushButton>(list, "Command5"), Qt::LeftButton);
        QCOMPARE(frmAccount::existing()->lblRef()->text(), QString::number(dena));
        QCOMPARE(control<QLineEdit>(frmAccount::existing(), "txtBcode")->text(), QStringLiteral("DENA"));
        QCOMPARE(LastSelectedListRow, qint16(4));

        // A remembered row the grid no longer has chooses nothing.
        LastSelectedListRow = 40;
        QVERIFY(activate(frmAccount::existing()));
        QVERIFY(activate(list));
        QCOMPARE(ChosenGridRow(grid(list)), 0);
        // Each label once, however often the list was activated.
        QCOMPARE(searchItems(control<QComboBox>(list, "Combo1")).size(), 4);
    }

    // A long list: the row remembered by Find lies past 32767 and is chosen
    // again when the list comes back.
    void farRowRemembered()
    {
        // Sorted after the four accounts, as grid rows 5 to 32774.
        QVERIFY(RunSql(QStringLiteral(
                           "INSERT INTO tblAccount (compAutokey, bankCode, Bank, AccNo, AccBank, active, enteredBy, enteredOn) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32770) "
                           "SELECT ?, 'ZZ' || substr('0000' || i, -5), 'Bank', i, 'ZZ' || substr('0000' || i, -5) || '-' || i, "
                           "'1', 1, '2026-01-01 00:00:00' FROM n"),
                       {office.company})
                    .ok);
        QWidget *list = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
        control<QPushButton>(list, "Command4")->setEnabled(false);
        QVERIFY(activate(list));
        // End in the search list chooses its last account, the grid's last row.
        const int far = 32774;
        auto *search = control<QComboBox>(list, "Combo1");
        search->setFocus();
        QTest::keyClick(search, Qt::Key_End);
        QCOMPARE(search->currentText(), QStringLiteral("ZZ32770-32770"));
        QCOMPARE(ChosenGridRow(grid(list)), far);
        QTest::mouseClick(control<QPushButton>(list, "Command5"), Qt::LeftButton);
        QCOMPARE(LastSelectedListRow, far);
        QVERIFY(frmAccount::existing());
        grid(list)->scrollToTop();
        clickRow(grid(list), 1);
        QCOMPARE(ChosenGridRow(grid(list)), 1);
        QVERIFY(activate(frmAccount::existing()));
        QVERIFY(activate(list));
        QCOMPARE(ChosenGridRow(grid(list)), far);
        QCOMPARE(grid(list)->textMatrix(far, 2), QStringLiteral("ZZ32770"));
    }

    void sameLabelTwice()
    {
        const qint32 twin = addEditedAccount(office.company, QStringLiteral("able"), QStringLiteral("1"));
        QWidget *list = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
        QVERIFY(activate(list));
        QVERIFY(rowOfKey(grid(list), able) > 0 && rowOfKey(grid(list), twin) > 0);
        QCOMPARE(searchItems(control<QComboBox>(list, "Combo1")).count(QStringLiteral("ABLE-1")), 2);
    }

    void userMayOnlyLook()
    {
        office.logInAs(QStringLiteral("User"));
        QWidget *list = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
        QVERIFY(activate(list));
        QCOMPARE(grid(list)->rows(), 5);
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        clickRow(grid(list), 1);
        QTest::mouseClick(control<QPushButton>(list, "Command2"), Qt::LeftButton);
        QCOMPARE(office.messages->texts(), (QStringList{QStringLiteral("Access denied  "), QStringLiteral("Access denied  ")}));
        QVERIFY(!frmAccount::existing());
    }

    // The road a User finds from the cheque screen's menu (Create Bank
    // Accounts): the list opens to look at, but adding, editing and the
    // editor's Save are refused there as on the Add Bank launcher.
    void userRefusedFromTheMenu()
    {
        office.logInAs(QStringLiteral("User"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        frmMain::instance()->menu()->item("createacc")->trigger();
        QWidget *list = frmAccList::existing();
        QVERIFY(list && list->isVisible());
        QVERIFY(activate(list));
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        clickRow(grid(list), 1);
        QTest::mouseClick(control<QPushButton>(list, "Command2"), Qt::LeftButton);
        QCOMPARE(office.messages->texts(), (QStringList{QStringLiteral("Access denied  "), QStringLiteral("Access denied  ")}));
        QVERIFY(!frmAccount::existing());
        // The editor reached some other way still refuses to store.
        frmAccount *editor = frmAccount::instance();
        editor->lblRef()->setText(QString::number(able));
        editor->getDetails();
        control<QLineEdit>(editor, "txtAccNo")->setText(QStringLiteral("999"));
        QTest::mouseClick(control<QPushButton>(editor, "Command2"), Qt::LeftButton);
        QCOMPARE(office.messages->texts().size(), 3);
        QCOMPARE(office.messages->texts().last(), QStringLiteral("Access denied  "));
        QCOMPARE(GetAccountName(able).endsWith(QStringLiteral("999")), false);
        editor->close();
    }

    void pickerWhileManaging()
    {
        // The list open for management starts over as the picker.
        QWidget *managing = OpenForm(QStringLiteral("frmAccList"), nullptr, FormShow::Modeless);
        control<QPushButton>(managing, "Command4")->setEnabled(false);
        QPointer<QWidget> old(managing);
        openPicker(nullptr, [&](QWidget *l) {
            QVERIFY(l != old.data());
            doubleClickRow(grid(l), 1);
        });
        QCOMPARE(PickedAccountKey, able);
        QVERIFY(old.isNull());
    }
};

QTEST_MAIN(tst_AccountList)
#include "tst_accountlist.moc"
