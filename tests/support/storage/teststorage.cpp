#include "teststorage.h"

#include "base/timers.h"
#include "storage/companies.h"
#include "storage/database.h"

TestEnvironment::TestEnvironment()
{
    CloseDatabases();
    // A stopped owner is made by leaving its lock file unlocked (or killing
    // the program that holds it): judged stopped at once here. The suites
    // that test the wait given to an unlocked file set it.
    SetTimerInterval(ProgramTimer::PrintOwnerUnlocked, 0);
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

OtherConnection::OtherConnection(const QString &name, const QString &options, const QString &path)
    : m_name(name)
    , m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name))
{
    m_db.setDatabaseName(path.isEmpty() ? GetDatabasePath() : path);
    if (!options.isEmpty())
        m_db.setConnectOptions(options);
    m_db.open();
}

OtherConnection::~OtherConnection()
{
    m_db.close();
    m_db = QSqlDatabase(); // no handle may be left when the connection is removed
    QSqlDatabase::removeDatabase(m_name);
}
