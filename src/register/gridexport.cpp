#include "register/gridexport.h"
#include "base/valuecodec.h"

#include "base/paths.h"
#include "widgets/flexgrid.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <memory>

namespace {

// The longest text a cell holds.
constexpr int kMaxCellText = 32767;
// Widths are measured as the sheet's own unit assumes: pixels at 96 dpi.
constexpr int kDotsPerMeter96 = 3780;
// Room a fitted column keeps beside its longest text, in pixels.
constexpr int kFitPadding = 10;
// The widest column a sheet takes (255 characters), in pixels.
constexpr int kMaxColumnPixels = 1790;
constexpr int kProgressEvery = 256;

// What one cell looks like on the sheet; cells that look alike share one
// workbook format.
struct CellStyle
{
    int back = -1; // RGB, -1: none
    int fore = -1; // RGB, -1: the sheet's default (black)
    QString family;
    double points = 0;
    bool bold = false;
    bool date = false;
    bool operator==(const CellStyle &o) const = default;
};

size_t qHash(const CellStyle &s, size_t seed = 0)
{
    return qHashMulti(seed, s.back, s.fore, s.family, s.points, s.bold, s.date);
}

int rgbOf(const QColor &c)
{
    return int(c.rgb() & 0xFFFFFF);
}

// A colour the grid sets for text, unless it is the sheet's default black.
int foreOf(const QColor &c)
{
    const int rgb = rgbOf(c);
    return rgb == 0 ? -1 : rgb;
}

double pointsOf(const QFont &f)
{
    return f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
}


class SheetWriter
{
public:
    SheetWriter(const FlexGrid &grid, const GridExportOptions &options)
        : m_grid(grid), m_options(options), m_measure(1, 1, QImage::Format_RGB32)
    {
        m_measure.setDotsPerMeterX(kDotsPerMeter96);
        m_measure.setDotsPerMeterY(kDotsPerMeter96);
    }

    // The grid's visible rows and columns, in order (the heading row is
    // row 0 when the grid has one).
    void collectVisible()
    {
        const QHeaderView *heading = m_grid.horizontalHeader();
        if (m_grid.fixedRows() > 0 && !heading->isHidden())
            m_rows << 0;
        for (int r = 0; r < m_grid.rowCount(); ++r)
            if (!m_grid.isRowHidden(r) && m_grid.rowHeight(r) > 0)
                m_rows << r + m_grid.fixedRows();
        for (int c = 0; c < m_grid.columnCount(); ++c)
            if (!m_grid.isColumnHidden(c) && m_grid.columnWidth(c) > 0)
                m_cols << c;
    }
    int visibleRows() const { return m_rows.size(); }
    int visibleColumns() const { return m_cols.size(); }

    // Fills the sheet; false when the progress callback stopped it.
    bool write(lxw_workbook *book, lxw_worksheet *sheet)
    {
        m_book = book;
        QList<double> widest(m_cols.size(), 0);
        const int total = m_rows.size();
        for (int d = 0; d < total; ++d) {
            if (m_options.progress && d % kProgressEvery == 0 && !m_options.progress(d, total))
                return false;
            const int r = m_rows[d];
            for (int c = 0; c < m_cols.size(); ++c) {
                QString text = m_grid.textMatrix(r, m_cols[c]);
                if (text.size() > kMaxCellText)
                    text.truncate(kMaxCellText);
                CellStyle style = styleOf(r, m_cols[c]);
                const QDate date = dateOf(text);
                style.date = date.isValid();
                Format &f = format(style);
                if (date.isValid()) {
                    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0};
                    worksheet_write_datetime(sheet, lxw_row_t(d), lxw_col_t(c), &dt, f.format);
                } else {
                    worksheet_write_string(sheet, lxw_row_t(d), lxw_col_t(c), text.toUtf8().constData(),
                                           f.format);
                }
                if (m_options.fitColumns && !text.isEmpty())
                    widest[c] = qMax(widest[c], f.metrics->advance(text));
            }
        }
        if (m_options.progress && !m_options.progress(total, total))
            return false;
        for (int c = 0; c < m_cols.size(); ++c) {
            int pixels;
            if (m_options.fitColumns) {
                if (widest[c] <= 0)
                    continue; // nothing to fit: the sheet's default width
                pixels = int(std::ceil(widest[c])) + kFitPadding;
            } else {
                pixels = int(std::lround(m_grid.colWidthTwips(m_cols[c]) / 15.0));
            }
            worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c),
                                        uint32_t(qMin(pixels, kMaxColumnPixels)), nullptr);
        }
        return true;
    }

