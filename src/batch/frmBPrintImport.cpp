// The batch screen's worksheet import and clipboard paste. The import panel
// shows when the window is opened to import; the paste is reached by name.
#include "batch/frmBPrint.h"
#include "batch/sheetimport.h"

#include "base/settings.h"
#include "cheque/frmMain.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace batch;

namespace {
const QString App = QStringLiteral("Vellumo");
const QString Section = QStringLiteral("Excel");

ImportSetup batchImportSetup(int places)
{
    ImportSetup setup;
    setup.target = ImportTarget::BatchScreen;
    setup.today = QDate::currentDate();
    if (const frmMain *screen = frmMain::existing())
        setup.bankLabel = screen->Label6()->text();
    setup.places = places;
    setup.maxRows = int(MaxSeriesCount); // as many as Set Data makes
    return setup;
}
} // namespace

void frmBPrint::openWorkbook()
{
    const QString path = ChooseWorkbookAndListSheets(this, m_workbookBox, m_sheetBox, QStringLiteral("Cancelled"));
    if (!path.isEmpty()) // remembered once the workbook has opened
        RegWriteValue(App, Section, QStringLiteral("name"), path);
}

void frmBPrint::importSheet()
{
    if (m_run.isRunning())
        return; // the run counts the rows it prints
    const QString sheet = m_sheetBox->currentText().trimmed();
    if (sheet.isEmpty()) {
        ShowMessage(m_wording[6]->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_sheetBox->setFocus();
        return;
    }
    // Remembered even when the sheet cannot be read, so the name can be
    // mended (the settings file is rewritten only when the name changed).
    RegWriteValue(App, Section, QStringLiteral("sheet"), sheet);
    const std::optional<ImportedRows> rows = ImportWorksheetRows(this, m_workbookBox->text(), sheet,
                                                                 batchImportSetup(places()));
    if (rows)
        showImportedRows(rows->rows);
}

void frmBPrint::pasteRows()
{
    if (m_run.isRunning())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    m_pasteBox->setPlainText(text);
    const ImportedRows rows = RowsFromClipboardText(text, batchImportSetup(places()));
    showImportedRows(rows.rows);
    ReportImportProblems(this, rows);
}

void frmBPrint::showImportedRows(const QList<GridRow> &rows)
{
    setfg();
    FillGridRows(m_grid, rows);
}
