/*
 * Tests report support in two layers. The first is the formatting helpers, the query guard that
 * takes only single SELECT statements with named parameters, binding of parameters by position,
 * and template parse errors. The second is full rendering: a TestEnvironment gets cheque rows from
 * addCheque, a template is opened with OpenReportTemplate, and the PDF is read back with pdftotext
 * or pdfimages. OpenedReport holds the last report opened and a failed open leaves it null.
 * cleanup checks after every test that no window stayed open, so tests that show a report delete
 * the window themselves.
 */
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "widgets/forms.h"
#include "reports/reports.h"
#include "reports/frmReport.h"
#include "base/state.h"
#include "office.h"
#include "otherprocess.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString sampleTemplate()
{
    // The sample register template is found relative to the source folder.
    return SourceFolder() + QStringLiteral("/Reports/rptRegister.rpt");
}

// Text of a PDF as pdftotext lays it out.
QString pdfText(const QString &pdf, const QStringList &extra = {QStringLiteral("-layout")})
{
    // Returns an empty string when the tool fails, is missing or runs past 30 seconds; callers
    // check for emptiness.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), extra + QStringList{pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Horizontal extent (points) of the first word equal to `word` in a PDF.
bool wordBox(const QString &pdf, const QString &word, double *xMin, double *xMax)
{
    // The -bbox output lists each word with its box in points; the word is escaped so that
    // "2,350.50" matches its dots literally, and only the first match counts.
    const QString html = pdfText(pdf, {QStringLiteral("-bbox")});
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
                                               "yMax=\"[0-9.]+\">%1</word>")
                                    .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return false;
    *xMin = m.captured(1).toDouble();
    *xMax = m.captured(2).toDouble();
    return true;
}

void addCheque(int company, int account, const QString &party, const QString &cdate, const QVariant &amt, int cno)
{
    // The bank is named from the account, so account 1 gives "Bank 1" as in the expected lines;
    // every row's status is "Printed". A failed QVERIFY returns only from this helper.
    QVERIFY(RunSql(QStringLiteral("INSERT INTO tblChequeDet (compAutokey, AccAutokey, party, cdate, amt, bank, cno, "
                                  "status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {company, account, party, cdate, amt, QStringLiteral("Bank %1").arg(account), cno,
                    QStringLiteral("Printed")})
                .ok);
}

QString writeTemplate(const QTemporaryDir &dir, const QString &name, const QString &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // The file closes when f goes out of scope at return, so the body is on disk before the caller
    // opens it.
    f.open(QIODevice::WriteOnly);
    f.write(body.toUtf8());
    return path;
}
} // namespace

