#pragma once
// The report runner: report templates (Reports/<name>.rpt, an XML format of
// our own described in Reports/README) are opened with the caller's
// parameter values, their SELECT queries run on a read-only connection of
// their own, and the result is laid out in pages that one painter draws on
// the report window's viewer, on a printer or into a PDF file.
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;
class QPrinter;

// ---- Template -------------------------------------------------------------

struct ReportParameter {
    enum Type { Text, Number, Date, Boolean };
    QString name;
    Type type = Text;
    // A parameter that takes no value keeps its default; its position in the
    // caller's list is passed over all the same.
    bool takesValue = true;
    QString defaultValue;
};

struct ReportQuery {
    QString name;
    QString sql; // as written, with :name parameters
};

struct ReportItem {
    enum Kind { Text, Field, Line, Rectangle, Picture };
    Kind kind = Text;
    QRectF box; // twips, relative to the band's top and the left margin; a line runs corner to corner
    QString text;       // Text
    QString query;      // Field/Picture: query whose column is shown (empty: the detail query)
    QString column;     // Field/Picture: column shown
    QString parameter;  // Field/Picture: parameter shown instead of a column
    QString special;    // Field: "page", "pages" or "printdate"
    QString aggregate;  // Field: "", "sum" or "count"
    QString numberFormat;
    QString dateFormat;
    QString file;       // Picture: file, relative to the template's folder
    QString fontFamily = QStringLiteral("Arial");
    qreal fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = false;
    Qt::Alignment align = Qt::AlignLeft;
    qreal penWidth = 15; // twips
};

struct ReportBand {
    bool present = false;
    qreal height = 0; // twips
    QList<ReportItem> items;
};

struct ReportTemplate {
    QString title;
    QSizeF pageSize{11906, 16838};            // twips (A4)
    QMarginsF margins{720, 720, 720, 720};    // twips
    QList<ReportParameter> parameters;
    QList<ReportQuery> queries;
    int detailQuery = -1; // index into queries, -1 when there is none
    ReportBand pageHeader, detail, summary, pageFooter;
};

// Reads a template; false with a description (and the line) when it is not one.
bool ParseReportTemplate(const QByteArray &xml, ReportTemplate *tmpl, QString *error);

// ---- Queries --------------------------------------------------------------

// Checks that a template query is one SELECT statement and turns its :name
// parameters into positional ones. `names` receives the parameter names in
// the order of the placeholders. False with a description otherwise.
bool PrepareReportQuery(const QString &sql, QString *positionalSql, QStringList *names, QString *error);

// ---- Formats --------------------------------------------------------------

// Amounts are summed and rounded as decimals, never as binary fractions:
// millionths in a 64-bit integer.
bool ReportDecimal(const QVariant &value, qint64 *micros);
// Formats a number after a pattern such as "0.00", "#,##0.000" or "000000"
// (text before and after the digits is kept); rounding is half away from zero.
QString FormatReportNumber(qint64 micros, const QString &pattern);
// Formats a stored date (ISO text, date or date-time) with a Qt date pattern;
// a value that is no date is shown as it stands.
QString FormatReportDate(const QVariant &value, const QString &pattern);

// ---- Laid-out pages -------------------------------------------------------

struct ReportPlacedItem {
    ReportItem::Kind kind = ReportItem::Text;
    QRectF box; // twips on the page
    QString text;
    QString imageFile;
    const ReportItem *source = nullptr; // font, alignment, pen
};

using ReportPage = QList<ReportPlacedItem>;

// ---- An opened report -----------------------------------------------------

class ReportDocument : public QObject
{
    Q_OBJECT
public:
    struct QueryData {
        QStringList columns;
        QList<QVariantList> rows;
    };

    ReportDocument(const QString &fileName, ReportTemplate tmpl, QObject *parent = nullptr);

    QString fileName() const { return m_fileName; }
    const ReportTemplate &reportTemplate() const { return m_template; }

    // Fills the parameters by position from the caller's values; false with a
    // description when a value is missing or does not fit its parameter.
    bool setParameterValues(const QVariantList &values, QString *error);
    QVariant parameterValue(const QString &name) const;

    // Runs every query on the given (read-only) connection.
    bool fetch(const QString &connectionName, QString *error);
    const QList<QueryData> &data() const { return m_data; }

    // The pages, laid out on first use.
    const QList<ReportPage> &pages() const;
    int pageCount() const { return int(pages().size()); }

    // Draws one page onto a painter whose device has the given resolution.
    void paintPage(QPainter &painter, int pageIndex) const;
    // Sets the printer's page to the template's and prints every page.
    bool print(QPrinter *printer) const;
    // Prepares a printer for this report's page size (full page, no margins).
    void configurePrinter(QPrinter *printer) const;
    // Writes every page into a PDF file.
    bool exportPdf(const QString &path, QString *error = nullptr) const;

private:
    void layout() const;

    QString m_fileName;
    ReportTemplate m_template;
    QVariantList m_parameterValues; // one per template parameter, converted
    QList<QueryData> m_data;
    mutable QList<ReportPage> m_pages;
    mutable bool m_laidOut = false;
};

// Opens a report template into OpenedReport: reads it, refuses a non-blank
// selection formula (templates take their conditions from parameters), fills
// the parameters that take a value from `values` in their order, and runs its
// queries. Any failure shows its description and returns false; the earlier
// report is dropped then too, so no viewer keeps showing it.
bool OpenReportTemplate(const QString &templatePath, const QString &selectionFormula, const QVariantList &values);

// Folder of the report templates: Reports in the program folder.
QString ReportsFolder();
