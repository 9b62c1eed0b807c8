// The batch screen's worksheet import, shown when the window is opened to
// import, and its clipboard paste: the batch grid's column map, the guard, the
// workbook and sheet remembered for the next opening, and clipboard text
// with either line end.
#include "batch/batchforms.h"
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"
#include "batchoffice.h"
#include "batchprobe.h"

#include "base/keyring.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/timers.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "otherprocess.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace batch;

namespace {

const QString NoSheet = QStringLiteral("Please enter the name of the worksheet to import.");

// Used range from B2: a title row, then three cheques with the batch
// layout's eight columns (cheque number and amount as numbers; the last
// amount in words).
void writeWorkbook(const QString &path)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    QVERIFY(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Cheques");
    const char *titles[] = {"Party Name", "Chque Date", "Bank Name", "Cheque Number", "Ref", "Amount", "Cust Name", "Bank"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(1 + c), titles[c], nullptr);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_datetime due{2025, 4, 30, 0, 0, 0};
    worksheet_write_string(sheet, 2, 1, "Acme Trading", nullptr);
    worksheet_write_datetime(sheet, 2, 2, &due, date);
    worksheet_write_string(sheet, 2, 3, "Sheet Bank", nullptr);
    worksheet_write_number(sheet, 2, 4, 123, nullptr);
    worksheet_write_string(sheet, 2, 5, "R-1", nullptr);
    worksheet_write_number(sheet, 2, 6, 5, nullptr);
    worksheet_write_string(sheet, 2, 7, "Omar", nullptr);
    worksheet_write_string(sheet, 2, 8, "ADCB", nullptr);
    worksheet_write_string(sheet, 2, 9, "beyond the map", nullptr);
    worksheet_write_string(sheet, 3, 1, "Blue Sky", nullptr);
    worksheet_write_string(sheet, 3, 2, "31-05-2025", nullptr);
    worksheet_write_number(sheet, 3, 4, 124, nullptr);
    worksheet_write_number(sheet, 3, 6, 12.5, nullptr);
    worksheet_write_string(sheet, 4, 1, "Red Cedar", nullptr);
    worksheet_write_string(sheet, 4, 2, "15-06-2025", nullptr);
    worksheet_write_number(sheet, 4, 4, 125, nullptr);
    worksheet_write_string(sheet, 4, 6, "twelve", nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// `rows` cheques from A1 on (from A2 below `titles`), payee and amount only.
void writeLongSheet(const QString &path, int rows, bool titles = false)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &options);
    QVERIFY(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Cheques");
    if (titles) {
        worksheet_write_string(sheet, 0, 0, "Party Name", nullptr);
        worksheet_write_string(sheet, 0, 5, "Amount", nullptr);
    }
    const int first = titles ? 1 : 0;
    for (int r = 0; r < rows; ++r) {
        worksheet_write_string(sheet, lxw_row_t(first + r), 0, QStringLiteral("Payee %1").arg(r + 1).toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(first + r), 5, 10 + r, nullptr);
    }
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// The chooser offers every kind the reader takes, .xlsx first, in its first
// (selected) filter, and each kind on its own.
void checkWorkbookFilters(const QStringList &filters)
{
    QVERIFY(!filters.isEmpty());
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    const auto patternsOf = [](const QString &filter) {
        return patterns.match(filter).captured(1).split(u' ', Qt::SkipEmptyParts);
    };
    const QStringList first = patternsOf(filters.first());
    QVERIFY2(!first.isEmpty() && first.first() == QStringLiteral("*.xlsx"), qPrintable(filters.first()));
    for (const char *name : {"cheques.xlsx", "OLD.XLS", "rows.csv"}) {
        const auto matches = [&](const QStringList &list) {
            for (const QString &p : list)
                if (QRegularExpression::fromWildcard(p, Qt::CaseInsensitive).match(QLatin1String(name)).hasMatch())
                    return true;
            return false;
        };
        QVERIFY2(matches(first), name);
        int alone = 0;
        for (const QString &f : filters)
            if (patternsOf(f).size() == 1 && matches(patternsOf(f)) && patternsOf(f).first() != QStringLiteral("*"))
                ++alone;
        QVERIFY2(alone == 1, name);
    }
}

} // namespace

class tst_BatchSheetImport : public QObject, BatchOffice
{
    Q_OBJECT

    FlexGrid *grid(QWidget *w) { return control<FlexGrid>(w, "FG"); }
    frmBPrint *openScreen()
    {
        frmMain::existing()->menu()->item("impExcel")->trigger();
        return frmBPrint::existing();
    }
    void closeScreen()
    {
        frmBPrint::existing()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmBPrint::existing());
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
        openOffice({{QStringLiteral("ar"), QStringLiteral("1000")}}); // a thousandths account
        showChequeScreen();
        QCOMPARE(frmMain::existing()->accountOptions().fraction, QStringLiteral("1000"));
    }

    void cleanup()
    {
        closeWindows<frmBPrint>(frmManual::existing());
        QVERIFY(!frmManual::existing());
        SetFileDialogAnswerer({});
        SetTimerInterval(ProgramTimer::WorksheetProgress, -1); // process-wide: not left to the next test
        closeOffice();
        VerifyNoWindowLeftOpen();
    }

    // The real file dialog shown the data folder, where a second name of the
    // database in use waits as a workbook: refused by name before anything
    // reads it; the program keeps its locks and another program saving
    // beside it loses nothing.
    void liveDatabaseUnderAnotherNameRefused()
    {
        const QString link = SecondNameOfDatabase(QStringLiteral("cheques.xlsx"));
        QVERIFY(!link.isEmpty());
        frmBPrint *w = openScreen();
        QVERIFY(w);
        FileDialogUser user(env->folder(), QStringLiteral("cheques.xlsx"));
        control<QPushButton>(w, "Command8")->click();
        QVERIFY(user.answered);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen.first().text.contains(link), qPrintable(messages->seen.first().text));
        QCOMPARE(control<QComboBox>(w, "Combo1")->count(), 0);
        const QString kept = SharingKept(env->folder(), account, company);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }

