#pragma once
// The report window "Cheque Report": shows an opened report in a print
// preview, prints it and exports it as PDF.
#include "reports/reports.h"
#include "widgets/window.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

class frmReport : public FormBase<QWidget>, public SingleInstance<frmReport>
{
    Q_OBJECT
public:
    explicit frmReport(QWidget *parent = nullptr);
    ~frmReport() override;

    // The one window, created on first use.
    static frmReport *instance();

    // The report the viewer shows; it lets go by itself when the report is dropped.
    void setReportSource(ReportDocument *report);
    ReportDocument *reportSource() const { return m_report.data(); }
    // Lays the report out again on the viewer.
    void viewReport();

    // Writes the report into a PDF file; a failure is shown and gives false.
    bool exportPdf(const QString &path);

    QPrintPreviewWidget *viewer() const { return m_viewer; }

    // Where Export PDF asks for the file name; tests answer it themselves.
    using PathChooser = std::function<QString(QWidget *parent)>;
    static void setPdfPathChooser(PathChooser chooser);

private slots:
    void paintReport(QPrinter *printer);
    void printClicked();
    void exportClicked();
    void reportGone();

private:
    void makeViewer();

    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_viewer = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    QPointer<ReportDocument> m_report;
    class QVBoxLayout *m_layout = nullptr;
};

// What the callers do after OpenReportTemplate: give the viewer OpenedReport,
// display it and show the window maximised without an owner. Returns the
// window, or nullptr (and shows nothing) when no report is open.
frmReport *ShowOpenedReport();
