// Two workstations save new vouchers on one shared data file at the same
// time, each taking the number its screen proposed a moment before: every
// payment, receipt and received-cheque voucher ends with a number of its
// own, and no voucher takes in the other workstation's rows.
//
// The test starts this program twice more as the workstations
// (--station <program folder> <label> <count>).
#include "base/paths.h"
#include "storage/batches.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/vouchers.h"
#include "teststorage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int Saves = 40;       // of each kind, per workstation
constexpr int ReceivedRows = 3; // received cheques per voucher

int fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

// The time between the screen's proposal and the user's Save.
void userPause()
{
    QThread::usleep(QRandomGenerator::global()->bounded(3000));
}

int runStation(const QString &programFolder, const QString &label, int count)
{
    SetProgramFolder(programFolder);
    if (const Result<void> opened = OpenMainDatabase(); !opened.ok())
        return fail(opened.error());
    for (int i = 0; i < count; ++i) {
        const QString party = QStringLiteral("%1-%2").arg(label).arg(i);
        for (VoucherKind kind : {VoucherKind::Payment, VoucherKind::Receipt}) {
            const SqlResult cheque = InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("compAutokey"), 1},
                                                                                {QStringLiteral("party"), party}});
            if (!cheque.ok)
                return fail(cheque.error);
            const Result<QString> proposed = NextVoucherNumber(kind, 1);
            if (!proposed.ok())
                return fail(proposed.error());
            userPause();
            VoucherHeader h;
            h.number = proposed.value();
            h.party = party;
            const Result<VoucherSaveResult> saved =
                SaveVoucher(kind, cheque.lastInsertId.toInt(), 1, h, {}, false, VoucherNumbering::Proposed);
            if (!saved.ok() || saved.value() != VoucherSaveResult::Saved)
                return fail(QStringLiteral("voucher %1 not saved: %2").arg(h.number, saved.error()));
        }
        const Result<qint64> proposed = NextReceiptNumber(1);
        if (!proposed.ok())
            return fail(proposed.error());
        userPause();
        BatchRecordHeader h;
        h.companyKey = 1;
        QList<BatchChequeRow> rows(ReceivedRows);
        for (BatchChequeRow &row : rows)
            row.party = party;
        const Result<SavedReceiptVoucher> received =
            SaveReceiptVoucher(h, {proposed.value(), VoucherNumbering::Proposed, {}}, false, rows);
        if (!received.ok() || !received.value().saved)
            return fail(QStringLiteral("received cheques not saved: %1").arg(received.error()));
    }
    return 0;
}

// ---------------------------------------------------------------- one receipt voucher, two desks

constexpr int Rounds = 200;
const QString SharedVoucher = QStringLiteral("1");
const QString FirstMarker = QStringLiteral("m0");

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void deskPause()
{
    QThread::usleep(QRandomGenerator::global()->bounded(1500));
}

// A refused save or edit must say which row it found changed.
bool namesARow(const QString &refusal)
{
    static const QRegularExpression row(QStringLiteral("Row [1-3], cheque 00010[1-3],|Cheque 00010[1-3] was changed"));
    return row.match(refusal).hasMatch();
}

// A desk at the receipt voucher screen: loads the voucher, waits, saves the
// grid with every row's customer set to its own marker. Each save says
// "saved <marker> <key>=<marker it replaced> ..."; each refusal "refused".
int runVoucherDesk(const QString &label)
{
    for (int i = 1; i <= Rounds; ++i) {
        const Result<QList<ReceiptVoucherRow>> read = ReadReceiptVoucher(1, SharedVoucher, 2);
        if (!read.ok())
            return fail(read.error());
        if (read.value().size() != ReceivedRows)
            return fail(QStringLiteral("the voucher holds %1 rows").arg(read.value().size()));
        deskPause();
        const QString marker = QStringLiteral("%1-%2").arg(label).arg(i);
        QList<BatchChequeRow> grid;
        QStringList replaced;
        for (const ReceiptVoucherRow &row : read.value()) {
            BatchChequeRow cheque = row.cheque;
            cheque.loadedKey = row.key; // each grid row keeps the key it was loaded with, as the screen's do
            cheque.customer = marker;
            grid << cheque;
            replaced << QStringLiteral("%1=%2").arg(row.key).arg(row.cheque.customer);
        }
        BatchRecordHeader h;
        h.companyKey = 1;
        const Result<SavedReceiptVoucher> saved =
            SaveReceiptVoucher(h, {1, VoucherNumbering::Typed, SharedVoucher, read.value()}, false, grid);
        if (saved.ok() && saved.value().saved)
            say(QStringLiteral("saved %1 %2").arg(marker, replaced.join(QLatin1Char(' '))));
        else if (!saved.ok() && namesARow(saved.error()) && saved.error().contains(QStringLiteral("Nothing was saved")))
            say(QStringLiteral("refused"));
        else
            return fail(QStringLiteral("%1: unexpected outcome: %2").arg(marker, saved.error()));
        deskPause();
    }
    return 0;
}

