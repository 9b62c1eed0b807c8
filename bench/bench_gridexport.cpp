// The register grid exported to a workbook: rows of twelve columns with a
// cheque number, a date, an amount, a payee and a status, the brought-forward
// row coloured. The reference in the same run writes the same texts with the
// writing library alone (no colours, fonts, dates or fitted widths).
#include "benchdata.h"

#include "register/gridexport.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// Fills twelve columns per row with texts derived from the row index r, so every run exports the
// same grid; e.g. row 1234 gets cheque number "001235", amount "1234.234", payee 1234 % 500 = 234
// and status statuses[1234 % 3] = "Prepared".
void fillGrid(FlexGrid &grid, int rows)
{
    grid.setCols(12);
    grid.setRowCount(rows);
    const QStringList payees = bench::PayeeNames(500);
    const QStringList statuses{QStringLiteral("Printed"), QStringLiteral("Prepared"), QStringLiteral("Cancelled")};
    for (int r = 0; r < rows; ++r) {
        // The date cycles every 3650 days, so row 3650 repeats row 0's date of 01-01-2015.
        const QDate date = QDate(2015, 1, 1).addDays(r % 3650);
        const QStringList cells{QString::number(r + 1).rightJustified(6, u'0'),
                                date.toString(QStringLiteral("dd-MM-yyyy")),
                                QStringLiteral("%1.%2").arg(r % 100000).arg(r % 1000, 3, 10, QChar(u'0')),
                                payees[r % payees.size()], statuses[r % 3], QStringLiteral("NB-1001"),
                                QStringLiteral("Office"), QStringLiteral("Customer %1").arg(r % 97),
                                QString(), QStringLiteral("PV-%1").arg(r), QString(), QStringLiteral("No")};
        for (int c = 0; c < cells.size(); ++c)
            grid.setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Only row 1 is coloured, across every column; the bare writer leaves this colour out.
    for (int c = 0; c < grid.cols(); ++c)
        grid.setCellBackColor(1, c, QColor(0xC0, 0xE0, 0xFF));
}

void writeBare(const FlexGrid &grid, const QString &path)
{
    // With constant_memory the library flushes each row as it is written, so rows must arrive in
    // ascending order, which the row-by-row loop below keeps.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), grid.textMatrix(r, c).toUtf8().constData(), nullptr);
    // The workbook is written to disk and freed only here, so this call belongs inside the timed
    // span.
    workbook_close(book);
}

void BM_ExportRegisterGrid(benchmark::State &state)
{
    FlexGrid grid;
    fillGrid(grid, int(state.range(0)));
    QTemporaryDir dir;
    GridExportOptions options;
    options.folder = dir.path();
    bench::Ratio ratio;
    for (auto _ : state) {
        const double t = bench::SecondsOf([&] {
            if (!ExportGridToXlsx(grid, QStringLiteral("Cheque List"), options).ok())
                state.SkipWithError("export failed");
        });
        state.SetIterationTime(t);
        // The bare write is timed right after each export on the same grid, and the pair feeds the
        // ratio reported as "bare_writer".
        ratio.add(t, bench::SecondsOf([&] { writeBare(grid, dir.filePath(QStringLiteral("bare.xlsx"))); }));
        // Both workbooks are deleted after each pass, so the next pass writes into an empty
        // folder.
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
    }
    ratio.report(state, "bare_writer");
}
// Three grid sizes; manual time means only the export's seconds count as the iteration time.
BENCHMARK(BM_ExportRegisterGrid)->Arg(1000)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWindowBenchmarks(argc, argv);
}
