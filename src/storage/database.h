#pragma once
// Where the two databases live and the two shared connections to them.
#include "base/paths.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

inline constexpr const char *MainConnectionName = "MainConnection";
inline constexpr const char *ImageConnectionName = "ImageConnection";

// The items of database.dat as the file holds them (commas or line ends
// separate items; a quoted item keeps its commas). Exposed for tests.
QStringList ReadDatFileItems(const QString &fileName, bool *readError = nullptr);

// The folder part of a database path: everything up to and including the last '/'.
QString FolderOfPath(const QString &path);

// Full path of the main database; reads database.dat again at every call and
// sets DataFolder (and DataFolderFromFile when the file exists).
QString GetDatabasePath();
// Path of the image database beside the main one.
QString ImageDatabasePath();

// The shared connections (they exist closed until opened).
QSqlDatabase MainConnection();
QSqlDatabase ImageConnection();

// Open MainConnection / ImageConnection when closed; false and *error when
// the file cannot be opened (widgets/databasecheck.h tells the user).
bool OpenMainDatabase(QString *error = nullptr);
bool OpenImageDatabaseFile(QString *error = nullptr);
// Closes both shared connections (exit paths, backup and restore).
void CloseDatabases();

// Opens a private connection of its own on the main database file (upgrades,
// read-only report queries). Returns an invalid/closed database on failure.
QSqlDatabase OpenPrivateConnection(const QString &connectionName, bool readOnly = false,
                                   QString *error = nullptr);
void ClosePrivateConnection(const QString &connectionName);

// The database password that peers asking for one are given (SQLite itself
// has none); kept in the setting Settings/dbPassword.
QString DatabasePassword();

// True when the file exists and SQLite can read it as a database.
bool IsReadableDatabaseFile(const QString &path, QString *error = nullptr);

// Creates a new database file (owner-only permissions) holding every table
// of the given kind; fails when the file exists.
bool CreateDatabaseFile(const QString &path, bool imageDatabase, QString *error = nullptr);
