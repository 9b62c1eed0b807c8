#include "teststorage.h"

#include "storage/companies.h"
#include "storage/database.h"

TestEnvironment::TestEnvironment()
{
    CloseDatabases();
}

TestEnvironment::~TestEnvironment()
{
    CloseDatabases();
}

bool TestEnvironment::createDatabases()
{
    if (!CreateDatabaseFile(path(QStringLiteral("Vellumo.mdb")), false).ok()
        || !CreateDatabaseFile(path(QStringLiteral("imData.mdb")), true).ok())
        return false;
    return OpenMainDatabase().ok() && OpenImageDatabaseFile().ok() && MainConnection().isOpen()
           && ImageConnection().isOpen();
}

int TestEnvironment::addCompany(const QString &name, const QString &password)
{
    return CreateCompanyWithAdmin(name, password).valueOr(0); // 0: no company was made
}

int TestEnvironment::createWithCompany(const QString &name)
{
    return createDatabases() ? addCompany(name) : 0;
}