class tst_Reports : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void initTestCase() { InstallThrowingEndHandler(); }

    void numberFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // Doubles, strings and integers all go through ReportDecimal into an integer first.
        // Rounding is half away from zero, so 1.005 gives 1.01 even though the nearest double lies
        // just below it.
        QTest::newRow("two decimals") << QVariant(1250.5) << "0.00" << "1250.50";
        QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00" << "1,234,567.89";
        QTest::newRow("three decimals") << QVariant(QStringLiteral("12.3456")) << "#,##0.000" << "12.346";
        QTest::newRow("half away from zero") << QVariant(1.005) << "0.00" << "1.01";
        QTest::newRow("negative half") << QVariant(-2.345) << "0.00" << "-2.35";
        // A negative value that rounds to zero shows no minus sign.
        QTest::newRow("negative rounds to zero") << QVariant(-0.001) << "0.00" << "0.00";
        QTest::newRow("cheque number") << QVariant(42) << "000000" << "000042";
        QTest::newRow("no grouping under 1000") << QVariant(999.99) << "#,##0.00" << "999.99";
        // Text before and after the digit pattern is kept as written.
        QTest::newRow("prefix and suffix") << QVariant(1500) << "Rs. #,##0.00 only" << "Rs. 1,500.00 only";
        QTest::newRow("whole number") << QVariant(qlonglong(12345)) << "#,##0" << "12,345";
    }
    void numberFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        qint64 micros = 0;
        QVERIFY(ReportDecimal(value, &micros));
        QCOMPARE(FormatReportNumber(micros, pattern), expected);
    }

    void dateFormats()
    {
        // An ISO date or date-time string and a QDate are all accepted; text that is not a date
        // comes back unchanged, and a null value gives an empty string.
        QCOMPARE(FormatReportDate(QStringLiteral("2026-03-07"), QStringLiteral("dd-MM-yyyy")), QStringLiteral("07-03-2026"));
        QCOMPARE(FormatReportDate(QStringLiteral("2026-03-07T10:11:12"), QStringLiteral("dd-MMM-yyyy")),
                 QStringLiteral("07-Mar-2026"));
        QCOMPARE(FormatReportDate(QDate(2026, 12, 1), QStringLiteral("MM-dd-yyyy")), QStringLiteral("12-01-2026"));
        QCOMPARE(FormatReportDate(QStringLiteral("not a date"), QStringLiteral("dd-MM-yyyy")), QStringLiteral("not a date"));
        QCOMPARE(FormatReportDate(QVariant(), QStringLiteral("dd-MM-yyyy")), QString());
    }

    void queryGuard_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        // Named parameters become ? in order, and a repeated name is listed once per place it
        // appears.
        QTest::newRow("select with names")
            << "SELECT a FROM t WHERE x = :company AND (:acc = 0 OR y = :acc)" << true
            << "SELECT a FROM t WHERE x = ? AND (? = 0 OR y = ?)"
            << QStringList{"company", "acc", "acc"};
        // Colons inside single or double quotes, including doubled quotes, are left alone; the
        // trailing semicolon is removed.
        QTest::newRow("names inside quotes are text")
            << "select ':notme', \"a:b\" from t where p = 'it''s :x' and q = :q;" << true
            << "select ':notme', \"a:b\" from t where p = 'it''s :x' and q = ?" << QStringList{"q"};
        // Leading line and block comments are stripped before the keyword check.
        QTest::newRow("leading comment") << "-- list\n/* all */ SELECT 1" << true << "SELECT 1"
                                         << QStringList{};
        QTest::newRow("delete") << "DELETE FROM tblChequeDet" << false << "" << QStringList{};
        QTest::newRow("update in disguise") << "  update tblChequeDet set amt = 0" << false << "" << QStringList{};
        // Anything after a statement-ending semicolon is refused, even when a comment holding a
        // semicolon comes first.
        QTest::newRow("second statement") << "SELECT 1; DELETE FROM tblChequeDet" << false << "" << QStringList{};
        QTest::newRow("second statement after comment") << "SELECT 1 /* ; */; DROP TABLE t" << false << ""
                                                        << QStringList{};
        // A WITH clause is refused even when it leads into a query.
        QTest::newRow("with clause") << "WITH x AS (SELECT 1) DELETE FROM t" << false << "" << QStringList{};
        // Only named parameters are allowed; a bare ? is refused.
        QTest::newRow("positional placeholder") << "SELECT a FROM t WHERE b = ?" << false << "" << QStringList{};
        // The keyword must end at a word boundary.
        QTest::newRow("selectx is no select") << "SELECTx FROM t" << false << "" << QStringList{};
        QTest::newRow("unclosed quote") << "SELECT 'abc FROM t" << false << "" << QStringList{};
    }
    void queryGuard()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        QString out, error;
        QStringList got;
        QCOMPARE(PrepareReportQuery(sql, &out, &got, &error), accepted);
        if (accepted) {
            // The comparison trims both sides, so blanks left where comments or the semicolon were
            // removed do not matter.
            QCOMPARE(out.trimmed(), positional.trimmed());
            QCOMPARE(got, names);
        } else {
            QVERIFY(!error.isEmpty());
        }
    }

    // Parameters take the caller's values by position; a fixed one keeps its
    // default and the value at its position is passed over.
    void parametersByPosition()
    {
        ReportTemplate t;
        QString error;
        QVERIFY2(ParseReportTemplate(R"(<report>
            <parameter name="a"/>
            <parameter name="b" fixed="true" default="kept"/>
            <parameter name="c"/>
            <parameter name="d" type="date"/>
            <parameter name="n" type="number"/>
        </report>)",
                                     &t, &error),
                 qPrintable(error));
        ReportDocument doc(QString(), t);
        // Five values for five parameters: "B" lands on the fixed parameter and is passed over,
        // the dd-MM-yyyy date is stored as ISO, and the number is parsed from text.
        QVERIFY2(doc.setParameterValues({"A", "B", "C", "07-03-2026", "12.50"}, &error), qPrintable(error));
        QCOMPARE(doc.parameterValue("a").toString(), QStringLiteral("A"));
        QCOMPARE(doc.parameterValue("b").toString(), QStringLiteral("kept"));
        QCOMPARE(doc.parameterValue("c").toString(), QStringLiteral("C"));
        QCOMPARE(doc.parameterValue("d").toString(), QStringLiteral("2026-03-07"));
        QCOMPARE(doc.parameterValue("n").toDouble(), 12.5);

        // Four values for five parameters fails, and the message names the first one left without
        // a value.
        QVERIFY(!doc.setParameterValues({"A", "B", "C", "2026-03-07"}, &error));
        QVERIFY2(error.contains(QStringLiteral("\"n\"")), qPrintable(error));
        // An impossible date is refused, and so is non-numeric text for a number parameter.
        QVERIFY(!doc.setParameterValues({"A", "B", "C", "31-02-2026", 1}, &error));
        QVERIFY(!doc.setParameterValues({"A", "B", "C", "2026-03-07", "twelve"}, &error));
    }

    void malformedTemplates_data()
    {
        QTest::addColumn<QString>("xml");
        // Each row must fail to parse with a message that mentions a line.
        QTest::newRow("not xml") << "<report><detail>";
        QTest::newRow("wrong root") << "<rapport/>";
        QTest::newRow("unknown element") << "<report><detial height='1'/></report>";
        QTest::newRow("unknown query") << "<report><detail height='1'><field query='x' column='a'/></detail></report>";
        QTest::newRow("column without query") << "<report><detail height='1'><field column='a'/></detail></report>";
        QTest::newRow("undeclared parameter") << "<report><detail height='1'><field parameter='p'/></detail></report>";
        QTest::newRow("bad number") << "<report><detail height='1x'/></report>";
        QTest::newRow("field with two sources")
            << "<report><parameter name='p'/><detail height='1'><field parameter='p' special='page'/></detail></report>";
    }
    void malformedTemplates()
    {
        QFETCH(QString, xml);
        ReportTemplate t;
        QString error;
        QVERIFY(!ParseReportTemplate(xml.toUtf8(), &t, &error));
        QVERIFY(error.contains(QStringLiteral("line")));
    }

    // The sample register with its two parameters, through the report window's
    // Export PDF: the rows of the chosen company and account, formatted, and
    // their sum, each where the template puts it.
    void sampleRegisterRendersPdf()
    {
        // The sample report's rows must be filtered by company and account, sorted by date and
        // summed.
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Acme Trading"));
        const int other = env.addCompany(QStringLiteral("Other Co"));
        // Three rows are for the chosen company and account, in mixed date order; one is for
        // account 2 and one for another company.
        addCheque(company, 1, QStringLiteral("Zenith Supplies"), QStringLiteral("2026-03-07"), 1250.5, 12);
        addCheque(company, 1, QStringLiteral("O'Neil & Sons"), QStringLiteral("2026-03-02"), 99.99, 11);
        // The amount given as text "1000.005" rounds half up to 1,000.01 in its row.
        addCheque(company, 1, QStringLiteral("Gamma Rentals"), QStringLiteral("2026-04-01"), QStringLiteral("1000.005"), 13);
        addCheque(company, 2, QStringLiteral("Other Account Payee"), QStringLiteral("2026-03-05"), 5, 14);
        addCheque(other, 1, QStringLiteral("Other Company Payee"), QStringLiteral("2026-03-05"), 7, 15);

        MessageRecorder messages;
        // A formula of blanks counts as none and opens with no message; the two values fill the
        // template's company and account parameters.
        QVERIFY(OpenReportTemplate(sampleTemplate(), QStringLiteral("   "), {company, 1}));
        QVERIFY(messages.seen.isEmpty());
        QVERIFY(OpenedReport);

        frmReport *w = ShowOpenedReport();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Cheque Report"));
        QCOMPARE(w->viewer()->pageCount(), 1);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("register.pdf"));
        // The chooser is replaced so no dialog appears; it returns a name without an extension,
        // and the file is expected as register.pdf. The scope guard resets the chooser even when a
        // check fails.
        frmReport::setPdfPathChooser([&](QWidget *) { return out.filePath(QStringLiteral("register")); });
        auto restore = qScopeGuard([] { frmReport::setPdfPathChooser({}); });
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdExportPdf")), Qt::LeftButton);
        QVERIFY(QFile::exists(pdf));

        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
        const QStringList lines = text.split(QLatin1Char('\n'));
        auto lineWith = [&](const QString &s) {
            for (const QString &l : lines)
                if (l.contains(s))
                    return l.simplified();
            return QString();
        };
        QVERIFY2(lineWith("Acme Trading") == QStringLiteral("Acme Trading"), qPrintable(text));
        // Each row shows the cheque number padded to six digits, the date as dd-MM-yyyy and the
        // amount grouped with two decimals.
        QCOMPARE(lineWith("O'Neil"), QStringLiteral("000011 02-03-2026 O'Neil & Sons Bank 1 Printed 99.99"));
        QCOMPARE(lineWith("Zenith"), QStringLiteral("000012 07-03-2026 Zenith Supplies Bank 1 Printed 1,250.50"));
        QCOMPARE(lineWith("Gamma"), QStringLiteral("000013 01-04-2026 Gamma Rentals Bank 1 Printed 1,000.01"));
        // Rows in date order; the other account and company are left out.
        QVERIFY(text.indexOf("O'Neil") < text.indexOf("Zenith") && text.indexOf("Zenith") < text.indexOf("Gamma"));
        QVERIFY(!text.contains("Other Account Payee"));
        QVERIFY(!text.contains("Other Company Payee"));
        // 99.99 + 1250.50 + 1000.005 summed as decimals, then rounded once.
        QCOMPARE(lineWith("Total"), QStringLiteral("3 cheques Total 2,350.50"));
        QCOMPARE(lineWith("Page"), QStringLiteral("Page 1 / 1"));

        // The amount column is right-aligned at 720 + 8950 + 1516 twips, the
        // payee starts at 720 + 2300 twips (20 twips to the point).
        double x0 = 0, x1 = 0;
        QVERIFY(wordBox(pdf, QStringLiteral("2,350.50"), &x0, &x1));
        QVERIFY2(qAbs(x1 - (720 + 8950 + 1516) / 20.0) < 2.0, qPrintable(QString::number(x1)));
        QVERIFY(wordBox(pdf, QStringLiteral("Zenith"), &x0, &x1));
        QVERIFY2(qAbs(x0 - (720 + 2300) / 20.0) < 1.5, qPrintable(QString::number(x0)));

        // Account 0 stands for every account of the company.
        QVERIFY(OpenReportTemplate(sampleTemplate(), QString(), {company, 0}));
        const QString all = out.filePath(QStringLiteral("all.pdf"));
        QVERIFY(OpenedReport->exportPdf(all));
        const QString allText = pdfText(all);
        QVERIFY(allText.contains("Other Account Payee"));
        QVERIFY(allText.contains("2,355.50"));
        // The window went on showing the report it was given, now dropped.
        QCOMPARE(w->reportSource(), nullptr);
        delete w;
    }

    // Export PDF through the real save dialog, taken to the data folder:
    // the file is written there, and the dialog read none of the database's
    // files, so the program keeps its locks and another program saving
    // beside it loses nothing.
    void exportIntoTheDataFolderKeepsLocks()
    {
        TestEnvironment env;
        const int company = env.createWithCompany(QStringLiteral("Acme Trading"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        MessageRecorder messages;
        QVERIFY(OpenReportTemplate(sampleTemplate(), QString(), {company, account}));
        frmReport *w = ShowOpenedReport();
        QVERIFY(w);
        {
            // The helper answers the real save dialog with the environment's folder and a file
            // name; scoping it ends that before the later checks.
            FileDialogUser user(env.folder(), QStringLiteral("register.pdf"));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdExportPdf")), Qt::LeftButton);
            QVERIFY(user.answered);
            QCOMPARE(user.title, QStringLiteral("Export PDF"));
        }
        QVERIFY(QFile::exists(env.path(QStringLiteral("register.pdf"))));
        QVERIFY(messages.seen.isEmpty());
        // Nor is a second name of the database written over.
        const QString link = SecondNameOfDatabase(QStringLiteral("over.pdf"));
        QVERIFY(!link.isEmpty());
        const qint64 size = QFileInfo(link).size();
        QString error;
        QVERIFY(!OpenedReport->exportPdf(link, &error));
        QVERIFY2(error.contains(link), qPrintable(error));
        QCOMPARE(QFileInfo(link).size(), size);
        const QString kept = SharingKept(env.folder(), account, company);
        // An empty result from SharingKept means its checks found nothing wrong.
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        delete w;
    }

    // Many rows run over several pages: headers repeat, the footer carries
    // the running sum forward and the page count is filled in everywhere.
    void pagesAndRunningSums()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Seven cheques for company 1, account 1, with amounts 1 to 7 and dates on 1 to 7 January.
        for (int i = 1; i <= 7; ++i)
            addCheque(1, 1, QStringLiteral("P%1").arg(i), QStringLiteral("2026-01-%1").arg(i, 2, 10, QLatin1Char('0')), i, i);
        QTemporaryDir dir;
        const QString path = writeTemplate(dir, QStringLiteral("small.rpt"), QStringLiteral(R"(<report width="4000" height="2000"
                marginTop="100" marginBottom="100">
            <query name="q">SELECT party, amt FROM tblChequeDet ORDER BY cno</query>
            <pageHeader height="200"><field column="amt" aggregate="sum" left="0" top="0" width="1000" height="200"/></pageHeader>
            <detail height="300"><field column="party" left="0" top="0" width="1000" height="300"/>
                                 <field column="amt" aggregate="sum" numberFormat="0" left="1000" top="0" width="1000" height="300"/></detail>
            <summary height="300"><field column="amt" aggregate="sum" left="0" top="0" width="1000" height="300"/></summary>
            <pageFooter height="200"><field column="amt" aggregate="sum" left="0" top="0" width="1000" height="200"/>
                <field special="page" left="1000" top="0" width="500" height="200"/>
                <field special="pages" left="1500" top="0" width="500" height="200"/></pageFooter>
        </report>)"));
        MessageRecorder messages;
        // The template has no parameters, so no values are passed.
        QVERIFY(OpenReportTemplate(path, QString(), {}));
        // 2000 - 100 - 100 - 200 header - 200 footer leaves 1400: four rows a page.
        const QList<ReportPage> &pages = OpenedReport->pages();
        QCOMPARE(pages.size(), 2);
        auto texts = [](const ReportPage &p) {
            QStringList t;
            for (const ReportPlacedItem &i : p)
                t << i.text;
            return t;
        };
        // Page 1 runs: header sum 0.00 before any row, four rows with running sums 1, 3, 6, 10 in
        // format "0", footer 10.00, page 1 of 2. Page 2 runs: header 10.00 carried forward, rows
        // to 28, then the summary 28.00 before the footer.
        QCOMPARE(texts(pages[0]), (QStringList{"0.00", "P1", "1", "P2", "3", "P3", "6", "P4", "10", "10.00", "1", "2"}));
        QCOMPARE(texts(pages[1]), (QStringList{"10.00", "P5", "15", "P6", "21", "P7", "28", "28.00", "28.00", "2", "2"}));
        // The footer sits at the page bottom whatever the rows above.
        QCOMPARE(pages[1][8].box.top(), 2000.0 - 100 - 200);
    }

    // Pictures (named relative to the template), frames and lines reach the
    // PDF; a fixed parameter shows its default; a picture that cannot be read
    // is left out without stopping the report.
    void picturesAndShapes()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        // A 40 × 20 image, so pdfimages can identify it by its size.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
        const QString path = writeTemplate(dir, QStringLiteral("shapes.rpt"), QStringLiteral(R"(<report>
            <parameter name="who"/>
            <parameter name="motto" fixed="true" default="Fixed words"/>
            <parameter name="missing"/>
            <pageHeader height="3000">
                <picture file="logo.png" left="0" top="0" width="1440" height="720"/>
                <picture parameter="missing" left="0" top="800" width="1440" height="720"/>
                <rect left="2000" top="0" width="2000" height="1000" pen="30"/>
                <line left="0" top="1600" width="4000" height="0"/>
                <field parameter="who" left="2000" top="1700" width="4000" height="300"/>
                <field parameter="motto" left="2000" top="2000" width="4000" height="300"/>
            </pageHeader>
        </report>)"));
        MessageRecorder messages;
        // The second value falls on the fixed motto and is passed over; the third names a file
        // that does not exist, for the picture taken from a parameter.
        QVERIFY(OpenReportTemplate(path, QString(), {QStringLiteral("Named Person"), QStringLiteral("passed over"),
                                                     dir.filePath(QStringLiteral("nothing.png"))}));
        const QString pdf = dir.filePath(QStringLiteral("shapes.pdf"));
        QVERIFY(OpenedReport->exportPdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Named Person")));
        QVERIFY(text.contains(QStringLiteral("Fixed words")));
        QVERIFY(!text.contains(QStringLiteral("passed over")));
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(p.waitForFinished(30000));
        const QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdfimages prints two heading lines and then one row per image, so the unreadable picture
        // adds no row.
        QCOMPARE(rows.size(), 3); // two heading lines and the one logo
        QVERIFY2(rows.last().simplified().contains(QStringLiteral(" 40 20 ")), qPrintable(rows.last()));
        QVERIFY(messages.seen.isEmpty());
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("templateBody"); // empty: the file does not exist
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("missing file") << QString() << QString() << QVariantList{} << "cannot be opened";
        QTest::newRow("delete query")
            << "<report><query name='q'>DELETE FROM tblChequeDet</query></report>" << QString() << QVariantList{}
            << "SELECT";
        QTest::newRow("select then drop")
            << "<report><query name='q'>SELECT 1; DROP TABLE tblChequeDet</query></report>" << QString()
            << QVariantList{} << "single statement";
        // A selection formula that is not blank is refused, unlike the blank one accepted earlier.
        QTest::newRow("selection formula")
            << "<report><query name='q'>SELECT party FROM tblChequeDet</query></report>"
            << " {tblChequeDet.status} = 'Printed' " << QVariantList{} << "selection formula";
        QTest::newRow("too few values")
            << "<report><parameter name='a'/><parameter name='b'/></report>" << QString() << QVariantList{1}
            << "\"b\"";
        // A named parameter in the query that the template does not declare.
        QTest::newRow("undeclared name in query")
            << "<report><query name='q'>SELECT party FROM tblChequeDet WHERE cno = :nope</query></report>"
            << QString() << QVariantList{} << ":nope";
        // A column field naming something the query does not return.
        QTest::newRow("column not in results")
            << "<report><query name='q'>SELECT party FROM tblChequeDet</query>"
               "<detail height='1'><field column='amt'/></detail></report>"
            << QString() << QVariantList{} << "\"amt\"";
        QTest::newRow("sql error") << "<report><query name='q'>SELECT nosuch FROM tblChequeDet</query></report>"
                                   << QString() << QVariantList{} << "nosuch";
    }
    // A template that cannot be opened: one message, a failure status, no
    // report left open and nothing left in the viewer; the data is untouched.
    void openFailures()
    {
        QFETCH(QString, templateBody);
        QFETCH(QString, formula);
        QFETCH(QVariantList, values);
        QFETCH(QString, messagePart);

        TestEnvironment env;
        QVERIFY(env.createDatabases());
        addCheque(1, 1, QStringLiteral("Kept"), QStringLiteral("2026-01-01"), 10, 1);
        QTemporaryDir dir;
        // pv7.rpt is never written, which gives the missing-file case.
        const QString path = templateBody.isEmpty() ? dir.filePath(QStringLiteral("pv7.rpt"))
                                                    : writeTemplate(dir, QStringLiteral("bad.rpt"), templateBody);

        MessageRecorder messages;
        // The sample report is shown first, so the test can see that a failed open clears what the
        // window showed.
        QVERIFY(OpenReportTemplate(sampleTemplate(), QString(), {1, 0}));
        frmReport *w = ShowOpenedReport();
        QVERIFY(w);
        QCOMPARE(w->viewer()->pageCount(), 1);

        QVERIFY(!OpenReportTemplate(path, formula, values));
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY2(messages.seen.first().text.contains(messagePart), qPrintable(messages.seen.first().text));
        QCOMPARE(OpenedReport, nullptr);
        QCOMPARE(w->reportSource(), nullptr);
        QCOMPARE(w->viewer()->pageCount(), 0);
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmdExportPdf"))->isEnabled());
        // A caller that shows the window anyway gets nothing stale.
        QCOMPARE(ShowOpenedReport(), nullptr);
        // The one cheque row is still there, so no DELETE or DROP ever ran.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), 1);
        delete w;
    }
};

QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