// A desk at the received-cheque dialog: opens one of the voucher's cheques,
// waits, saves its Ref2 as its own marker. "saved <marker> <key>=<replaced>"
// or "refused"; a row called deleted while it is there is a fault.
int runDialogDesk(const QString &label)
{
    for (int i = 1; i <= Rounds; ++i) {
        const Result<QList<ReceiptVoucherRow>> rows = ReadReceiptVoucher(1, SharedVoucher, 2);
        if (!rows.ok() || rows.value().size() != ReceivedRows)
            return fail(QStringLiteral("the voucher could not be read whole: %1").arg(rows.error()));
        const qint64 key = rows.value()[QRandomGenerator::global()->bounded(ReceivedRows)].key;
        const Result<std::optional<StoredEntry>> read = ReadRegisterEntry(key);
        if (!read.ok() || !read.value())
            return fail(QStringLiteral("cheque %1 could not be read: %2").arg(key).arg(read.error()));
        const StoredEntry &was = *read.value();
        deskPause();
        const QString marker = QStringLiteral("%1-%2").arg(label).arg(i);
        RegisterEntry e;
        e.accountKey = was.accountKey;
        e.companyKey = 1;
        e.party = was.party;
        e.entered = QDate::currentDate();
        e.chequeDate = was.chequeDate;
        e.received = was.received;
        e.accountLabel = was.accountLabel;
        e.reference = was.reference;
        e.chequeNumber = was.chequeNumber.toLongLong();
        e.status = was.status;
        e.reference2 = marker;
        const Result<EntryUpdate> updated = UpdateReceivedEntry(key, was, e);
        if (!updated.ok())
            return fail(QStringLiteral("%1: %2").arg(marker, updated.error()));
        const QString said = EntryUpdateMessage(updated.value(), was);
        if (updated.value().outcome == EntryWrite::Written)
            say(QStringLiteral("saved %1 %2=%3").arg(marker).arg(key).arg(was.reference2));
        else if (updated.value().outcome == EntryWrite::ChangedMeanwhile && namesARow(said))
            say(QStringLiteral("refused"));
        else
            return fail(QStringLiteral("%1: unexpected outcome: %2").arg(marker, said));
        deskPause();
    }
    return 0;
}

int runDesk(const QString &kind, const QString &programFolder, const QString &label)
{
    SetProgramFolder(programFolder);
    if (const Result<void> opened = OpenMainDatabase(); !opened.ok())
        return fail(opened.error());
    return kind == QLatin1String("--voucher-desk") ? runVoucherDesk(label) : runDialogDesk(label);
}

} // namespace

