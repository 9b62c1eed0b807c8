// Placing and painting one cheque: the pure placement alone, and the whole
// copy printed to a PDF file (what one Enter costs per copy, less the printer).
#include "printing/painter.h"
#include "printing/placement.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

ComposedCheque sampleCheque()
{
    ComposedCheque c;
    c.width = 9000;
    c.height = 4000;
    FieldFont font{QStringLiteral("Arial"), 10, true, false};
    c.payee = {QStringLiteral("Harbour Supplies Trading LLC"), QRectF(2160, 1080, 6135, 285), font, Qt::AlignLeft};
    c.date = {QStringLiteral("14-12-2026"), QRectF(6720, 480, 1575, 285), font, Qt::AlignLeft};
    c.amount = {QStringLiteral("**12,345.50**"), QRectF(6240, 2040, 1815, 285), font, Qt::AlignRight};
    c.wordsLine1 = {QStringLiteral("Dirhams Twelve Thousand Three Hundred Forty Five"), QRectF(1560, 1920, 3855, 285),
                    font, Qt::AlignLeft};
    c.wordsLine2 = {QStringLiteral("and Fils Fifty Only"), QRectF(1440, 2400, 3855, 285), font, Qt::AlignLeft};
    c.reference = {QStringLiteral("INV-2291"), QRectF(3000, 0, 1815, 285), font, Qt::AlignLeft};
    // A new QImage holds uninitialised pixels; filling it gives the stamp the same defined content
    // in every run.
    c.stamp = QImage(120, 40, QImage::Format_RGB32);
    c.stamp.fill(Qt::red);
    c.stampPos = QPointF(240, 0);
    return c;
}

void BM_PlaceCheque(benchmark::State &state)
{
    const ComposedCheque c = sampleCheque();
    // Each iteration places the same unchanged cheque; DoNotOptimize keeps the result so the call
    // is not dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaceCheque(c, QStringLiteral("Landscape Center"), QSizeF(15840, 12240), true));
}
BENCHMARK(BM_PlaceCheque);

void BM_PrintChequeToPdf(benchmark::State &state)
{
    // The print form is made once, outside the timed loop, so each iteration measures only the
    // printing; every copy goes to the same PDF path in the temporary folder, which is deleted
    // when the function returns.
    const PrintForm form = MakePrintForm(sampleCheque(), true);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("cheque.pdf")));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintChequeDocument(printer, form, QStringLiteral("Landscape Center")));
}
BENCHMARK(BM_PrintChequeToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A platform already set by the caller is kept; otherwise the offscreen platform lets the
    // benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    // The application object is created before any benchmark runs, ahead of the fonts, images and
    // printer they use.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
