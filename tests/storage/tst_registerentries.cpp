// The typed calls behind the issued and received dialogs and the contract
// list: accounts resolved within the company, writes that leave the columns
// they do not own, the duplicate-number lookup, and the list's filters with
// every value bound.
#include "storage/cheques.h"
#include "storage/contracts.h"
#include "storage/dataaccess.h"
#include "teststorage.h"

#include <QtTest>

namespace {
int addAccount(int company, const QString &label, bool active = true)
{
    return InsertRow(QStringLiteral("tblAccount"), {{QStringLiteral("compAutokey"), company},
                                                   {QStringLiteral("AccBank"), label},
                                                   {QStringLiteral("active"), active ? "1" : "0"}})
        .lastInsertId.toInt();
}

RegisterEntry entry(int account, const QString &party, const QDate &date, qint64 cno)
{
    RegisterEntry e;
    e.accountKey = account;
    e.companyKey = 1;
    e.party = party;
    e.entered = QDate(2026, 1, 5);
    e.chequeDate = date;
    e.paid = Amount{1250, 2};
    e.accountLabel = QStringLiteral("A-1");
    e.chequeNumber = cno;
    e.userKey = 1;
    e.status = QStringLiteral("Issued");
    return e;
}
} // namespace

class tst_RegisterEntries : public QObject
{
    Q_OBJECT
private slots:
    void accountsWithinTheCompany()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int theirs = addAccount(2, QStringLiteral("A-1"));
        const int ours = addAccount(1, QStringLiteral("A-1"));
        addAccount(1, QStringLiteral("Old-1"), false);
        QVERIFY(ours > theirs);
        QCOMPARE(CompanyAccountKey(QStringLiteral("A-1"), 1).value(), ours);
        QCOMPARE(CompanyAccountKey(QStringLiteral("A-1"), 3).value(), 0);
        QCOMPARE(CompanyAccountKey(QStringLiteral("x' OR '1'='1"), 1).value(), 0);
        QCOMPARE(CompanyAccountLabels(1).value(), QStringList{QStringLiteral("A-1")});
    }

    // An issued edit leaves the entry date, company, user and received
    // amount; a received edit renews the entry date and leaves sec.
    void editsKeepWhatTheyDoNotOwn()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const Result<qint64> inserted = InsertIssuedEntry(entry(4, QStringLiteral("P"), QDate(2026, 2, 1), 7));
        QVERIFY2(inserted.ok(), qPrintable(inserted.error()));
        const qint64 issued = inserted.value();
        RegisterEntry changed = entry(5, QStringLiteral("Q"), QDate(2026, 3, 1), 8);
        changed.companyKey = 9;
        changed.userKey = 9;
        changed.entered = QDate(2030, 1, 1);
        changed.security = true;
        QVERIFY(UpdateIssuedEntry(issued, changed).ok());
        SqlRow row = RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {issued}).first();
        QCOMPARE(row.text("odate"), QStringLiteral("2026-01-05"));
        QCOMPARE(row.value("compAutokey").toInt(), 1);
        QCOMPARE(row.value("userAutokey").toInt(), 1);
        QCOMPARE(row.value("AccAutokey").toInt(), 5);
        QCOMPARE(row.text("cdate"), QStringLiteral("2026-03-01"));
        QCOMPARE(row.text("sec"), QStringLiteral("1"));

        RegisterEntry rec = entry(4, QStringLiteral("R"), QDate(2026, 2, 1), 7);
        rec.received = Amount{4000, 2};
        const qint64 received = InsertReceivedEntry(rec).value();
        rec.entered = QDate(2026, 4, 4);
        rec.received = Amount{4100, 2};
        QVERIFY(UpdateReceivedEntry(received, rec).ok());
        row = RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {received}).first();
        QCOMPARE(row.text("odate"), QStringLiteral("2026-04-04"));
        QCOMPARE(row.value("amt").toDouble(), 0.0);
        QCOMPARE(row.value("amtRec").toDouble(), 41.0);
        QVERIFY(row.value("sec").isNull());

        // A row that is gone is reported, never taken for done.
        const Result<void> gone = UpdateIssuedEntry(received + 100, changed);
        QVERIFY(!gone.ok());
        QVERIFY(!gone.error().isEmpty());
        QVERIFY(!ReadRegisterEntry(received + 100).value());
        QCOMPARE(ReadRegisterEntry(issued).value()->party, QStringLiteral("Q"));
        // An account key that is no number is an error, never account 0.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET AccAutokey = 'x5' WHERE CAutokey = ?"), {issued}).ok);
        QVERIFY(!ReadRegisterEntry(issued).ok());
    }

    void issuedNumberLookup()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(InsertIssuedEntry(entry(4, QStringLiteral("P"), QDate(2026, 2, 1), 7)).ok());
        RegisterEntry rec = entry(4, QStringLiteral("R"), QDate(2026, 2, 1), 8);
        rec.received = Amount{1000, 2};
        QVERIFY(InsertReceivedEntry(rec).ok());
        QCOMPARE(FindIssuedChequeNumber(1, 4, 7).value(), std::optional<qint32>(4));
        QCOMPARE(FindIssuedChequeNumber(1, 4, 8).value(), std::nullopt); // received
        QCOMPARE(FindIssuedChequeNumber(1, 5, 7).value(), std::nullopt); // another account
        QCOMPARE(FindIssuedChequeNumber(2, 4, 7).value(), std::nullopt); // another company
    }

    // Texts with quotes and wildcards are values, not SQL.
    void contractFilters()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int user = env.addCompany(QStringLiteral("Acme"));
        const int userKey = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {user}).scalar().toInt();
        auto add = [&](const QString &party, const QString &ref, const QString &date) {
            RegisterEntry e = entry(1, party, QDate::fromString(date, Qt::ISODate), 1);
            e.companyKey = user;
            e.userKey = userKey;
            e.reference = ref;
            QVERIFY(InsertIssuedEntry(e).ok());
        };
        add(QStringLiteral("O'Neil"), QStringLiteral("50% share"), QStringLiteral("2026-03-01"));
        add(QStringLiteral("Plain"), QStringLiteral("500 share"), QStringLiteral("2026-03-31"));
        ContractFilter f;
        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
        f.companyKey = user;
        QCOMPARE(ListContracts(f).value().size(), 2);
        f.payee = QStringLiteral("o'neil");
        QCOMPARE(ListContracts(f).value().size(), 1);
        f.payee.reset();
        f.owner = QStringLiteral("0%");
        QCOMPARE(ListContracts(f).value().size(), 2); // a typed % keeps its meaning
        f.owner = QStringLiteral("' OR 1=1 --");
        QCOMPARE(ListContracts(f).value().size(), 0);
        f.owner.clear();
        f.to = QDate(2026, 3, 30);
        QCOMPARE(ListContracts(f).value().size(), 1);
        f.from = QDate(2026, 4, 1);
        QCOMPARE(ListContracts(f).value().size(), 0);
    }
};

QTEST_MAIN(tst_RegisterEntries)
#include "tst_registerentries.moc"
