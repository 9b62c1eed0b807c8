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

QString ChooseWorkbookAndListSheets(QWidget *screen, QLineEdit *pathBox, QComboBox *sheetBox,
                                    const WorkbookDialog &dialog)
{
    const QString shown = pathBox->text();
    const QString start = shown.isEmpty() ? QDir::homePath() : QFileInfo(shown).absolutePath();
    const QString path = AskOpenFileName(QStringLiteral("Open XLS File"), start, dialog.filters, screen).trimmed();
    if (path.isEmpty()) {
        ShowMessage(dialog.cancelled, QMessageBox::Ok, QString(), QMessageBox::NoIcon, screen);
        return QString();
    }
    pathBox->setText(path);
    sheetBox->clear();
    sheetBox->setEditText(QString());
    const Result<QStringList> sheets = [&] {
        BusyCursor busy;
        return masters::ListWorksheets(path);
    }();
    if (!sheets.ok()) {
        ShowMessage(sheets.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, screen);
        return QString();
    }
    sheetBox->addItems(sheets.value());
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
    const auto report = [&](int percent) {
        if (!progress && clock.elapsed() >= TimerInterval(ProgramTimer::WorksheetProgress)) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Reading the worksheet \"%1\"...").arg(sheet),
                                                         QStringLiteral("Cancel"), 0, 100, screen);
            progress->setObjectName(QStringLiteral("importProgress"));
            progress->setWindowModality(Qt::WindowModal);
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
    const Result<masters::SheetCells> read = [&] {
        BusyCursor busy;
        return masters::ReadWorksheet(path, sheet, limits, report);
    }();
    progress.reset();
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
    ReportImportProblems(screen, rows);
    return rows;
}

void ReportImportProblems(QWidget *screen, const ImportedRows &rows)
{
    QString text = ImportProblemsText(rows.problems,
                                      QStringLiteral("%1 rows were read. These cells need a look before the rows "
                                                     "are printed or recorded:")
                                          .arg(rows.rows.size()));
    if (!rows.unfinishedLine.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("The last line has no line end and was left out: \"%1\"").arg(rows.unfinishedLine.left(60));
    }
    if (!text.isEmpty())
        ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Warning, screen);
}

void FillGridRows(FlexGrid *grid, const QList<GridRow> &rows)
{
    // One step: the rows' texts are shared, not copied, and no cell becomes an object.
    grid->setRowTexts(std::vector<QStringList>(rows.cbegin(), rows.cend()));
}

} // namespace batch
