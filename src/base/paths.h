#pragma once
#include <QString>

// The program's name: window titles, the settings store, the keyring.
QString ProgramName();

// The program folder (where database.dat, LNG/ and Reports/ are looked for).
// Tests point it elsewhere.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);
