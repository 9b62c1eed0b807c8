#pragma once
// Test helpers of the storage level (no widgets): the private folders of
// testbase.h with the shared connections closed around each test, and
// databases made as the first run makes them.
#include "testbase.h"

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
