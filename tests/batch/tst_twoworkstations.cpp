// Two workstations run a batch on one account of one shared data file at
// the same time, from the same starting number, as two offices' clerks may:
// every cheque number is printed once and recorded once, and a workstation
// names the numbers the other had already recorded.
//
// The test starts this program twice more as the workstations
// (--workstation <program folder> <output folder> <label>); each logs in,
// fills its batch grid, prints it to PDF files and leaves.
#include "batch/frmBPrint.h"
#include "batchprobe.h"
#include "batch/batchforms.h"
#include "chequescreen.h"
#include "pdfwords.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/timers.h"
#include "printing/jobprint.h"
#include "storage/database.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int Rows = 12;
const QString PrintQuestion = QStringLiteral("Do you want to Print these cheques");

// One workstation: the grid of cheques 000001.. on the account shown, printed to `out`.
int runWorkstation(const QString &programFolder, const QString &out, const QString &label)
{
    SetProgramFolder(programFolder);
    for (const Result<void> &opened : {OpenMainDatabase(), OpenImageDatabaseFile()}) {
        if (!opened.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
            return 2;
        }
    }
    SetSession({1, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
    RegisterBatchForms();
    SetTimerInterval(ProgramTimer::BatchPrint, 0);
    int copy = 0;
    SetPrintTargetHook([&](QPrinter &printer) {
        printer.setOutputFileName(QStringLiteral("%1/%2-%3.pdf").arg(out, label).arg(++copy));
        printer.setPageSize(QPageSize(QPageSize::Letter));
    });
    QStringList said;
    SetMessageAnswerer([&](const MessageRequest &req) {
        said << req.text;
        MessageAnswer answer;
        if (req.text == PrintQuestion)
            answer.button = QMessageBox::Yes;
        return answer;
    });
    frmMain::instance()->show();
    auto *w = qobject_cast<frmBPrint *>(OpenForm(QStringLiteral("frmBPrint"), nullptr, FormShow::Modeless));
    if (!w)
        return 3;
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("FG"));
    grid->setRows(Rows + 1);
    for (int i = 1; i <= Rows; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        const QStringList row{QString::number(i), QString(), QStringLiteral("P-") + number, QStringLiteral("01-03-2027"),
                              frmMain::existing()->Label6()->text(), number, QStringLiteral("R"), QStringLiteral("10.00")};
        for (int c = 0; c < row.size(); ++c)
            grid->setTextMatrix(i, c, row[c]);
    }
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    if (!QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 60000))
        return 4;
    // How many rows the run named as recorded already (by the other
    // workstation): before Start, when the other had printed them by then,
    // and at the end of the run, which names every row it left out. A line
    // per row, the row first ("1 (000001): cheque ...").
    QSet<QString> skipped;
    for (const QString &text : said)
        if (text.contains(QLatin1String("already in the register")) || text.contains(QLatin1String("already issued on")))
            for (const QString &line : text.section(QLatin1Char('\n'), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                skipped.insert(line.section(QLatin1Char(':'), 0, 0));
    std::fprintf(stdout, "%d\n", int(skipped.size()));
    return 0;
}

} // namespace

class tst_TwoWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void eachNumberOnce()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw"));
        QCOMPARE(company, 1);
        const QString label = QStringLiteral("NB-100");
        const int account = fixture::addAccount(company, label);
        fixture::addLayout(account);
        fixture::addOptions(account);
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("bankname"), label);
        WriteSetting(app, QStringLiteral("settings"), QStringLiteral("days"), 0);
        QTemporaryDir out;

        QList<QProcess *> workstations;
        for (const QString name : {QStringLiteral("a"), QStringLiteral("b")}) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--workstation"), env.folder(), out.path(), name});
            workstations << p;
        }
        QList<int> skipped;
        for (QProcess *p : workstations) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            skipped << QString::fromUtf8(p->readAllStandardOutput()).trimmed().toInt();
        }

        QStringList printed;
        for (const QString &file : QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            for (const QString &word : ReadPdfWords(out.filePath(file)).texts())
                if (word.startsWith(QLatin1String("P-")))
                    printed << word;
        printed.sort();
        const SqlResult rows = RunSql(QStringLiteral("SELECT party, AccAutokey, cno FROM tblChequeDet ORDER BY party"));
        QStringList recorded;
        for (int i = 0; i < rows.count(); ++i) {
            recorded << rows.rows[i].text(0);
            QCOMPARE(rows.rows[i].at(1).toInt(), account);
        }
        QCOMPARE(recorded.size(), Rows);
        QCOMPARE(printed, recorded);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(DISTINCT cno) FROM tblChequeDet")).scalar().toInt(), Rows);
        // Each workstation printed some numbers and named the rest as recorded by the other.
        const QStringList names{QStringLiteral("a"), QStringLiteral("b")};
        for (int i = 0; i < 2; ++i) {
            const int copies = int(QDir(out.path()).entryList({names[i] + QStringLiteral("-*.pdf")}, QDir::Files).size());
            QCOMPARE(copies + skipped[i], Rows);
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--workstation") {
        QApplication app(argc, argv);
        return runWorkstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    tst_TwoWorkstations t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_twoworkstations.moc"
