// Two workstations save new vouchers on one shared data file at the same
// time, each taking the number its screen proposed a moment before: every
// payment, receipt and received-cheque voucher ends with a number of its
// own, and no voucher takes in the other workstation's rows.
//
// The test starts this program twice more as the workstations
// (--station <program folder> <label> <count>).
#include "base/paths.h"
#include "storage/batches.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/vouchers.h"
#include "teststorage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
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
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--station")
        return runStation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    tst_VoucherStations t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_voucherstations.moc"
