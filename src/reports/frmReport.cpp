#include "reports/frmReport.h"

#include "base/livefiles.h"
#include "widgets/filedialogs.h"
#include "widgets/messages.h"
#include "widgets/stacking.h"
#include "reports/reports.h"
#include "base/state.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
frmReport::PathChooser g_pathChooser;
} // namespace

frmReport::frmReport(QWidget *parent) : FormBase(QStringLiteral("frmReport"), parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Cheque Report"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);

    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_export = new QPushButton(QStringLiteral("&Export PDF"), this);
    m_export->setObjectName(QStringLiteral("cmdExportPdf"));
    connect(m_print, &QPushButton::clicked, this, &frmReport::printClicked);
    connect(m_export, &QPushButton::clicked, this, &frmReport::exportClicked);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    // The viewer fills the window's inside, so its scroll bars stay in view.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    buttons->addStretch();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addLayout(buttons);
    makeViewer();
    resize(900, 700);
}

// A preview keeps the pages it last drew; a fresh one is the only sure way to
// show none once the report is gone.
void frmReport::makeViewer()
{
    if (m_viewer)
        delete m_viewer;
    m_viewer = new QPrintPreviewWidget(m_printer.get(), this);
    m_viewer->setObjectName(QStringLiteral("CViewer"));
    m_viewer->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(m_viewer, &QPrintPreviewWidget::paintRequested, this, &frmReport::paintReport);
    m_layout->addWidget(m_viewer, 1);
}

frmReport::~frmReport() = default;

frmReport *frmReport::instance()
{
    if (!existing())
        setInstance(new frmReport);
    return existing();
}

void frmReport::setReportSource(ReportDocument *report)
{
    if (m_report)
        disconnect(m_report.data(), nullptr, this, nullptr);
    m_report = report;
    if (report)
        connect(report, &QObject::destroyed, this, &frmReport::reportGone);
    const bool has = report != nullptr;
    m_print->setEnabled(has);
    m_export->setEnabled(has);
}

void frmReport::reportGone()
{
    m_report.clear();
    m_print->setEnabled(false);
    m_export->setEnabled(false);
    makeViewer();
}

void frmReport::viewReport()
{
    if (!m_report) {
        makeViewer();
        return;
    }
    m_report->configurePrinter(m_printer.get());
    m_viewer->updatePreview();
}

void frmReport::paintReport(QPrinter *printer)
{
    if (m_report)
        m_report->print(printer);
}

void frmReport::printClicked()
{
    if (!m_report)
        return;
    QPrinter printer(QPrinter::HighResolution);
    m_report->configurePrinter(&printer);
    // Qt's printer dialog asks the spooler on this thread without a time
    // limit; a spooler that falls silent holds the window while it is open
    // (the one such wait left, which the office is told of).
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted || !m_report)
        return;
    // A file to print to is never a file of the database in use under another name.
    if (const QString live = LiveFileRefusal(printer.outputFileName()); !live.isEmpty()) {
        ShowMessage(live, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    if (!m_report->print(&printer))
        ShowMessage(QStringLiteral("The report could not be printed."), QMessageBox::Ok, QString(),
                    QMessageBox::Warning, this);
}

void frmReport::setPdfPathChooser(PathChooser chooser)
{
    g_pathChooser = std::move(chooser);
}

void frmReport::exportClicked()
{
    if (!m_report)
        return;
    QString path;
    if (g_pathChooser)
        path = g_pathChooser(this);
    else
        path = AskSaveFileName(QStringLiteral("Export PDF"),
                               QFileInfo(m_report->fileName()).completeBaseName() + QStringLiteral(".pdf"),
                               {QStringLiteral("PDF files (*.pdf)")}, this);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    exportPdf(path);
}

bool frmReport::exportPdf(const QString &path)
{
    if (!m_report)
        return false;
    QString error;
    if (!m_report->exportPdf(path, &error)) {
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return false;
    }
    return true;
}

frmReport *ShowOpenedReport()
{
    if (!OpenedReport) {
        // Nothing open: a window left from before must not go on showing an older report.
        if (frmReport *w = frmReport::existing()) {
            w->setReportSource(nullptr);
            w->viewReport();
        }
        return nullptr;
    }
    frmReport *w = frmReport::instance();
    w->setReportSource(OpenedReport);
    w->viewReport();
    w->showMaximized();
    BringToFront(w);
    return w;
}
