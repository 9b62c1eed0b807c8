// The manual batch screen driven as a user drives it: reached through the
// cheque menu's hidden item, rows typed into the grid (new rows, formats at
// the end of an edit, Delete), its guards, the timed run printing to PDF
// through the cheque screen with and without "Add to Report", Just Add To
// PDC, and the worksheet import behind the grid.
#include "batch/frmManual.h"
#include "batchoffice.h"
#include "batchprobe.h"
#include "batch/batchforms.h"
#include "chequescreen.h"
#include "otherprocess.h"
#include "pdfwords.h"

#include "base/keyring.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/timers.h"
#include "printing/frmPrevew.h"
#include "printing/printgate.h"
#include "storage/batches.h"
#include "storage/dataaccess.h"
#include "storage/storedamount.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

#include <limits>

using namespace batch;

namespace {

const QString Invalid = QStringLiteral("Cannot Continue\r\nCheck Date and the Amount Column");
const QString PrintQuestion = QStringLiteral("Do you want to Print these cheques");

int registerCount()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar(0).toInt();
}

void click(QWidget *w, const char *name)
{
    auto *b = control<QPushButton>(w, name);
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), name);
    b->click(); // some of the buttons are reached by name only
}

// A workbook whose used range starts at B2: a title row, then two cheques
// (cheque number and amount as numbers).
void writeWorkbook(const QString &path)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    QVERIFY(book);
    workbook_add_worksheet(book, "Cover");
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Cheques");
    const char *titles[] = {"Party Name", "Chque Date", "Bank Name", "Cheque Number", "Ref", "Amount", "Cust Name", "Bank"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(1 + c), titles[c], nullptr);
    worksheet_write_string(sheet, 2, 1, "Acme Trading", nullptr);
    worksheet_write_string(sheet, 2, 2, "30/04/2025", nullptr);
    worksheet_write_string(sheet, 2, 3, "Sheet Bank", nullptr);
    worksheet_write_number(sheet, 2, 4, 123, nullptr);
    worksheet_write_string(sheet, 2, 5, "R-1", nullptr);
    worksheet_write_number(sheet, 2, 6, 5, nullptr);
    worksheet_write_string(sheet, 2, 7, "Omar", nullptr);
    worksheet_write_string(sheet, 3, 1, "Blue Sky", nullptr);
    worksheet_write_string(sheet, 3, 2, "2025-05-31", nullptr);
    worksheet_write_number(sheet, 3, 4, 124, nullptr);
    worksheet_write_number(sheet, 3, 6, 12.125, nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

} // namespace

class tst_ManualBatch : public QObject, BatchOffice
{
    Q_OBJECT

    FlexGrid *grid(QWidget *w) { return control<FlexGrid>(w, "fg"); }
    QString cell(QWidget *w, int row, int col) { return grid(w)->textMatrix(row, col); }

    // Opens the cell's editor as a user does (the grid's edit key), puts the
    // value in it and ends the edit with Enter.
    void editCell(QWidget *w, int row, int col, const QString &value)
    {
        FlexGrid *g = grid(w);
        g->setFocus();
        g->setCurrentCell(row - 1, col);
        QTest::keyClick(g, Qt::Key_F2);
        QWidget *editor = nullptr;
        for (QWidget *child : g->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                editor = child;
        QVERIFY2(editor, qPrintable(QStringLiteral("no editor for column %1").arg(col)));
        if (auto *d = qobject_cast<QDateEdit *>(editor)) {
            d->setDate(QDate::fromString(value, QStringLiteral("dd-MM-yyyy")));
        } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
            c->setCurrentIndex(c->findText(value));
            QVERIFY2(c->currentIndex() >= 0, qPrintable(value));
        } else if (auto *l = qobject_cast<QLineEdit *>(editor)) {
            l->selectAll();
            QTest::keyClicks(l, value);
        }
        const QPointer<QWidget> open = editor;
        QTest::keyClick(editor, Qt::Key_Return); // the edit ends once the grid has its events
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // Payee, cheque date, cheque number, reference and amount of one row.
    void typeRow(QWidget *w, int row, const QString &payee, const QString &date, const QString &number,
                 const QString &ref, const QString &amount)
    {
        editCell(w, row, ColPayee, payee);
        editCell(w, row, ColDate, date);
        editCell(w, row, ColNumber, number);
        editCell(w, row, ColReference, ref);
        editCell(w, row, ColAmount, amount);
    }

    frmManual *openFromMenu()
    {
        frmMain *screen = frmMain::existing();
        QAction *item = screen->menu()->item("mbatch");
        if (!item || item->isVisible())
            return nullptr; // the item is there, hidden
        item->trigger();
        return frmManual::existing();
    }

    void twoRows(frmManual *w)
    {
        typeRow(w, 1, QStringLiteral("Acme Trading"), QStringLiteral("30-04-2025"), QStringLiteral("15"),
                QStringLiteral("INV-1"), QStringLiteral("7"));
        QTest::keyClick(grid(w), Qt::Key_Down); // past the last row: a new one
        typeRow(w, 2, QStringLiteral("Blue Sky"), QStringLiteral("31-05-2025"), QStringLiteral("16"), QStringLiteral("INV-2"),
                QStringLiteral("1250.5"));
    }

    void runToEnd(frmManual *w)
    {
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 20000));
    }

