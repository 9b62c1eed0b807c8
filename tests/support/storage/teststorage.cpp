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
    if (!CreateDatabaseFile(path(QStringLiteral("Vellumo.mdb")), false)
        || !CreateDatabaseFile(path(QStringLiteral("imData.mdb")), true))
        return false;
    return OpenMainDatabase() && OpenImageDatabaseFile() && MainConnection().isOpen() && ImageConnection().isOpen();
}

int TestEnvironment::addCompany(const QString &name, const QString &password)
{
    return CreateCompanyWithAdmin(name, password);
}
