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
#include "base/state.h"
#include "ownerlock.h"
#include "pdfwords.h"
#include "storage/cheques.h"
#include "storage/database.h"

#include <QFileInfo>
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
            SayStoredPrint(p); // as its window says it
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

    void existingRowOnePrintAtATime_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("state");
        const char *roads[] = {"register reprint", "voucher first", "voucher second", "batch row added to the register"};
        for (const char *road : roads)
            for (const char *state : {"gone", "printing elsewhere", "in doubt"})
                QTest::addRow("%s, %s", road, state) << QString::fromLatin1(road) << QString::fromLatin1(state);
    }

    // A register row is printed by one print at a time: a row gone since it
    // was listed, one a live program is printing, and one in doubt (its
    // question left for later) are refused on every road before any paper,
    // and the row stays as it was.
    void existingRowOnePrintAtATime()
    {
        QFETCH(QString, road);
        QFETCH(QString, state);
        const bool second = road == QLatin1String("voucher second");
        ChequeRecord c;
        c.accountKey = account;
        c.companyKey = company;
        c.party = QStringLiteral("Row Payee");
        c.entered = c.chequeDate = ChequeDay;
        c.amount = *Amount::fromText(QStringLiteral("30"), 2);
        c.accountLabel = Label;
        c.chequeNumber = 61;
        c.userKey = 1;
        c.status = second ? QStringLiteral("Printed") : QStringLiteral("Prepared");
        const qint64 key = AppendCheque(c).valueOr(0);
        QVERIFY(key > 0);
        const LiveOwner other(QFileInfo(GetDatabasePath()).absolutePath());
        QVERIFY(other.held);
        if (state == QLatin1String("gone")) {
            QVERIFY(RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ?"), {key}).ok);
        } else {
            // Held by another program: alive (its lock held), or stopped (its file left unlocked).
            const QString owner = state == QLatin1String("in doubt") ? StoppedOwnerToken(QFileInfo(GetDatabasePath()).absolutePath())
                                                                    : other.token;
            QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ?"), {PrintingStatus(), key}).ok);
            QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPrintReserve (CAutokey, prevStatus, reservedOn, host, pid, "
                                          "userAutokey, owner) VALUES (?, ?, '2026-12-15 09:00:00', 'TILL-2', 1, 1, ?)"),
                           {key, c.status, owner})
                        .ok);
        }
        messages->clear();
        messages->answerButton(QMessageBox::Cancel); // the in-doubt question: decide later

        bool refused = false;
        if (road == QLatin1String("batch row added to the register")) {
            RunPin pin = *GridPrintRun::PinShownAccount(true);
            RunRow row;
            row.id = 1;
            row.cells = QStringList(ColAmount + 1);
            row.cells[ColPayee] = c.party;
            row.cells[ColDate] = ChequeDay.toString(QStringLiteral("dd-MM-yyyy"));
            row.cells[ColNumber] = QStringLiteral("000061");
            row.cells[ColAmount] = QStringLiteral("30");
            row.registerKey = key;
            refused = PrintRunRow(row, pin).state == RowState::NotPrinted;
        } else {
            const StoredPrintKind kind = road == QLatin1String("voucher first") ? StoredPrintKind::ChequeWithVoucher
                                                                                : StoredPrintKind::Reprint;
            const StoredPrint p = PrintRegisterRow(kind, key, {}, 61);
            SayStoredPrint(p); // as its window says it
            refused = p.result == (state == QLatin1String("gone") ? StoredPrintResult::RowGone : StoredPrintResult::RowBusy);
        }
        const QString said = messages->texts().join(QStringLiteral(" | "));
        QVERIFY2(refused, qPrintable(said));
        QVERIFY2(copies.isEmpty(), "no paper");
        if (state == QLatin1String("gone")) {
            QCOMPARE(registerRows(), 1); // the issued 000044 alone
        } else {
            QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString(),
                     PrintingStatus());
            // A live print is never asked about; a stopped one is, once.
            const bool asked = said.contains(QStringLiteral("Did this cheque print?"));
            QCOMPARE(asked, state == QLatin1String("in doubt"));
        }
        // The cheque is named: by its number, and where it prints, the computer.
        QVERIFY2(said.contains(QStringLiteral("000061")), qPrintable(said));
        if (state == QLatin1String("printing elsewhere"))
            QVERIFY2(said.contains(QStringLiteral("TILL-2")), qPrintable(said));
    }

    // A reprint carries the amount the row stores at its account's places,
    // whatever another window left the process's fraction at.
    void reprintOfAThreeDecimalCheque()
    {
        QVERIFY(RunSql(QStringLiteral("UPDATE tblBankSettings SET ar = '1000' WHERE AccAutokey = ?"), {account}).ok);
        ReportCurrencyFraction = QStringLiteral("100");
        ChequeRecord c;
        c.accountKey = account;
        c.companyKey = company;
        c.party = QStringLiteral("Fils Payee");
        c.entered = c.chequeDate = ChequeDay;
        c.amount = Amount{12345, 3};
        c.accountLabel = Label;
        c.chequeNumber = 62;
        c.userKey = 1;
        c.status = QStringLiteral("Prepared");
        const qint64 key = AppendCheque(c).valueOr(0);
        QCOMPARE(PrintRegisterRow(StoredPrintKind::Reprint, key).result, StoredPrintResult::Printed);
        QCOMPARE(copies.size(), 1);
        const PdfText words = ReadPdfWords(copies.first());
        QVERIFY2(words.texts().join(' ').contains(QStringLiteral("12.345")), qPrintable(words.texts().join(' ')));
        QVERIFY(!words.texts().join(' ').contains(QStringLiteral("12.350")));
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString(),
                 QStringLiteral("Printed"));
    }
};

QTEST_MAIN(tst_NumberRoads)
#include "tst_numberroads.moc"