private slots:
    void initTestCase()
    {
        SetPasswordStore(PasswordStore{});
        InstallThrowingEndHandler();
        RegisterBatchForms();
    }

    void cleanupTestCase() { ResetPasswordStore(); }

    void init()
    {
        openOffice();
        for (const char *payee : {"Acme Trading", "Blue Sky"})
            QVERIFY(InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("compAutokey"), company},
                                                               {QStringLiteral("partyname"), QString::fromLatin1(payee)},
                                                               {QStringLiteral("active"), QStringLiteral("1")}})
                        .ok);
        SetTimerInterval(ProgramTimer::ManualBatchPrint, 0);
        fixture::PrintIntoFolder(out->path(), &copies);
        showChequeScreen();
    }

    void cleanup()
    {
        closeWindows<frmManual>();
        SetFileDialogAnswerer({});
        SetTimerInterval(ProgramTimer::ManualBatchPrint, -1);
        closeOffice();
        VerifyNoWindowLeftOpen();
    }

    // Esc in a cell editor or an open drop-down cancels only that; Esc on
    // the grid closes the window, asking first while typed rows are not
    // printed or recorded.
    void escapeKey()
    {
        frmManual *w = openFromMenu();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        grid(w)->setFocus();
        PressEscape(); // nothing typed: closes at once
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmManual::existing());
        QVERIFY(messages->seen.isEmpty());

        w = openFromMenu();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        editCell(w, 1, ColReference, QStringLiteral("INV-1"));
        FlexGrid *g = grid(w);
        // A cell editor: the typing is dropped, the window stays.
        g->setCurrentCell(0, ColAmount);
        QTest::keyClick(g, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("55"));
        PressEscape();
        QTRY_COMPARE(QApplication::focusWidget(), g);
        QCOMPARE(cell(w, 1, ColAmount), QString());
        // The payee drop-down inside its cell editor: only the list closes.
        g->setCurrentCell(0, ColPayee);
        QTest::keyClick(g, Qt::Key_F2);
        const QPointer<QComboBox> editor = qobject_cast<QComboBox *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->showPopup();
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        PressEscape();
        QVERIFY(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
        QVERIFY(w->isVisible());
        // A desktop gives the editor its focus back (offscreen, losing it ends the edit).
        if (editor && editor->isVisible())
            QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(cell(w, 1, ColPayee), QString());
        ActivateAgain(w);
        g->setFocus();
        QVERIFY(messages->seen.isEmpty());
        QVERIFY(w->isVisible());

        // On the grid, with a typed row: asked, and No keeps everything.
        messages->answerButton(QMessageBox::No);
        PressEscape();
        QCOMPARE(messages->texts(), QStringList{UnsavedRowsQuestion});
        QCOMPARE(messages->seen[0].defaultButton, QMessageBox::No);
        QVERIFY(w->isVisible());
        QCOMPARE(cell(w, 1, ColReference), QStringLiteral("INV-1"));
        messages->answerButton(QMessageBox::Yes);
        PressEscape();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmManual::existing());
    }

    // The hidden menu item opens the screen; two typed rows print to PDF
    // with their own values, are recorded, and the grid starts afresh.
    void printsTypedRows()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmManual *w = openFromMenu();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Print from Manual Batch."));
        QVERIFY(!w->parentWidget());
        // The grid covers the batch fields and the import panel.
        QVERIFY(grid(w)->geometry().contains(control<QGroupBox>(w, "Frame2")->geometry()));
        QCOMPARE(grid(w)->rows(), 2);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(BatchScreenProbe::gridRows(w)[0], (GridRow{"1", today, "", "", Label, "", "", "", ""}));
        // No cheque of the account yet: its cheque book's first number, as the cheque screen proposes.
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000042"));

        // A fresh grid holds one empty row: both actions refuse it.
        click(w, "Command1");
        click(w, "Command6");
        const QString emptyRow = Invalid + QStringLiteral("\r\nRow 1: the amount is empty.");
        QCOMPARE(messages->texts(), (QStringList{emptyRow, emptyRow}));

        twoRows(w);
        QCOMPARE(grid(w)->rows(), 3);
        QCOMPARE(BatchScreenProbe::gridRows(w)[1], (GridRow{"2", today, "Blue Sky", "31-05-2025", Label, "000016", "INV-2", "1250.50", ""}));
        QCOMPARE(cell(w, 1, ColAmount), QStringLiteral("7.00"));
        QCOMPARE(cell(w, 1, ColNumber), QStringLiteral("000015"));

        messages->clear();
        runToEnd(w);
        QVERIFY2(messages->texts() == QStringList{PrintQuestion}, qPrintable(messages->texts().join('|')));
        QCOMPARE(copies.size(), 2);
        const PdfText first = ReadPdfWords(copies[0]);
        QVERIFY2(first.find(QStringLiteral("Acme")) && first.find(QStringLiteral("$7.00")), qPrintable(first.texts().join(' ')));
        const PdfText second = ReadPdfWords(copies[1]);
        QVERIFY2(second.find(QStringLiteral("Blue")) && second.find(QStringLiteral("$1,250.50")), qPrintable(second.texts().join(' ')));
        const SqlResult rows = RunSql(QStringLiteral("SELECT cno, status, amt, cdate, party FROM tblChequeDet ORDER BY CAutokey"));
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.rows[0].at(0).toInt(), 15);
        QCOMPARE(rows.rows[1].at(0).toInt(), 16);
        QCOMPARE(rows.rows[1].text(1), QStringLiteral("Printed"));
        QCOMPARE(rows.rows[1].at(2).toDouble(), 1250.5);
        QCOMPARE(rows.rows[1].text(3).left(10), QStringLiteral("2025-05-31"));
        // Over: one empty row, the next number proposed, the switches off.
        QCOMPARE(grid(w)->rows(), 2);
        QVERIFY(cell(w, 1, ColPayee).isEmpty());
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000017"));
        QVERIFY(!PrintAtWork());

        // "Add to Report" unticked: printed, not recorded. While the run goes
        // on it shows its progress, cannot be started twice, and stops.
        control<QCheckBox>(w, "Check1")->click();
        twoRows(w);
        grid(w)->setTextMatrix(1, ColNumber, QStringLiteral("000017")); // numbers the account has not issued
        grid(w)->setTextMatrix(2, ColNumber, QStringLiteral("000018"));
        SetTimerInterval(ProgramTimer::ManualBatchPrint, 300);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command1");
        QVERIFY(BatchScreenProbe::isPrinting(w));
        for (const char *name : {"Command1", "Command6", "Command3", "Command2", "Command7"})
            QVERIFY2(!control<QPushButton>(w, name)->isEnabled(), name);
        QVERIFY(control<QPushButton>(w, "cmdStop")->isVisible());
        QTRY_COMPARE(copies.size(), 3);
        QCOMPARE(control<QLabel>(w, "lblProgress")->text(), QStringLiteral("Printed 1, 1 to go"));
        control<QPushButton>(w, "cmdStop")->click();
        QVERIFY(!BatchScreenProbe::isPrinting(w));
        QCOMPARE(copies.size(), 3);
        QCOMPARE(registerCount(), 2);
        QCOMPARE(grid(w)->rows(), 2); // the row not printed stays
        QCOMPARE(cell(w, 1, ColPayee), QStringLiteral("Blue Sky"));
        QCOMPARE(messages->texts().size(), 2);
        QVERIFY(messages->texts().last().contains(QStringLiteral("stopped")));
        QVERIFY(control<QPushButton>(w, "Command1")->isEnabled());
        QVERIFY(!PrintAtWork());
    }

    // Each row's cells are checked as the batch screen checks them, before
    // Start Printing and before Just Add To PDC: a cheque number that is no
    // whole number ("12A" from a worksheet or the clipboard, or none) and an
    // amount no register row carries are refused, naming the row.
    void rowCellsChecked_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("letters in the number") << int(ColNumber) << QStringLiteral("12A")
                                               << QStringLiteral("the cheque number \"12A\" is not a number.");
        QTest::newRow("no number") << int(ColNumber) << QString() << QStringLiteral("the cheque number \"\" is not a number.");
        QTest::newRow("fraction") << int(ColNumber) << QStringLiteral("16.5")
                                  << QStringLiteral("the cheque number \"16.5\" is not a number.");
        QTest::newRow("zero amount") << int(ColAmount) << QStringLiteral("0.00") << AmountRefusalMessage(AmountRefusal::Zero, 2);
    }
    void rowCellsChecked()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        frmManual *w = openFromMenu();
        QVERIFY(w);
        twoRows(w);
        grid(w)->setTextMatrix(2, column, text); // as a worksheet or the clipboard brings it
        for (const char *button : {"Command1", "Command6"}) { // Start Printing, Just Add To PDC
            messages->clear();
            click(w, button);
            QCOMPARE(messages->texts(), QStringList{QStringLiteral("Row 2: ") + refusal});
        }
        QVERIFY(!BatchScreenProbe::isPrinting(w));
        QCOMPARE(copies.size(), 0);
        QCOMPARE(registerCount(), 0);
    }

    // Without "Add to Report" a row needs no number of its own: an emptied
    // number cell prints, under the account's next number, and nothing is
    // recorded; text that is no number is still refused.
    void emptyNumberWithoutReportPrints()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmManual *w = openFromMenu();
        QVERIFY(w);
        control<QCheckBox>(w, "Check1")->click();
        twoRows(w);
        grid(w)->setTextMatrix(2, ColNumber, QStringLiteral("12A"));
        messages->clear();
        click(w, "Command1");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Row 2: the cheque number \"12A\" is not a number.")});
        grid(w)->setTextMatrix(1, ColNumber, QString());
        grid(w)->setTextMatrix(2, ColNumber, QStringLiteral("  "));
        messages->clear();
        runToEnd(w);
        QVERIFY2(messages->texts() == QStringList{PrintQuestion}, qPrintable(messages->texts().join('|')));
        QCOMPARE(copies.size(), 2);
        QVERIFY(ReadPdfWords(copies[0]).find(QStringLiteral("Acme")));
        QVERIFY(ReadPdfWords(copies[1]).find(QStringLiteral("Blue")));
        QCOMPARE(registerCount(), 0);
        QCOMPARE(grid(w)->rows(), 2); // the grid starts afresh
        QVERIFY(cell(w, 1, ColPayee).isEmpty());
    }

    // Without "Add to Report" nothing is recorded, so a number the account
    // already issued, or that another program's paper carries (printed, its
    // record question answered No), is named with its cheque before anything
    // prints and the row is left out; the other row prints, unrecorded.
    void issuedNumberWithoutReport_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("issued") << "cheque 000015 to Harbour Supplies";
        QTest::newRow("on paper") << "cheque 000015 to Late Payee, 77.70, dated";
    }
    void issuedNumberWithoutReport()
    {
        QFETCH(QString, holder);
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        if (holder.contains(QLatin1String("Late Payee"))) {
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            const std::optional<QStringList> no = other.lateNo(account, company, 15, 12);
            QVERIFY2(no, qPrintable(other.error()));
        } else {
            QVERIFY(issueCheque(15, QStringLiteral("Harbour Supplies"), QStringLiteral("100"), QDate(2026, 12, 15)));
        }
        frmManual *w = openFromMenu();
        QVERIFY(w);
        control<QCheckBox>(w, "Check1")->click();
        twoRows(w); // cheques 000015 and 000016
        messages->clear();
        messages->answerButton(QMessageBox::Ok);
        runToEnd(w);
        const QStringList said = messages->texts();
        QVERIFY2(said.size() == 3, qPrintable(said.join('|')));
        QVERIFY2(said[0].startsWith(QStringLiteral("These rows will not be printed: their cheque numbers are already "
                                                   "issued on NB-100:\n1 (000015): ")
                                    + holder),
                 qPrintable(said[0]));
        QCOMPARE(said[1], PrintQuestion);
        QVERIFY(said[2].contains(QStringLiteral("1 (000015): ") + holder));
        QCOMPARE(copies.size(), 1);
        QVERIFY(ReadPdfWords(copies[0]).find(QStringLiteral("Blue")));
        QCOMPARE(registerCount(), holder.contains(QLatin1String("Late Payee")) ? 0 : 1);
        QCOMPARE(grid(w)->rows(), 2);
        QCOMPARE(cell(w, 1, ColPayee), QStringLiteral("Acme Trading"));
        // A list of issued numbers only: nothing to print, no run.
        grid(w)->setTextMatrix(1, ColNumber, QStringLiteral("000015"));
        messages->clear();
        click(w, "Command1");
        QCOMPARE(messages->texts().size(), 2);
        QCOMPARE(messages->texts().last(), QStringLiteral("No cheque of this list is left to print."));
        QVERIFY(!BatchScreenProbe::isPrinting(w));
        QVERIFY(control<QPushButton>(w, "Command1")->isEnabled());
    }

    // Just Add To PDC writes the rows with their entered date and empties the grid.
    void justAddToPdc()
    {
        frmManual *w = openFromMenu();
        QVERIFY(w);
        twoRows(w);
        editCell(w, 1, ManualColEntered, QStringLiteral("02-03-2025"));
        messages->answerButton(QMessageBox::No);
        click(w, "Command6");
        QCOMPARE(registerCount(), 0);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command6");
        QCOMPARE(messages->texts(), (QStringList{"Do you want to Add these cheques", "Successfully copied "}));
        const SqlResult rows = RunSql(QStringLiteral("SELECT odate, cdate, cno, amt, amtRec, status, party, ref, bank, "
                                                     "AccAutokey, userAutokey FROM tblChequeDet ORDER BY CAutokey"));
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.rows[0].text(0).left(10), QStringLiteral("2025-03-02"));
        QCOMPARE(rows.rows[1].text(0).left(10), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(rows.rows[0].text(1).left(10), QStringLiteral("2025-04-30"));
        QCOMPARE(rows.rows[0].at(2).toInt(), 15);
        QCOMPARE(rows.rows[0].at(3).toDouble(), 7.0);
        QCOMPARE(rows.rows[0].at(4).toDouble(), 0.0);
        QCOMPARE(rows.rows[0].text(5), QStringLiteral("Printed"));
        QCOMPARE(rows.rows[0].text(6), QStringLiteral("Acme Trading"));
        QCOMPARE(rows.rows[0].text(7), QStringLiteral("INV-1"));
        QCOMPARE(rows.rows[0].text(8), Label);
        QCOMPARE(rows.rows[0].at(9).toInt(), account);
        QCOMPARE(grid(w)->rows(), 2);
        QVERIFY(cell(w, 1, ColPayee).isEmpty());

        // A grid reduced to its heading: printing says so, adding says nothing.
        grid(w)->setCurrentCell(0, ColPayee);
        QTest::keyClick(grid(w), Qt::Key_Delete);
        QCOMPARE(grid(w)->rows(), 1);
        messages->clear();
        click(w, "Command6");
        click(w, "Command1");
        QCOMPARE(messages->texts(), QStringList{"No Cheques to Print           "});
    }

    // Delete removes the current row and renumbers from the starting number
    // at once; "&Add Row" and moving down make filled rows.
    void rowEditing()
    {
        frmManual *w = openFromMenu();
        QVERIFY(w);
        control<QLineEdit>(w, "txtCno")->setText(QStringLiteral("000200"));
        click(w, "Command9");
        click(w, "Command9");
        QCOMPARE(grid(w)->rows(), 4);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(BatchScreenProbe::gridRows(w)[2], (GridRow{"3", today, "", "", Label, "", "", "", ""}));
        editCell(w, 3, ColNumber, QStringLiteral("77"));
        QCOMPARE(cell(w, 3, ColNumber), QStringLiteral("000077"));
        grid(w)->setCurrentCell(1, ColPayee);
        QTest::keyClick(grid(w), Qt::Key_Delete);
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(grid(w)->rows(), 3);
        QCOMPARE(cell(w, 1, ColSerial), QStringLiteral("1"));
        QCOMPARE(cell(w, 2, ColSerial), QStringLiteral("2"));
        QCOMPARE(cell(w, 1, ColNumber), QStringLiteral("000200"));
        QCOMPARE(cell(w, 2, ColNumber), QStringLiteral("000201"));
        // Payees come from the cheque screen's list.
        editCell(w, 1, ColPayee, QStringLiteral("Blue Sky"));
        QCOMPARE(cell(w, 1, ColPayee), QStringLiteral("Blue Sky"));
    }

    // Set Data behind the grid, reached by name: the hidden batch list holds
    // no choice, so the grid keeps its heading only; with a batch chosen, one
    // row per member with the whole amount, dates 30 days apart.
    void setDataBehindTheGrid()
    {
        for (const char *payee : {"Acme Trading", "Blue Sky"})
            QCOMPARE(AddBatchMember(company, QStringLiteral("TOWER A"), QString::fromLatin1(payee)).value(), BatchMemberAdded::Added);
        frmManual *w = openFromMenu();
        QVERIFY(w);
        click(w, "Command3");
        QCOMPARE(messages->texts(), QStringList{"Please check the amount "});
        QCOMPARE(grid(w)->rows(), 1);

        control<QComboBox>(w, "cmbBatch")->setCurrentIndex(0);
        control<QLineEdit>(w, "txtAmt")->setText(QStringLiteral("250"));
        control<QLineEdit>(w, "txtCno")->setText(QStringLiteral("000300"));
        control<QDateEdit>(w, "dt")->setDate(QDate(2025, 1, 31));
        messages->clear();
        click(w, "Command3");
        QVERIFY(messages->seen.isEmpty());
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(BatchScreenProbe::gridRows(w), (QList<GridRow>{{"1", today, "Acme Trading", "31-01-2025", Label, "000300", "", "250.00", ""},
                                                {"2", today, "Blue Sky", "02-03-2025", Label, "000301", "", "250.00", ""}}));
        click(w, "Command2"); // Clear Data
        QCOMPARE(grid(w)->rows(), 2);
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000042"));

        // Another workstation prints 42 and 43 meanwhile: the proposal is
        // read again when the window comes back and at Set Data, so the
        // rows start after them; a number the user put in stays his.
        QVERIFY(issueCheque(42, QStringLiteral("Acme Trading"), QStringLiteral("10"), QDate(2025, 1, 1)));
        frmMain::existing()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmMain::existing()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000043"));
        QVERIFY(issueCheque(43, QStringLiteral("Acme Trading"), QStringLiteral("10"), QDate(2025, 1, 1)));
        control<QLineEdit>(w, "txtAmt")->setText(QStringLiteral("250"));
        messages->clear();
        click(w, "Command3");
        QCOMPARE(cell(w, 1, ColNumber), QStringLiteral("000044"));
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000044"));
        control<QLineEdit>(w, "txtCno")->setText(QStringLiteral("000500"));
        QVERIFY(issueCheque(44, QStringLiteral("Acme Trading"), QStringLiteral("10"), QDate(2025, 1, 1)));
        click(w, "Command3");
        QCOMPARE(cell(w, 1, ColNumber), QStringLiteral("000500"));
    }

    // The starting number and the rows Set Data numbers from it, over all 64
    // bits: past 32 bits, the next free number when the newest issued one's
    // successor is held, and a series that reaches the last number leaves
    // the rows past it without one (refused when added) instead of wrapping
    // round below zero.
    void numbersOver64Bits_data()
    {
        constexpr qint64 last = std::numeric_limits<qint64>::max();
        QTest::addColumn<QList<qint64>>("issued"); // in the order recorded
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("second");       // the second row's number
        QTest::newRow("past 32 bits") << QList<qint64>{3000000000} << "3000000001" << "3000000002";
        QTest::newRow("71 recorded before 70") << QList<qint64>{71, 70} << "000072" << "000073";
        QTest::newRow("up to the last") << QList<qint64>{last - 1} << "9223372036854775807" << "";
    }
    void numbersOver64Bits()
    {
        QFETCH(QList<qint64>, issued);
        QFETCH(QString, start);
        QFETCH(QString, second);
        for (const qint64 n : issued)
            QVERIFY(issueCheque(n, QStringLiteral("Acme Trading"), QStringLiteral("10"), QDate(2025, 1, 1)));
        for (const char *payee : {"Acme Trading", "Blue Sky"})
            QCOMPARE(AddBatchMember(company, QStringLiteral("TOWER A"), QString::fromLatin1(payee)).value(), BatchMemberAdded::Added);
        frmManual *w = openFromMenu();
        QVERIFY(w);
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), start);
        control<QComboBox>(w, "cmbBatch")->setCurrentIndex(0);
        control<QLineEdit>(w, "txtAmt")->setText(QStringLiteral("250"));
        click(w, "Command3");
        QCOMPARE(cell(w, 1, ColNumber), start);
        QCOMPARE(cell(w, 2, ColNumber), second);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command6");
        const SqlResult added = RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE amt = 250 ORDER BY CAutokey"));
        if (second.isEmpty()) {
            QCOMPARE(messages->seen.size(), 1);
            QVERIFY2(messages->texts().first().endsWith(QStringLiteral("the cheque number \"\" is not a number.")),
                     qPrintable(messages->texts().first()));
            QCOMPARE(added.count(), 0);
            return;
        }
        QCOMPARE(added.count(), 2);
        QCOMPARE(ChequeNumberText(added.rows[0].at(0).toLongLong()), start);
        QCOMPARE(ChequeNumberText(added.rows[1].at(0).toLongLong()), second);
    }

    // A starting number that is no cheque number stays as typed and Set Data
    // refuses it, naming the box; the grid keeps its rows and numbers.
    void startNumberRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("exponent") << "1e5"
                                  << "The Starting CNo. \"1e5\" is not a cheque number: a cheque number is written with "
                                     "the digits 0 to 9 only.";
        QTest::newRow("one past the last")
            << "9223372036854775808"
            << "The Starting CNo. 9223372036854775808 is past the last number a cheque can carry (9223372036854775807).";
    }
    void startNumberRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        for (const char *payee : {"Acme Trading", "Blue Sky"})
            QCOMPARE(AddBatchMember(company, QStringLiteral("TOWER A"), QString::fromLatin1(payee)).value(), BatchMemberAdded::Added);
        frmManual *w = openFromMenu();
        QVERIFY(w);
        control<QComboBox>(w, "cmbBatch")->setCurrentIndex(0);
        control<QLineEdit>(w, "txtAmt")->setText(QStringLiteral("250"));
        click(w, "Command3");
        QCOMPARE(cell(w, 2, ColNumber), QStringLiteral("000043"));
        QLineEdit *start = control<QLineEdit>(w, "txtCno");
        start->setFocus();
        start->selectAll();
        QTest::keyClicks(start, typed);
        QCOMPARE(start->text(), typed);
        messages->clear();
        click(w, "Command3");
        QCOMPARE(messages->texts(), QStringList{said});
        QCOMPARE(grid(w)->rows(), 3);
        QCOMPARE(cell(w, 1, ColNumber), QStringLiteral("000042"));
        QCOMPARE(cell(w, 2, ColNumber), QStringLiteral("000043"));
    }

    // A date typed into a date cell is taken whole (the day, month and
    // year typed), or refused and said, the cell keeping its date.
    void dateCellTyped_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("cheque date") << int(ColDate) << "10-01-2027" << true;
        QTest::newRow("entered date") << int(ManualColEntered) << "28-02-2025" << true;
        QTest::newRow("blanks around") << int(ColDate) << " 01-12-2026 " << true;
        QTest::newRow("month 13") << int(ColDate) << "10-13-2027" << false;
        QTest::newRow("31 February") << int(ManualColEntered) << "31-02-2027" << false;
        QTest::newRow("day only") << int(ColDate) << "10" << false;
        QTest::newRow("year first") << int(ColDate) << "2027-01-10" << false;
    }
    void dateCellTyped()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        frmManual *w = openFromMenu();
        QVERIFY(w);
        grid(w)->setTextMatrix(1, column, QStringLiteral("05-06-2025"));
        messages->clear();
        editCell(w, 1, column, typed);
        if (taken) {
            QCOMPARE(cell(w, 1, column), typed.trimmed());
            QTest::qWait(10); // a refusal would be said once the edit has ended
            QVERIFY(messages->seen.isEmpty());
            return;
        }
        const QString header = column == ColDate ? QStringLiteral("Cheque Date") : QStringLiteral("Entered Date");
        QTRY_COMPARE(messages->texts(), QStringList{QStringLiteral("Row 1, %1: \"%2\" is not a date. Type the date as "
                                                                   "day-month-year (31-01-2027); the cell keeps 05-06-2025.")
                                                        .arg(header, typed.trimmed())});
        QCOMPARE(cell(w, 1, column), QStringLiteral("05-06-2025"));
    }

    // The import panel behind the grid, reached by its buttons' names: a
    // workbook whose used range starts at column B, with a title row.
    void worksheetImport()
    {
        // A thousandths account: the manual grid still writes two decimals where the amount has no more.
        RunSql(QStringLiteral("UPDATE tblBankSettings SET ar = '1000' WHERE AccAutokey = ?"), {account});
        fixture::closeScreens();
        frmMain *screen = frmMain::instance();
        screen->show();
        QCOMPARE(screen->accountOptions().fraction, QStringLiteral("1000"));
        frmManual *w = openFromMenu();
        QVERIFY(w);
        const QString book = out->filePath(QStringLiteral("cheques.xlsx"));
        writeWorkbook(book);

        QStringList asked;
        SetFileDialogAnswerer([&asked](const FileDialogRequest &r) {
            asked << r.title;
            return QString();
        });
        click(w, "Command8");
        QCOMPARE(messages->texts(), QStringList{"Cancel was pressed"});
        QVERIFY(control<QLineEdit>(w, "Text1")->text().isEmpty());

        SetFileDialogAnswerer([book](const FileDialogRequest &) { return book; });
        click(w, "Command8");
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), book);
        auto *sheets = control<QComboBox>(w, "Combo1");
        QCOMPARE(sheets->count(), 2);
        QCOMPARE(sheets->currentIndex(), -1);
        messages->clear();
        click(w, "Command7");
        QCOMPARE(messages->texts(), QStringList{"Select the worksheet!"});
        QCOMPARE(grid(w)->rows(), 2);

        sheets->setCurrentIndex(1);
        messages->clear();
        click(w, "Command7");
        // The title row is passed over, in one message.
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen[0].text.startsWith(QStringLiteral("Row 2 names the columns")), qPrintable(messages->seen[0].text));
        QCOMPARE(grid(w)->rows(), 3);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(BatchScreenProbe::gridRows(w)[0], (GridRow{"1", today, "Acme Trading", "30-04-2025", Label, "123", "R-1", "5.00", ""}));
        QCOMPARE(BatchScreenProbe::gridRows(w)[1][ColDate], QStringLiteral("31-05-2025"));
        QCOMPARE(BatchScreenProbe::gridRows(w)[1][ColAmount], QStringLiteral("12.125"));

        // A file that is no workbook: one message, no grid row changed.
        const QString bad = out->filePath(QStringLiteral("broken.xlsx"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 not really a zip");
        f.close();
        SetFileDialogAnswerer([bad](const FileDialogRequest &) { return bad; });
        messages->clear();
        click(w, "Command8");
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(sheets->count(), 0);
        QCOMPARE(grid(w)->rows(), 3);
        QCOMPARE(BatchScreenProbe::gridRows(w)[0][ColPayee], QStringLiteral("Acme Trading"));
    }
};

QTEST_MAIN(tst_ManualBatch)
#include "tst_manualbatch.moc"
