#pragma once
// The large office every benchmark measures on: one busy company with
// 1,000,000 cheques over ten years, 200,000 payees, 10,000 accounts (a few
// of them carry most cheques, as offices write them), 300 owners, 8,000
// customers, 100,000 payment and 100,000 receipt vouchers and a batch list
// of 5,000 members. No statistics: the file holds only what the program
// writes itself. Made once and then copied from the benchmark cache.
#include "benchdata.h"
#include "office.h"

#include "words/decimaltext.h"

namespace bench {

struct LargeOffice
{
    static constexpr int Cheques = 1000000;
    static constexpr int Payees = 200000;
    static constexpr int Accounts = 10000;
    static constexpr int BusyAccounts = 20; // three cheques in four
    static constexpr int Owners = 300;
    static constexpr int Customers = 8000;
    static constexpr int Vouchers = 100000;
    static constexpr int VoucherLines = 3;
    static constexpr int BigVoucherLines = 200;
    static constexpr int Members = 5000;
    static constexpr int Days = 3653;
    // Ten years dated from today, as an office at work holds them: its
    // cheque dates run to the end of the month after next (post-dated
    // cheques), so the next 30 days the register opens on are as full as
    // any other. The span moves at each new month, and the file with it.
    static QDate lastDay()
    {
        const QDate today = QDate::currentDate();
        return QDate(today.year(), today.month(), 1).addMonths(3).addDays(-1);
    }
    static QDate firstDay() { return lastDay().addDays(1 - Days); }
    // A busy day of the office's ninth year: the day the single benchmarks
    // look up rows, numbers and intervals on.
    static QDate sampleDay() { return firstDay().addDays(Days * 84 / 100); }
    static QString bigBatch() { return QStringLiteral("BIG"); }
    // The label of account i (0 is the busiest).
    static QString label(int i) { return QStringLiteral("NB-%1").arg(100000 + i); }

    Office office;
    QList<int> accounts; // in label order
    int admin = 0;
    int bigVoucherCheque = 0; // a cheque whose payment voucher has 200 lines

