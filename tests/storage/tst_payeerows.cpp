// The payee list's reads and writes reach only the payees the company may
// see, its own and the shared ones: a key of another company's payee is
// neither read, nor changed (which would move it into this company), nor
// deleted. Failures come back as errors.
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/payees.h"
#include "teststorage.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <utility>
#include <QtTest>

namespace {
// Another workstation saving a payee: its write has begun and inserted the
// name, and commits a moment later.
class OtherWorkstation : public QThread
{
public:
    OtherWorkstation(QString path, QString name, int company)
        : m_path(std::move(path)), m_name(std::move(name)), m_company(company)
    {
    }
    QSemaphore inserted;

protected:
    void run() override
    {
        OtherConnection station(QStringLiteral("workstation2"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"), m_path);
        QSqlDatabase &db = station.db();
        QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        {
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, ?, '1')"));
            insert.addBindValue(m_company);
            insert.addBindValue(m_name);
            insert.exec();
        }
        inserted.release();
        msleep(300);
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    }

private:
    QString m_path, m_name;
    int m_company;
};
} // namespace

class tst_PayeeRows : public QObject
{
    Q_OBJECT
private slots:
    // The name limit counts characters: 255 emoji are a name of 255, and the
    // cheque screen's save keeps the editor's limit.
    void nameLimitInCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("255 letters") << QString(255, QLatin1Char('a')) << true;
        QTest::newRow("256 letters") << QString(256, QLatin1Char('a')) << false;
        QTest::newRow("255 emoji") << emoji.repeated(255) << true;
        QTest::newRow("256 emoji") << emoji.repeated(256) << false;
    }
    void nameLimitInCharacters()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        TestEnvironment env;
        const int company = env.createWithCompany();
        QVERIFY(company > 0);
        QCOMPARE(PayeeNameTooLong(name), !saved);
        const Result<void> r = SavePayee(name, company);
        QCOMPARE(r.ok(), saved);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ?"), {name}).scalar().toInt(),
                 saved ? 1 : 0);
    }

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
        const int company = env.createWithCompany();
        QVERIFY(company > 0);
        const int other = env.addCompany(QStringLiteral("Beta"));
        const int ownerKey = owner == 0 ? 0 : owner == 1 ? company : other;
        PayeeRow payee{0, ownerKey, QStringLiteral("O'Brien"), false};
        const Result<qint32> added = AddPayee(payee);
        QVERIFY2(added.ok(), qPrintable(added.error()));
        payee.key = added.value();
        QVERIFY(payee.key > 0);

        const std::optional<PayeeRow> read = CompanyPayeeByKey(payee.key, company).value();
        QCOMPARE(read.has_value(), seen);
        if (read) {
            QCOMPARE(read->companyKey, ownerKey);
            QCOMPARE(read->name, QStringLiteral("O'Brien"));
            QVERIFY(!read->active);
        }
        QCOMPARE(FindCompanyPayeeKey(QStringLiteral("o'brien"), company).value(), seen ? payee.key : 0);
        QCOMPARE(CompanyPayeeList(company).value().size(), seen ? 1 : 0);

        const Result<bool> written = UpdateCompanyPayee({payee.key, company, QStringLiteral("Renamed"), true}, company);
        QVERIFY(written.ok());
        QCOMPARE(written.value(), seen);
        const SqlRow stored = RunSql(QStringLiteral("SELECT compAutokey, partyname, active FROM tblPartyName")).first();
        QCOMPARE(stored.values(), seen ? (QVariantList{company, "Renamed", "1"}) : (QVariantList{other, "O'Brien", "0"}));

        QVERIFY(DeleteCompanyPayee(payee.key, company).ok());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt(), seen ? 0 : 1);
    }

    // The company's own payee comes before a shared one of the same name.
    void findPrefersTheCompanysOwn()
    {
        TestEnvironment env;
        const int company = env.createWithCompany();
        QVERIFY(company > 0);
        QVERIFY(AddPayee({0, 0, QStringLiteral("Twin"), true}).ok());
        const int own = AddPayee({0, company, QStringLiteral("TWIN"), true}).value();
        QCOMPARE(FindCompanyPayeeKey(QStringLiteral("twin"), company).value(), own);
    }

    void failuresAreReported()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        CloseDatabases();
        const Result<QList<PayeeRow>> list = CompanyPayeeList(1);
        QVERIFY(!list.ok());
        QVERIFY(!list.error().isEmpty());
        const Result<qint32> added = AddPayee({0, 1, QStringLiteral("X"), true});
        QVERIFY(!added.ok());
        QVERIFY(!added.error().isEmpty());
        const PayeeImportResult result = ImportPayeeNames({QStringLiteral("X")}, 1);
        QVERIFY(!result.ok());
        QCOMPARE(result.added, 0);
    }

    // The import tells its progress before the first entry, every step and
    // after the last; a stop at any of these stores nothing of the import.
    void importProgressAndStop_data()
    {
        QTest::addColumn<int>("stopAt"); // the progress call answered false; -1: none
        QTest::newRow("runs through") << -1;
        QTest::newRow("stopped before the first") << 0;
        QTest::newRow("stopped midway") << 2 * PayeeImportProgressStep;
        QTest::newRow("stopped after the last") << 2 * PayeeImportProgressStep + 3;
    }
    void importProgressAndStop()
    {
        QFETCH(int, stopAt);
        TestEnvironment env;
        const int company = env.createWithCompany();
        QVERIFY(company > 0);
        const int total = 2 * PayeeImportProgressStep + 3;
        QStringList names;
        for (int i = 0; i < total; ++i)
            names << (i == 1 ? QStringLiteral(" ") : QStringLiteral("Payee %1").arg(i));
        QList<int> calls;
        const PayeeImportResult result = ImportPayeeNames(names, company, [&](int done, int of) {
            if (of != total)
                qWarning("told %d entries", of);
            calls << done;
            return done != stopAt;
        });
        const QList<int> all{0, PayeeImportProgressStep, 2 * PayeeImportProgressStep, total};
        QCOMPARE(calls, stopAt < 0 ? all : all.mid(0, all.indexOf(stopAt) + 1));
        const int stored = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt();
        QCOMPARE(result.stopped, stopAt >= 0);
        QCOMPARE(result.ok(), stopAt < 0);
        QCOMPARE(result.added, stopAt < 0 ? total - 1 : 0);
        QCOMPARE(stored, result.added);
        // The connection is left without a transaction: the next write stands.
        QVERIFY(AddPayee({0, company, QStringLiteral("After"), true}).value() != 0);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt(), stored + 1);
    }

    // Two workstations saving the same new payee at once store it once: the
    // check and the insert are one write, which waits for the other's.
    void samePayeeFromTwoWorkstations_data()
    {
        QTest::addColumn<bool>("editor"); // the payee editor's add; else the cheque screen's save
        QTest::newRow("cheque screen") << false;
        QTest::newRow("payee editor") << true;
    }
    void samePayeeFromTwoWorkstations()
    {
        QFETCH(bool, editor);
        TestEnvironment env;
        const int company = env.createWithCompany();
        QVERIFY(company > 0);
        OtherWorkstation other(GetDatabasePath(), QStringLiteral("Harbour Supplies"), company);
        other.start();
        const auto join = qScopeGuard([&other] { other.wait(); });
        other.inserted.acquire();
        if (editor) {
            const Result<std::optional<qint32>> added =
                AddPayeeOnce({0, company, QStringLiteral("harbour supplies"), true}, company);
            QVERIFY2(added.ok(), qPrintable(added.error()));
            QVERIFY(!added.value()); // taken
        } else {
            const Result<void> saved = SavePayee(QStringLiteral("Harbour Supplies"), company);
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }
        other.wait();
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName WHERE partyname = ?"),
                        {QStringLiteral("Harbour Supplies")}).scalar().toInt(), 1);
        // A name nobody has is stored.
        const Result<std::optional<qint32>> added = AddPayeeOnce({0, company, QStringLiteral("New Name"), true}, company);
        QVERIFY(added.ok());
        QVERIFY(added.value()); // not taken
        QVERIFY(*added.value() > 0);
    }
};

QTEST_GUILESS_MAIN(tst_PayeeRows)
#include "tst_payeerows.moc"
