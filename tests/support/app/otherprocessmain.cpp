// vellumo-otherprocess: the other program on a data folder that the tests
// drive through tests/support/storage/otherprocess.h.
//
//   vellumo-otherprocess --storage FOLDER   the program's storage level, one
//                                           command a line on stdin (below)
//   vellumo-otherprocess --program FOLDER   the program itself, started as
//                                           main() starts it, closed at its
//                                           login window with Exit, Yes
//
// Storage commands; each answer is any number of data lines, then one line
// "ok [value]" or "error <why>":
//   open | close | count | keys | save ACCOUNT COMPANY | work MS ACCOUNT COMPANY | peek [FILE [reading]] |
//   backup-half FOLDER | restore-parted FILE N [nolinks] | restore-stop FILE N [nolinks] | backup-stop FOLDER N |
//   settle-stop - N | exit-during backup|restore PATH [slow] |
//   hold KEY COMPANY [QUEUE JOB UUID SPOOLER] | print KEY COMPANY |
//   owner TOKEN | doubt COMPANY | answer COMPANY yes|no|cancel|crash|crash-at-cancel | sql STATEMENT |
//   receipt-drop COMPANY VOUCHER ROW | delete KEY | amount KEY AMOUNT | copy KEY | quit | exit |
//   save-under ACCOUNT COMPANY NUMBER (answers ready, saves at the next line) | late-no ACCOUNT COMPANY NUMBER JOB
// ("hold" reserves a register row for a print and keeps it held while the
// process runs, noting the spooler's job when given; "print" reserves it and
// marks it printed, as a print whose paper came out. "sql" runs the rest of
// the line as one statement and answers the rows it changed; "receipt-drop"
// loads the company's receipt voucher, deletes grid row ROW (from 1) and
// saves the rest as the batch screen does. "quit" returns from
// main; "exit" ends through the program's own end, exit() from the middle of
// its work.)
#include "app/entry.h"
#include "cheque/chequeentry.h"
#include "silentspooler.h"
#include "numberedcheque.h"
#include "base/paths.h"
#include "base/offthread.h"
#include "shell/frmLogin.h"
#include "base/session.h"
#include "printing/indoubt.h"
#include "printing/spooler.h"
#include "storage/backup.h"
#include "storage/batches.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/printowners.h"
#include "storage/vouchers.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void answer(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString accountLabel(qint32 account)
{
    return RunSql(QStringLiteral("SELECT AccBank FROM tblAccount WHERE ACCAutokey = ?"), {account}).scalar().toString();
}

// An issued cheque numbered by the register inside the write that stores
// it, as a print that records does: "key number", or why not.
Result<QString> saveCheque(qint32 account, qint32 company)
{
    ChequeRecord cheque;
    cheque.accountKey = account;
    cheque.companyKey = company;
    cheque.party = QStringLiteral("Process %1").arg(QCoreApplication::applicationPid());
    cheque.entered = cheque.chequeDate = QDate::currentDate();
    cheque.amount = Amount{12345, 2};
    cheque.accountLabel = accountLabel(account);
    cheque.reference = QStringLiteral("saved by another process");
    cheque.userKey = 1;
    cheque.status = QStringLiteral("Prepared");
    const Result<NumberedCheque> saved = SaveNumberedCheque(cheque);
    if (!saved.ok())
        return Failure{saved.error()};
    return QStringLiteral("%1 %2").arg(saved.value().key).arg(saved.value().number);
}