private:
    // Text widths in one font. Latin-1 texts are summed from their
    // characters' advances (no shaping there to speak of, and shaping every
    // cell of a long register costs seconds); other scripts are measured
    // whole.
    class Measure
    {
    public:
        Measure(const QFont &font, QPaintDevice *device) : m_metrics(font, device) { m_latin.fill(-1); }
        qreal advance(const QString &text)
        {
            qreal sum = 0;
            for (const QChar ch : text) {
                if (ch.unicode() >= m_latin.size())
                    return m_metrics.horizontalAdvance(text);
                qreal &a = m_latin[ch.unicode()];
                if (a < 0)
                    a = m_metrics.horizontalAdvance(ch);
                sum += a;
            }
            return sum;
        }

    private:
        QFontMetricsF m_metrics;
        std::array<qreal, 256> m_latin;
    };

    struct Format
    {
        lxw_format *format = nullptr; // owned by the workbook
        std::shared_ptr<Measure> metrics;
    };

    // The heading row takes the heading's colours and font, as it is drawn;
    // other cells their own colours (the grid's background is no colour)
    // and their own font or the grid's.
    CellStyle styleOf(int row, int col) const
    {
        CellStyle s;
        QFont font;
        const auto value = [&](int role) { return m_grid.cellData(row, col, role); };
        const QVariant back = value(Qt::BackgroundRole), fore = value(Qt::ForegroundRole), own = value(Qt::FontRole);
        if (row < m_grid.fixedRows()) {
            const QHeaderView *heading = m_grid.horizontalHeader();
            s.back = rgbOf(back.isValid() ? qvariant_cast<QBrush>(back).color() : heading->palette().color(QPalette::Button));
            s.fore = foreOf(fore.isValid() ? qvariant_cast<QBrush>(fore).color()
                                           : heading->palette().color(QPalette::ButtonText));
            font = own.isValid() ? qvariant_cast<QFont>(own) : heading->font();
        } else {
            const QBrush brush = qvariant_cast<QBrush>(back);
            if (back.isValid() && brush.style() != Qt::NoBrush && brush.color() != m_grid.palette().color(QPalette::Base))
                s.back = rgbOf(brush.color());
            s.fore = foreOf(fore.isValid() ? qvariant_cast<QBrush>(fore).color() : m_grid.palette().color(QPalette::Text));
            font = own.isValid() ? qvariant_cast<QFont>(own) : m_grid.font();
        }
        s.family = font.family();
        s.points = pointsOf(font);
        s.bold = font.bold();
        return s;
    }

    QDate dateOf(const QString &text) const
    {
        // Most cells are no date; spare them the parser.
        if (text.size() < 6 || text.size() > 10 || !text.front().isDigit())
            return {};
        for (const QString &f : m_options.dateFormats) {
            const QDate d = parseDate(text, f);
            // The sheet counts days from 1900; earlier dates stay texts.
            if (d.isValid() && d.year() >= 1900 && d.year() <= 9999)
                return d;
        }
        return {};
    }

    // Formats made of dd, MM, yyyy and separators are read here: the
    // general parser consults the time zone on every call, which costs more
    // than the rest of the export together on a long register.
    static QDate parseDate(const QString &text, const QString &format)
    {
        int day = -1, month = -1, year = -1;
        qsizetype t = 0;
        const auto digits = [&](qsizetype n, int &out) {
            if (t + n > text.size())
                return false;
            out = 0;
            for (qsizetype i = 0; i < n; ++i, ++t) {
                const char16_t ch = text.at(t).unicode();
                if (ch < u'0' || ch > u'9')
                    return false;
                out = out * 10 + (ch - u'0');
            }
            return true;
        };
        for (qsizetype f = 0; f < format.size();) {
            const QStringView rest = QStringView(format).mid(f);
            if (rest.startsWith(u"yyyy")) {
                if (!digits(4, year))
                    return {};
                f += 4;
            } else if (rest.startsWith(u"dd") || rest.startsWith(u"MM")) {
                if (!digits(2, rest.front() == u'd' ? day : month))
                    return {};
                f += 2;
            } else if (rest.front().isLetter()) {
                return codec::ReadDateInForm(text, format); // a format this reader does not know
            } else {
                if (t >= text.size() || text.at(t) != rest.front())
                    return {};
                ++t;
                ++f;
            }
        }
        if (t != text.size() || day < 0 || month < 0 || year < 0)
            return {};
        return QDate(year, month, day);
    }

    Format &format(const CellStyle &style)
    {
        auto found = m_formats.find(style);
        if (found != m_formats.end())
            return found.value();
        Format f;
        QFont font(style.family);
        font.setPointSizeF(style.points > 0 ? style.points : 10);
        font.setBold(style.bold);
        f.metrics = std::make_shared<Measure>(font, &m_measure);
        if (m_options.copyFormats || style.date)
            f.format = workbook_add_format(m_book);
        if (style.date)
            format_set_num_format(f.format, "dd-mm-yyyy");
        if (m_options.copyFormats) {
            if (style.back >= 0)
                format_set_bg_color(f.format, lxw_color_t(style.back));
            if (style.fore >= 0)
                format_set_font_color(f.format, lxw_color_t(style.fore));
            if (!style.family.isEmpty())
                format_set_font_name(f.format, style.family.toUtf8().constData());
            if (style.points > 0)
                format_set_font_size(f.format, style.points);
            if (style.bold)
                format_set_bold(f.format);
        }
        return m_formats.insert(style, f).value();
    }

    const FlexGrid &m_grid;
    const GridExportOptions &m_options;
    QImage m_measure;
    QList<int> m_rows;
    QList<int> m_cols;
    lxw_workbook *m_book = nullptr;
    QHash<CellStyle, Format> m_formats;
};

