// The batch screen driven as a user drives it: reached from the toolbar and
// the cheque menu, Set Data in both modes, the timed run printing to PDF
// through the cheque screen (failures, message boxes and closing mid-run),
// row editing, batch lists, Add to PDC, receipt vouchers and their report.
#include "batch/frmBPrint.h"
#include "batchoffice.h"
#include "batchprobe.h"
#include "batch/frmManual.h"
#include "chequescreen.h"
#include "otherprocess.h"
#include "wholeprogram.h"
#include "pdfwords.h"
#include "silentspooler.h"

#include "base/keyring.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/timers.h"
#include "printing/frmPrevew.h"
#include "printing/jobprint.h"
#include "printing/printgate.h"
#include "reports/frmReport.h"
#include "shell/frmMdi.h"
#include "storage/batches.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "widgets/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>

using namespace batch;

namespace {

const QString RecordQuestion = QStringLiteral("Do you want to Record this Details?      ");
const QString PrintQuestion = QStringLiteral("Do you want to Print these cheques");

// The register refuses to turn the cheque of this number "Printed" (until
// the trigger "refuse" is dropped): its paper is out, its row stays in doubt.
bool refuseMarkingPrinted(int number)
{
    return RunSql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblChequeDet WHEN NEW.cno = %1 "
                                 "AND NEW.status = 'Printed' BEGIN SELECT RAISE(ABORT, 'database is locked'); END")
                      .arg(number))
        .ok;
}

int registerCount(const QString &where = QStringLiteral("1=1"), const QVariantList &params = {})
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE ") + where, params).scalar(0).toInt();
}

