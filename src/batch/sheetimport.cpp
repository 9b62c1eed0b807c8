/*
 * Runs the worksheet import shared by the batch screens. ChooseWorkbookAndListSheets fills a path
 * box and a sheet list. ImportWorksheetRows reads the chosen sheet through the masters reader,
 * with a progress dialog made only when the read is slow, and maps the cells to grid rows.
 * ReportImportProblems gathers notes into one message box, and FillGridRows writes the rows into a
 * grid. Each failure path shows its message and returns nothing, leaving the caller's grid as it
 * was.
 */
#include "batch/sheetimport.h"

#include "base/timers.h"
#include "widgets/busycursor.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>

#include <memory>

namespace batch {

QStringList WorkbookFilters()
{
    return {QStringLiteral("Worksheets (*.xlsx *.xls *.csv)"), QStringLiteral("Excel Workbook (*.xlsx)"),
            QStringLiteral("Excel 97-2003 Workbook (*.xls)"), QStringLiteral("Comma-separated Values (*.csv)"),
            QStringLiteral("All Files (*)")};
}

QString ChooseWorkbookAndListSheets(QWidget *screen, QLineEdit *pathBox, QComboBox *sheetBox,
                                    const QString &cancelledText)
{
    const QString shown = pathBox->text();
    // An empty box starts the chooser in the home folder; otherwise it starts in the folder of the
    // file shown.
    const QString start = shown.isEmpty() ? QDir::homePath() : QFileInfo(shown).absolutePath();
    // Trimmed, so a path of only blanks counts as cancelled.
    const QString path = AskOpenFileName(QStringLiteral("Open XLS File"), start, WorkbookFilters(), screen).trimmed();
    if (path.isEmpty()) {
        ShowMessage(cancelledText, QMessageBox::Ok, QString(), QMessageBox::NoIcon, screen);
        return QString();
    }
    // The path is shown before the sheets are read, so a workbook whose sheets cannot be listed
    // still leaves its path in the box.
    pathBox->setText(path);
    sheetBox->clear();
    sheetBox->setEditText(QString());
    // The busy cursor lives only inside the lambda, so it is gone before any error message
    // appears.
    const Result<QStringList> sheets = [&] {
        BusyCursor busy;
        return masters::ListWorksheets(path);
    }();
    if (!sheets.ok()) {
        ShowMessage(sheets.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, screen);
        return QString();
    }
    sheetBox->addItems(sheets.value());
    // Index -1 leaves no sheet chosen, and an editable box also has its edit text emptied.
    sheetBox->setCurrentIndex(-1);
    if (sheetBox->isEditable())
        sheetBox->setEditText(QString());
    return path;
}

std::optional<ImportedRows> ImportWorksheetRows(QWidget *screen, const QString &path, const QString &sheet,
                                                const ImportSetup &setup)
{
    // A long read shows how far it has come and can be cancelled; the
    // window waits meanwhile (the dialog is modal to it). A short one makes
    // no dialog at all.
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false;
    // Called with a percentage during the read. The dialog is made only once the read has run for
    // the WorksheetProgress interval, and the callback returns false once Cancel has been pressed.
    const auto report = [&](int percent) {
        if (!progress && clock.elapsed() >= TimerInterval(ProgramTimer::WorksheetProgress)) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Reading the worksheet \"%1\"...").arg(sheet),
                                                         QStringLiteral("Cancel"), 0, 100, screen);
            progress->setObjectName(QStringLiteral("importProgress"));
            progress->setWindowModality(Qt::WindowModal);
            // Zero because the delay was already measured by the clock. With autoClose and
            // autoReset off, reaching 100 neither hides the dialog nor resets it, so a Cancel
            // press stays readable through wasCanceled().
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setValue(0);
        }
        if (progress) {
            progress->setValue(percent); // once shown, this lets Cancel be pressed
            cancelled = progress->wasCanceled();
        }
        return !cancelled;
    };
    masters::SpreadsheetLimits limits;
    limits.usedRows = setup.maxRows;
    limits.titleRows = 1; // a first row of column titles is no cheque: counted below, once it is known
    const Result<masters::SheetCells> read = [&] {
        BusyCursor busy;
        return masters::ReadWorksheet(path, sheet, limits, report);
    }();
    // Closes the dialog before any message box can appear.
    progress.reset();
    // Tested before the read's result, so a cancelled read shows no error either.
    if (cancelled)
        return std::nullopt; // the user's own choice: the grid stays as it was
    if (!read.ok()) {
        ShowMessage(read.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, screen);
        return std::nullopt;
    }
    const masters::SheetCells &cells = read.value();
    if (cells.isEmpty()) {
        ShowMessage(QStringLiteral("The worksheet \"%1\" holds no rows; the grid was left as it was.").arg(sheet),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, screen);
        return std::nullopt;
    }
    ImportedRows rows = RowsFromWorksheet(cells, setup);
    // A maxRows of 0 sets no limit. With 500, 500 rows pass and 501 are refused.
    if (setup.maxRows > 0 && rows.rows.size() > setup.maxRows) {
        ShowMessage(masters::TooManyRowsText(sheet, setup.maxRows), QMessageBox::Ok, QString(), QMessageBox::Critical,
                    screen);
        return std::nullopt;
    }
    if (rows.rows.isEmpty()) {
        ShowMessage(QStringLiteral("The worksheet \"%1\" holds only column titles; the grid was left as it was.").arg(sheet),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, screen);
        return std::nullopt;
    }
    // Problems are reported, but the rows are still returned to fill the grid.
    ReportImportProblems(screen, rows);
    return rows;
}

void ReportImportProblems(QWidget *screen, const ImportedRows &rows)
{
    QStringList parts;
    if (const QString titles = TitleRowText(rows); !titles.isEmpty())
        parts << titles;
    if (const QString problems = ImportProblemsText(rows.problems,
                                                    QStringLiteral("%1 rows were read. These cells need a look before "
                                                                   "the rows are printed or recorded:")
                                                        .arg(rows.rows.size()));
        !problems.isEmpty())
        parts << problems;
    // Only the first 60 characters of the line left out are quoted.
    if (!rows.unfinishedLine.isEmpty())
        parts << QStringLiteral("The last line has no line end and was left out: \"%1\"").arg(rows.unfinishedLine.left(60));
    // The Information icon is used only when there is a single note and a title place was
    // recorded; any other mix shows Warning.
    if (!parts.isEmpty())
        ShowMessage(parts.join(QStringLiteral("\n\n")), QMessageBox::Ok, QString(),
                    parts.size() == 1 && !rows.titlePlace.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                    screen);
}

void FillGridRows(FlexGrid *grid, const QList<GridRow> &rows)
{
    // One step: the rows' texts are shared, not copied, and no cell becomes an object.
    grid->setRowTexts(std::vector<QStringList>(rows.cbegin(), rows.cend()));
}

} // namespace batch