    void worksheetByColumnMap()
    {
        // Opened from Batch Print, the window has no import panel.
        frmMain::existing()->menu()->item("bprint")->trigger();
        QVERIFY(!control<QGroupBox>(frmBPrint::existing(), "Frame2")->isVisible());
        closeScreen();

        // Opened from the item named for importing, it shows the panel whole,
        // inside the window and clear of the grid.
        frmBPrint *w = openScreen();
        QVERIFY(w);
        auto *panel = control<QGroupBox>(w, "Frame2");
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->title(), QStringLiteral("Import From Excel"));
        QVERIFY(w->rect().contains(panel->geometry()));
        QVERIFY(!panel->geometry().intersects(grid(w)->geometry()));
        for (const char *name : {"Command7", "Command8"}) {
            auto *b = control<QPushButton>(w, name);
            QVERIFY2(b->isVisible() && panel->rect().contains(b->geometry()), name);
        }
        QVERIFY(!control<QPushButton>(w, "Command9")->isVisible());

        // Nothing chosen: the guard.
        control<QPushButton>(w, "Command7")->click();
        QCOMPARE(messages->texts(), QStringList{NoSheet});

        const QString book = out->filePath(QStringLiteral("cheques.xlsx"));
        writeWorkbook(book);
        QStringList offered;
        SetFileDialogAnswerer([&offered](const FileDialogRequest &r) {
            offered = r.filters;
            return QString();
        });
        messages->clear();
        control<QPushButton>(w, "Command8")->click();
        QCOMPARE(messages->texts(), QStringList{"Cancelled"});
        checkWorkbookFilters(offered);
        SetFileDialogAnswerer([book](const FileDialogRequest &) { return book; });
        control<QPushButton>(w, "Command8")->click();
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), book);
        auto *sheet = control<QComboBox>(w, "Combo1");
        QCOMPARE(sheet->count(), 1);
        QVERIFY(sheet->currentText().isEmpty());
        sheet->setEditText(QStringLiteral("Cheques"));
        messages->clear();
        control<QPushButton>(w, "Command7")->click();
        // One message: the title row passed over, and the amount in words.
        QCOMPARE(messages->seen.size(), 1);
        const QString said = messages->seen[0].text;
        QVERIFY2(said.startsWith(QStringLiteral("Row 2 names the columns (Party Name, Chque Date, Bank Name")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("G5: \"twelve\" is no amount.")) && !said.contains(QStringLiteral("C2")),
                 qPrintable(said));
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        const QList<GridRow> rows = BatchScreenProbe::gridRows(w);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (GridRow{"1", today, "Acme Trading", "30-04-2025", Label, "123", "R-1", "5.000", "Omar", "ADCB", ""}));
        QCOMPARE(rows[1], (GridRow{"2", today, "Blue Sky", "31-05-2025", Label, "124", "", "12.500", "", "", ""}));
        QCOMPARE(rows[2][ColAmount], QStringLiteral("twelve"));

        // Start refuses the grid, naming the row and the cell.
        messages->clear();
        control<QPushButton>(w, "Command1")->click();
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl", 0)->text()
                                                + QStringLiteral("\nRow 3: the amount \"twelve\" is not a number.")});

        // Reopened: the workbook and sheet are back, and Import works without Open.
        closeScreen();
        w = openScreen();
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), book);
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("Cheques"));
        QCOMPARE(grid(w)->rows(), 1);
        control<QPushButton>(w, "Command7")->click();
        QCOMPARE(grid(w)->rows(), 4);

        // A sheet holding only its titles changes nothing and says so.
        const QString titlesOnly = out->filePath(QStringLiteral("titles.csv"));
        QFile csv(titlesOnly);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Party Name,Cheque Date,Bank Name,Cheque Number,Ref,Amount\r\n");
        csv.close();
        SetFileDialogAnswerer([titlesOnly](const FileDialogRequest &) { return titlesOnly; });
        control<QPushButton>(w, "Command8")->click();
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("titles"));
        messages->clear();
        control<QPushButton>(w, "Command7")->click();
        QCOMPARE(messages->texts(), QStringList{"The worksheet \"titles\" holds only column titles; the grid was left as it was."});
        QCOMPARE(grid(w)->rows(), 4);
        control<QLineEdit>(w, "Text1")->setText(book);

        // A sheet name that is not there: said once, the grid kept, the name remembered.
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Nope"));
        messages->clear();
        control<QPushButton>(w, "Command7")->click();
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen[0].text.contains(QStringLiteral("Nope")), qPrintable(messages->seen[0].text));
        QCOMPARE(grid(w)->rows(), 4);
        QCOMPARE(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Excel"), QStringLiteral("sheet"), QString()),
                 QStringLiteral("Nope"));
    }

    // The manual batch screen: the same chooser, the title row passed over,
    // and Start and Just Add To PDC naming the row they refuse.
    void manualScreen()
    {
        frmMain::existing()->menu()->item("mbatch")->trigger();
        frmManual *w = frmManual::existing();
        QVERIFY(w);
        const QString book = out->filePath(QStringLiteral("cheques.xlsx"));
        writeWorkbook(book);
        QStringList offered;
        SetFileDialogAnswerer([&](const FileDialogRequest &r) {
            offered = r.filters;
            return book;
        });
        control<QPushButton>(w, "Command8")->click();
        checkWorkbookFilters(offered);
        control<QComboBox>(w, "Combo1")->setCurrentIndex(0);
        messages->clear();
        control<QPushButton>(w, "Command7")->click();
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen[0].text.startsWith(QStringLiteral("Row 2 names the columns")), qPrintable(messages->seen[0].text));
        const QList<GridRow> rows = BatchScreenProbe::gridRows(w);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][ColPayee], QStringLiteral("Acme Trading"));
        const QString refusal = QStringLiteral("Cannot Continue\r\nCheck Date and the Amount Column\r\n"
                                               "Row 3: the amount \"twelve\" is not a number.");
        for (const char *button : {"Command1", "Command6"}) {
            messages->clear();
            control<QPushButton>(w, button)->click();
            QCOMPARE(messages->texts(), QStringList{refusal});
        }
    }

    // A sheet longer than Set Data's 1,200 rows is refused in one message
    // and the grid kept; a long read shows its progress, and Cancel keeps
    // the grid without a word.
    void longSheets()
    {
        frmBPrint *w = openScreen();
        QVERIFY(w);
        const QString tooLong = out->filePath(QStringLiteral("long.xlsx"));
        writeLongSheet(tooLong, int(MaxSeriesCount) + 1);
        SetFileDialogAnswerer([tooLong](const FileDialogRequest &) { return tooLong; });
        control<QPushButton>(w, "Command8")->click();
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Cheques"));
        messages->clear();
        control<QPushButton>(w, "Command7")->click();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("The worksheet \"Cheques\" has more than 1200 rows in use; "
                                                               "no more than 1200 can be taken in, so it was not read.")});
        QCOMPARE(grid(w)->rows(), 1);

        const QString longest = out->filePath(QStringLiteral("longest.xlsx"));
        writeLongSheet(longest, int(MaxSeriesCount));
        SetFileDialogAnswerer([longest](const FileDialogRequest &) { return longest; });
        control<QPushButton>(w, "Command8")->click();
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Cheques"));
        SetTimerInterval(ProgramTimer::WorksheetProgress, 0);
        bool progressShown = false;
        QTimer cancelWhenShown;
        cancelWhenShown.setInterval(0);
        connect(&cancelWhenShown, &QTimer::timeout, this, [&] {
            auto *progress = w->findChild<QProgressDialog *>(QStringLiteral("importProgress"));
            if (progress && progress->isVisible()) {
                progressShown = true;
                progress->cancel();
            }
        });
        cancelWhenShown.start();
        messages->clear();
        control<QPushButton>(w, "Command7")->click();
        cancelWhenShown.stop();
        QVERIFY(progressShown);
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(grid(w)->rows(), 1);

        // Not cancelled, every row comes in.
        control<QPushButton>(w, "Command7")->click();
        SetTimerInterval(ProgramTimer::WorksheetProgress, -1);
        QCOMPARE(grid(w)->rows(), int(MaxSeriesCount) + 1);
        QCOMPARE(grid(w)->textMatrix(int(MaxSeriesCount), ColPayee), QStringLiteral("Payee 1200"));

        // Below a title row, as many cheques come in; the title row is not counted.
        const QString titled = out->filePath(QStringLiteral("titled.xlsx"));
        writeLongSheet(titled, int(MaxSeriesCount), true);
        SetFileDialogAnswerer([titled](const FileDialogRequest &) { return titled; });
        control<QPushButton>(w, "Command8")->click();
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Cheques"));
        messages->clear();
        control<QPushButton>(w, "Command7")->click();
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen[0].text.startsWith(QStringLiteral("Row 1 names the columns (Party Name, Amount)")),
                 qPrintable(messages->seen[0].text));
        QCOMPARE(grid(w)->rows(), int(MaxSeriesCount) + 1);
        QCOMPARE(grid(w)->textMatrix(1, ColPayee), QStringLiteral("Payee 1"));
    }

    void clipboardPaste()
    {
        frmBPrint *w = openScreen();
        QVERIFY(w);
        const QString crlf = QStringLiteral("Acme\t30/04/2025\t55\tR1\t5\tOmar\tADCB\r\nBlue\tsoon\t56\tR2\t7.5\r\nSolo\r\n");
        QString lf = crlf;
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QList<GridRow> pasted[2];
        int i = 0;
        for (const QString &text : {crlf, lf}) {
            QGuiApplication::clipboard()->setText(text);
            messages->clear();
            control<QPushButton>(w, "Command9")->click();
            QCOMPARE(messages->seen.size(), 1); // "soon" is no date: today was written
            pasted[i++] = BatchScreenProbe::gridRows(w);
        }
        QCOMPARE(pasted[0], pasted[1]);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(pasted[0].size(), 3);
        QCOMPARE(pasted[0][0], (GridRow{"1", today, "Acme", "30-04-2025", Label, "55", "R1", "5.00", "Omar", "ADCB", ""}));
        QCOMPARE(pasted[0][1][ColDate], today);
        QCOMPARE(pasted[0][2], (GridRow{"3", today, "Solo", "", Label, "", "", "", "", "", ""}));

        // Without a line end the last line is no line, and the user is told.
        QGuiApplication::clipboard()->setText(QStringLiteral("Acme\t30/04/2025\t55\tR1\t5"));
        messages->clear();
        control<QPushButton>(w, "Command9")->click();
        QCOMPARE(grid(w)->rows(), 1);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY(messages->seen[0].text.contains(QStringLiteral("no line end")));
    }
};

QTEST_MAIN(tst_BatchSheetImport)
#include "tst_batchsheetimport.moc"
