#pragma once
// Every file or folder chooser of the program goes through these functions,
// so tests can answer them instead of a user, as they answer message boxes
// (messages.h), and so every one is the same safe dialog: Qt's own, which
// names the folder's files from their names alone. A dialog that guessed a
// file's type from its first bytes would open and close the database's log
// and shared memory in this process, and closing any descriptor of a file
// drops every lock SQLite holds on it.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct FileDialogRequest {
    enum Kind { OpenFile, SaveFile, Folder };
    QString title;
    QString folder;      // where the dialog starts: a folder, or a file (a path or a bare name) shown selected
    QStringList filters; // "Spreadsheets (*.xlsx *.xls)", the first one selected
    Kind kind = OpenFile;
};

// The chosen path, or an empty text for Cancel.
using FileDialogAnswerer = std::function<QString(const FileDialogRequest &)>;

// Asks for an existing file to open (or asks the installed answerer);
// empty when the user cancelled.
QString AskOpenFileName(const QString &title, const QString &folder, const QStringList &filters,
                        QWidget *parent = nullptr);
// Asks for a file to write, starting from `suggested` (a file name, or a
// path); empty when the user cancelled.
QString AskSaveFileName(const QString &title, const QString &suggested, const QStringList &filters,
                        QWidget *parent = nullptr);
// Asks for an existing folder; empty when the user cancelled.
QString AskExistingFolder(const QString &title, const QString &folder, QWidget *parent = nullptr);

// Makes every file dialog of the process safe, also those Qt opens by
// itself (the print dialog's chooser of a file to print to): never the
// desktop's native dialog, and each one naming files from their names alone
// from before it is first shown. Called once, after the application is made.
void GuardAllFileDialogs();

// Installs (or with an empty function removes) the answerer used instead of the dialog.
void SetFileDialogAnswerer(FileDialogAnswerer answerer);
