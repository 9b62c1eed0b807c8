#pragma once
class QApplication;

// Fonts the windows name, mapped onto fonts Debian installs.
void InstallFontSubstitutes();

// The program's start: first run, the main database, then the login window.
// Returns the process's exit code.
int RunEntry(QApplication &app);