// A cheque without a number and its payment voucher, numbered by the
// register in the same write: "key voucher-number", or why not.
Result<QString> saveVoucherCheque(qint32 account, qint32 company)
{
    const Result<QString> proposed = NextVoucherNumber(VoucherKind::Payment, company);
    if (!proposed.ok())
        return Failure{proposed.error()};
    VoucherChequeEntry cheque;
    cheque.accountKey = account;
    cheque.companyKey = company;
    cheque.party = QStringLiteral("Voucher of process %1").arg(QCoreApplication::applicationPid());
    cheque.entered = cheque.chequeDate = QDate::currentDate();
    cheque.amount = Amount{500, 2};
    cheque.accountLabel = accountLabel(account);
    cheque.userKey = 1;
    VoucherHeader header;
    header.number = proposed.value();
    header.bank = cheque.accountLabel;
    header.amount = cheque.amount;
    header.party = cheque.party;
    header.chequeDate = header.voucherDate = cheque.chequeDate;
    const Result<RecordedVoucherCheque> recorded =
        RecordChequeWithVoucher(cheque, header, {}, VoucherNumbering::Proposed);
    if (!recorded.ok())
        return Failure{recorded.error()};
    if (recorded.value().outcome != VoucherSaveResult::Saved)
        return Failure{VoucherNumberMessage(recorded.value().outcome, header.number)};
    return QStringLiteral("%1 %2").arg(recorded.value().key).arg(recorded.value().voucherNumber);
}

// The batch screen's load of a receipt voucher, Delete Row on grid row
// `row` (from 1) and Save Received: each row kept on the key it was loaded with.
Result<QString> dropReceiptRow(qint32 company, const QString &voucher, int row)
{
    const Result<QList<ReceiptVoucherRow>> read = ReadReceiptVoucher(company, voucher, 2);
    if (!read.ok())
        return Failure{read.error()};
    if (row < 1 || row > read.value().size())
        return Failure{QStringLiteral("the voucher has no row %1").arg(row)};
    BatchRecordHeader header;
    header.companyKey = company;
    QList<BatchChequeRow> grid;
    for (const ReceiptVoucherRow &r : read.value()) {
        BatchChequeRow c = r.cheque;
        c.loadedKey = r.key;
        grid << c;
        header.accountLabel = r.accountLabel;
        header.accountKey = r.columns.value(15).toInt();
        header.userKey = r.columns.value(19).toInt();
        // The header shows the last row's values, as the screen's load does.
        header.contractFrom = r.contractFrom.value_or(QDate());
        header.contractTo = r.contractTo.value_or(QDate());
        header.building = r.building;
        header.address = r.address;
    }
    grid.removeAt(row - 1);
    ReceiptVoucherTarget target;
    target.number = voucher.toLongLong();
    target.loaded = voucher;
    target.read = read.value();
    const Result<SavedReceiptVoucher> saved =
        SaveReceiptVoucher(header, target, read.value().last().submitted, grid);
    if (!saved.ok())
        return Failure{saved.error()};
    return QString();
}

// What another workstation's register list reads meanwhile.
bool readRegister(qint32 company)
{
    return RunSql(QStringLiteral("SELECT COUNT(*), SUM(amt), MAX(cno) FROM tblChequeDet WHERE compAutokey = ?"), {company})
        .ok;
}

void reply(const Result<QString> &done)
{
    answer(done.ok() ? QStringLiteral("ok ") + done.value() : QStringLiteral("error ") + oneLine(done.error()));
}

