// The payee list and its editor, driven as a user drives them: reached from
// the cheque screen's menu, the duplicate check within the company, shared
// payees in every company's list and in the cheque screen's payee box, Find,
// Edit, Delete with its question, and the box refilled when the list closes.
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "masters/frmAddParty.h"
#include "masters/frmImportComp.h"
#include "masters/frmPartyLst.h"
#include "designer/designerforms.h"
#include "masters/mastersforms.h"
#include "base/session.h"
#include "base/state.h"
#include "storage/dataaccess.h"
#include "widgets/controls.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "widgets/language.h"
#include "widgets/pixels.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

int addPayee(int company, const QString &name, bool active = true)
{
    return InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("compAutokey"), company},
                                                      {QStringLiteral("partyname"), name},
                                                      {QStringLiteral("active"), active ? "1" : "0"}})
        .lastInsertId.toInt();
}

// The payees stored, "name@company/active" in key order.
QStringList storedPayees()
{
    QStringList rows;
    for (const SqlRow &r : RunSql(QStringLiteral("SELECT partyname, compAutokey, active FROM tblPartyName "
                                                 "ORDER BY partyAutokey")).rows)
        rows << QStringLiteral("%1@%2/%3").arg(r.text(0), r.text(1), r.text(2));
    return rows;
}

QStringList gridColumn(const FlexGrid *grid, int col)
{
    QStringList cells;
    for (int row = 1; row < grid->rows(); ++row)
        cells << grid->textMatrix(row, col);
    return cells;
}

