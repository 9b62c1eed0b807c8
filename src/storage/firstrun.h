#pragma once
// The first start on a machine: with neither database.dat nor Vellumo.mdb in
// the program folder, both databases are made, with the company
// "Default Company" and its first "Admin" user ADMIN.
#include "base/result.h"

#include <QString>

bool IsFirstRun();

// Makes both database files in the program folder with the default company
// and its Admin user holding the given password (hashed). On failure the
// files it made are removed again (an image database that was there stays)
// and the error says what went wrong.
Result<void> CreateFirstRunDatabases(const QString &adminPassword);
