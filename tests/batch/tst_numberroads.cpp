// A number the account already issued, or that a paper carries which the
// user chose not to record, is never printed again, whichever road prints:
// the user's own preview (a number proposed or typed), the cheque screen's
// Save, the voucher's cheque, a batch row, a manual batch row, a register
// reprint and Print Selected of another row under that number. Each is
// refused before any paper, the cheque or paper that holds the number is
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
#include "otherprocess.h"
#include "register/frmRep.h"
#include "storage/cheques.h"
#include "storage/database.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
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
    qint64 sharedNumberRow(const QString &status, qint64 number = 44)
    {
        ChequeRecord c;
        c.accountKey = account;
        c.companyKey = company;
        c.party = QStringLiteral("Second Payee");
        c.entered = QDate::currentDate();
        c.chequeDate = ChequeDay;
        c.amount = *Amount::fromText(QStringLiteral("20"), 2);
        c.accountLabel = Label;
        c.chequeNumber = number;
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
    void initTestCase() { PrepareProgramRoads(); }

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

    void numberOnPaperNeverPrintsAgain_data()
    {
        QTest::addColumn<QString>("road");
        for (const char *road : {"number in the box before the No", "typed number", "Save under the number",
                                 "batch row", "manual batch row", "voucher Print Cheque", "register reprint",
                                 "Print Selected"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }

    // Another program printed cheque 000045, its spooler silent, then taking
    // it late; its user answered the record question No, so the number is
    // on a paper to be voided and in no row. Every road of this program that
    // takes 000045 to paper is refused before any paper, naming that paper
    // (payee, amount, job), and no row under the number prints; two other
    // programs saving under the number at that instant are refused too.
    void numberOnPaperNeverPrintsAgain()
    {
        QFETCH(QString, road);
        // The screen proposes 000045 before the No, as it did in the office.
        fixture::closeScreens();
        showChequeScreen();
        frmMain *screen = frmMain::existing();
        QCOMPARE(screen->txtCno()->text(), QStringLiteral("000045"));
        const bool onScreen = road == QLatin1String("number in the box before the No")
                              || road == QLatin1String("typed number") || road == QLatin1String("Save under the number");
        if (onScreen) {
            // The cheque is composed before the No (Words proposes the number again).
            screen->Combo1()->setEditText(QStringLiteral("Own Payee"));
            screen->Text1()->setText(QStringLiteral("20"));
            QTest::mouseClick(control<QPushButton>(screen, "Command1"), Qt::LeftButton);
            QCOMPARE(screen->txtCno()->text(), QStringLiteral("000045"));
        }
        {
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            const std::optional<QStringList> no = other.lateNo(account, company, 45, 12);
            QVERIFY2(no && no->join(' ').contains(QStringLiteral("void that paper")),
                     qPrintable(no ? no->join(' ') : other.error()));
        }
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = 45")).scalar().toInt(), 0);
        // A row saved under the number after the No (by hand in the register).
        const bool ofARow = road == QLatin1String("voucher Print Cheque") || road == QLatin1String("register reprint")
                            || road == QLatin1String("Print Selected");
        qint64 row = 0;
        if (ofARow) {
            row = sharedNumberRow(QStringLiteral("Prepared"), 45);
            QVERIFY(row > 0);
        }
        // Two other programs save a cheque under the number at the same
        // instant as this program's road takes it.
        OtherProcess second(env->folder()), third(env->folder());
        for (OtherProcess *other : {&second, &third}) {
            QVERIFY2(other->open(), qPrintable(other->error()));
            QVERIFY2(other->readyToSave(account, company, 45), qPrintable(other->error()));
        }
        const int before = registerRows();
        messages->clear();
        QVERIFY(second.save() && third.save());

        std::optional<HeldNumber> heldBy; // what the road's own result names, where it gives one
        if (onScreen) {
            if (road != QLatin1String("number in the box before the No")) {
                screen->txtCno()->setText(QStringLiteral("46"));
                screen->txtCno()->setText(QStringLiteral("000045"));
            }
            QCOMPARE(screen->txtCno()->text(), QStringLiteral("000045"));
            if (road == QLatin1String("Save under the number")) {
                QTest::mouseClick(control<QPushButton>(screen, "Command5"), Qt::LeftButton);
            } else {
                QTest::mouseClick(control<QPushButton>(screen, "Command2"), Qt::LeftButton);
                QPointer<frmPrevew> preview = frmPrevew::existing();
                QVERIFY(preview);
                messages->answerButton(QMessageBox::Yes); // the record question, were it asked
                QTest::keyClick(preview, Qt::Key_Return);
                if (preview)
                    preview->close();
            }
        } else if (road == QLatin1String("batch row") || road == QLatin1String("manual batch row")) {
            RunPin pin = *GridPrintRun::PinShownAccount(true);
            RunRow r;
            r.id = 1;
            r.cells = QStringList(ColAmount + 1);
            r.cells[ColPayee] = road;
            r.cells[ColDate] = ChequeDay.toString(QStringLiteral("dd-MM-yyyy"));
            r.cells[ColNumber] = QStringLiteral("000045");
            r.cells[ColAmount] = QStringLiteral("20");
            const RowPrint p = PrintRunRow(r, pin);
            QCOMPARE(p.state, RowState::AlreadyRecorded);
            heldBy = p.heldBy;
        } else if (road == QLatin1String("Print Selected")) {
            auto *w = qobject_cast<frmRep *>(OpenForm(QStringLiteral("frmRep"), nullptr, FormShow::Modeless));
            QVERIFY(w && QTest::qWaitForWindowExposed(w));
            QTabBar *bar = control<QTabWidget>(w, "FrameTab1")->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
            control<QDateEdit>(w, "PDt")->setDate(QDate::currentDate());
            QComboBox *bank = control<QComboBox>(w, "pcmbBank");
            bank->setCurrentIndex(bank->findText(Label));
            emit bank->activated(bank->currentIndex());
            FlexGrid *g = control<FlexGrid>(w, "FG");
            int at = -1;
            for (int r = 2; r < g->rows(); ++r)
                if (g->textMatrix(r, 0) == QString::number(row))
                    at = r;
            QVERIFY2(at >= 2, "the row saved after the No is listed");
            QTableWidgetItem *it = g->item(at - 1, 3);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(it).center());
            messages->answerButton(QMessageBox::Yes);
            QTest::mouseClick(control<QPushButton>(w, "Command10"), Qt::LeftButton);
            w->close();
        } else {
            const StoredPrint p = PrintRegisterRow(road == QLatin1String("voucher Print Cheque")
                                                       ? StoredPrintKind::ChequeWithVoucher
                                                       : StoredPrintKind::Reprint,
                                                   row);
            SayStoredPrint(p); // as its window says it
            QCOMPARE(p.result, StoredPrintResult::AlreadyRecorded);
            heldBy = p.heldBy;
        }
        for (OtherProcess *other : {&second, &third}) {
            const std::optional<QString> saved = other->savedUnder();
            // Named by the row saved under the number, else by the paper.
            const QString holder = ofARow ? QStringLiteral("Second Payee") : QStringLiteral("Late Payee");
            QVERIFY2(saved && saved->startsWith(QStringLiteral("held ")) && saved->contains(holder),
                     qPrintable(saved.value_or(other->error())));
        }
        const QString said = messages->texts().join(QStringLiteral(" | "));
        QVERIFY2(copies.isEmpty(), qPrintable(QStringLiteral("a second paper of 000045: ") + said));
        // The paper is named: by the road's result, or at once by the window.
        if (heldBy) {
            QVERIFY(heldBy->onPaper);
            QCOMPARE(heldBy->party, QStringLiteral("Late Payee"));
            QCOMPARE(heldBy->jobId, 12);
        }
        // The batch screens name it at the run's end and the voucher screen
        // with the number it proposes instead; the others at once.
        if (road != QLatin1String("batch row") && road != QLatin1String("manual batch row")
            && road != QLatin1String("voucher Print Cheque"))
            QVERIFY2(said.contains(QStringLiteral("Late Payee")) && said.contains(QStringLiteral("77.70"))
                         && said.contains(QStringLiteral("job 12")) && said.contains(QStringLiteral("000045")),
                     qPrintable(said));
        QCOMPARE(registerRows(), before);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = 45 AND status IN ('Printed', ?)"),
                        {PrintingStatus()})
                     .scalar()
                     .toInt(),
                 0);
        // The proposal of this program passes over it too.
        QCOMPARE(NextChequeNumber(account).valueOr(0), 46);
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
