#pragma once
class QApplication;

// The program's start: first run, the main database, then the login window.
// Returns the process's exit code.
int RunEntry(QApplication &app);
