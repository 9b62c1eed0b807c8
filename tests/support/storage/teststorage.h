#pragma once
// Test helpers of the storage level (no widgets): the private folders of
// testbase.h with the shared connections closed around each test, and
// databases made as the first run makes them.
#include "testbase.h"

#include <QSqlDatabase>
#include <QString>

// The private folders of TestFolders; closes the shared connections when
// made and when destroyed.
class TestEnvironment : public TestFolders
{
public:
    TestEnvironment();
    ~TestEnvironment();

    // Makes Vellumo.mdb and imData.mdb in the program folder (no rows but
    // the template row) and opens both connections.
    bool createDatabases();
    // Adds a company with an Admin user ADMIN (password "secret") and returns its key.
    int addCompany(const QString &name, const QString &password = QStringLiteral("secret"));
    // Both at once: the databases and one company; its key, 0 when either failed.
    int createWithCompany(const QString &name = QStringLiteral("Acme"));
};

// A second connection to a database file, as another program or workstation
// holds it. Closed and let go when it goes out of scope, also when a check
// fails halfway; queries on it must be finished or gone by then, so declare
// them after it.
class OtherConnection
{
public:
    // Opens `path` (the main database when empty) under `name`, with the
    // driver's connect options if any; isOpen() says whether that worked.
    explicit OtherConnection(const QString &name, const QString &options = QString(),
                             const QString &path = QString());
    ~OtherConnection();
    OtherConnection(const OtherConnection &) = delete;
    OtherConnection &operator=(const OtherConnection &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
