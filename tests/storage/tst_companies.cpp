/*
 * Tests company lookup and user login against fresh databases made by a TestEnvironment. Names
 * resolve to keys and display names, and the list of active names leaves out companies whose
 * active flag is 0. FindLoginUser matches a user only inside the chosen company. Each test builds
 * its own databases, so nothing carries over between rows.
 */
#include "storage/companies.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "teststorage.h"

#include <QtTest>

class tst_Companies : public QObject
{
    Q_OBJECT
private slots:
    // Names compare case-blind as the login needs; an inactive company is
    // found by name but not listed.
    void companiesByName()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int acme = env.addCompany(QStringLiteral("Acme"));
        const int old = env.addCompany(QStringLiteral("Old Co"));
        // Clearing the active flag straight in tblCompMain lets the test show a difference: the
        // name list filters on it, while the key lookup does not.
        QVERIFY(UpdateRows(QStringLiteral("tblCompMain"), {{QStringLiteral("active"), QStringLiteral("0")}},
                           QStringLiteral("compAutokey = ?"), {old})
                    .ok);
        QCOMPARE(ActiveCompanyNames().value(), QStringList{QStringLiteral("Acme")});
        QCOMPARE(CompanyKeyByName(QStringLiteral("ACME")), std::optional<qint32>(acme));
        QCOMPARE(CompanyKeyByName(QStringLiteral("old co")), std::optional<qint32>(old));
        // A name holding a quote and SQL comment marks matches no company.
        QCOMPARE(CompanyKeyByName(QStringLiteral("Acme'; --")), std::nullopt);
        QCOMPARE(CompanyDisplayName(acme), QStringLiteral("Acme"));
        // An unknown key gives an empty name rather than a failure.
        QCOMPARE(CompanyDisplayName(4242), QString());
        // Once the databases are closed, the name list reports a failure with a message, while the
        // key lookup simply finds no key.
        CloseDatabases();
        const Result<QStringList> names = ActiveCompanyNames();
        QVERIFY(!names.ok());
        QVERIFY(!names.error().isEmpty());
        QCOMPARE(CompanyKeyByName(QStringLiteral("Acme")), std::nullopt);
    }

    void loginUser_data()
    {
        QTest::addColumn<QString>("company"); // whose user list is searched
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("found");
        // Only ADMIN with password secret under Acme should match, and the name and password match
        // in any case.
        QTest::newRow("as stored") << "Acme" << "ADMIN" << "secret" << true;
        QTest::newRow("name and password in any case") << "Acme" << "admin" << "SeCrEt" << true;
        QTest::newRow("wrong password") << "Acme" << "ADMIN" << "secre" << false;
        QTest::newRow("empty password") << "Acme" << "ADMIN" << "" << false;
        QTest::newRow("unknown user") << "Acme" << "BOB" << "secret" << false;
        QTest::newRow("other company's password") << "Beta" << "ADMIN" << "secret" << false;
    }

    void loginUser()
    {
        QFETCH(QString, company);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, found);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Both companies are added to the same databases, so a wrong-company row really searches
        // another company's users.
        const QHash<QString, int> keys{{QStringLiteral("Acme"), env.addCompany(QStringLiteral("Acme"))},
                                       {QStringLiteral("Beta"), env.addCompany(QStringLiteral("Beta"), QStringLiteral("other"))}};
        const std::optional<LoginUser> u = FindLoginUser(keys[company], user, password);
        QCOMPARE(u.has_value(), found);
        if (found) {
            QCOMPARE(u->name, QStringLiteral("ADMIN"));
            QCOMPARE(u->userType, QStringLiteral("Admin"));
            // The returned key must equal the first UserAutokey stored in tblLogin for that
            // company.
            QCOMPARE(u->key, RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {keys[company]})
                                 .scalar()
                                 .toInt());
        }
    }
};

QTEST_MAIN(tst_Companies)
#include "tst_companies.moc"