// A file name part that cannot leave the folder or surprise a shell.
QString safeStem(const QString &text)
{
    QString stem;
    for (const QChar ch : text) {
        if (ch.unicode() < 128 && (ch.isLetterOrNumber() || ch == u'-' || ch == u'_'))
            stem += ch;
        else if (ch.isSpace() && !stem.isEmpty() && !stem.endsWith(u'-'))
            stem += u'-';
        if (stem.size() >= 40)
            break;
    }
    while (stem.endsWith(u'-'))
        stem.chop(1);
    return stem.isEmpty() ? QStringLiteral("Export") : stem;
}

// Why the workbook could not be finished. A failed file or zip operation
// leaves the system's own cause in errno (a full disk, a lost folder), which
// says more than the library's "ZIP_ERRNO".
QString closeFailure(lxw_error closed, int cause)
{
    switch (closed) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_CLOSE:
        if (cause != 0)
            return QString::fromLocal8Bit(std::strerror(cause)) + u'.';
        break;
    default:
        break;
    }
    return QString::fromUtf8(lxw_strerror(closed));
}

GridExportResult failed(GridExportResult r, GridExportError error, const QString &message)
{
    r.error = error;
    r.message = message;
    return r;
}

} // namespace

QString CleanSheetName(const QString &title)
{
    QString name = title;
    for (const QChar ch : {u'\\', u'/', u'[', u']', u'?', u'*', u':', u'"'})
        name.remove(ch);
    name = name.trimmed();
    if (name.size() > kMaxSheetNameLength) {
        int keep = kMaxSheetNameLength;
        if (name.at(keep - 1).isHighSurrogate())
            --keep; // never half a character
        name.truncate(keep);
    }
    return name;
}

