// Two workstations on one database file for 30 s: both save numbered
// cheques and cheques with vouchers as fast as they can, each reading the
// register between its saves, while this process reads it too. No cheque is
// lost, no cheque or voucher number is given out twice, the file stays whole.
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "office.h"
#include "otherprocess.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <algorithm>

class tst_SharedStress : public QObject
{
    Q_OBJECT
private slots:
    void twoProgramsSavingAtOnce()
    {
        constexpr int kWorkMs = 30000;
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Acme"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));

        OtherProcess first(env.folder());
        OtherProcess second(env.folder());
        for (OtherProcess *p : {&first, &second}) {
            QVERIFY2(p->open(), qPrintable(p->error()));
            QVERIFY2(p->startWork(kWorkMs, account, company), qPrintable(p->error()));
        }
        // This process reads meanwhile, as a third desk's register list
        // would: what it sees only ever grows.
        QElapsedTimer clock;
        clock.start();
        qint64 seen = 0;
        int reads = 0;
        while (clock.elapsed() < kWorkMs) {
            const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet"));
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY(r.scalar().toLongLong() >= seen);
            seen = r.scalar().toLongLong();
            ++reads;
            QThread::msleep(20);
        }
        const std::optional<WorkDone> a = first.finishWork();
        QVERIFY2(a, qPrintable(first.error()));
        const std::optional<WorkDone> b = second.finishWork();
        QVERIFY2(b, qPrintable(second.error()));
        QVERIFY2(a->failures.isEmpty(), qPrintable(a->failures.join(QLatin1Char('\n'))));
        QVERIFY2(b->failures.isEmpty(), qPrintable(b->failures.join(QLatin1Char('\n'))));
        // Both really worked side by side, and read while they did.
        for (const WorkDone *w : {&*a, &*b})
            QVERIFY(w->cheques.size() > 20 && !w->voucherCheques.isEmpty() && w->reads > 20);
        QVERIFY(reads > 100);

        // Every cheque either saved is in the register, and nothing else.
        QSet<qint64> saved;
        QList<qint64> numbers;
        QStringList vouchers;
        for (const WorkDone *w : {&*a, &*b}) {
            for (const SavedCheque &c : w->cheques) {
                saved.insert(c.key);
                numbers << c.number;
            }
            for (qint64 key : w->voucherCheques)
                saved.insert(key);
            vouchers << w->voucherNumbers;
        }
        const SqlResult stored = RunSql(QStringLiteral("SELECT CAutokey FROM tblChequeDet"));
        QVERIFY(stored.ok);
        QSet<qint64> inRegister;
        for (const SqlRow &row : stored.rows)
            inRegister.insert(row.at(0).toLongLong());
        QCOMPARE(inRegister, saved);
        QCOMPARE(qsizetype(saved.size()), a->cheques.size() + b->cheques.size() + a->voucherCheques.size()
                                              + b->voucherCheques.size());

        // The numbers went out once each, one after the other.
        std::sort(numbers.begin(), numbers.end());
        for (qsizetype i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers.at(i), qint64(i + 1));
        const SqlResult twice = RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 "
                                                      "AND cno > 0 GROUP BY cno HAVING COUNT(*) > 1"),
                                       {account});
        QVERIFY(twice.ok);
        QCOMPARE(twice.count(), 0);
        QCOMPARE(qsizetype(QSet<QString>(vouchers.begin(), vouchers.end()).size()), vouchers.size());
        const SqlResult voucherTwice = RunSql(
            QStringLiteral("SELECT pvno FROM tblPV WHERE compautokey = ? GROUP BY pvno HAVING COUNT(*) > 1"), {company});
        QVERIFY(voucherTwice.ok);
        QCOMPARE(voucherTwice.count(), 0);

        for (OtherProcess *p : {&first, &second})
            QVERIFY(p->close());
        QCOMPARE(RunSql(QStringLiteral("PRAGMA integrity_check")).scalar().toString(), QStringLiteral("ok"));
    }
};

QTEST_MAIN(tst_SharedStress)
#include "tst_sharedstress.moc"
