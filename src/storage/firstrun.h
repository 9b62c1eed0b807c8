#pragma once
// The first start on a machine: with neither database.dat nor Vellumo.mdb in
// the program folder, both databases are made, with the company
// "Default Company" and its first "Admin" user ADMIN.
#include <QString>

bool IsFirstRun();

// Makes both database files in the program folder with the default company
// and its Admin user holding the given password (hashed). On failure the
// files it made are removed again (an image database that was there stays)
// and *error says what went wrong.
bool CreateFirstRunDatabases(const QString &adminPassword, QString *error = nullptr);