void click(QWidget *w, const char *name)
{
    auto *b = control<QPushButton>(w, name);
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void type(QWidget *w, const char *name, const QString &text)
{
    QWidget *box = w->findChild<QWidget *>(QLatin1String(name));
    QVERIFY2(box, name);
    if (auto *combo = qobject_cast<QComboBox *>(box)) {
        combo->setEditText(text);
        return;
    }
    box->setFocus();
    // Typing over the selection, as a user replaces a box's text: an
    // emptied box may refill itself at once.
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

class tst_BatchScreen : public QObject, BatchOffice
{
    Q_OBJECT

    std::function<bool(int copy)> copyFails; // copy number from 1
    QStringList reservedAtPaper; // per copy: the numbers of the rows in status Printing as its paper starts
    std::function<void(int copy)> afterCopy;
    // Owns the calls of afterCopy still queued when a test ends: they go
    // with it instead of reaching the next test's fixture.
    std::unique_ptr<QObject> copyCalls;

    FlexGrid *grid(QWidget *w) { return control<FlexGrid>(w, "FG"); }
    QString cell(QWidget *w, int row, int col) { return grid(w)->textMatrix(row, col); }

    frmBPrint *openScreen()
    {
        QWidget *w = OpenForm(QStringLiteral("frmBPrint"), nullptr, FormShow::Modeless);
        if (w) {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                qWarning("the batch screen did not become active");
        }
        return qobject_cast<frmBPrint *>(w);
    }

    // Company mode: the unit, amount, count, start date and interval in months.
    void companySeries(frmBPrint *w, const QString &unit, const QString &amount, const QString &count, const QDate &start,
                       const QString &interval = QStringLiteral("1"))
    {
        control<QRadioButton>(w, "OptCompany")->click();
        type(w, "cmbBatch", unit);
        type(w, "txtAmt", amount);
        type(w, "txtNo", count);
        control<QDateEdit>(w, "dt")->setDate(start);
        control<QRadioButton>(w, "Option2")->click();
        type(w, "txtInt", interval);
        click(w, "Command3");
    }

    // Start, Yes, and the run to its end.
    void runToEnd(frmBPrint *w)
    {
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 20000));
    }

    // A run of `count` cheques of `unit` whose first one prints and cannot
    // be recorded (its number in *number); the record offer gets No, and
    // then the cause is mended.
    void firstRowUnrecorded(frmBPrint *w, const QString &unit, const QString &count, QString *number)
    {
        companySeries(w, unit, QStringLiteral("300"), count, QDate(2027, 1, 1));
        nameRowsByNumber(w);
        *number = cell(w, 1, ColNumber);
        QVERIFY(refuseMarkingPrinted(number->toInt()));
        runToEnd(w);
        QVERIFY(seenContaining(QStringLiteral("Record them now?")));
        QVERIFY(RunSql(QStringLiteral("DROP TRIGGER refuse")).ok);
    }

    // ------------------------------------------------ one print at a time: helpers
    // Names each row's payee after its cheque number, so a PDF copy and a
    // register row say which cheque they are.
    void nameRowsByNumber(QWidget *w, int firstRow = 1)
    {
        for (int r = firstRow; r < grid(w)->rows(); ++r)
            grid(w)->setTextMatrix(r, ColPayee, QStringLiteral("P-") + cell(w, r, ColNumber));
    }
    // The payee each PDF copy shows ("P-..."), in print order.
    QStringList printedPayees() const
    {
        QStringList out;
        for (const QString &file : copies) {
            QString found;
            if (QFile::exists(file))
                for (const QString &word : ReadPdfWords(file).texts())
                    if (word.startsWith(QLatin1String("P-")))
                        found = word;
            out << found;
        }
        return out;
    }
    // The printed copies and the register rows are the same cheques, each
    // once, each on its account (`account` unless `accounts` names another).
    void checkEachOnce(int runAccount, const QHash<QString, int> &accounts = {})
    {
        QStringList printed = printedPayees();
        printed.sort();
        const SqlResult r = RunSql(QStringLiteral("SELECT party, AccAutokey, cno FROM tblChequeDet ORDER BY party"));
        QStringList recorded;
        for (int i = 0; i < r.count(); ++i) {
            const QString party = r.rows[i].text(0);
            recorded << party;
            QCOMPARE(r.rows[i].at(1).toInt(), accounts.value(party, runAccount));
            if (!accounts.contains(party))
                QCOMPARE(QStringLiteral("P-%1").arg(r.rows[i].at(2).toInt(), 6, 10, QLatin1Char('0')), party);
        }
        QCOMPARE(printed, recorded);
        QCOMPARE(QSet<QString>(printed.begin(), printed.end()).size(), printed.size());
    }
    // Every message waits in its own event loop for a moment, as a modal box
    // does, so timers and clicks get their turn while it is open; the print
    // question is answered Yes, every other question No.
    void modalMessages(std::function<void(const MessageRequest &)> whileOpen = {})
    {
        SetMessageAnswerer([this, whileOpen](const MessageRequest &req) {
            messages->seen.append(req);
            MessageAnswer answer;
            if (req.text == PrintQuestion) {
                answer.button = QMessageBox::Yes;
                return answer;
            }
            QEventLoop loop;
            QTimer::singleShot(15, &loop, &QEventLoop::quit);
            if (whileOpen)
                QTimer::singleShot(0, &loop, [whileOpen, req] { whileOpen(req); });
            loop.exec();
            return answer;
        });
    }
    bool seenContaining(const QString &part) const
    {
        for (const QString &t : messages->texts())
            if (t.contains(part))
                return true;
        return false;
    }
    frmManual *manualWithRows(const QStringList &numbers)
    {
        auto *m = qobject_cast<frmManual *>(OpenForm(QStringLiteral("frmManual"), nullptr, FormShow::Modeless));
        if (!m)
            return nullptr;
        auto *g = control<FlexGrid>(m, "fg");
        g->setRows(int(numbers.size()) + 1);
        for (int i = 0; i < numbers.size(); ++i) {
            const GridRow row{QString::number(i + 1), QString(), QStringLiteral("P-") + numbers[i], QStringLiteral("15-06-2027"),
                              Label, numbers[i], QStringLiteral("M"), QStringLiteral("10.00"), QString()};
            for (int c = 0; c < row.size(); ++c)
                g->setTextMatrix(i + 1, c, row[c]);
        }
        return m;
    }

    // Receipt voucher 1 of the company: a cheque "Flat 1", "Flat 2", ...
    // numbered from 101 and dated 01-03-2024 for each amount (in cents).
    bool saveFlatsVoucher(const QList<qint64> &cents)
    {
        BatchRecordHeader h;
        h.companyKey = company;
        QList<BatchChequeRow> rows(cents.size());
        for (qsizetype i = 0; i < cents.size(); ++i) {
            rows[i].party = QStringLiteral("Flat %1").arg(i + 1);
            rows[i].chequeNumber = 101 + i;
            rows[i].amount = Amount{cents[i], 2};
            rows[i].chequeDate = QDate(2024, 3, 1);
        }
        return SaveReceiptVoucher(h, {1, VoucherNumbering::Typed, {}, {}}, false, rows).ok();
    }

private slots:
    void initTestCase() { PrepareProgramRoads(); }

    void cleanupTestCase() { ResetPasswordStore(); }

    void init()
    {
        openOffice();
        QCOMPARE(company, 1); // the shipped receipt voucher template is company 1's
        QVERIFY(env->copyShipped(QStringLiteral("LNG/English_lng.ini")));
        QVERIFY(env->copyShipped(QStringLiteral("Reports/rrv1.rpt")));
        QComboBox languages;
        QVERIFY(FillLanguageList(nullptr, &languages));
        LanguageIndex = 0;
        copyFails = {};
        reservedAtPaper.clear();
        afterCopy = {};
        copyCalls = std::make_unique<QObject>();
        SetTimerInterval(ProgramTimer::BatchPrint, 0);
        SetPrintTargetHook([this](QPrinter &printer) {
            const int copy = int(copies.size()) + 1;
            const QString file = copyFails && copyFails(copy)
                                     ? QStringLiteral("/nonexistent-folder/copy%1.pdf").arg(copy)
                                     : out->filePath(QStringLiteral("copy%1.pdf").arg(copy));
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            copies << file;
            reservedAtPaper << ReadTexts(QStringLiteral("SELECT cno FROM tblChequeDet WHERE status = ?"), {PrintingStatus()})
                                   .valueOr({})
                                   .join(QLatin1Char(','));
            if (afterCopy)
                QTimer::singleShot(0, copyCalls.get(), [this, copy] { afterCopy(copy); });
        });
        showChequeScreen();
    }

    void cleanup()
    {
        copyCalls.reset();
        closeWindows<frmBPrint>(frmReport::existing());
        delete frmMdi::existing();
        SetTimerInterval(ProgramTimer::BatchPrint, -1);
        closeOffice();
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    // The toolbar's "Receipt Entry" and the cheque menu's "Batch Print" show
    // the one window; Company mode 1000 over three monthly cheques from
    // 31-01-2024 prints three PDFs, records three rows and starts afresh.
    void roadFromTheToolbar()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        fixture::closeScreens();
        CloseDatabases();
        frmMain *screen = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY2(screen, qPrintable(messages->texts().join('|')));
        QCOMPARE(screen->Label6()->text(), Label);
        QWidget *toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(toolbar);
        QTest::mouseClick(control<QPushButton>(toolbar, "Command1"), Qt::LeftButton);
        frmBPrint *w = frmBPrint::existing();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Batch Printing"));
        screen->menu()->item("bprint")->trigger();
        QCOMPARE(frmBPrint::existing(), w);
        screen->menu()->item("Receipts")->trigger();
        QCOMPARE(frmBPrint::existing(), w);

        const qint64 first = control<QLineEdit>(w, "txtCno")->text().toLongLong();
        QCOMPARE(first, qint64(42)); // no cheque of the account yet: its cheque book's first number
        type(w, "txtCno", QStringLiteral("000041"));
        companySeries(w, QStringLiteral("Flat 12"), QStringLiteral("1000"), QStringLiteral("3"), QDate(2024, 1, 31));
        QCOMPARE(grid(w)->rows(), 4);
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(cell(w, r, 1), QStringLiteral("Payment"));
            QCOMPARE(cell(w, r, 2), QStringLiteral("Flat 12"));
            QCOMPARE(cell(w, r, 4), Label);
            QCOMPARE(cell(w, r, 5), QStringLiteral("0000%1").arg(40 + r));
            // The instalments add up to the amount: the last takes the remainder.
            QCOMPARE(cell(w, r, 7), r < 3 ? QStringLiteral("333.33") : QStringLiteral("333.34"));
        }
        QCOMPARE(cell(w, 1, 3), QStringLiteral("31-01-2024"));
        QCOMPARE(cell(w, 2, 3), QStringLiteral("29-02-2024"));
        QCOMPARE(cell(w, 3, 3), QStringLiteral("31-03-2024"));
        // Set Data again gives the same grid, not twice the rows.
        click(w, "Command3");
        QCOMPARE(grid(w)->rows(), 4);

        messages->clear();
        runToEnd(w);
        QCOMPARE(messages->texts().join(QLatin1Char('|')), PrintQuestion);
        QCOMPARE(copies.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const PdfText pdf = ReadPdfWords(copies[i]);
            const QString figures = i < 2 ? QStringLiteral("$333.33") : QStringLiteral("$333.34");
            QVERIFY2(pdf.find(QStringLiteral("Flat")) && pdf.find(figures), qPrintable(pdf.texts().join(' ')));
        }
        const SqlResult rows = RunSql(QStringLiteral("SELECT cno, status, amt, cdate, party FROM tblChequeDet ORDER BY CAutokey"));
        QCOMPARE(rows.count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows.rows[i].at(0).toInt(), 41 + i);
            QCOMPARE(rows.rows[i].text(1), QStringLiteral("Printed"));
            QCOMPARE(rows.rows[i].at(2).toDouble(), i < 2 ? 333.33 : 333.34);
            QCOMPARE(rows.rows[i].text(4), QStringLiteral("Flat 12"));
        }
        QCOMPARE(rows.rows[1].text(3).left(10), QStringLiteral("2024-02-29"));
        // The run is over: grid cleared, the next number proposed, preview gone, switches off.
        QCOMPARE(grid(w)->rows(), 1);
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000044"));
        QCOMPARE(control<QLineEdit>(w, "txtAmt")->text(), QStringLiteral("0.00"));
        QVERIFY(!PrintAtWork());
        QTRY_VERIFY(!frmPrevew::existing() || !frmPrevew::existing()->isVisible());

        // The next cheque composed by hand is previewed and asks to be recorded.
        messages->clear();
        screen->Combo1()->setEditText(QStringLiteral("By Hand"));
        screen->Text1()->setText(QStringLiteral("10"));
        QTest::mouseClick(control<QPushButton>(screen, "Command1"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(screen, "Command2"), Qt::LeftButton);
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        messages->answerButton(QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);
        QVERIFY(messages->texts().contains(RecordQuestion));
        QCOMPARE(registerCount(), 3);
    }

    void presets()
    {
        frmBPrint *w = openScreen();
        auto *mode = control<QComboBox>(w, "cmbMode");
        auto *count = control<QLineEdit>(w, "txtNo");
        auto *interval = control<QLineEdit>(w, "txtInt");
        QCOMPARE(count->text(), QStringLiteral("4"));
        QCOMPARE(interval->text(), QStringLiteral("3"));
        control<QRadioButton>(w, "Option1")->click();
        mode->setCurrentText(QStringLiteral("Monthly"));
        QCOMPARE(count->text(), QStringLiteral("12"));
        QCOMPARE(interval->text(), QStringLiteral("1"));
        QVERIFY(control<QRadioButton>(w, "Option2")->isChecked());
        mode->setCurrentText(QStringLiteral("Quarterly"));
        mode->setCurrentText(QStringLiteral("Custom"));
        QCOMPARE(count->text(), QStringLiteral("4"));
        QCOMPARE(interval->text(), QStringLiteral("3"));
        mode->setCurrentText(QStringLiteral("Half Yearly"));
        QCOMPARE(count->text(), QStringLiteral("2"));
        QCOMPARE(interval->text(), QStringLiteral("6"));
        mode->setCurrentText(QStringLiteral("half yearly")); // compared exactly: nothing changes
        QCOMPARE(interval->text(), QStringLiteral("6"));

        // Field reactions: an emptied interval is 1 at once, an emptied
        // starting number is proposed again, a bad count becomes 10.
        interval->clear();
        QCOMPARE(interval->text(), QStringLiteral("1"));
        control<QLineEdit>(w, "txtCno")->clear();
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000042"));
        type(w, "txtNo", QStringLiteral("x"));
        QCOMPARE(count->text(), QStringLiteral("10"));
        type(w, "txtAmt", QStringLiteral("12.5"));
        QCOMPARE(control<QLineEdit>(w, "txtAmt")->text(), QStringLiteral("12.50"));

        // Counts out of range: a message and the heading row only.
        messages->clear();
        companySeries(w, QStringLiteral("Flat"), QStringLiteral("10"), QStringLiteral("0"), QDate(2024, 1, 1));
        QCOMPARE(grid(w)->rows(), 1);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lblCount")->text()});
        // A count with a fraction is refused, never rounded.
        messages->clear();
        companySeries(w, QStringLiteral("Flat"), QStringLiteral("10"), QStringLiteral("2.5"), QDate(2024, 1, 1));
        QCOMPARE(grid(w)->rows(), 1);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lblCount")->text()});
    }

    // The starting number as typed: only a cheque number numbers the rows.
    // Anything else stays in the box as typed and Set Data refuses it,
    // naming the box, with the grid as it was; the last 64-bit number is one.
    void startNumberTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said"); // empty: taken
        const QString notNumber = QStringLiteral("The Starting CNo. \"%1\" is not a cheque number: a cheque number is "
                                                 "written with the digits 0 to 9 only.");
        QTest::newRow("last number") << "9223372036854775807" << QString();
        QTest::newRow("word") << "x" << notNumber.arg("x");
        QTest::newRow("negative") << "-5" << notNumber.arg("-5");
        QTest::newRow("exponent") << "1e5" << notNumber.arg("1e5");
        QTest::newRow("fraction") << "41.5" << notNumber.arg("41.5");
        QTest::newRow("inner blank") << "4 2" << notNumber.arg("4 2");
        QTest::newRow("one past the last")
            << "9223372036854775808"
            << "The Starting CNo. 9223372036854775808 is past the last number a cheque can carry (9223372036854775807).";
        QTest::newRow("twenty digits")
            << "99999999999999999999"
            << "The Starting CNo. 99999999999999999999 is past the last number a cheque can carry (9223372036854775807).";
    }
    void startNumberTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        frmBPrint *w = openScreen();
        messages->clear();
        companySeries(w, QStringLiteral("Flat 1"), QStringLiteral("100"), QStringLiteral("2"), QDate(2024, 1, 1));
        QCOMPARE(cell(w, 1, 5), QStringLiteral("000042"));
        type(w, "txtCno", typed);
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), typed);
        click(w, "Command3");
        if (said.isEmpty()) {
            QVERIFY(messages->seen.isEmpty());
            QCOMPARE(cell(w, 1, 5), typed);
            QCOMPARE(cell(w, 2, 5), QString()); // no number past the last, never wrapped round
            return;
        }
        QCOMPARE(messages->texts(), QStringList{said});
        QCOMPARE(grid(w)->rows(), 3);
        QCOMPARE(cell(w, 1, 5), QStringLiteral("000042"));
        QCOMPARE(cell(w, 2, 5), QStringLiteral("000043"));
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), typed);
    }

    // Coming back from another window of the program empties the amount
    // and the unit but keeps the grid; a zero amount is said once and the
    // grid is made all the same; a new "From" date moves "To" 365 days on.
    void activationAndHeader()
    {
        frmBPrint *w = openScreen();
        messages->clear();
        companySeries(w, QStringLiteral("Flat 1"), QStringLiteral("0"), QStringLiteral("2"), QDate(2024, 1, 1));
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl", 2)->text()});
        QCOMPARE(grid(w)->rows(), 3);
        type(w, "txtAmt", QStringLiteral("55"));
        frmMain *screen = frmMain::existing();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(control<QLineEdit>(w, "txtAmt")->text(), QStringLiteral("0.00"));
        QCOMPARE(control<QComboBox>(w, "cmbBatch")->currentText(), QString());
        QCOMPARE(grid(w)->rows(), 3);

        control<QDateEdit>(w, "dtFrom")->setDate(QDate(2024, 1, 1));
        QCOMPARE(control<QDateEdit>(w, "dtTo")->date(), QDate(2024, 12, 31));
        control<QDateEdit>(w, "dtTo")->setDate(QDate(2025, 6, 30));
        QCOMPARE(control<QDateEdit>(w, "dtFrom")->date(), QDate(2024, 1, 1));
    }

    // Every control shown on the window lies clear of the grid and of the
    // others, inside the window ("Bank Name" once lay under the grid's
    // heading, the address box wholly under the grid).
    void controlsClearOfOneAnother()
    {
        frmBPrint *w = openScreen();
        QList<QWidget *> shown;
        for (QObject *child : w->children())
            if (auto *c = qobject_cast<QWidget *>(child); c && !c->isWindow() && c->isVisible())
                shown << c;
        for (QWidget *c : shown) {
            QVERIFY2(w->rect().contains(c->geometry()), qPrintable(c->objectName()));
            for (QWidget *other : shown)
                if (other != c)
                    QVERIFY2(!c->geometry().intersects(other->geometry()),
                             qPrintable(c->objectName() + QStringLiteral(" / ") + other->objectName()));
        }
        QVERIFY(shown.contains(control<QLineEdit>(w, "txtBank")));
        QVERIFY(shown.contains(control<QPlainTextEdit>(w, "Text3")));
    }

    // Tab and Shift+Tab leave the start date, as every other field, from
    // its day section, where a plain picker would go on to the month.
    void tabLeavesTheDate()
    {
        frmBPrint *w = openScreen();
        control<QRadioButton>(w, "OptCompany")->click();
        auto *date = control<QDateEdit>(w, "dt");
        date->setDate(QDate(2024, 5, 1));
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            date->setFocus(Qt::TabFocusReason);
            date->setCurrentSectionIndex(0);
            QCOMPARE(QApplication::focusWidget(), date);
            QTest::keyClick(date, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY(QApplication::focusWidget() != date);
            QVERIFY(!date->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(date->date(), QDate(2024, 5, 1));
    }

    // Batch mode over a five-member list, the hidden count still dividing;
    // only the company's own batches are offered.
    void batchMode()
    {
        for (const char *p : {"Ann", "Bob", "Cy", "Dee", "Eve"})
            QCOMPARE(AddBatchMember(company, QStringLiteral("rent"), QLatin1String(p)).value(), BatchMemberAdded::Added);
        QCOMPARE(AddBatchMember(company + 1, QStringLiteral("theirs"), QStringLiteral("Zed")).value(), BatchMemberAdded::Added);
        frmBPrint *w = openScreen();
        control<QRadioButton>(w, "optBatch")->click();
        auto *batchBox = control<QComboBox>(w, "cmbBatch");
        QCOMPARE(batchBox->count(), 1);
        QCOMPARE(batchBox->itemText(0), QStringLiteral("RENT"));
        QVERIFY(!control<QLineEdit>(w, "txtNo")->isVisibleTo(w));
        batchBox->setEditText(QStringLiteral("rent"));
        type(w, "txtAmt", QStringLiteral("100"));
        control<QDateEdit>(w, "dt")->setDate(QDate(2024, 5, 1));
        type(w, "txtInt", QStringLiteral("1"));
        click(w, "Command3");
        QCOMPARE(grid(w)->rows(), 6);
        QCOMPARE(cell(w, 5, 2), QStringLiteral("Eve"));
        QCOMPARE(cell(w, 5, 1), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        QCOMPARE(cell(w, 5, 7), QStringLiteral("25.00"));
        QCOMPARE(cell(w, 5, 3), QStringLiteral("01-09-2024"));
        // A name that is SQL text lists nothing and deletes nothing.
        batchBox->setEditText(QStringLiteral("x' or 'a'='a"));
        click(w, "Command3");
        QCOMPARE(grid(w)->rows(), 1);
    }

    // A printer failing on row 2: rows 1 and 3 print once each and are
    // recorded; row 2 is not recorded, stays in the grid and is named.
    // A cheque number cell that is no number ("12A" from a paste) is refused,
    // naming the row, before anything prints or is recorded.
    void chequeNumberThatIsNoNumber()
    {
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 9"), QStringLiteral("200"), QStringLiteral("2"), QDate(2024, 1, 1));
        grid(w)->setTextMatrix(2, ColNumber, QStringLiteral("12A"));
        const QString refused = QStringLiteral("Row 2: the cheque number \"12A\" is not a number.");
        for (const char *button : {"Command6", "Command1"}) { // Add to PDC, Start Printing
            messages->clear();
            click(w, button);
            QCOMPARE(messages->texts(), QStringList{refused});
        }
        QCOMPARE(copies.size(), 0);
        QCOMPARE(registerCount(), 0);
    }

    // Rows without a payee are named before a run, which prints them only on Yes.
    void rowsWithoutPayee()
    {
        frmBPrint *w = openScreen();
        companySeries(w, QString(), QStringLiteral("200"), QStringLiteral("2"), QDate(2024, 1, 1));
        QCOMPARE(grid(w)->rows(), 3);
        messages->clear();
        click(w, "Command1"); // the question's default is No
        QCOMPARE(messages->texts().size(), 1);
        QVERIFY(messages->texts().first().startsWith(QStringLiteral("These rows have no payee: 1, 2")));
        QVERIFY(!BatchScreenProbe::isPrinting(w));
        QCOMPARE(copies.size(), 0);
    }

    // A printer that fails a copy would fail the next alike: the run stops
    // there, says so once with the printer's reason, and leaves the rows.
    void failingPrinter()
    {
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 3"), QStringLiteral("300"), QStringLiteral("3"), QDate(2024, 1, 1));
        copyFails = [](int copy) { return copy == 2; };
        messages->clear();
        runToEnd(w);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(registerCount(), 1);
        QCOMPARE(registerCount(QStringLiteral("cno = 42")), 1);
        QCOMPARE(grid(w)->rows(), 3);
        QCOMPARE(cell(w, 1, 5), QStringLiteral("000043"));
        QCOMPARE(cell(w, 2, 5), QStringLiteral("000044"));
        // The start's question, then one message for the run.
        QVERIFY2(messages->texts().size() == 2, qPrintable(messages->texts().join(QStringLiteral(" | "))));
        QVERIFY(messages->texts().last().startsWith(control<QLabel>(w, "lblNotPrinted")->text()));
        QVERIFY(messages->texts().last().contains(QStringLiteral("000043")));
        QVERIFY2(messages->texts().last().contains(QStringLiteral("could not start the document")), qPrintable(messages->texts().last()));
    }

    // A modal window inside a tick (the printer dialog before each copy) runs
    // its own event loop: no tick comes in between, and no row prints twice.
    void messageInsideTick()
    {
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 4"), QStringLiteral("200"), QStringLiteral("2"), QDate(2024, 1, 1));
        const std::shared_ptr<int> dialogs = modalPrinterDialog();
        modalMessages();
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 20000));
        SetMessageAnswerer({});
        QCOMPARE(*dialogs, 2);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(registerCount(), 2);
    }

    // Start during a run is ignored; closing mid-run prints nothing more and
    // the switches go with the window.
    void closeMidRun()
    {
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 5"), QStringLiteral("500"), QStringLiteral("5"), QDate(2024, 1, 1));
        QPointer<frmBPrint> guard(w);
        QString progress;
        afterCopy = [&](int copy) {
            if (copy == 1 && guard)
                progress = control<QLabel>(guard, "lblProgress")->text();
            if (copy == 1 && guard) {
                messages->answerButton(QMessageBox::Yes);
                QTest::mouseClick(control<QPushButton>(guard, "Command1"), Qt::LeftButton); // ignored (disabled)
            }
            if (copy == 2 && guard)
                guard->close();
        };
        SetTimerInterval(ProgramTimer::BatchPrint, 20);
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command1");
        QVERIFY(BatchScreenProbe::isPrinting(w));
        QTRY_VERIFY(!guard);
        QTest::qWait(200);
        QCOMPARE(progress, QStringLiteral("Printed 1, 4 left"));
        QCOMPARE(copies.size(), 2);
        QCOMPARE(registerCount(), 2);
        QVERIFY(!PrintAtWork());
    }

    // Esc cancels an open drop-down only and the batch screen stays; Esc
    // that reaches the window closes it, asking first
    // (Enter answering No) while the grid holds rows not printed or recorded.
    void escapeKey()
    {
        frmBPrint *w = openScreen();
        QVERIFY(w);
        PressEscape(); // nothing entered: closes at once
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmBPrint::existing());
        QVERIFY(messages->seen.isEmpty());

        w = openScreen();
        companySeries(w, QStringLiteral("Unit 1"), QStringLiteral("300"), QStringLiteral("3"), QDate(2024, 1, 31));
        QCOMPARE(grid(w)->rows(), 4);
        messages->clear();
        // The preset list dropped down: Esc closes the list only.
        auto *presets = control<QComboBox>(w, "cmbMode");
        presets->setFocus();
        presets->showPopup();
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        PressEscape();
        QVERIFY(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
        QVERIFY(w->isVisible() && frmBPrint::existing() == w);
        QVERIFY(messages->seen.isEmpty());
        ActivateAgain(w);

        // Unsaved rows: asked, No keeps the window (and is what Enter answers).
        control<QLineEdit>(w, "txtAmt")->setFocus();
        messages->answerButton(QMessageBox::No);
        PressEscape();
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(messages->seen[0].text, UnsavedRowsQuestion);
        QCOMPARE(messages->seen[0].defaultButton, QMessageBox::No);
        QVERIFY(w->isVisible());
        QCOMPARE(grid(w)->rows(), 4);
        // Close, which Esc presses, asks the same.
        messages->clear();
        messages->answerButton(QMessageBox::No);
        click(w, "Command5");
        QCOMPARE(messages->texts(), QStringList{UnsavedRowsQuestion});
        QVERIFY(w->isVisible());

        // Recorded, the rows are kept: Esc closes without a word.
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command6");
        QCOMPARE(registerCount(), 3);
        messages->clear();
        control<QLineEdit>(w, "txtAmt")->setFocus();
        PressEscape();
        QVERIFY(messages->seen.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmBPrint::existing());
    }

    // The row editor, Add Row, Delete Row and the Delete key with and without renumbering.
    void rowEditing()
    {
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, 'Acme', '1')"),
                       {company}).ok);
        frmBPrint *w = openScreen();
        type(w, "txtCno", QStringLiteral("000100"));
        companySeries(w, QStringLiteral("Flat 6"), QStringLiteral("300"), QStringLiteral("3"), QDate(2024, 1, 1));
        auto *fg = grid(w);

        // Double-click on row 2: the editor shows the row; &Enter writes it back.
        QTimer::singleShot(0, [] {
            QWidget *editor = QApplication::activeModalWidget();
            QVERIFY(editor && editor->objectName() == QLatin1String("frmAmount"));
            auto closeAnyway = qScopeGuard([editor] { editor->close(); });
            QApplication::setActiveWindow(editor);
            QVERIFY(QTest::qWaitForWindowActive(editor));
            QCOMPARE(control<QComboBox>(editor, "cmbComp")->itemText(0), QStringLiteral("Acme"));
            QCOMPARE(control<QLineEdit>(editor, "txtAmt")->text(), QStringLiteral("100.00"));
            control<QComboBox>(editor, "cmbComp")->setEditText(QStringLiteral("Acme"));
            control<QLineEdit>(editor, "txtAmt")->setText(QStringLiteral("12.5"));
            control<QDateEdit>(editor, "dt")->setDate(QDate(2024, 7, 9));
            auto *number = control<QLineEdit>(editor, "txtCno");
            number->setFocus();
            number->setText(QStringLiteral("42"));
            control<QLineEdit>(editor, "txtBank")->setFocus();
            QCOMPARE(number->text(), QStringLiteral("000042"));
            QTest::keyClick(control<QLineEdit>(editor, "txtBank"), Qt::Key_Return);
        });
        fg->setCurrentCell(1, 0);
        emit fg->cellDoubleClicked(1, 0);
        QCOMPARE(cell(w, 2, 2), QStringLiteral("Acme"));
        QCOMPARE(cell(w, 2, 7), QStringLiteral("12.50"));
        QCOMPARE(cell(w, 2, 3), QStringLiteral("09-07-2024"));
        QCOMPARE(cell(w, 2, 5), QStringLiteral("000042"));

        // Delete key on row 2, No: a gap stays.
        fg->setCurrentCell(1, 0);
        messages->answerButton(QMessageBox::No);
        QTest::keyClick(fg, Qt::Key_Delete);
        QCOMPARE(fg->rows(), 3);
        QCOMPARE(cell(w, 2, 0), QStringLiteral("3"));
        QCOMPARE(cell(w, 2, 5), QStringLiteral("000102"));
        // Add Row, then the Delete key with Yes: renumbered from the start.
        click(w, "Command18");
        QCOMPARE(fg->rows(), 4);
        fg->setCurrentCell(0, 0);
        messages->answerButton(QMessageBox::Yes);
        QTest::keyClick(fg, Qt::Key_Delete);
        QCOMPARE(fg->rows(), 3);
        QCOMPARE(cell(w, 1, 0), QStringLiteral("1"));
        QCOMPARE(cell(w, 2, 0), QStringLiteral("2"));
        QCOMPARE(cell(w, 2, 5), QStringLiteral("000101"));
        // Delete Row: no question, no renumbering; the last row stays.
        messages->clear();
        fg->setCurrentCell(0, 0);
        click(w, "Command19");
        QCOMPARE(fg->rows(), 2);
        click(w, "Command19");
        QCOMPARE(fg->rows(), 2);
        QVERIFY(messages->seen.isEmpty());
        // The empty row Add Row made fails the check.
        QVERIFY(!BatchScreenProbe::checkValid(w));
        messages->clear();
        click(w, "Command1");
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl", 0)->text()
                                                + QStringLiteral("\nRow 2: the amount is empty.")});
    }

    // The batch list editor from the cheque menu: upper-cased names, members
    // listed at once, duplicates refused, Delete removes the selected member.
    void batchListEditor()
    {
        frmMain *screen = frmMain::existing();
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, 'ACME', '0')"),
                       {company}).ok);
        QTimer::singleShot(0, [this] {
            QWidget *d = QApplication::activeModalWidget();
            QVERIFY(d && d->objectName() == QLatin1String("frmBatch"));
            auto closeAnyway = qScopeGuard([d] { d->close(); });
            auto *batchBox = control<QComboBox>(d, "cmbBatch");
            auto *payee = control<QComboBox>(d, "cmbComp");
            auto *members = control<QListWidget>(d, "lstComp");
            auto *status = control<QLabel>(d, "lblStatus");
            QCOMPARE(payee->itemText(0), QStringLiteral("ACME")); // inactive payees are offered too
            // Add says on the bar what it did, nothing among them.
            QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
            QCOMPARE(status->text(), QStringLiteral("Type a batch name and choose a payee to add."));
            QCOMPARE(members->count(), 0);
            batchBox->setEditText(QStringLiteral("monthly"));
            payee->setEditText(QStringLiteral("ACME"));
            QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
            QCOMPARE(status->text(), QStringLiteral("ACME added to MONTHLY."));
            payee->setEditText(QStringLiteral("Beta"));
            QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
            QCOMPARE(members->count(), 2);
            payee->setEditText(QStringLiteral("acme"));
            QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
            QCOMPARE(messages->texts(), QStringList{control<QLabel>(d, "lbl1")->text()});
            QCOMPARE(members->count(), 2);
            members->setCurrentRow(0);
            QTest::mouseClick(control<QPushButton>(d, "Command2"), Qt::LeftButton);
            QCOMPARE(members->count(), 1);
            QCOMPARE(members->item(0)->text(), QStringLiteral("Beta"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        screen->menu()->item("cbatch")->trigger();
        QCOMPARE(BatchNames(company).value(), QStringList{QStringLiteral("MONTHLY")});
        QCOMPARE(BatchMembers(company, QStringLiteral("Monthly")).value(), QStringList{QStringLiteral("Beta")});
    }

    // Add to PDC: the rows as issued cheques "Printed", again on a second press.
    void addToPdc()
    {
        frmBPrint *w = openScreen();
        type(w, "cmbBldg", QStringLiteral("Tower A"));
        control<QPlainTextEdit>(w, "Text3")->setPlainText(QStringLiteral("1 Quay Road"));
        companySeries(w, QStringLiteral("Flat 7"), QStringLiteral("900"), QStringLiteral("3"), QDate(2024, 1, 31));
        messages->answerButton(QMessageBox::No);
        click(w, "Command6");
        QCOMPARE(registerCount(), 0);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command6");
        QCOMPARE(messages->texts(), (QStringList{control<QLabel>(w, "lbl", 4)->text(), control<QLabel>(w, "lbl", 5)->text()}));
        QCOMPARE(registerCount(QStringLiteral("status = 'Printed' AND amtRec = 0 AND amt = 300 AND rvno = '' AND bldg = 'Tower A' "
                                              "AND address = '1 Quay Road' AND AccAutokey = ? AND bank = ?"),
                               {account, Label}),
                 3);
        QVERIFY(control<QPushButton>(w, "Command17")->isEnabled());
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command6");
        QCOMPARE(registerCount(), 6);
        // Print RV with no voucher saved or loaded.
        messages->clear();
        click(w, "Command17");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Please select valid entry")});
    }

    // Only issued cheques of the run's account hold a number: a row whose
    // number one holds is named with that cheque and its row before the run,
    // left out, and named again at the end; received cheques (another bank's
    // numbers, here saved from this very grid by Save Received) block
    // nothing. The run's end leaves Save Received disabled, as its save did.
    void numbersTheAccountIssued()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(issueCheque(43, QStringLiteral("Harbour Supplies"), QStringLiteral("100"), QDate(2026, 12, 15)));
        frmBPrint *w = openScreen();
        type(w, "txtCno", QStringLiteral("000042"));
        companySeries(w, QStringLiteral("Flat 5"), QStringLiteral("600"), QStringLiteral("3"), QDate(2027, 1, 1));
        QCOMPARE(cell(w, 3, ColNumber), QStringLiteral("000044"));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10"); // Save Received: 42 to 44 are also received numbers now
        QCOMPARE(registerCount(QStringLiteral("amtRec = 200 AND cno IN (42, 43, 44)")), 3);
        QVERIFY(!control<QPushButton>(w, "Command10")->isEnabled());

        messages->clear();
        messages->answerButton(QMessageBox::Ok);
        runToEnd(w);
        const QStringList said = messages->texts();
        QVERIFY2(said.size() >= 2, qPrintable(said.join('|')));
        const QString held = QStringLiteral("2 (000043): cheque 000043 to Harbour Supplies");
        QVERIFY2(said[0].startsWith(QStringLiteral("These rows will not be printed: their cheque numbers are already "
                                                   "issued on NB-100:\n")
                                    + held),
                 qPrintable(said[0]));
        QCOMPARE(said[0].count(QLatin1Char('\n')), 1); // the received 42 and 44 are not named
        QCOMPARE(said[1], PrintQuestion);
        QVERIFY2(said.last().contains(held) && said.last().contains(QStringLiteral("dated 15-12-2026")),
                 qPrintable(said.last()));
        // Each control has its own state back: Save Received stays disabled.
        QVERIFY(!control<QPushButton>(w, "Command10")->isEnabled());
        QVERIFY(control<QPushButton>(w, "Command1")->isEnabled());
        QVERIFY(control<QPushButton>(w, "Command6")->isEnabled());
        bool stays = false; // the row left out
        for (int r = 1; r < grid(w)->rows(); ++r)
            stays = stays || cell(w, r, ColNumber) == QLatin1String("000043");
        QVERIFY(stays);

        QCOMPARE(said.size(), 3);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(grid(w)->rows(), 2);
        QCOMPARE(cell(w, 1, ColNumber), QStringLiteral("000043"));
        QCOMPARE(registerCount(QStringLiteral("amtRec = 0 AND status = 'Printed' AND party = 'Flat 5' AND cno IN (42, 44)")), 2);
        for (const QString &copy : copies)
            QVERIFY(ReadPdfWords(copy).find(QStringLiteral("Flat")));
    }

    // Rows that Add to PDC recorded without printing are named in one
    // question at Start. No: they are left out and named at the end, the
    // other rows print. Yes: each prints as its register row (no second
    // row), and is never offered for printing again.
    void addedToPdcPrintLater()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 7"), QStringLiteral("900"), QStringLiteral("3"), QDate(2027, 1, 31));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command6");
        QCOMPARE(registerCount(), 3);
        // A fourth row the register does not hold.
        grid(w)->setRows(5);
        GridRow fourth;
        for (int c = 0; c < ColumnCount; ++c)
            fourth << cell(w, 3, c);
        fourth[ColSerial] = QStringLiteral("4");
        fourth[ColNumber] = QStringLiteral("000045");
        for (int c = 0; c < ColumnCount; ++c)
            grid(w)->setTextMatrix(4, c, fourth[c]);

        const QString question = QStringLiteral("3 cheques of this list were added to the register without printing. "
                                                "Print them as those register rows?\n1 (000042), 2 (000043), 3 (000044)");
        messages->clear();
        messages->answerButton(QMessageBox::No);
        runToEnd(w);
        QStringList said = messages->texts();
        QVERIFY2(said.size() == 3, qPrintable(said.join('|')));
        QCOMPARE(said[0], question);
        QCOMPARE(said[1], PrintQuestion);
        QVERIFY2(said[2].startsWith(QStringLiteral("These cheques were not printed: their numbers are already in the "
                                                   "register of NB-100:\n1 (000042): cheque 000042 to Flat 7, 300.0")),
                 qPrintable(said[2]));
        QCOMPARE(said[2].count(QLatin1Char('\n')), 3);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(registerCount(), 4);
        QCOMPARE(grid(w)->rows(), 4);

        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        runToEnd(w);
        said = messages->texts();
        QCOMPARE(said, (QStringList{question, PrintQuestion}));
        QCOMPARE(copies.size(), 4);
        QCOMPARE(registerCount(), 4); // no second row
        QCOMPARE(registerCount(QStringLiteral("party = 'Flat 7' AND status = 'Printed' AND odate IS NOT NULL "
                                              "AND odate <> ''")),
                 4);
        QCOMPARE(grid(w)->rows(), 1);
        for (int i = 1; i < 4; ++i) {
            const PdfText words = ReadPdfWords(copies[i]);
            QVERIFY2(words.find(QStringLiteral("Flat")) && words.find(QStringLiteral("$300.00")),
                     qPrintable(words.texts().join(' ')));
        }
        // The same list again: printed now, its numbers are held like any issued cheque's.
        type(w, "txtCno", QStringLiteral("000042"));
        companySeries(w, QStringLiteral("Flat 7"), QStringLiteral("900"), QStringLiteral("3"), QDate(2027, 1, 31));
        messages->clear();
        click(w, "Command1");
        said = messages->texts();
        QCOMPARE(said.size(), 2);
        QVERIFY(said[0].startsWith(QStringLiteral("These rows will not be printed")));
        QCOMPARE(said[1], QStringLiteral("No cheque of this list is left to print."));
        QVERIFY(!BatchScreenProbe::isPrinting(w));
    }

    // Receipt vouchers: numbering, save, replace, Find, "<<", ">>", Add New,
    // delete, and Print RV rendering the shipped template with the rows.
    void receiptVouchers()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmBPrint *w = openScreen();
        auto *voucher = control<QLineEdit>(w, "txtRV");
        QCOMPARE(voucher->text(), QStringLiteral("1"));
        QVERIFY(!control<QPushButton>(w, "Command17")->isEnabled());
        type(w, "cmbBldg", QStringLiteral("Tower B"));
        type(w, "txtRef2", QStringLiteral("Mr Khan"));
        control<QCheckBox>(w, "chkSubmit")->setChecked(true);
        companySeries(w, QStringLiteral("Flat 8"), QStringLiteral("1500"), QStringLiteral("2"), QDate(2024, 3, 1));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts().last(), QStringLiteral("Saved Successfully"));
        QCOMPARE(registerCount(QStringLiteral("rvno = '1' AND amt = 0 AND amtRec = 750 AND isSubmitted = '1' AND ref2 = 'Mr Khan'")), 2);
        QVERIFY(!control<QPushButton>(w, "Command10")->isEnabled());
        QVERIFY(control<QPushButton>(w, "Command17")->isEnabled());

        // Print RV: the template of company 1 with the voucher's rows.
        click(w, "Command17");
        frmReport *report = frmReport::existing();
        QVERIFY(report && report->isVisible());
        const QString pdf = out->filePath(QStringLiteral("rv.pdf"));
        QVERIFY(report->exportPdf(pdf));
        const PdfText words = ReadPdfWords(pdf);
        QVERIFY2(words.find(QStringLiteral("Receipt")) && words.find(QStringLiteral("750.00"))
                     && words.find(QStringLiteral("1,500.00")) && words.find(QStringLiteral("Tower")),
                 qPrintable(words.texts().join(' ')));
        report->close();

        // Add New: the next number; a second voucher.
        click(w, "Command16");
        QCOMPARE(voucher->text(), QStringLiteral("2"));
        QCOMPARE(grid(w)->rows(), 1);
        companySeries(w, QStringLiteral("Flat 9"), QStringLiteral("100"), QStringLiteral("1"), QDate(2024, 4, 1));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(registerCount(QStringLiteral("rvno = '2'")), 1);

        // "<<" loads voucher 1 with the header of its last row; ">>" goes to 2, then stays.
        click(w, "Command14");
        QCOMPARE(voucher->text(), QStringLiteral("1"));
        QCOMPARE(grid(w)->rows(), 3);
        QCOMPARE(cell(w, 2, 7), QStringLiteral("750.00"));
        QCOMPARE(cell(w, 1, 3), QStringLiteral("01-03-2024"));
        QCOMPARE(control<QComboBox>(w, "cmbBldg")->currentText(), QStringLiteral("Tower B"));
        QVERIFY(control<QCheckBox>(w, "chkSubmit")->isChecked());
        QVERIFY(control<QPushButton>(w, "Command10")->isEnabled());
        click(w, "Command15");
        QCOMPARE(voucher->text(), QStringLiteral("2"));
        messages->clear();
        click(w, "Command15"); // past the last one: said so, the voucher stays
        QCOMPARE(voucher->text(), QStringLiteral("2"));
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("This is the last receipt voucher.")});

        // Changing a loaded voucher and saving replaces its rows.
        click(w, "Command14");
        grid(w)->setTextMatrix(1, 7, QStringLiteral("700.00"));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(registerCount(QStringLiteral("rvno = '1'")), 2);
        QCOMPARE(registerCount(QStringLiteral("rvno = '1' AND amtRec = 700")), 1);

        // The loaded voucher 1 saved under voucher 2's number, or a new grid
        // typed under voucher 1's: refused, neither voucher loses or gains a row.
        for (bool loaded : {true, false}) {
            if (loaded)
                click(w, "Command14");
            else
                click(w, "Command16"), companySeries(w, QStringLiteral("Flat 10"), QStringLiteral("5"), QStringLiteral("1"),
                                                     QDate(2024, 5, 1));
            const QString other = loaded ? QStringLiteral("2") : QStringLiteral("1");
            type(w, "txtRV", other);
            messages->clear();
            messages->answerButton(QMessageBox::Yes);
            click(w, "Command10");
            QVERIFY2(messages->texts().last().contains(QStringLiteral("belongs to another voucher")),
                     qPrintable(messages->texts().join('|')));
            QCOMPARE(registerCount(QStringLiteral("rvno = '1'")), 2);
            QCOMPARE(registerCount(QStringLiteral("rvno = '2'")), 1);
        }

        // Find: a number loads, text or Cancel does nothing, a missing number says so.
        messages->clear();
        messages->answerText(QStringLiteral("2"));
        click(w, "Command13");
        QCOMPARE(voucher->text(), QStringLiteral("2"));
        messages->answerText(QStringLiteral("abc"));
        click(w, "Command13");
        QCOMPARE(voucher->text(), QStringLiteral("2"));
        messages->answerText(QStringLiteral("99999999999"));
        click(w, "Command13");
        QCOMPARE(messages->texts().last(), control<QLabel>(w, "lblVoucher")->text());
        messages->answerText(QStringLiteral("7"));
        click(w, "Command13");
        QCOMPARE(messages->texts().last(), QStringLiteral("Voucher Number not found"));
        QCOMPARE(grid(w)->rows(), 1);

        // Delete Voucher removes the number in the box and takes the next number.
        voucher->setText(QStringLiteral("2"));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command12");
        QCOMPARE(registerCount(QStringLiteral("rvno = '2'")), 0);
        QCOMPARE(voucher->text(), QStringLiteral("2"));
        // Numbering is per company.
        QCOMPARE(NextReceiptNumber(company + 1).value(), qint64(1));
    }

    // Delete Row on a loaded voucher, then Save Received: each cheque left
    // keeps the register key it was loaded with, the deleted row's key goes,
    // and no key comes to hold another cheque.
    void receiptVoucherRowsKeepTheirKeys()
    {
        QVERIFY(saveFlatsVoucher({10000, 20000, 30000}));
        const QList<ReceiptVoucherRow> loaded = ReadReceiptVoucher(company, QStringLiteral("1"), 2).value();
        frmBPrint *w = openScreen();
        messages->answerText(QStringLiteral("1"));
        click(w, "Command13");
        QCOMPARE(grid(w)->rows(), 4);
        grid(w)->setCurrentCell(0, 2);
        click(w, "Command19"); // Delete Row: Flat 1
        QCOMPARE(cell(w, 1, 2), QStringLiteral("Flat 2"));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts().last(), QStringLiteral("Saved Successfully"));
        const SqlResult now = RunSql(QStringLiteral("SELECT CAutokey, cno, party FROM tblChequeDet WHERE rvno = '1' "
                                                    "ORDER BY CAutokey"));
        QCOMPARE(now.count(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(now.rows[i].at(0).toLongLong(), loaded[i + 1].key);
            QCOMPARE(now.rows[i].at(1).toLongLong(), loaded[i + 1].cheque.chequeNumber);
        }
        QCOMPARE(registerCount(QStringLiteral("CAutokey = ?"), {loaded[0].key}), 0);
    }

    // Two desks have one receipt voucher loaded; each deletes a row, the
    // other desk (a real program) saving first. This desk's Save Received is
    // refused, naming the row that desk removed, and writes nothing: no
    // cheque is deleted twice or moved onto another's key.
    void receiptVoucherRowDeletedOnTwoDesks_data()
    {
        QTest::addColumn<int>("there"); // the row the other desk deletes; this desk deletes row 1
        QTest::newRow("the same row") << 1;
        QTest::newRow("another row") << 3;
    }
    void receiptVoucherRowDeletedOnTwoDesks()
    {
        QFETCH(int, there);
        QVERIFY(saveFlatsVoucher({10000, 20000, 30000}));
        frmBPrint *w = openScreen();
        messages->answerText(QStringLiteral("1"));
        click(w, "Command13");
        QCOMPARE(grid(w)->rows(), 4);

        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(other.dropReceiptRow(company, QStringLiteral("1"), there), qPrintable(other.error()));
        const QString dump = QStringLiteral("SELECT group_concat(CAutokey || ':' || cno || ':' || party || ':' || "
                                            "amtRec || ':' || rvno, ';') FROM tblChequeDet");
        const QString before = RunSql(dump).scalar().toString();

        grid(w)->setCurrentCell(0, 2);
        click(w, "Command19"); // Delete Row: Flat 1
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        const QString said = messages->texts().value(messages->texts().size() - 1);
        QVERIFY2(said.contains(QStringLiteral("was changed on another workstation or window"))
                     && said.contains(QStringLiteral("Row %1, cheque %2, is no longer in it")
                                          .arg(there)
                                          .arg(100 + there, 6, 10, QLatin1Char('0'))),
                 qPrintable(messages->texts().join('|')));
        QCOMPARE(RunSql(dump).scalar().toString(), before);
    }

    // Another desk changes the loaded voucher between the load and Save
    // Received or Delete Voucher: both are refused naming the row and what it
    // holds now, nothing is written, and the grid keeps what the user typed.
    // Reloaded, the voucher saves; the voucher this screen saved deletes.
    void receiptVoucherChangedByAnotherDesk()
    {
        QVERIFY(saveFlatsVoucher({75000, 75000}));
        frmBPrint *w = openScreen();
        messages->answerText(QStringLiteral("1"));
        click(w, "Command13");
        QCOMPARE(grid(w)->rows(), 3);
        grid(w)->setTextMatrix(1, 7, QStringLiteral("700.00"));

        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amtRec = 725, status = 'Cleared' WHERE cno = 102")).ok);
        const QString dump = QStringLiteral("SELECT group_concat(CAutokey || ':' || amtRec || ':' || status || ':' || "
                                            "rvno, ';') FROM tblChequeDet");
        const QString before = RunSql(dump).scalar().toString();
        for (const char *button : {"Command10", "Command12"}) {
            messages->clear();
            messages->answerButton(QMessageBox::Yes);
            click(w, button);
            const QString said = messages->texts().last();
            QVERIFY2(said.contains(QStringLiteral("Row 2, cheque 000102, was changed (amount, status): it now holds "
                                                  "\"Cleared\", 725.00")),
                     qPrintable(said));
            QCOMPARE(RunSql(dump).scalar().toString(), before);
            QCOMPARE(cell(w, 1, 7), QStringLiteral("700.00"));
            QCOMPARE(grid(w)->rows(), 3);
            QVERIFY(control<QPushButton>(w, "Command10")->isEnabled());
        }

        // Reloaded: the other desk's change shows, the user's change saves.
        messages->answerText(QStringLiteral("1"));
        click(w, "Command13");
        QCOMPARE(cell(w, 2, 7), QStringLiteral("725.00"));
        grid(w)->setTextMatrix(1, 7, QStringLiteral("700.00"));
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts().last(), QStringLiteral("Saved Successfully"));
        QCOMPARE(registerCount(QStringLiteral("rvno = '1' AND amtRec = 700")), 1);

        // A cheque another desk adds under the voucher after this save is
        // never deleted unseen; once gone again, the saved voucher deletes.
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblChequeDet (compAutokey, rvno, party, cno, amt, amtRec, status) "
                                      "VALUES (?, '1', 'Flat 3', 103, 0, 300, 'Printed')"),
                       {company})
                    .ok);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command12");
        QVERIFY2(messages->texts().last().contains(QStringLiteral("Row 3, cheque 000103, was added")),
                 qPrintable(messages->texts().join('|')));
        QCOMPARE(registerCount(QStringLiteral("rvno = '1'")), 3);
        QVERIFY(RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE cno = 103")).ok);
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command12");
        QCOMPARE(registerCount(QStringLiteral("rvno = '1'")), 0);
        QCOMPARE(grid(w)->rows(), 1);
    }

    // Print RV of another company: its own template (a copy of company 1's)
    // lists its own cheques of that number, never company 1's; a copy that
    // still fixes company 1 is refused instead of printing the wrong rows.
    void receiptVoucherOfAnotherCompany()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const int second = env->addCompany(QStringLiteral("Second Company"), QStringLiteral("pw"));
        for (const int c : {company, second}) {
            BatchRecordHeader h;
            h.companyKey = c;
            BatchChequeRow row;
            row.party = c == company ? QStringLiteral("FirstUnit") : QStringLiteral("SecondUnit");
            row.amount = Amount{c == company ? 11100 : 22200, 2};
            QVERIFY(SaveReceiptVoucher(h, {1, VoucherNumbering::Typed, {}}, false, {row}).ok());
        }
        const QString copy = env->path(QStringLiteral("Reports/rrv%1.rpt").arg(second));
        QVERIFY(QFile::copy(env->path(QStringLiteral("Reports/rrv1.rpt")), copy));
        SetSession({second, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        frmBPrint *w = openScreen();
        messages->answerText(QStringLiteral("1"));
        click(w, "Command13");
        QCOMPARE(cell(w, 1, 2), QStringLiteral("SecondUnit"));
        click(w, "Command17");
        frmReport *report = frmReport::existing();
        QVERIFY(report);
        const QString pdf = out->filePath(QStringLiteral("rv2.pdf"));
        QVERIFY(report->exportPdf(pdf));
        const QString words = ReadPdfWords(pdf).texts().join(' ');
        QVERIFY2(words.contains(QStringLiteral("Second Company")) && words.contains(QStringLiteral("SecondUnit"))
                     && words.contains(QStringLiteral("222.00")),
                 qPrintable(words));
        QVERIFY2(!words.contains(QStringLiteral("FirstUnit")) && !words.contains(QStringLiteral("111.00")), qPrintable(words));
        report->close();

        // The older copy, its company fixed at 1.
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text.replace(R"(<parameter name="company" type="number"/>)", R"(<parameter name="company" type="number" fixed="true" default="1"/>)");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        messages->clear();
        click(w, "Command17");
        QVERIFY2(messages->texts().value(0).contains(QStringLiteral("prints company 1's cheques")),
                 qPrintable(messages->texts().join('|')));
        QVERIFY(!frmReport::existing() || !frmReport::existing()->isVisible());
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
    }

    // A cheque prints and its register row cannot be written: the message
    // says so, the row stays marked and is never printed again; Start again
    // offers to record it, and once the cause is mended it is recorded once.
    void recordFailsAfterPrint()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 1"), QStringLiteral("300"), QStringLiteral("3"), QDate(2027, 1, 1));
        nameRowsByNumber(w);
        const QString failing = cell(w, 2, ColNumber);
        // Its number is reserved before the paper; marking it printed fails.
        QVERIFY(refuseMarkingPrinted(failing.toInt()));
        messages->clear();
        runToEnd(w);
        QCOMPARE(copies.size(), 3);
        QCOMPARE(registerCount(QStringLiteral("status = 'Printed'")), 2);
        // Said once, with what follows: the next print on the account (here
        // the run's next row) tries again and says it failed, once.
        QStringList unrecorded;
        for (const QString &t : messages->texts())
            if (t.contains(QStringLiteral("could not be recorded")))
                unrecorded << t;
        QVERIFY2(unrecorded.size() == 2, qPrintable(messages->texts().join('|')));
        for (const QString &t : unrecorded)
            QVERIFY2(t.count(QStringLiteral("could not be recorded")) == 1, qPrintable(t));
        QVERIFY2(unrecorded[0].contains(QStringLiteral("records it as printed at the next print on the account")),
                 qPrintable(unrecorded[0]));
        QVERIFY2(unrecorded[1].contains(QStringLiteral("tried again at the next print")), qPrintable(unrecorded[1]));
        QVERIFY(seenContaining(QStringLiteral("Record them now?"))); // answered No
        QCOMPARE(grid(w)->rows(), 2);
        QCOMPARE(cell(w, 1, ColNumber), failing);
        QVERIFY(grid(w)->cellBackColor(1, ColNumber).isValid());

        // Start again, still not recording it: the printed row does not print again.
        messages->clear();
        messages->answerButton(QMessageBox::No);
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 20000));
        QCOMPARE(copies.size(), 3);
        QCOMPARE(grid(w)->rows(), 2);

        // The cause mended: Start offers to record it, and it is recorded once.
        QVERIFY(RunSql(QStringLiteral("DROP TRIGGER refuse")).ok);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command1");
        QCOMPARE(grid(w)->rows(), 1);
        QCOMPARE(copies.size(), 3);
        checkEachOnce(account);
    }

    // A printed cheque whose register row could not be recorded, the record
    // offer answered No, and the cause mended. While its window stays open,
    // the next print on the account (the manual batch screen) records it
    // first through its hold, and the window follows: Start names it printed
    // and recorded, and offers nothing.
    void unrecordedRecordedAtTheNextPrint()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmBPrint *w = openScreen();
        QString unrecorded;
        firstRowUnrecorded(w, QStringLiteral("Flat 7"), QStringLiteral("1"), &unrecorded);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(copies.size(), 1);
        QCOMPARE(registerCount(QStringLiteral("cno = ? AND status = 'Printing'"), {unrecorded.toInt()}), 1);

        const QString next = QStringLiteral("%1").arg(unrecorded.toInt() + 10, 6, 10, QLatin1Char('0'));
        frmManual *m = manualWithRows({next});
        QVERIFY(m);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(m, "Command1");
        QVERIFY(QTest::qWaitFor([m] { return !BatchScreenProbe::isPrinting(m); }, 20000));
        QVERIFY2(seenContaining(QStringLiteral("printed earlier")) && !seenContaining(QStringLiteral("A print stopped")),
                 qPrintable(messages->texts().join('|')));
        QCOMPARE(registerCount(QStringLiteral("cno = ? AND status = 'Printed'"), {unrecorded.toInt()}), 1);
        QCOMPARE(registerCount(QStringLiteral("cno = ? AND status = 'Printed'"), {next.toInt()}), 1);
        QCOMPARE(copies.size(), 2);
        m->close();
        messages->clear();
        click(w, "Command1");
        QVERIFY2(!seenContaining(QStringLiteral("Record them now?"))
                     && seenContaining(QStringLiteral("printed, and recorded in the register since")),
                 qPrintable(messages->texts().join('|')));
        QCOMPARE(copies.size(), 2);
        checkEachOnce(account);
    }

    // A cheque printed whose register row could not be finished, the record
    // offer answered No and the window closed: its number stays taken, and
    // the next list's first print on the account records it, without a
    // question, and says so.
    void inDoubtAfterTheWindowClosed()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmBPrint *w = openScreen();
        QString doubtful;
        firstRowUnrecorded(w, QStringLiteral("Flat 5"), QStringLiteral("2"), &doubtful);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(copies.size(), 2);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmBPrint::existing());
        QCOMPARE(registerCount(QStringLiteral("cno = ? AND status = 'Printing'"), {doubtful.toInt()}), 1);

        // The next list: it does not start at the number in doubt, and its first
        // print records that cheque first.
        w = openScreen();
        companySeries(w, QStringLiteral("Flat 6"), QStringLiteral("300"), QStringLiteral("1"), QDate(2027, 3, 1));
        nameRowsByNumber(w);
        QVERIFY(cell(w, 1, ColNumber).toInt() > doubtful.toInt());
        messages->clear();
        SetMessageAnswerer([this](const MessageRequest &req) {
            messages->seen.append(req);
            MessageAnswer a;
            if (req.text == PrintQuestion || req.text.startsWith(QLatin1String("A print stopped")))
                a.button = QMessageBox::Yes;
            return a;
        });
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 20000));
        SetMessageAnswerer({});
        QVERIFY2(!seenContaining(QStringLiteral("A print stopped"))
                     && seenContaining(QStringLiteral("Cheque %1 of %2, printed earlier on this computer").arg(doubtful, Label)),
                 qPrintable(messages->texts().join(QStringLiteral(" | "))));
        QCOMPARE(registerCount(QStringLiteral("cno = ? AND status = 'Printed'"), {doubtful.toInt()}), 1);
        QCOMPARE(copies.size(), 3);
        checkEachOnce(account);
    }

    // The first row's copy went to the spooler, which fell silent; the wait
    // was stopped and the run ended. Until the spooler answers, the row is
    // named as handed to the printer (never as not printed) and Start says
    // it leaves it out; once it answers, the grid follows: taken, the row is
    // printed and recorded and leaves with the next run's printed rows;
    // refused, it is a row to print like any other.
    void spoolerAnswersLate_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("taken");
        QTest::newRow("batch screen, taken") << false << true;
        QTest::newRow("batch screen, refused") << false << false;
        QTest::newRow("manual batch screen, taken") << true << true;
        QTest::newRow("manual batch screen, refused") << true << false;
    }
    void spoolerAnswersLate()
    {
        QFETCH(bool, manual);
        QFETCH(bool, taken);
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QWidget *w = nullptr;
        FlexGrid *g = nullptr;
        if (manual) {
            SetTimerInterval(ProgramTimer::ManualBatchPrint, 0);
            w = manualWithRows({QStringLiteral("000501"), QStringLiteral("000502"), QStringLiteral("000503")});
            g = control<FlexGrid>(w, "fg");
        } else {
            frmBPrint *b = openScreen();
            companySeries(b, QStringLiteral("Flat 9"), QStringLiteral("300"), QStringLiteral("3"), QDate(2027, 1, 1));
            nameRowsByNumber(b);
            w = b;
            g = grid(b);
        }
        QVERIFY(w && g && g->rows() == 4);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        g->setFocus();
        const QString first = g->textMatrix(1, ColNumber);
        // The first row's copy waits on a silent spooler: its number held,
        // its hold handed to the spooler's late answer. Every other print is real.
        std::function<void(const SpoolAnswer &)> late;
        GridPrintRun &run = manual ? BatchScreenProbe::run(qobject_cast<frmManual *>(w))
                                   : BatchScreenProbe::run(qobject_cast<frmBPrint *>(w));
        run.setPrintRow([&](const RunRow &row, const RunPin &pin) {
            if (late || row.cells.value(ColNumber) != first)
                return PrintRunRow(row, pin);
            ChequeRecord c;
            c.accountKey = account;
            c.companyKey = company;
            c.party = row.cells.value(ColPayee);
            c.entered = QDate::currentDate();
            c.chequeDate = QDate(2027, 1, 1);
            c.amount = *Amount::fromText(row.cells.value(ColAmount), 2);
            c.accountLabel = Label;
            c.chequeNumber = first.toLongLong();
            c.userKey = 1;
            c.status = QStringLiteral("Printed");
            RowPrint result;
            const std::optional<SilentSpoolerPrint> waiting = PrintToSilentSpooler(c);
            if (!waiting)
                return result;
            late = waiting->answer;
            result.state = RowState::InDoubt;
            result.reservedKey = waiting->key;
            result.stopRun = true; // as a silent spooler stops the run
            return result;
        });
        bool startYes = true;
        SetMessageAnswerer([&](const MessageRequest &req) {
            messages->seen.append(req);
            MessageAnswer a;
            if (req.text == PrintQuestion && startYes)
                a.button = QMessageBox::Yes;
            return a;
        });
        auto printing = [w, manual] {
            return manual ? BatchScreenProbe::isPrinting(qobject_cast<frmManual *>(w))
                          : BatchScreenProbe::isPrinting(qobject_cast<frmBPrint *>(w));
        };
        auto asked = [this](const QString &part) {
            QStringList found;
            for (const QString &t : messages->texts())
                if (t.contains(part))
                    found << t;
            return found.size() == 1 ? found.first() : QString();
        };
        const QString firstName = QStringLiteral("1 (%1)").arg(first);
        const char *startButton = "Command1";
        click(w, startButton);
        QVERIFY(QTest::qWaitFor([&] { return !printing(); }, 20000));
        QVERIFY(late);
        QCOMPARE(copies.size(), 0);
        QCOMPARE(g->rows(), 4);

        // Waiting: the close question names it as handed over, the rest as not printed.
        messages->clear();
        PressEscape();
        QVERIFY(w->isVisible());
        QString question = asked(QStringLiteral("Close the window"));
        QVERIFY2(!question.isEmpty(), qPrintable(messages->texts().join('|')));
        const QString lostLine = question.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(!lostLine.contains(firstName) && lostLine.contains(QStringLiteral("2 (")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("spooler has not answered yet")) && question.contains(firstName),
                 qPrintable(question));
        // Start says what it leaves out.
        messages->clear();
        startYes = false;
        click(w, startButton);
        QString skipped = asked(QStringLiteral("not printed again"));
        QVERIFY2(skipped.contains(firstName) && skipped.contains(QStringLiteral("has not answered yet")),
                 qPrintable(messages->texts().join('|')));

        // The spooler answers.
        messages->clear();
        if (taken) {
            SpoolAnswer answer;
            answer.jobId = 77;
            late(answer);
        } else {
            SpoolAnswer answer;
            answer.error = QStringLiteral("The printer refused the job.");
            late(answer);
        }
        QVERIFY(LiveHoldsWaiting().isEmpty());
        QCOMPARE(registerCount(QStringLiteral("cno = ? AND status = 'Printed'"), {first.toInt()}), taken ? 1 : 0);
        QCOMPARE(registerCount(QStringLiteral("cno = ?"), {first.toInt()}), taken ? 1 : 0);
        QCOMPARE(g->textMatrix(1, ColNumber), first);
        QCOMPARE(g->cellBackColor(1, ColNumber).isValid(), taken);
        QCOMPARE(g->item(0, ColNumber)->toolTip().startsWith(QLatin1String("Printed")), taken);

        // The close question never calls it not printed once it is printed.
        messages->clear();
        PressEscape();
        QVERIFY(w->isVisible());
        question = asked(QStringLiteral("Close the window"));
        if (taken)
            QVERIFY2(!question.section(QLatin1Char('\n'), 0, 0).contains(firstName)
                         && question.contains(QStringLiteral("Printed and recorded: ") + firstName),
                     qPrintable(question));
        else
            QCOMPARE(question, UnsavedRowsQuestion); // a row to print like the others

        // Start: a printed row is named and left out; a refused one prints.
        messages->clear();
        startYes = true;
        click(w, startButton);
        QVERIFY(QTest::qWaitFor([&] { return !printing(); }, 20000));
        skipped = asked(QStringLiteral("not printed again"));
        QCOMPARE(skipped.contains(firstName), taken);
        if (taken)
            QVERIFY2(skipped.contains(QStringLiteral("job 77")), qPrintable(skipped));
        QCOMPARE(copies.size(), taken ? 2 : 3);
        // Printed rows leave, the one printed late with them (the manual screen keeps a row to type in).
        QCOMPARE(g->rows(), manual ? 2 : 1);
        QVERIFY(g->textMatrix(1, ColNumber).isEmpty());
        QCOMPARE(registerCount(QStringLiteral("status = 'Printed'")), 3);
        QCOMPARE(registerCount(QStringLiteral("cno = ?"), {first.toInt()}), 1);
        SetMessageAnswerer({});
        w->close();
    }

    // The same with the real spooler: its daemon stops as the first row's
    // bytes go, the user presses Stop in the window that names the printer,
    // and the daemon comes back: the row is recorded, marked printed and
    // left out of the next Start, which says so; the other row prints.
    void silentSpoolerAnswersLate()
    {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("VELLUMO_CUPS_QUEUE")
            || qEnvironmentVariableIsEmpty("VELLUMO_CUPS_PID"))
            QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
        const pid_t cupsd = pid_t(qEnvironmentVariableIntValue("VELLUMO_CUPS_PID"));
        SetPrintTargetHook({});
        SetTimerInterval(ProgramTimer::SpoolerWaitShown, 50);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"),
                     qEnvironmentVariable("VELLUMO_CUPS_QUEUE"));
        // Whatever happens here, the shared daemon runs again.
        auto resume = qScopeGuard([cupsd] {
            SetSpoolSendingHook({});
            ::kill(cupsd, SIGCONT);
            SetTimerInterval(ProgramTimer::SpoolerWaitShown, -1);
        });
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 7"), QStringLiteral("200"), QStringLiteral("2"), QDate(2027, 1, 1));
        nameRowsByNumber(w);
        const QString first = cell(w, 1, ColNumber);
        // Presses Stop in the spooler's window once the cheque is being sent
        // to the silenced spooler (a Stop before that sends nothing).
        auto sending = std::make_shared<std::atomic_bool>(false);
        QTimer user;
        connect(&user, &QTimer::timeout, [sending] {
            if (!sending->load())
                return;
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String("SpoolerWait") && t->isVisible())
                    if (auto *stop = t->findChild<QPushButton *>())
                        stop->click();
        });
        user.start(20);
        SetSpoolSendingHook([cupsd, sending] {
            ::kill(cupsd, SIGSTOP);
            sending->store(true);
        });
        modalMessages();
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 30000));
        SetSpoolSendingHook({});
        user.stop();
        QCOMPARE(registerCount(QStringLiteral("cno = ? AND status = ?"), {first.toInt(), PrintingStatus()}), 1);
        QCOMPARE(grid(w)->rows(), 3);
        QVERIFY2(seenContaining(QStringLiteral("whose spooler has not answered")), qPrintable(messages->texts().join('|')));

        messages->clear();
        QVERIFY(::kill(cupsd, SIGCONT) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(registerCount(QStringLiteral("cno = ? AND status = 'Printed'"), {first.toInt()}), 1, 60000);
        QVERIFY(grid(w)->item(0, ColNumber)->toolTip().startsWith(QLatin1String("Printed")));
        QVERIFY(seenContaining(QStringLiteral("after all")));

        messages->clear();
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 30000));
        QVERIFY2(seenContaining(QStringLiteral("These rows are not printed again:\n1 (%1): printed").arg(first)),
                 qPrintable(messages->texts().join('|')));
        QTRY_COMPARE(registerCount(QStringLiteral("status = 'Printed'")), 2);
        QCOMPARE(grid(w)->rows(), 1);
        SetMessageAnswerer({});
    }

    // The batch screen and the manual batch screen print at once, a message
    // box open inside every print: each cheque prints once and is recorded once.
    void twoBatchScreensAtOnce()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        SetTimerInterval(ProgramTimer::ManualBatchPrint, 0);
        // The printer dialog, a modal window, open inside every print.
        const std::shared_ptr<int> dialogs = modalPrinterDialog();
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 2"), QStringLiteral("300"), QStringLiteral("3"), QDate(2027, 1, 1));
        nameRowsByNumber(w);
        frmManual *m = manualWithRows({QStringLiteral("000101"), QStringLiteral("000102"), QStringLiteral("000103")});
        QVERIFY(m);
        modalMessages();
        click(w, "Command1");
        click(m, "Command1");
        QVERIFY(BatchScreenProbe::isPrinting(w) && BatchScreenProbe::isPrinting(m));
        QVERIFY(QTest::qWaitFor([w, m] { return !BatchScreenProbe::isPrinting(w) && !BatchScreenProbe::isPrinting(m); }, 30000));
        QCOMPARE(copies.size(), 6);
        QCOMPARE(*dialogs, 6);
        // Each paper started with its own number, and only it, reserved in the register.
        const QStringList printed = printedPayees();
        for (int i = 0; i < copies.size(); ++i)
            QCOMPARE(QStringLiteral("P-%1").arg(reservedAtPaper.value(i).toInt(), 6, 10, QLatin1Char('0')), printed.value(i));
        checkEachOnce(account);
        m->close();
        SetTimerInterval(ProgramTimer::ManualBatchPrint, -1);
    }

    // During a run: the issued dialog's Print Cheque is refused while a batch
    // print is inside its message box, and between two batch cheques it
    // prints on its own account and is not recorded as a new cheque; the Bank
    // menu changed mid-run moves neither the batch's cheques nor their
    // records; the controls that rebuild the grid are off.
    void otherPrintsDuringARun()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString other = QStringLiteral("NB-200");
        const int otherAccount = fixture::addAccount(company, other);
        fixture::Layout wide;
        wide.pay[2] = 4200; // its payee stands elsewhere
        fixture::addLayout(otherAccount, wide);
        fixture::addOptions(otherAccount);
        frmMain *screen = frmMain::existing();
        screen->admenu();

        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 3"), QStringLiteral("400"), QStringLiteral("4"), QDate(2027, 1, 1));
        nameRowsByNumber(w);
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Modeless));
        QVERIFY(dialog);
        control<QComboBox>(dialog, "Combo2")->setEditText(other);
        control<QDateEdit>(dialog, "dts")->setDate(QDate(2027, 2, 1));
        control<QComboBox>(dialog, "Combo1")->setEditText(QStringLiteral("P-ISSUED"));
        control<QLineEdit>(dialog, "txtCno")->setText(QStringLiteral("000900"));
        control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("55"));
        control<QComboBox>(dialog, "cmbStatus")->setEditText(QStringLiteral("Issued"));

        QStringList offDuringRun;
        bool refusedInside = false;
        modalMessages();
        modalPrinterDialog([&] {
            // Inside a batch print's printer dialog: the dialog's print waits.
            if (!refusedInside) {
                refusedInside = true;
                QTest::mouseClick(control<QPushButton>(dialog, "Command4"), Qt::LeftButton);
            }
        });
        afterCopy = [&](int copy) {
            if (copy == 1) {
                for (const char *name : {"Command14", "Command15", "Command13", "Command16", "Command12", "Command18", "Command1"})
                    if (!control<QPushButton>(w, name)->isEnabled())
                        offDuringRun << QLatin1String(name);
                // Another bank chosen from the menu mid-run.
                for (int i = 2; i <= screen->menu()->banknameCount(); ++i)
                    if (QAction *item = screen->menu()->bankname(i); item && ChequeMenu::AccountLabel(item) == other)
                        item->trigger();
            }
            if (copy == 2) // between two batch cheques the dialog's cheque prints
                QTest::mouseClick(control<QPushButton>(dialog, "Command4"), Qt::LeftButton);
        };
        click(w, "Command1");
        QVERIFY(QTest::qWaitFor([w] { return !BatchScreenProbe::isPrinting(w); }, 30000));
        QTest::qWait(50);
        QVERIFY(refusedInside);
        QVERIFY(messages->texts().contains(BusyPrintMessage()));
        QCOMPARE(offDuringRun.size(), 7);
        QCOMPARE(copies.size(), 5);
        // The dialog's cheque is its saved row on its own account, "Issued", once.
        checkEachOnce(account, {{QStringLiteral("P-ISSUED"), otherAccount}});
        QCOMPARE(registerCount(QStringLiteral("status = 'Printed'")), 4);
        // Every batch cheque on the run's layout: the payee where the first one stood.
        const QStringList payees = printedPayees();
        std::optional<double> batchLeft;
        for (int i = 0; i < copies.size(); ++i) {
            const PdfText pdf = ReadPdfWords(copies[i]);
            const PdfWord *word = pdf.find(payees[i]);
            QVERIFY(word);
            if (payees[i] == QLatin1String("P-ISSUED"))
                continue;
            if (!batchLeft)
                batchLeft = word->box.left();
            QVERIFY2(qAbs(word->box.left() - *batchLeft) < 0.5, qPrintable(payees[i]));
        }
        // The user's choice of bank stands; the run's controls come back.
        QCOMPARE(screen->Label6()->text(), other);
        QVERIFY(control<QPushButton>(w, "Command15")->isEnabled());
        QVERIFY(!dialog); // printed: the dialog went
    }

    // A cheque composed by hand during a run is checked and previewed, asks
    // before it is recorded, and is recorded once on the screen's account.
    void handComposedDuringARun()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        frmMain *screen = frmMain::existing();
        frmBPrint *w = openScreen();
        companySeries(w, QStringLiteral("Flat 4"), QStringLiteral("300"), QStringLiteral("3"), QDate(2027, 1, 1));
        nameRowsByNumber(w);
        QPointer<frmPrevew> preview;
        QStringList seenByHand;
        afterCopy = [&](int copy) {
            if (copy != 1)
                return;
            messages->clear();
            screen->Combo1()->setEditText(QString());
            QTest::mouseClick(control<QPushButton>(screen, "Command2"), Qt::LeftButton); // no payee: refused
            screen->Combo1()->setEditText(QStringLiteral("P-HAND"));
            screen->Text1()->setText(QStringLiteral("10"));
            screen->txtCno()->setText(QStringLiteral("000700"));
            QTest::mouseClick(control<QPushButton>(screen, "Command1"), Qt::LeftButton);
            QTest::mouseClick(control<QPushButton>(screen, "Command2"), Qt::LeftButton);
            preview = frmPrevew::existing();
            seenByHand = messages->texts();
        };
        runToEnd(w);
        QCOMPARE(seenByHand, (QStringList{control<QLabel>(screen, "lbl1")->text(), control<QLabel>(screen, "lbl3")->text()}));
        QVERIFY(preview && preview->isVisible()); // the run left the user's preview alone
        QCOMPARE(copies.size(), 3);
        QCOMPARE(registerCount(), 3);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        QTest::keyClick(preview, Qt::Key_Return);
        // Words proposed a number the run went on to print: the user's cheque
        // is refused, naming the run's cheque that holds it.
        QCOMPARE(messages->texts().size(), 1);
        QVERIFY2(messages->texts().first().contains(QStringLiteral("is already in the register of"))
                     && messages->texts().first().contains(QStringLiteral(" to P-0")),
                 qPrintable(messages->texts().first()));
        QCOMPARE(copies.size(), 3);
        checkEachOnce(account);
    }
};

QTEST_MAIN(tst_BatchScreen)
#include "tst_batchscreen.moc"
