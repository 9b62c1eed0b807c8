// The payee list's reads and writes reach only the payees the company may
// see, its own and the shared ones: a key of another company's payee is
// neither read, nor changed (which would move it into this company), nor
// deleted. Failures come back as errors.
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/payees.h"
#include "teststorage.h"

#include <QtTest>

class tst_PayeeRows : public QObject
{
    Q_OBJECT
private slots:
    void onlyPayeesTheCompanySees_data()
    {
        QTest::addColumn<int>("owner"); // 0 shared, 1 this company, 2 another company
        QTest::addColumn<bool>("seen");
        QTest::newRow("own payee") << 1 << true;
        QTest::newRow("shared payee") << 0 << true;
        QTest::newRow("another company's payee") << 2 << false;
    }
    void onlyPayeesTheCompanySees()
    {
        QFETCH(int, owner);
        QFETCH(bool, seen);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Acme"));
        const int other = env.addCompany(QStringLiteral("Beta"));
        const int ownerKey = owner == 0 ? 0 : owner == 1 ? company : other;
        PayeeRow payee{0, ownerKey, QStringLiteral("O'Brien"), false};
        QString error;
        payee.key = AddPayee(payee, &error);
        QVERIFY2(payee.key > 0, qPrintable(error));

        const std::optional<PayeeRow> read = CompanyPayeeByKey(payee.key, company, &error);
        QCOMPARE(read.has_value(), seen);
        if (read) {
            QCOMPARE(read->companyKey, ownerKey);
            QCOMPARE(read->name, QStringLiteral("O'Brien"));
            QVERIFY(!read->active);
        }
        QCOMPARE(FindCompanyPayeeKey(QStringLiteral("o'brien"), company, &error), seen ? payee.key : 0);
        QCOMPARE(CompanyPayeeList(company, &error).size(), seen ? 1 : 0);

        bool written = true;
        QVERIFY(UpdateCompanyPayee({payee.key, company, QStringLiteral("Renamed"), true}, company, &written, &error));
        QCOMPARE(written, seen);
        const SqlRow stored = RunSql(QStringLiteral("SELECT compAutokey, partyname, active FROM tblPartyName")).first();
        QCOMPARE(stored.values(), seen ? (QVariantList{company, "Renamed", "1"}) : (QVariantList{other, "O'Brien", "0"}));

        QVERIFY(DeleteCompanyPayee(payee.key, company, &error));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt(), seen ? 0 : 1);
    }

    // The company's own payee comes before a shared one of the same name.
    void findPrefersTheCompanysOwn()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Acme"));
        AddPayee({0, 0, QStringLiteral("Twin"), true}, nullptr);
        const int own = AddPayee({0, company, QStringLiteral("TWIN"), true}, nullptr);
        QCOMPARE(FindCompanyPayeeKey(QStringLiteral("twin"), company, nullptr), own);
    }

    void failuresAreReported()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        CloseDatabases();
        QString error;
        QVERIFY(CompanyPayeeList(1, &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QCOMPARE(AddPayee({0, 1, QStringLiteral("X"), true}, &error), 0);
        QVERIFY(!error.isEmpty());
        const PayeeImportResult result = ImportPayeeNames({QStringLiteral("X")}, 1);
        QVERIFY(!result.ok());
        QCOMPARE(result.added, 0);
    }
};

QTEST_GUILESS_MAIN(tst_PayeeRows)
#include "tst_payeerows.moc"
