#pragma once
// Every file chooser of the program goes through this function, so tests can
// answer it instead of a user, as they answer message boxes (messages.h).
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct FileDialogRequest {
    QString title;
    QString folder;      // where the dialog starts
    QStringList filters; // "Spreadsheets (*.xlsx *.xls)", the first one selected
};

// The chosen path, or an empty text for Cancel.
using FileDialogAnswerer = std::function<QString(const FileDialogRequest &)>;

// Asks for an existing file to open (or asks the installed answerer);
// empty when the user cancelled.
QString AskOpenFileName(const QString &title, const QString &folder, const QStringList &filters,
                        QWidget *parent = nullptr);

// Installs (or with an empty function removes) the answerer used instead of the dialog.
void SetFileDialogAnswerer(FileDialogAnswerer answerer);