QStringList comboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void click(QWidget *window, const char *button)
{
    QPushButton *b = control<QPushButton>(window, button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types the text key by key, letters beyond Latin-1 included.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QPoint cellCentre(FlexGrid *grid, int row)
{
    return grid->visualItemRect(grid->item(row - 1, 2)).center();
}

} // namespace

class tst_Payees : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    int acme = 0, beta = 0; // companies

    void logIn(int company) { SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")}); }

    // The list as the toolbar's launcher opens it, shown and active.
    frmPartyLst *openList(QWidget *owner = nullptr)
    {
        auto *list = qobject_cast<frmPartyLst *>(OpenForm(QStringLiteral("frmPartyLst"), owner, FormShow::Modeless));
        if (list && !QTest::qWaitForWindowActive(list))
            qWarning("the payee list did not become active");
        return list;
    }

    // Makes the window active again, as a user's click on it does.
    static void activate(QWidget *w)
    {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("window not active");
    }

    static FlexGrid *grid(frmPartyLst *list) { return control<FlexGrid>(list, "FG"); }

    // A new payee through Add New: the name typed, the boxes set, Enter pressed.
    void addThroughEditor(frmPartyLst *list, const QString &name, bool shared = false, bool active = true)
    {
        click(list, "Command3");
        frmAddParty *editor = frmAddParty::existing();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(editor));
        auto *nameBox = control<QLineEdit>(editor, "txtParty");
        typeText(nameBox, name);
        if (control<QCheckBox>(editor, "CheckAll")->isChecked() != shared)
            QTest::mouseClick(control<QCheckBox>(editor, "CheckAll"), Qt::LeftButton);
        if (control<QCheckBox>(editor, "CheckActive")->isChecked() != active)
            QTest::mouseClick(control<QCheckBox>(editor, "CheckActive"), Qt::LeftButton);
        QTest::keyClick(nameBox, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterMastersForms();
        RegisterDesignerForms(); // asked for at the cheque screen's first load
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        acme = env->addCompany(QStringLiteral("Acme Holdings"));
        beta = env->addCompany(QStringLiteral("Beta Group"));
        messages = std::make_unique<MessageRecorder>();
        logIn(acme);
        LastSelectedListRow = 0;
    }

    void cleanup()
    {
        delete frmAddParty::existing();
        delete frmImportComp::existing();
        delete frmPartyLst::existing();
        delete frmMain::existing();
        delete frmFoil::existing();
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // The cheque screen's menu item opens the list on a fresh database: only
    // the heading row, and Edit and Delete do nothing without a row.
    void reachedFromTheChequeScreenMenu()
    {
        frmMain *screen = frmMain::instance();
        screen->show();
        screen->menu()->item("addParty")->trigger();
        frmPartyLst *list = frmPartyLst::existing();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->parentWidget(), screen);
        QCOMPARE(list->windowTitle(), QStringLiteral("Party Name List"));
        QCOMPARE(grid(list)->rows(), 1);
        QCOMPARE(grid(list)->textMatrix(0, 2), QStringLiteral("Party Name"));
        click(list, "Command2");
        click(list, "Command5");
        QVERIFY(!frmAddParty::existing());
        QVERIFY(messages->seen.isEmpty());
    }

    // Own and shared payees, ordered by name letter case aside, numbered,
    // active or not; another company's payees are not listed.
    void listsOwnAndSharedPayees()
    {
        addPayee(acme, QStringLiteral("zulu Traders"));
        const int shared = addPayee(0, QStringLiteral("Alpha Supplies"));
        addPayee(beta, QStringLiteral("Beta Only"));
        addPayee(acme, QStringLiteral("mike & Co"), false);
        addPayee(acme, QStringLiteral("O'Brien"));
        frmPartyLst *list = openList();
        QCOMPARE(gridColumn(grid(list), 2), (QStringList{"Alpha Supplies", "mike & Co", "O'Brien", "zulu Traders"}));
        QCOMPARE(gridColumn(grid(list), 1), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(gridColumn(grid(list), 3), (QStringList{"Yes", "No", "Yes", "Yes"}));
        QCOMPARE(grid(list)->textMatrix(1, 0), QString::number(shared));
        QCOMPARE(gridColumn(grid(list), 4), (QStringList{"", "", "", ""}));
        QCOMPARE(comboItems(control<QComboBox>(list, "cmbComp")), gridColumn(grid(list), 2));
    }

    // The name check of a new payee: the company's own payees only, letter
    // case ignored; shared payees are not consulted.
    void newPayeeNameCheck_data()
    {
        QTest::addColumn<int>("existingOwner"); // 0 shared, 1 this company, 2 the other company
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same name in other letter case") << 1 << "ACME" << "acme" << false << false;
        QTest::newRow("taken, even when the new one is shared") << 1 << "ACME" << "Acme" << true << false;
        QTest::newRow("only another company has it") << 2 << "ACME" << "acme" << false << true;
        QTest::newRow("a shared payee has it") << 0 << "ACME" << "ACME" << false << true;
        QTest::newRow("new shared beside a shared one") << 0 << "Acme" << "acme" << true << true;
        QTest::newRow("apostrophe, taken") << 1 << "O'Brien" << "o'brien" << false << false;
        QTest::newRow("accented letters in other case") << 1 << "SOCIÉTÉ GÉNÉRALE" << "Société Générale" << false << false;
        QTest::newRow("Cyrillic in other case") << 1 << "ЗАРЯ" << "заря" << false << false;
        QTest::newRow("accent differs") << 1 << "Societe" << "Société" << false << true;
        QTest::newRow("different name") << 1 << "ACME" << "ACME Two" << false << true;
    }
    void newPayeeNameCheck()
    {
        QFETCH(int, existingOwner);
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(bool, shared);
        QFETCH(bool, accepted);
        const int owner = existingOwner == 0 ? 0 : existingOwner == 1 ? acme : beta;
        addPayee(owner, existing);
        frmPartyLst *list = openList();
        addThroughEditor(list, typed, shared);

        const QString kept = QStringLiteral("%1@%2/1").arg(existing).arg(owner);
        if (accepted) {
            QCOMPARE(storedPayees(), (QStringList{kept, QStringLiteral("%1@%2/1").arg(typed).arg(shared ? 0 : acme)}));
            QVERIFY(!frmAddParty::existing());
            QVERIFY(messages->seen.isEmpty());
        } else {
            QCOMPARE(storedPayees(), QStringList{kept});
            QCOMPARE(messages->texts(), QStringList{"The company already has a payee of this name."});
            // The editor stays open with what was typed.
            QVERIFY(frmAddParty::existing() && frmAddParty::existing()->isVisible());
            QCOMPARE(control<QLineEdit>(frmAddParty::existing(), "txtParty")->text(), typed);
        }
        // Back on the list, the new payee is there.
        activate(list);
        QCOMPARE(grid(list)->rows(), 1 + (owner != beta) + accepted);
    }

    // A name of blanks only is refused (it would be an empty line in every
    // payee box); Esc closes without saving; an inactive payee is stored so.
    void editorRefusesBlankAndEscapeSavesNothing()
    {
        frmPartyLst *list = openList();
        addThroughEditor(list, QStringLiteral("   "));
        QCOMPARE(messages->texts(), QStringList{"Please enter the payee's name."});
        QVERIFY(storedPayees().isEmpty());
        frmAddParty *editor = frmAddParty::existing();
        QTest::keyClick(control<QLineEdit>(editor, "txtParty"), Qt::Key_Escape);
        QTRY_VERIFY(!frmAddParty::existing());
        QVERIFY(storedPayees().isEmpty());

        addThroughEditor(list, QStringLiteral("Dormant Ltd"), false, false);
        QCOMPARE(storedPayees(), QStringList{QStringLiteral("Dormant Ltd@%1/0").arg(acme)});
    }

    // A shared payee made under one company is in every company's list and
    // in the cheque screen's payee box there.
    void sharedPayeeReachesEveryCompany()
    {
        logIn(beta);
        frmPartyLst *list = openList();
        addThroughEditor(list, QStringLiteral("Common Utility"), true);
        QCOMPARE(storedPayees(), QStringList{"Common Utility@0/1"});
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!frmPartyLst::existing());

        logIn(acme);
        addPayee(beta, QStringLiteral("Beta Only"));
        addPayee(acme, QStringLiteral("Acme Own"));
        list = openList();
        QCOMPARE(gridColumn(grid(list), 2), (QStringList{"Acme Own", "Common Utility"}));
        frmMain *screen = frmMain::instance();
        QCOMPARE(comboItems(screen->Combo1()), (QStringList{"Acme Own", "Common Utility"}));
    }

    // Closing the list, by its button or by Esc, refills the cheque screen's
    // payee box with what was added, changed or deleted meanwhile.
    void closingRefreshesChequeScreenBox_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Close button") << false;
        QTest::newRow("Esc") << true;
    }
    void closingRefreshesChequeScreenBox()
    {
        QFETCH(bool, byEscape);
        addPayee(acme, QStringLiteral("Old Name"));
        frmMain *screen = frmMain::instance();
        screen->show();
        QCOMPARE(comboItems(screen->Combo1()), QStringList{"Old Name"});
        screen->menu()->item("addParty")->trigger();
        frmPartyLst *list = frmPartyLst::existing();
        activate(list);
        addThroughEditor(list, QStringLiteral("New Name"));
        activate(list);
        QCOMPARE(comboItems(screen->Combo1()), QStringList{"Old Name"}); // not before the list closes
        if (byEscape)
            QTest::keyClick(control<QComboBox>(list, "cmbComp"), Qt::Key_Escape);
        else
            click(list, "Command1");
        QTRY_VERIFY(!frmPartyLst::existing());
        QCOMPARE(comboItems(screen->Combo1()), (QStringList{"New Name", "Old Name"}));
    }

    // Edit (button or double click) loads the row into the editor, and saving
    // changes that row without the name check; the list remembers the row.
    void editChangesTheRow_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Edit button") << false;
        QTest::newRow("double click") << true;
    }
    void editChangesTheRow()
    {
        QFETCH(bool, doubleClick);
        addPayee(acme, QStringLiteral("Alpha"));
        const int shared = addPayee(0, QStringLiteral("Bravo"), false);
        addPayee(acme, QStringLiteral("Charlie"));
        frmPartyLst *list = openList();
        FlexGrid *fg = grid(list);
        QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, cellCentre(fg, 2));
        if (doubleClick)
            QTest::mouseDClick(fg->viewport(), Qt::LeftButton, {}, cellCentre(fg, 2));
        else
            click(list, "Command2");
        frmAddParty *editor = frmAddParty::existing();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QCOMPARE(editor->parentWidget(), list);
        QCOMPARE(LastSelectedListRow, 2);
        QCOMPARE(control<QLabel>(editor, "lblRef")->text(), QString::number(shared));
        auto *nameBox = control<QLineEdit>(editor, "txtParty");
        QCOMPARE(nameBox->text(), QStringLiteral("Bravo"));
        QVERIFY(control<QCheckBox>(editor, "CheckAll")->isChecked());
        QVERIFY(!control<QCheckBox>(editor, "CheckActive")->isChecked());

        // Renamed to a name the company has: a change is not checked.
        nameBox->selectAll();
        QTest::keyClicks(nameBox, QStringLiteral("Charlie"));
        QTest::mouseClick(control<QCheckBox>(editor, "CheckActive"), Qt::LeftButton);
        click(editor, "Command2");
        QTRY_VERIFY(!frmAddParty::existing());
        QCOMPARE(storedPayees(), (QStringList{QStringLiteral("Alpha@%1/1").arg(acme), "Charlie@0/1",
                                              QStringLiteral("Charlie@%1/1").arg(acme)}));
        QVERIFY(messages->seen.isEmpty());

        // Back on the list: refilled, and the remembered row selected.
        activate(list);
        QTRY_COMPARE(gridColumn(fg, 2), (QStringList{"Alpha", "Charlie", "Charlie"}));
        QCOMPARE(fg->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(fg->selectionModel()->selectedRows().first().row(), 1);
    }

    // A remembered row the list no longer has (the list became shorter)
    // selects nothing and the list still opens.
    void rememberedRowBeyondTheList()
    {
        addPayee(acme, QStringLiteral("Only One"));
        LastSelectedListRow = 5;
        frmPartyLst *list = openList();
        QCOMPARE(grid(list)->rows(), 2);
        QVERIFY(grid(list)->selectionModel()->selectedRows().isEmpty());
    }

    // Find opens the editor on the payee of the typed name among those the
    // list shows; a name of another company's payee opens nothing.
    void findOpensListedPayeesOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // empty: the editor does not open
        QTest::newRow("own payee, other letter case") << "o'brien & sons" << "O'Brien & Sons";
        QTest::newRow("shared payee") << "Shared Co" << "Shared Co";
        QTest::newRow("another company's payee") << "Beta Only" << "";
        QTest::newRow("no such payee") << "Nobody" << "";
    }
    void findOpensListedPayeesOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        addPayee(acme, QStringLiteral("O'Brien & Sons"));
        addPayee(0, QStringLiteral("Shared Co"));
        addPayee(beta, QStringLiteral("Beta Only"));
        frmPartyLst *list = openList();
        auto *box = control<QComboBox>(list, "cmbComp");
        box->setEditText(typed);
        click(list, "Command6");
        frmAddParty *editor = frmAddParty::existing();
        QCOMPARE(editor != nullptr, !opened.isEmpty());
        if (editor)
            QCOMPARE(control<QLineEdit>(editor, "txtParty")->text(), opened);
        QVERIFY(messages->seen.isEmpty());
    }

    // Enter in the find box completes the typed start and runs Find.
    void enterInFindBoxFinds()
    {
        addPayee(acme, QStringLiteral("Kilo Motors"));
        addPayee(acme, QStringLiteral("Lima Foods"));
        frmPartyLst *list = openList();
        auto *box = control<QComboBox>(list, "cmbComp");
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("li"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(frmAddParty::existing());
        QCOMPARE(control<QLineEdit>(frmAddParty::existing(), "txtParty")->text(), QStringLiteral("Lima Foods"));
    }

    // Delete asks first; only Yes removes the selected payee.
    void deleteAsksAndRemoves()
    {
        addPayee(acme, QStringLiteral("Keep"));
        addPayee(acme, QStringLiteral("Remove"));
        frmPartyLst *list = openList();
        FlexGrid *fg = grid(list);
        QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, cellCentre(fg, 2));
        messages->answerButton(QMessageBox::No);
        click(list, "Command5");
        QCOMPARE(messages->texts(), QStringList{"Do you want to delete the selected payee?"});
        QCOMPARE(messages->seen.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(storedPayees().size(), 2);

        messages->answerButton(QMessageBox::Yes);
        click(list, "Command5");
        QCOMPARE(storedPayees(), QStringList{QStringLiteral("Keep@%1/1").arg(acme)});
        QCOMPARE(gridColumn(fg, 2), QStringList{"Keep"});
        QCOMPARE(comboItems(control<QComboBox>(list, "cmbComp")), QStringList{"Keep"});
    }

    // Add New while an editor opened for a change is open brings that editor
    // forward as it is.
    void addNewKeepsAnOpenEditor()
    {
        const int key = addPayee(acme, QStringLiteral("Being Changed"));
        frmPartyLst *list = openList();
        QTest::mouseClick(grid(list)->viewport(), Qt::LeftButton, {}, cellCentre(grid(list), 1));
        click(list, "Command2");
        frmAddParty *editor = frmAddParty::existing();
        activate(list);
        click(list, "Command3");
        QCOMPARE(frmAddParty::existing(), editor);
        QCOMPARE(control<QLabel>(editor, "lblRef")->text(), QString::number(key));
        QCOMPARE(control<QLineEdit>(editor, "txtParty")->text(), QStringLiteral("Being Changed"));
    }

    // The shipped English captions name controls the windows have.
    // With five-digit counts the "No." column shows the numbers whole, and
    // the rows are a list's usual height: a screenful, not seven payees.
    void numbersWholeAndRowsOfUsualHeight()
    {
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10050) "
                                      "INSERT INTO tblPartyName (compAutokey, partyname, active) "
                                      "SELECT ?, printf('Payee %05d', i), '1' FROM n"),
                       {acme})
                    .ok);
        frmPartyLst *list = openList();
        FlexGrid *g = grid(list);
        QCOMPARE(g->rows(), 10051);
        QCOMPARE(g->textMatrix(10050, 1), QStringLiteral("10050"));
        g->scrollToBottom();
        QCoreApplication::processEvents();
        // The view elides a cell whose text and margins pass the column's width.
        const int needed = g->sizeHintForIndex(g->model()->index(g->model()->rowCount() - 1, 1)).width();
        QVERIFY2(needed <= g->columnWidth(1), qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(g->columnWidth(1))));
        const int shown = g->viewport()->height() / g->rowHeight(1);
        QVERIFY2(shown >= 10, qPrintable(QString::number(shown)));
        QVERIFY(g->rowHeight(1) >= g->fontMetrics().height());
        // One height for every row, the header's default, and no shorter
        // than the theme's rows.
        const int usual = g->verticalHeader()->defaultSectionSize();
        for (int r : {0, 5000, 10049})
            QCOMPARE(g->rowHeight(r), usual);
        QVERIFY(usual >= TwipsToPixelsY(320, g));
    }

    void shippedCaptionsNameControls()
    {
        QVERIFY(QDir().mkpath(env->folder() + QStringLiteral("/LNG")));
        const QString file = env->folder() + QStringLiteral("/LNG/English_lng.ini");
        QVERIFY(QFile::copy(SourceFolder() + QStringLiteral("/LNG/English_lng.ini"), file));
        QComboBox languages;
        QVERIFY(FillLanguageList(nullptr, &languages));
        LanguageIndex = 0;
        frmPartyLst *list = openList();
        click(list, "Command3");
        click(list, "Command4");
        for (QWidget *w : QList<QWidget *>{list, frmAddParty::existing(), frmImportComp::existing()}) {
            QVERIFY(w);
            const QString section = w->objectName();
            const QStringList keys = ReadIniString(file, section, QString(), QString()).split(QChar(0), Qt::SkipEmptyParts);
            QVERIFY2(keys.size() > 3, qPrintable(section));
            QCOMPARE(w->windowTitle(), ReadIniString(file, section, section, QString()));
            for (const QString &key : keys.mid(1)) {
                QString name;
                qint16 index = 0;
                const bool element = ParseControlArrayKey(key, &name, &index);
                QVERIFY2(element ? FindControlElement(w, name, index) : FindControl(w, key),
                         qPrintable(section + QLatin1Char('.') + key));
            }
        }
        QCOMPARE(grid(list)->textMatrix(0, 2), QStringLiteral("Party Name"));
        LanguageTable.clear();
    }
};

QTEST_MAIN(tst_Payees)
#include "tst_payees.moc"