    LargeOffice()
    {
        // Made with the company; a cached file was filled from the same start,
        // so the key is the same there.
        admin = fixture::adminOf(office.company);
        const QString family = QStringLiteral("large-office-%1-%2-%3").arg(Cheques).arg(Payees).arg(Accounts);
        FillCachedDatabase(family + QStringLiteral("-from-") + firstDay().toString(Qt::ISODate), [this] { fill(); }, family);
        SetSession({office.company, qint16(admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        for (const SqlRow &r : RunSql(QStringLiteral("SELECT AccAutokey FROM tblAccount WHERE compAutokey = ? ORDER BY AccAutokey"),
                                      {office.company})
                                   .rows)
            accounts << r.at(0).toInt();
        bigVoucherCheque = RunSql(QStringLiteral("SELECT pvauto FROM tblPVDet GROUP BY pvauto HAVING COUNT(*) >= ? LIMIT 1"),
                                  {BigVoucherLines})
                               .scalar()
                               .toInt();
        if (accounts.size() != Accounts || bigVoucherCheque == 0) {
            std::fprintf(stderr, "the large office file is not as it was made\n");
            std::exit(1);
        }
        if (RunSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")).scalar().toInt() > 0)
            std::fprintf(stderr, "note: the file has statistics\n");
    }

    // A cheque number the busiest account wrote on `day`.
    qint64 numberOn(const QDate &day) const
    {
        return RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND cdate = ? LIMIT 1"),
                      {accounts.first(), day.toString(Qt::ISODate)})
            .scalar()
            .toLongLong();
    }

private:
    void fill()
    {
        const int company = office.company;
        QList<int> keys;
        {
            SqlTransaction tx;
            for (int a = 0; a < Accounts; ++a)
                keys << office.addAccount(label(a));
            CommitOrStop(tx);
        }
        const QStringList payees = PayeeNames(Payees);
        AddPayees(company, payees);
        SqlTransaction tx;
        {
            QSqlQuery q(MainConnection());
            q.prepare(QStringLiteral("INSERT INTO tblbatchmain (compautokey, batchname, partyname) VALUES (?, ?, ?)"));
            const QStringList names = PayeeNames(Members, 11);
            for (int i = 0; i < Members; ++i) {
                q.addBindValue(company);
                q.addBindValue(bigBatch());
                q.addBindValue(names[i]);
                q.exec();
            }
            for (int b = 0; b < 200; ++b) // other batches of ten
                for (int i = 0; i < 10; ++i) {
                    q.addBindValue(company);
                    q.addBindValue(QStringLiteral("BATCH %1").arg(b));
                    q.addBindValue(names[i]);
                    q.exec();
                }
        }
        QRandomGenerator rng(11);
        QList<qint64> nextNumber(Accounts, 100001);
        QSqlQuery q(MainConnection());
        q.prepare(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                                 "amtRec, cno, userAutokey, status, sec, ref2, bankname, rvno, account, bldg) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '-', ?, ?, ?)"));
        QSqlQuery pv(MainConnection()), rv(MainConnection()), pl(MainConnection());
        pv.prepare(QStringLiteral("INSERT INTO tblPV (pvno, bank, descr, cno, amount, party, ref, cdate, vdate, chkAutokey, "
                                  "compautokey) VALUES (?, 'National Bank', '', ?, ?, ?, '', ?, ?, ?, ?)"));
        rv.prepare(QStringLiteral("INSERT INTO tblRV (rvno, bank, descr, cno, amount, party, ref, cdate, vdate, chkAutokey, "
                                  "compautokey) VALUES (?, 'National Bank', '', ?, ?, ?, '', ?, ?, ?, ?)"));
        pl.prepare(QStringLiteral("INSERT INTO tblPVDet (pvauto, billno, billdate, descr, amount) VALUES (?, ?, '01-01-2020', 'Goods', 3.5)"));
        int payments = 0, receipts = 0;
        for (int i = 0; i < Cheques; ++i) {
            const int a = rng.bounded(4) == 0 ? int(rng.bounded(Accounts)) : int(rng.bounded(BusyAccounts));
            const QDate cdate = firstDay().addDays(qint64(i) * Days / Cheques);
            const QDate odate = cdate.addDays(-qint64(rng.bounded(10)));
            const bool security = rng.bounded(1000) == 0;
            const bool received = !security && rng.bounded(10) == 0;
            const bool prepared = !received && rng.bounded(20) == 0;
            const bool pdc = !received && !prepared && rng.bounded(20) == 0;
            const double amount = double(rng.bounded(1000000)) / 100.0;
            const QString party = payees[int(rng.bounded(Payees))];
            const qint64 number = nextNumber[a]++;
            q.addBindValue(keys[a]);
            q.addBindValue(company);
            q.addBindValue(party);
            q.addBindValue(odate.toString(Qt::ISODate));
            q.addBindValue((security ? QDate(2000, 1, 1) : cdate).toString(Qt::ISODate));
            q.addBindValue(received ? 0.0 : amount);
            q.addBindValue(label(a));
            q.addBindValue(QStringLiteral("OWN-%1").arg(rng.bounded(Owners)));
            q.addBindValue(received ? amount : 0.0);
            q.addBindValue(number);
            q.addBindValue(admin);
            q.addBindValue(received ? QStringLiteral("Received") : prepared ? QStringLiteral("Prepared") : QStringLiteral("Printed"));
            q.addBindValue(security ? QStringLiteral("1") : QStringLiteral("0"));
            q.addBindValue(QStringLiteral("Customer %1").arg(rng.bounded(Customers)));
            q.addBindValue(received ? QVariant(QString::number(receipts + 1)) : pdc ? QVariant(QString()) : QVariant());
            q.addBindValue(received || pdc ? QVariant(QStringLiteral("Payment")) : QVariant());
            q.addBindValue(received || pdc ? QVariant(QStringLiteral("Tower %1").arg(rng.bounded(50))) : QVariant());
            q.exec();
            const QVariant key = q.lastInsertId();
            const bool payment = !received && !security && payments < Vouchers && i % 8 == 0;
            if (!payment && !(received && receipts < Vouchers))
                continue;
            QSqlQuery &v = payment ? pv : rv;
            v.addBindValue(words::padLeft(QString::number(payment ? ++payments : ++receipts), 5));
            v.addBindValue(QString::number(number));
            v.addBindValue(QString::number(amount, 'f', 2));
            v.addBindValue(party);
            v.addBindValue(cdate.toString(Qt::ISODate));
            v.addBindValue(odate.toString(Qt::ISODate));
            v.addBindValue(key);
            v.addBindValue(company);
            v.exec();
            const int lines = payment && payments == Vouchers / 2 ? BigVoucherLines : payment ? VoucherLines : 0;
            for (int l = 0; l < lines; ++l) {
                pl.addBindValue(key);
                pl.addBindValue(QStringLiteral("B%1").arg(l));
                pl.exec();
            }
        }
        CommitOrStop(tx);
    }
};

} // namespace bench