QString DefaultExportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return QDir(documents).filePath(ProgramName() + QStringLiteral(" Exports"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(ProgramName() + QStringLiteral("/Exports"));
}

GridExportResult ExportGridToXlsx(const FlexGrid &grid, const QString &title,
                                  const GridExportOptions &options)
{
    GridExportResult result;
    SheetWriter writer(grid, options);
    writer.collectVisible();
    result.visibleRows = writer.visibleRows();
    result.visibleColumns = writer.visibleColumns();
    if (result.visibleColumns > kMaxExportColumns)
        return failed(result, GridExportError::TooManyColumns,
                      QStringLiteral("The list has %1 columns.\r\nA sheet takes at most %2 columns: nothing was exported.")
                          .arg(result.visibleColumns)
                          .arg(kMaxExportColumns));

    const QString folder = options.folder.isEmpty() ? DefaultExportFolder() : options.folder;
    const QString noFolder = QStringLiteral("The folder %1 cannot be written into.").arg(QDir::toNativeSeparators(folder));
    if (!QDir().mkpath(folder))
        return failed(result, GridExportError::NoFolder, noFolder);
    // Written under a name of its own first, so a failed or stopped export
    // leaves no half workbook under the final name; owner-only, as it holds
    // cheque data.
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".export-XXXXXX.part")));
    part.setAutoRemove(false);
    if (!part.open())
        return failed(result, GridExportError::NoFolder, noFolder);
    const QString partPath = part.fileName();
    part.close();

    lxw_workbook_options bookOptions{};
    bookOptions.constant_memory = LXW_TRUE; // long registers: rows go out as they are written
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(partPath).constData(), &bookOptions);
    if (!book) {
        QFile::remove(partPath);
        return failed(result, GridExportError::WriteFailed,
                      QStringLiteral("The workbook could not be started."));
    }
    const QString sheetName = title.isEmpty() ? QString() : CleanSheetName(title);
    const QByteArray sheetName8 = sheetName.toUtf8();
    // A name the workbook refuses (empty, or with an apostrophe at either
    // end) leaves the default name.
    const bool nameTaken = !sheetName.isEmpty()
                           && workbook_validate_sheet_name(book, sheetName8.constData()) == LXW_NO_ERROR;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nameTaken ? sheetName8.constData() : nullptr);
    result.sheetName = nameTaken ? sheetName : QStringLiteral("Sheet1");

    if (!sheet || !writer.write(book, sheet)) {
        lxw_workbook_free(book);
        QFile::remove(partPath);
        if (!sheet)
            return failed(result, GridExportError::WriteFailed,
                          QStringLiteral("The workbook could not be started."));
        return failed(result, GridExportError::Cancelled, QStringLiteral("The export was stopped."));
    }
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int cause = errno;
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partPath);
        return failed(result, GridExportError::WriteFailed,
                      QStringLiteral("The workbook could not be written in %1: %2")
                          .arg(QDir::toNativeSeparators(folder), closeFailure(closed, cause)));
    }

    const QString stem = safeStem(options.fileStem.isEmpty() ? sheetName : options.fileStem);
    const QDateTime stamp = options.stamp.isValid() ? options.stamp : QDateTime::currentDateTime();
    const QString base = QDir(folder).filePath(stem + u'-' + stamp.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // rename never replaces a file, so two exports in one second both stay.
    for (int n = 1; n <= 1000; ++n) {
        const QString path = base + (n == 1 ? QString() : u'-' + QString::number(n)) + QStringLiteral(".xlsx");
        if (QFile::rename(partPath, path)) {
            result.filePath = path;
            return result;
        }
        if (!QFile::exists(path))
            break;
    }
    QFile::remove(partPath);
    return failed(result, GridExportError::WriteFailed,
                  QStringLiteral("The workbook could not be named in %1.").arg(QDir::toNativeSeparators(folder)));
}

bool OpenExportedFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

GridExportResult ExportGridToExcel(const FlexGrid &grid, const QString &title, bool copyFormats,
                                   bool fitColumns, const std::function<bool(int, int)> &progress)
{
    GridExportOptions options;
    options.copyFormats = copyFormats;
    options.fitColumns = fitColumns;
    options.progress = progress;
    GridExportResult result = ExportGridToXlsx(grid, title, options);
    if (result.ok() && !OpenExportedFile(result.filePath))
        return failed(result, GridExportError::OpenFailed,
                      QStringLiteral("The list was saved as %1, but no program opened it.")
                          .arg(QDir::toNativeSeparators(result.filePath)));
    return result;
}

QMessageBox::Icon GridExportIcon(GridExportError error)
{
    switch (error) {
    case GridExportError::None:
    case GridExportError::OpenFailed:
        return QMessageBox::Information;
    case GridExportError::TooManyColumns:
    case GridExportError::Cancelled:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Critical;
    }
}
