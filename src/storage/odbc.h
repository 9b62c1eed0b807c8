#pragma once
// The ODBC data source "checkODBC" through which outside report tools read
// the main database. Here it is a user data source of unixODBC on the SQLite3
// driver (a system one needs root); the splash registers it at every start so
// it always names the current database file.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Request codes of the ODBC installer.
inline constexpr int OdbcAddDsn = 1;
inline constexpr int OdbcConfigDsn = 2;
inline constexpr int OdbcRemoveDsn = 3;
inline constexpr int OdbcAddSystemDsn = 4;
inline constexpr int OdbcConfigSystemDsn = 5;
inline constexpr int OdbcRemoveSystemDsn = 6;

// The driver of the data source, as odbcinst.ini names it.
inline constexpr const char *AccessDsnDriver = "SQLite3";

// The data source's attribute entries in their fixed order (no password among
// them); an empty user name becomes "Admin".
QStringList AccessDsnAttributes(const QString &dsnName, const QString &databasePath, const QString &user);
// The same entries as the installer takes them: each one ended by a NUL.
QByteArray AccessDsnAttributeBlock(const QString &dsnName, const QString &databasePath, const QString &user);

// Adds (request 1, 2, 4 or 5) or removes (3 or 6) the user data source. The
// fifth argument is not used. Returns whether the installer accepted it; the
// splash ignores the answer, a failure only shows when a report reads data.
bool RegisterAccessDsn(int request, const QString &dsnName, const QString &databasePath, const QString &user,
                       const QString &extra);
