#pragma once
// Backup and restore of the two database files (window "Backup & Restore").
// Both shared connections are closed while files are copied and opened again
// when the window closes.
#include "widgets/forms.h"
#include "storage/schema.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Copies a file through a temporary file beside the target and a rename, so
// the target is either the old file or a whole copy, never half written.
// Refuses to copy a file onto itself, however the two paths are spelt.
bool CopyFileSafely(const QString &source, const QString &target, QString *error);

// True when both paths name the same existing file or folder (canonical paths).
bool SamePath(const QString &a, const QString &b);

// The image database that goes with a main database file to restore from:
// the same name with "Vellumo.mdb" replaced by "imData.mdb" (exact case), in
// the same folder.
QString RestoreImageSource(const QString &mainSource);

// Puts a copy of `source` in place of `target` when `source` holds the
// tables of the given database. The file it replaces is kept beside it
// (`target` with ".before-restore") until the new file has been read back,
// and put back when that fails.
bool RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which, QString *error);

class frmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit frmBackup(QWidget *owner = nullptr);

    // Copies one file of a restore and reports the outcome either way; an
    // empty source does nothing.
    void RestoreDbase(const QString &source, const QString &target, SchemaDatabase which);

public slots:
    void backup();  // Command4
    void restore(); // Command3
    void done(int result) override;

private slots:
    void browseFolder(); // Command5
    void browseFile();   // Command2

private:
    QString message(QLabel *label) const;

    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *lbl4 = nullptr;
    QLabel *lbl5 = nullptr;
    QLabel *lbl6 = nullptr;
    QWidget *Picture1 = nullptr;
};

// Opener for the window list: a fresh window each time.
QWidget *OpenBackupWindow(QWidget *owner, FormShow how);