int runStorage()
{
    std::string raw;
    while (std::getline(std::cin, raw)) {
        const QStringList words = QString::fromStdString(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString &command = words.first();
        auto arg = [&words](int i) { return qint32(words.value(i).toInt()); };
        if (command == QLatin1String("quit"))
            break;
        if (command == QLatin1String("exit"))
            EndProgram(0);
        if (command == QLatin1String("open")) {
            const Result<void> opened = OpenMainDatabase();
            reply(opened.ok() ? Result<QString>(QString()) : Result<QString>(Failure{opened.error()}));
        } else if (command == QLatin1String("close")) {
            CloseDatabases();
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("count")) {
            const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet"));
            reply(r.ok ? Result<QString>(r.scalar().toString()) : Result<QString>(Failure{r.error}));
        } else if (command == QLatin1String("keys")) {
            const SqlResult r = RunSql(QStringLiteral("SELECT CAutokey FROM tblChequeDet ORDER BY CAutokey"));
            QStringList keys;
            for (const SqlRow &row : r.rows)
                keys << row.at(0).toString();
            reply(r.ok ? Result<QString>(keys.join(QLatin1Char(' '))) : Result<QString>(Failure{r.error}));
        } else if (command == QLatin1String("peek")) {
            // Another tool reading the file: a plain connection that changes
            // nothing about it, kept open (idle) after one read; "reading"
            // keeps that read's transaction open.
            const QString file = words.value(1, GetDatabasePath());
            QSqlDatabase peek = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek ") + file);
            peek.setDatabaseName(file);
            QSqlQuery q(peek);
            const bool read = peek.open() && (words.value(2) != QLatin1String("reading") || q.exec(QStringLiteral("BEGIN")))
                              && q.exec(words.size() > 1 ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master")
                                                         : QStringLiteral("SELECT COUNT(*) FROM tblCompMain"))
                              && q.next();
            reply(read ? Result<QString>(q.value(0).toString()) : Result<QString>(Failure{q.lastError().text()}));
        } else if (command == QLatin1String("backup-half")) {
            // A backup into the folder that is killed part way: it tells the
            // test once it has begun copying, then waits for its end.
            static_cast<void>(BackupDatabases(words.value(1), [](qint64 done, qint64 total) {
                if (done * 2 < total)
                    return true;
                answer(QStringLiteral("ok"));
                for (;;)
                    QThread::sleep(1);
                return false;
            }));
            answer(QStringLiteral("error the backup ended"));
        } else if (command == QLatin1String("restore-parted")) {
            // A restore of the backup FILE (and the image beside it) that
            // stops for good once it has put N files in place, to be ended
            // by a kill; "nolinks" makes it work as on a file system
            // without hard links.
            const int stopAfter = arg(2);
            RestoreTestHooks hooks;
            if (words.value(3) == QLatin1String("nolinks"))
                hooks.link = [](const QString &, const QString &) { return false; };
            hooks.replaced = [stopAfter](int replaced) {
                if (replaced < stopAfter)
                    return;
                answer(QStringLiteral("ok"));
                for (;;)
                    QThread::sleep(1);
            };
            SetRestoreTestHooks(hooks);
            const Result<bool> restored = RestoreDatabaseFiles(
                {RestoreFile{words.value(1), GetDatabasePath(), SchemaDatabase::Main},
                 RestoreFile{RestoreImageSource(words.value(1)), ImageDatabasePath(), SchemaDatabase::Image}});
            answer(QStringLiteral("error the restore ended: ") + (restored.ok() ? QString() : oneLine(restored.error())));
        } else if (command == QLatin1String("restore-stop") || command == QLatin1String("backup-stop")
                   || command == QLatin1String("settle-stop")) {
            // A restore of FILE (and the image beside it) over its data
            // folder, or a backup into FOLDER, that stops for good before its
            // Nth step of placing or removing a file ("ok STEP"), to be ended
            // by a kill; "ok ended" with its outcome when it has fewer steps.
            const int stopAt = arg(2);
            RestoreTestHooks hooks;
            if (words.value(3) == QLatin1String("nolinks"))
                hooks.link = [](const QString &, const QString &) { return false; };
            hooks.fileStep = [stopAt, steps = 0](const QString &step) mutable {
                if (++steps < stopAt)
                    return;
                answer(QStringLiteral("ok ") + step);
                for (;;)
                    QThread::sleep(1);
            };
            SetRestoreTestHooks(hooks);
            QString outcome;
            if (command == QLatin1String("backup-stop")) {
                const Result<bool> made = BackupDatabases(words.value(1));
                outcome = made.ok() ? QStringLiteral("made") : oneLine(made.error());
            } else if (command == QLatin1String("settle-stop")) {
                // What a program's start does before it opens the pair.
                ClearRestoreLeftovers(GetDatabasePath(), ImageDatabasePath());
                const Result<void> opened = OpenMainDatabase();
                outcome = opened.ok() ? QStringLiteral("opened") : oneLine(opened.error());
                CloseDatabases();
            } else {
                const Result<bool> restored = RestoreDatabaseFiles(
                    {RestoreFile{words.value(1), GetDatabasePath(), SchemaDatabase::Main},
                     RestoreFile{RestoreImageSource(words.value(1)), ImageDatabasePath(), SchemaDatabase::Image}});
                outcome = restored.ok() ? QStringLiteral("restored") : oneLine(restored.error());
            }
            SetRestoreTestHooks({});
            answer(QStringLiteral("ok ended ") + outcome);
        } else if (command == QLatin1String("exit-during")) {
            // The program ends by its own road (EndProgram, code 3) while a
            // restore of FILE checks its copy, or a backup into FOLDER copies.
            // "slow": a step of the copy that outlasts the end's first wait, as
            // on a slow disk; once it ends it leaves FOLDER/step-ended.
            static std::atomic<bool> checking = false;
            static std::atomic<bool> endNow = false;
            RestoreTestHooks hooks;
            hooks.checkAtWork = [] { checking = true; };
            if (words.value(3) == QLatin1String("slow")) {
                static QString ended;
                ended = words.value(2) + QStringLiteral("/step-ended");
                hooks.copyStepped = [] {
                    if (endNow.exchange(true))
                        return;
                    while (!ProgramEnding())
                        QThread::msleep(5);
                    QThread::msleep(4500); // past the end's first 3 s
                    QFile(ended).open(QIODevice::WriteOnly);
                };
            }
            SetRestoreTestHooks(hooks);
            if (words.value(1) == QLatin1String("backup")) {
                static_cast<void>(BackupDatabases(words.value(2), [](qint64 done, qint64) {
                    if (done > 0 || endNow)
                        EndProgram(3);
                    return true;
                }));
            } else {
                static_cast<void>(RestoreDatabaseFiles(
                    {RestoreFile{words.value(2), GetDatabasePath(), SchemaDatabase::Main},
                     RestoreFile{RestoreImageSource(words.value(2)), ImageDatabasePath(), SchemaDatabase::Image}},
                    [](RestoreStep, qint64, qint64) {
                        if (checking)
                            EndProgram(3);
                        return true;
                    }));
            }
            answer(QStringLiteral("error it ended before the program did"));
        } else if (command == QLatin1String("owner")) {
            // How this program judges a print owner: "running" or "stopped", then what it named.
            const PrintOwnerState owner = CheckPrintOwner(words.value(1));
            answer(QStringLiteral("ok %1 %2").arg(owner.running ? QStringLiteral("running") : QStringLiteral("stopped"),
                                                  oneLine(owner.problem)));
        } else if (command == QLatin1String("keep")) {
            // One look of its watch at its own lock file: a file put in its
            // place is locked again.
            const Result<QString> kept = HoldPrintOwnerLock();
            reply(kept.ok() ? Result<QString>(QString()) : Result<QString>(Failure{kept.error()}));
        } else if (command == QLatin1String("doubt")) {
            // The holds it lists: "number:running" or "number:stopped", oldest first.
            const Result<QList<InDoubtCheque>> doubt = ChequesInDoubt(arg(1));
            QStringList listed;
            for (const InDoubtCheque &c : doubt.valueOr({}))
                listed << QStringLiteral("%1:%2").arg(c.number).arg(c.ownerRunning ? QStringLiteral("running")
                                                                                  : QStringLiteral("stopped"));
            reply(doubt.ok() ? Result<QString>(listed.join(QLatin1Char(' '))) : Result<QString>(Failure{doubt.error()}));
        } else if (command == QLatin1String("sql")) {
            const SqlResult r = RunSql(QString::fromStdString(raw).section(QLatin1Char(' '), 1));
            reply(r.ok ? Result<QString>(QString::number(r.rowsAffected)) : Result<QString>(Failure{r.error}));
        } else if (command == QLatin1String("receipt-drop")) {
            reply(dropReceiptRow(arg(1), words.value(2), arg(3)));
        } else if (command == QLatin1String("delete") || command == QLatin1String("amount")
                   || command == QLatin1String("copy")) {
            // Another desk deleting a register row, changing its paid amount,
            // or entering one more like it.
            const QString columns = QStringLiteral("AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, amtRec, "
                                                   "cno, userAutokey, status, sec, ref2");
            const SqlResult r =
                command == QLatin1String("delete")
                    ? RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ?"), {arg(1)})
                : command == QLatin1String("amount")
                    ? RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = ? WHERE CAutokey = ?"),
                             {words.value(2).toDouble(), arg(1)})
                    : RunSql(QStringLiteral("INSERT INTO tblChequeDet (%1) SELECT %1 FROM tblChequeDet WHERE CAutokey = ?")
                                 .arg(columns),
                             {arg(1)});
            reply(r.ok && r.rowsAffected == 1 ? Result<QString>(QString())
                                              : Result<QString>(Failure{r.ok ? QStringLiteral("no such row") : r.error}));
        } else if (command == QLatin1String("answer")) {
            // The cheques in doubt asked about as a print asks, every
            // question answered alike; what was asked and said, a line each.
            SetSession({arg(1), 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
            const QString button = words.value(2);
            // Killed once its No has checked the job, just before the cancel goes.
            if (button == QLatin1String("crash-at-cancel"))
                SetSpoolCancelHook([] { std::_Exit(9); });
            SetMessageAnswerer([button](const MessageRequest &request) {
                MessageAnswer a;
                if (!request.buttons.testFlag(QMessageBox::No)) {
                    answer(QStringLiteral("said ") + oneLine(request.text));
                    return a;
                }
                answer(QStringLiteral("asked ") + oneLine(request.text));
                if (button == QLatin1String("crash"))
                    std::_Exit(9);
                a.button = button == QLatin1String("yes")                                              ? QMessageBox::Yes
                           : button == QLatin1String("no") || button == QLatin1String("crash-at-cancel") ? QMessageBox::No
                                                                                                           : QMessageBox::Cancel;
                return a;
            });
            AskAgainAboutLeftInDoubt();
            const InDoubtSettled outcome = SettleChequesInDoubt(arg(1), 0, nullptr);
            SayInDoubtSettled(outcome, nullptr);
            const bool settled = outcome.allSettled;
            SetMessageAnswerer({});
            answer(QStringLiteral("ok %1").arg(settled ? 1 : 0));
        } else if (command == QLatin1String("save-under")) {
            // The cheque screen's Save, held back until the next line so
            // that two programs save at one instant.
            cheque::ChequeEntry e;
            e.accountKey = arg(1);
            e.accountLabel = accountLabel(e.accountKey);
            e.payee = QStringLiteral("Process %1").arg(QCoreApplication::applicationPid());
            e.amountBox = QStringLiteral("10.00");
            e.chequeDate = QDate::currentDate();
            e.chequeNumber = words.value(3);
            cheque::AmountOptions options;
            options.fraction = QStringLiteral("100");
            options.wordsLanguage = QStringLiteral("English");
            options.wordsMode = QStringLiteral("E");
            answer(QStringLiteral("ok ready"));
            if (!std::getline(std::cin, raw))
                break;
            const cheque::SaveOutcome out =
                cheque::SavePreparedCheque(e, options, arg(2), 1, QDate::currentDate(), QStringLiteral("no account"));
            reply(out.saved        ? Result<QString>(QStringLiteral("saved %1").arg(out.chequeKey))
                  : out.numberHeld ? Result<QString>(QStringLiteral("held ") + oneLine(out.message))
                                   : Result<QString>(Failure{out.message}));
        } else if (command == QLatin1String("late-no")) {
            // The user's own print, its spooler silent, then taking it late;
            // the record question answered No.
            SetSession({arg(2), 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
            ChequeRecord c;
            c.accountKey = arg(1);
            c.companyKey = arg(2);
            c.party = QStringLiteral("Late Payee");
            c.entered = c.chequeDate = QDate::currentDate();
            c.amount = Amount{7770, 2};
            c.accountLabel = accountLabel(c.accountKey);
            c.chequeNumber = words.value(3).toLongLong();
            c.userKey = 1;
            c.status = QStringLiteral("Printed");
            const std::optional<SilentSpoolerPrint> waiting = PrintToSilentSpooler(c, true);
            if (!waiting) {
                reply(Failure{QStringLiteral("the number was not reserved")});
                continue;
            }
            SetMessageAnswerer([](const MessageRequest &request) {
                answer(QStringLiteral("said ") + oneLine(request.text));
                MessageAnswer a;
                a.button = request.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
                return a;
            });
            SpoolAnswer late;
            late.jobId = arg(4);
            waiting->answer(late);
            SetMessageAnswerer({});
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("save")) {
            reply(saveCheque(arg(1), arg(2)));
        } else if (command == QLatin1String("hold") || command == QLatin1String("print")) {
            const Result<RowReservation> held = ReserveRegisterRow(words.value(1).toLongLong(), arg(2), 1);
            if (!held.ok() || !held.value().reserved) {
                reply(Failure{held.ok() ? QStringLiteral("the row was not reserved") : held.error()});
                continue;
            }
            if (command == QLatin1String("hold")) {
                if (words.size() > 4) {
                    auto word = [&words](int i) {
                        return words.value(i) == QLatin1String("-") ? QString() : words.value(i);
                    };
                    const SpoolJobIdentity job{word(6), words.value(3), words.value(4).toInt(), word(5)};
                    const Result<bool> noted = NoteHoldJob(*held.value().reserved, job);
                    if (!noted.ok() || !noted.value()) {
                        reply(Failure{noted.ok() ? QStringLiteral("the job was not noted") : noted.error()});
                        continue;
                    }
                }
                reply(QString::number(held.value().reserved->reservation));
                continue;
            }
            const Result<Settled> printed = MarkReservedPrinted(*held.value().reserved);
            reply(printed.ok() ? Result<QString>(QString()) : Result<QString>(Failure{printed.error()}));
        } else if (command == QLatin1String("work")) {
            // Cheques and cheques with vouchers by turns, the register read
            // between saves, until the time is up. Told at the end, so a
            // test that is busy meanwhile never holds the work up.
            QElapsedTimer clock;
            clock.start();
            int reads = 0;
            QStringList done;
            for (int turn = 0; clock.elapsed() < arg(1); ++turn) {
                const bool voucher = turn % 3 == 2;
                const Result<QString> saved = voucher ? saveVoucherCheque(arg(2), arg(3)) : saveCheque(arg(2), arg(3));
                if (saved.ok())
                    done << (voucher ? QStringLiteral("voucher ") : QStringLiteral("cheque ")) + saved.value();
                else
                    done << QStringLiteral("fail ") + oneLine(saved.error());
                if (readRegister(arg(3)))
                    ++reads;
                else
                    done << QStringLiteral("fail the register could not be read");
            }
            for (const QString &line : std::as_const(done))
                answer(line);
            answer(QStringLiteral("ok %1").arg(reads));
        } else {
            answer(QStringLiteral("error unknown command ") + command);
        }
    }
    CloseDatabases();
    return 0;
}

int runProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName());
    QApplication::setOrganizationName(ProgramName());
    // Every question is answered Yes (the exit question among them); what
    // the program said goes to stderr for the test's report.
    SetMessageAnswerer([](const MessageRequest &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(oneLine(request.text)));
        MessageAnswer a;
        a.button = request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        return a;
    });
    // Once the login window is up and has opened the image database (at its
    // activation), Exit is pressed as a user would.
    QElapsedTimer shown;
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [&shown] {
        frmLogin *login = frmLogin::existing();
        if (!login || !login->isVisible())
            return;
        if (!shown.isValid()) {
            shown.start();
            answer(QStringLiteral("login"));
        }
        if (!ImageConnection().isOpen() && shown.elapsed() < 5000)
            return;
        if (auto *exit = login->findChild<QPushButton *>(QStringLiteral("Command2")))
            exit->click();
    });
    poll->start(20);
    return RunEntry(app);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: vellumo-otherprocess --storage|--program FOLDER\n", stderr);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("--program")) {
        SetProgramFolder(folder);
        return runProgram(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName());
    SetProgramFolder(folder);
    return runStorage();
}
