// A number the account already issued is never printed again, whichever road
// prints: the user's own preview, the voucher's cheque, a batch row, a
// manual batch row and a register reprint of another row under that number.
// Each is refused before any paper, the cheque that holds the number is
// named, and the register keeps its rows.
#include "batch/frmBPrint.h"
#include "batchoffice.h"
#include "chequescreen.h"
#include "wholeprogram.h"

#include "batch/gridprintrun.h"
#include "cheque/storedprint.h"
#include "printing/frmPrevew.h"
#include "printing/jobprint.h"
#include "storage/cheques.h"

#include <QPrinter>
#include <QtTest>

#include <functional>

using namespace batch;

namespace {

const QDate ChequeDay(2027, 1, 5);

int registerRows()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar(0).toInt();
}

} // namespace

class tst_NumberRoads : public QObject, public BatchOffice
{
    Q_OBJECT

private:
    qint64 m_held = 0; // the issued cheque 000044

    // The register row of a cheque saved under a number it shares (a hand
    // Save answered Yes), which the roads that print a row refer to.
    qint64 sharedNumberRow(const QString &status)
    {
        ChequeRecord c;
        c.accountKey = account;
        c.companyKey = company;
        c.party = QStringLiteral("Second Payee");
        c.entered = QDate::currentDate();
        c.chequeDate = ChequeDay;
        c.amount = *Amount::fromText(QStringLiteral("20"), 2);
        c.accountLabel = Label;
        c.chequeNumber = 44;
        c.userKey = 1;
        c.status = status;
        return AppendCheque(c).valueOr(0);
    }

    ChequeToPrint request(const QString &payee)
    {
        ChequeToPrint c;
        c.accountKey = account;
        c.accountLabel = Label;
        c.payee = payee;
        c.date = ChequeDay;
        c.amount = QStringLiteral("20");
        c.chequeNumber = QStringLiteral("000044");
        return c;
    }

private slots:
    void init()
    {
        openOffice();
        SetPrintTargetHook([this](QPrinter &printer) {
            const QString file = out->filePath(QStringLiteral("copy%1.pdf").arg(copies.size() + 1));
            printer.setOutputFileName(file);
            copies << file;
        });
        showChequeScreen();
        m_held = issueCheque(44, QStringLiteral("Harbour Supplies"), QStringLiteral("100"), QDate(2026, 12, 1));
        QVERIFY(m_held > 0);
    }

    void cleanup()
    {
        closeWindows<frmBPrint>();
        closeOffice();
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    void issuedNumberNeverPrintsAgain_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("own preview") << "own";
        QTest::newRow("voucher Print Cheque") << "voucher";
        QTest::newRow("batch row") << "batch";
        QTest::newRow("manual batch row") << "manual";
        QTest::newRow("register reprint") << "reprint";
    }

    void issuedNumberNeverPrintsAgain()
    {
        QFETCH(QString, road);
        // The voucher's and the reprinted row share the number with the issued cheque.
        const qint64 own = road == QLatin1String("voucher")   ? sharedNumberRow(QStringLiteral("Prepared"))
                           : road == QLatin1String("reprint") ? sharedNumberRow(QStringLiteral("Prepared"))
                                                              : 0;
        const int before = registerRows();
        messages->clear();

        bool refused = false;
        if (road == QLatin1String("own")) {
            // The user's own cheque: Enter on the preview.
            PrintJob job;
            job.cheque.accountKey = account;
            job.cheque.accountLabel = Label;
            job.cheque.chequeNumber = QStringLiteral("000044");
            job.cheque.payeeForRecord = QStringLiteral("Own Payee");
            job.cheque.amountValue = QStringLiteral("20.00");
            job.cheque.chequeDate = ChequeDay;
            job.number = 44;
            job.amount = *Amount::fromText(QStringLiteral("20"), 2);
            job.companyKey = company;
            job.userKey = 1;
            frmPrevew *preview = ShowChequePreview(job, frmMain::existing());
            QVERIFY(preview);
            refused = preview->startPrint() != frmPrevew::CopyResult::Printed;
            preview->close();
        } else if (road == QLatin1String("voucher") || road == QLatin1String("reprint")) {
            const StoredPrint p = PrintRegisterRow(
                road == QLatin1String("voucher") ? StoredPrintKind::ChequeWithVoucher : StoredPrintKind::Reprint, own);
            refused = p.result == StoredPrintResult::AlreadyRecorded && p.heldBy && p.heldBy->key == m_held;
        } else {
            // The row as a run of either batch screen prints it.
            RunPin pin = *GridPrintRun::PinShownAccount(true);
            RunRow row;
            row.id = 1;
            row.cells = QStringList(ColAmount + 1);
            row.cells[ColPayee] = road == QLatin1String("batch") ? QStringLiteral("Batch Payee") : QStringLiteral("Manual Payee");
            row.cells[ColDate] = ChequeDay.toString(QStringLiteral("dd-MM-yyyy"));
            row.cells[ColNumber] = QStringLiteral("000044");
            row.cells[ColAmount] = QStringLiteral("20");
            const RowPrint p = PrintRunRow(row, pin);
            refused = p.state == RowState::AlreadyRecorded && p.heldBy && p.heldBy->key == m_held;
        }
        QVERIFY2(refused, qPrintable(messages->texts().join(QStringLiteral(" | "))));
        QVERIFY2(copies.isEmpty(), "no paper under a number the account issued");
        QCOMPARE(registerRows(), before);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE status = ?"), {PrintingStatus()}).scalar().toInt(), 0);
        if (own)
            QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {own}).scalar().toString(),
                     QStringLiteral("Prepared"));
        // The batch screens name it at the run's end and the voucher screen with
        // the number it proposes instead (their own suites); these at once.
        if (road == QLatin1String("own") || road == QLatin1String("reprint")) {
            bool named = false;
            for (const QString &t : messages->texts())
                named = named || t.contains(QStringLiteral("Harbour Supplies"));
            QVERIFY2(named, qPrintable(messages->texts().join(QStringLiteral(" | "))));
        }
        // The cheque screen proposes a number nobody holds.
        QVERIFY(NextChequeNumber(account).valueOr(0) > 44);
    }
};

QTEST_MAIN(tst_NumberRoads)
#include "tst_numberroads.moc"
