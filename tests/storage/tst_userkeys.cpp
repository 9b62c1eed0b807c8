// Users whose keys pass what 16 bits hold: the rows that Add to PDC, Save
// Received and Copy Data write in a user's name keep the whole key, so the
// register lists them with that user's name, as the rows of any other user.
#include "storage/batches.h"
#include "storage/dataaccess.h"
#include "storage/importrows.h"
#include "storage/registerquery.h"
#include "teststorage.h"

#include <QtTest>

#include <limits>

namespace {

enum class Road { AddToPdc, SaveReceived, CopyData };

const QDate kChequeDate(2025, 6, 30);
const QString kAccount = QStringLiteral("NB-100");

// A user of the company with that key and name.
bool addUser(qint32 company, qint32 key, const QString &name)
{
    return InsertRow(QStringLiteral("tblLogin"), {{QStringLiteral("UserAutokey"), key},
                                                  {QStringLiteral("compautokey"), company},
                                                  {QStringLiteral("username1"), name},
                                                  {QStringLiteral("userType"), QStringLiteral("User")},
                                                  {QStringLiteral("active"), QStringLiteral("Yes")}})
        .ok;
}

// One cheque to `party`, written by the road in the name of the user.
Result<void> writeCheque(Road road, qint32 company, qint32 user, const QString &party)
{
    const qint32 account = 4;
    if (road == Road::CopyData) {
        ImportedCheque c;
        c.party = party;
        c.entered = kChequeDate;
        c.chequeDate = kChequeDate;
        c.amount = Amount{25050, 2};
        c.number = 7;
        const ImportWrite w = AppendImportedCheques({c}, ImportTarget{account, kAccount, company, user});
        if (!w.ok())
            return Failure{w.error};
        return {};
    }
    BatchRecordHeader h;
    h.companyKey = company;
    h.accountKey = account;
    h.accountLabel = kAccount;
    h.userKey = user;
    BatchChequeRow c;
    c.party = party;
    c.chequeDate = kChequeDate;
    c.chequeNumber = 7;
    c.amount = Amount{25050, 2};
    if (road == Road::AddToPdc)
        return AddBatchToRegister(h, {c});
    const Result<SavedReceiptVoucher> saved = SaveReceiptVoucher(h, {1, VoucherNumbering::Typed, {}}, false, {c});
    if (!saved.ok())
        return Failure{saved.error()};
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Road)

class tst_UserKeys : public QObject
{
    Q_OBJECT
private slots:
    void listedUnderTheirUser_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<qint32>("userKey");
        const std::pair<const char *, Road> roads[] = {
            {"Add to PDC", Road::AddToPdc}, {"Save Received", Road::SaveReceived}, {"Copy Data", Road::CopyData}};
        for (const auto &[name, road] : roads) {
            QTest::addRow("%s, user 2", name) << road << qint32(2);
            QTest::addRow("%s, user 32768", name) << road << qint32(32768);
            QTest::addRow("%s, user 40001", name) << road << qint32(40001);
            // Cut to 16 bits this key would be 1, the company's ADMIN.
            QTest::addRow("%s, user 65537", name) << road << qint32(65537);
            QTest::addRow("%s, user 2147483647", name) << road << std::numeric_limits<qint32>::max();
        }
    }
    void listedUnderTheirUser()
    {
        QFETCH(Road, road);
        QFETCH(qint32, userKey);
        TestEnvironment env;
        const qint32 company = env.createWithCompany();
        QVERIFY(company > 0);
        const QString userName = QStringLiteral("CLERK%1").arg(userKey);
        QVERIFY(addUser(company, userKey, userName));

        const Result<void> written = writeCheque(road, company, userKey, QStringLiteral("Harbour Supplies"));
        QVERIFY2(written.ok(), qPrintable(written.error()));

        // The register's list of the cheque's day, all accounts and payees.
        RegisterFilter filter;
        filter.tab = RegisterTab::Interval;
        filter.companyKey = company;
        filter.from = filter.to = kChequeDate;
        const RegisterList list = RunRegisterQuery(filter);
        QVERIFY2(list.ok, qPrintable(list.error));
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows.first().party, QStringLiteral("Harbour Supplies"));
        QCOMPARE(list.rows.first().userName, userName);

        // The same list as the register window reads it, a page at a time.
        const RegisterIndex index = RunRegisterIndex(filter);
        QVERIFY2(index.ok, qPrintable(index.error));
        QCOMPARE(index.count(), 1);
        const Result<QList<RegisterRow>> page = ReadRegisterRows(index, 0, 10);
        QVERIFY2(page.ok(), qPrintable(page.error()));
        QCOMPARE(page.value().size(), 1);
        QCOMPARE(page.value().first().userName, userName);
        QCOMPARE(page.value().first().key, list.rows.first().key);

        // Stored under the whole key.
        QCOMPARE(RunSql(QStringLiteral("SELECT userAutokey FROM tblChequeDet")).scalar().toLongLong(), qint64(userKey));
    }
};

QTEST_GUILESS_MAIN(tst_UserKeys)
#include "tst_userkeys.moc"
