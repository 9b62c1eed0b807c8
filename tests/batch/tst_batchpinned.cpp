// A batch run prints what it was started with: the cheque screen's security
// box, its crossing stamp menu and what the user types on it during the run
// reach neither the paper nor the register, and the typing stays. A layout
// that cannot be read (another workstation holds the database) pauses the
// run and says so, instead of stopping it as if the account had no layout.
#include "batch/frmBPrint.h"
#include "batchoffice.h"
#include "batchprobe.h"
#include "chequescreen.h"
#include "pdfwords.h"
#include "wholeprogram.h"

#include "base/keyring.h"
#include "base/timers.h"
#include "printing/spooler.h"
#include "storage/database.h"
#include "storage/layouts.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QtTest>

using namespace batch;

namespace {

const QString PrintQuestion = QStringLiteral("Do you want to Print these cheques");

} // namespace

class tst_BatchPinned : public QObject, BatchOffice
{
    Q_OBJECT

    std::function<void(int copy)> afterCopy;
    std::unique_ptr<QObject> copyCalls;

    FlexGrid *grid(QWidget *w) { return control<FlexGrid>(w, "FG"); }

    // Three monthly cheques of 100.00 to "Flat 7" from 31-01-2024, numbered from the book's next number.
    frmBPrint *screenWithThreeRows()
    {
        auto *w = qobject_cast<frmBPrint *>(OpenForm(QStringLiteral("frmBPrint"), nullptr, FormShow::Modeless));
        if (!w)
            return nullptr;
        control<QRadioButton>(w, "OptCompany")->click();
        control<QComboBox>(w, "cmbBatch")->setEditText(QStringLiteral("Flat 7"));
        for (const auto &[name, value] : {std::pair{"txtAmt", "300"}, std::pair{"txtNo", "3"}}) {
            auto *box = control<QLineEdit>(w, name);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(value));
            QTest::keyClick(box, Qt::Key_Tab);
        }
        control<QDateEdit>(w, "dt")->setDate(QDate(2024, 1, 31));
        control<QRadioButton>(w, "Option2")->click();
        control<QLineEdit>(w, "txtInt")->setText(QStringLiteral("1"));
        QTest::mouseClick(control<QPushButton>(w, "Command3"), Qt::LeftButton);
        return w;
    }

    void start(frmBPrint *w)
    {
        messages->answerButton(QMessageBox::Yes);
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        QVERIFY(BatchScreenProbe::isPrinting(w));
    }

