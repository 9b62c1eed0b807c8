#pragma once
#include <QString>

// Registers the report runner's ODBC data source for the database file.
bool RegisterAccessDsn(int request, const QString &dsnName, const QString &databasePath, const QString &user,
                       const QString &extra);