class tst_VoucherStations : public QObject
{
    Q_OBJECT

private slots:
    void eachNumberOnce()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QList<QProcess *> stations;
        for (const QString &label : {QStringLiteral("a"), QStringLiteral("b")}) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--station"), env.folder(), label, QString::number(Saves)});
            stations << p;
        }
        for (QProcess *p : stations) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }

        for (const QString &table : {QStringLiteral("tblPV"), QStringLiteral("tblRV")}) {
            const QString number = table == QLatin1String("tblPV") ? QStringLiteral("pvno") : QStringLiteral("rvno");
            const SqlRow counts = RunSql(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT CAST(%1 AS INTEGER)) FROM %2 "
                                                        "WHERE compautokey = 1")
                                             .arg(number, table))
                                      .first();
            QCOMPARE(counts.at(0).toInt(), 2 * Saves);
            QCOMPARE(counts.at(1).toInt(), 2 * Saves);
        }
        // Each received-cheque voucher holds the rows of one save, no more.
        const SqlResult vouchers = RunSql(QStringLiteral("SELECT rvno, COUNT(*), COUNT(DISTINCT party) FROM tblChequeDet "
                                                         "WHERE compAutokey = 1 AND rvno IS NOT NULL GROUP BY rvno"));
        QCOMPARE(vouchers.count(), 2 * Saves);
        for (const SqlRow &v : vouchers.rows) {
            QCOMPARE(v.at(1).toInt(), ReceivedRows);
            QCOMPARE(v.at(2).toInt(), 1);
        }
    }

    // One receipt voucher saved at two screens, and at a screen against the
    // received-cheque dialog, by two programs over many rounds with random
    // delays: every save stands on the one before it for each row (none
    // writes over a save it did not load), each refusal names the row, and
    // the voucher always holds its rows whole.
    void oneVoucherTwoDesks_data()
    {
        QTest::addColumn<QString>("secondDesk");
        QTest::newRow("two voucher screens") << QStringLiteral("--voucher-desk");
        QTest::newRow("voucher screen and received-cheque dialog") << QStringLiteral("--dialog-desk");
    }
    void oneVoucherTwoDesks()
    {
        QFETCH(QString, secondDesk);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        BatchRecordHeader h;
        h.companyKey = 1;
        QList<BatchChequeRow> rows(ReceivedRows);
        for (int i = 0; i < ReceivedRows; ++i) {
            rows[i].party = QStringLiteral("Unit %1").arg(i + 1);
            rows[i].chequeNumber = 101 + i;
            rows[i].amount = Amount{(i + 1) * 10000, 2};
            rows[i].customer = FirstMarker;
        }
        QVERIFY(SaveReceiptVoucher(h, {1, VoucherNumbering::Typed, {}, {}}, false, rows).ok());

        QList<QProcess *> desks;
        for (const auto &[kind, label] : {std::pair{QStringLiteral("--voucher-desk"), QStringLiteral("a")},
                                          std::pair{secondDesk, QStringLiteral("b")}}) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->setReadChannel(QProcess::StandardOutput);
            p->start(QCoreApplication::applicationFilePath(), {kind, env.folder(), label});
            desks << p;
        }
        QStringList said;
        for (QProcess *p : desks) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
            said << QString::fromLocal8Bit(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        delete desks.takeLast();
        delete desks.takeLast();

        // Per row: each save replaced a different marker, so following them
        // from the first marker visits every save and ends where the row stands.
        QHash<qint64, QHash<QString, QString>> next; // key -> replaced marker -> its successor
        int saves = 0;
        int refusals = 0;
        for (const QString &line : said) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.first() == QLatin1String("refused")) {
                ++refusals;
                continue;
            }
            QCOMPARE(parts.first(), QStringLiteral("saved"));
            ++saves;
            for (const QString &pair : parts.mid(2)) {
                const qint64 key = pair.section(QLatin1Char('='), 0, 0).toLongLong();
                const QString replaced = pair.section(QLatin1Char('='), 1);
                QVERIFY2(!next[key].contains(replaced),
                         qPrintable(QStringLiteral("row %1: %2 and %3 both wrote over %4")
                                        .arg(key)
                                        .arg(next[key].value(replaced), parts[1], replaced)));
                next[key].insert(replaced, parts[1]);
            }
        }
        qInfo("%d saves, %d refusals", saves, refusals);
        QCOMPARE(saves + refusals, 2 * Rounds);
        QVERIFY2(saves > 0 && refusals > 0, qPrintable(QStringLiteral("%1 saves, %2 refusals").arg(saves).arg(refusals)));
        const QList<ReceiptVoucherRow> stored = ReadReceiptVoucher(1, SharedVoucher, 2).value();
        QCOMPARE(stored.size(), ReceivedRows);
        for (const ReceiptVoucherRow &row : stored) {
            QString at = FirstMarker;
            for (int steps = 0; next[row.key].contains(at); ++steps) {
                QVERIFY(steps <= 2 * Rounds);
                at = next[row.key].value(at);
            }
            QCOMPARE(row.cheque.customer, at);
        }
        QCOMPARE(next.size(), ReceivedRows);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--station")
        return runStation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    if (argc == 4 && (QByteArray(argv[1]) == "--voucher-desk" || QByteArray(argv[1]) == "--dialog-desk"))
        return runDesk(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_VoucherStations t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_voucherstations.moc"