private slots:
    void initTestCase()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        SetPasswordStore(PasswordStore{});
        InstallThrowingEndHandler();
        RegisterForms();
    }

    void cleanupTestCase() { ResetPasswordStore(); }

    void init()
    {
        openOffice();
        afterCopy = {};
        copyCalls = std::make_unique<QObject>();
        SetTimerInterval(ProgramTimer::BatchPrint, 20);
        SetPrintTargetHook([this](QPrinter &printer) {
            const int copy = int(copies.size()) + 1;
            const QString file = out->filePath(QStringLiteral("copy%1.pdf").arg(copy));
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            copies << file;
            if (afterCopy)
                QTimer::singleShot(0, copyCalls.get(), [this, copy] { afterCopy(copy); });
        });
        // The A/C Payee stamp is chosen when the run starts.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("B"));
        showChequeScreen();
    }

    void cleanup()
    {
        copyCalls.reset();
        closeWindows<frmBPrint>();
        SetTimerInterval(ProgramTimer::BatchPrint, -1);
        closeOffice();
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    // After the first cheque the user ticks Security Cheque, turns the A/C
    // Payee stamp off and types a cheque of their own on the cheque screen.
    void screenChangesDuringARun()
    {
        frmMain *screen = frmMain::existing();
        frmBPrint *w = screenWithThreeRows();
        QVERIFY(w);
        QCOMPARE(grid(w)->rows(), 4);
        QList<qint64> numbers;
        for (int r = 1; r <= 3; ++r)
            numbers << grid(w)->textMatrix(r, ColNumber).toLongLong();
        afterCopy = [&](int copy) {
            if (copy != 1)
                return;
            control<QCheckBox>(screen, "chSec")->click();
            screen->menu()->item("apay")->trigger(); // the stamp off
            screen->Combo1()->setEditText(QStringLiteral("My Own Payee"));
            screen->Text1()->setFocus();
            QTest::keyClicks(screen->Text1(), QStringLiteral("77"));
        };
        start(w);
        QTRY_VERIFY_WITH_TIMEOUT(!BatchScreenProbe::isPrinting(w), 20000);

        QCOMPARE(copies.size(), 3);
        const SqlResult rows = RunSql(QStringLiteral("SELECT cno, cdate, sec, party, amt FROM tblChequeDet ORDER BY cno"));
        QCOMPARE(rows.count(), 3);
        const QStringList dates{QStringLiteral("31-01-2024"), QStringLiteral("29-02-2024"), QStringLiteral("31-03-2024")};
        for (int i = 0; i < 3; ++i) {
            const SqlRow &row = rows.rows[i];
            QCOMPARE(row.at(0).toLongLong(), numbers[i]);
            // Recorded with the date it printed with: no batch cheque is a security cheque.
            QCOMPARE(QDate::fromString(row.text(1).left(10), Qt::ISODate), QDate::fromString(dates[i], QStringLiteral("dd-MM-yyyy")));
            QVERIFY2(row.text(2) != QLatin1String("1") && row.text(2).compare(QLatin1String("true"), Qt::CaseInsensitive) != 0,
                     qPrintable(row.text(2)));
            QCOMPARE(row.text(3), QStringLiteral("Flat 7"));
            QCOMPARE(row.at(4).toDouble(), 100.0);
            const PdfText pdf = ReadPdfWords(copies[i]);
            QVERIFY2(pdf.find(QStringLiteral("Flat")) && pdf.find(QStringLiteral("$100.00")), qPrintable(pdf.texts().join(' ')));
            bool dated = false;
            for (const QString &word : pdf.texts())
                dated = dated || word.contains(QLatin1String("2024"));
            QVERIFY2(dated, qPrintable(QStringLiteral("copy %1 carries no date").arg(i + 1)));
            QVERIFY(!pdf.find(QStringLiteral("Own")));
            // The stamp chosen at Start stays on every cheque of the run.
            QCOMPARE(PdfImageCount(copies[i]), 1);
        }
        // The user's cheque is still on the screen, as typed; the number box
        // proposes the account's next free number.
        QCOMPARE(screen->Combo1()->currentText(), QStringLiteral("My Own Payee"));
        QCOMPARE(screen->Text1()->text(), QStringLiteral("77"));
        QVERIFY(control<QCheckBox>(screen, "chSec")->isChecked());
        QCOMPARE(screen->txtCno()->text(), QStringLiteral("%1").arg(numbers.last() + 1, 6, 10, QLatin1Char('0')));
        QCOMPARE(screen->Label6()->text(), Label);
    }

    // A run asks the spooler for its printer once, not at every cheque.
    void printerFoundOncePerRun()
    {
        int asked = 0;
        SetSpoolerQuestionHook([&asked](const QString &) { ++asked; });
        auto unhook = qScopeGuard([] { SetSpoolerQuestionHook({}); });
        frmBPrint *w = screenWithThreeRows();
        QVERIFY(w);
        start(w);
        QTRY_VERIFY_WITH_TIMEOUT(!BatchScreenProbe::isPrinting(w), 20000);
        QCOMPARE(copies.size(), 3);
        QCOMPARE(asked, 1);
    }

    // Another workstation holds the database past the wait while the run is
    // between cheques: the run names the busy database once, waits, and
    // prints the rest once the database is free again.
    void busyLayoutReadPausesTheRun()
    {
        frmBPrint *w = screenWithThreeRows();
        QVERIFY(w);
        // A file on a network share: a writer holds off the readers.
        QVERIFY(ApplyJournalMode(MainConnection(), JournalMode::Rollback));
        QVERIFY(RunSql(QStringLiteral("PRAGMA busy_timeout = 50")).ok);
        std::unique_ptr<OtherConnection> locker;
        int copiesWhileLocked = -1;
        afterCopy = [&](int copy) {
            if (copy != 1)
                return;
            locker = std::make_unique<OtherConnection>(QStringLiteral("locker"), QString(),
                                                       env->path(QStringLiteral("Vellumo.mdb")));
            QVERIFY(locker->isOpen());
            QVERIFY(locker->db().exec(QStringLiteral("BEGIN EXCLUSIVE")).lastError().type() == QSqlError::NoError);
            // Several ticks come and go while it is held.
            QTimer::singleShot(400, copyCalls.get(), [&] {
                copiesWhileLocked = int(copies.size());
                QVERIFY(BatchScreenProbe::isPrinting(w));
                locker->db().rollback();
            });
        };
        start(w);
        QTRY_VERIFY_WITH_TIMEOUT(!BatchScreenProbe::isPrinting(w), 20000);
        locker.reset();

        QCOMPARE(copiesWhileLocked, 1);
        QCOMPARE(copies.size(), 3);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), 3);
        QCOMPARE(messages->texts().count(DatabaseBusyText()), 1);
        QVERIFY2(!messages->texts().contains(QStringLiteral("Please select the bank account of this cheque first.")),
                 qPrintable(messages->texts().join('|')));
    }
};

QTEST_MAIN(tst_BatchPinned)
#include "tst_batchpinned.moc"
