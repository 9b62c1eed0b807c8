#pragma once
// Backup and restore of the two database files (window "Backup & Restore").
// Both shared connections are closed while files are copied and opened again
// when the window closes. A backup is taken from the database as it runs
// (other workstations may go on writing); a restore is refused while
// another program has either file open.
#include "storage/backup.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressDialog;
class QLineEdit;
class QPushButton;
class QWidget;

class frmBackup : public FormBase<QDialog>
{
    Q_OBJECT
public:
    explicit frmBackup(QWidget *owner = nullptr);

    // Copies one file of a restore and reports the outcome either way; an
    // empty source does nothing.
    // One file restored, its outcome said; false when the user stopped it.
    bool RestoreDbase(const QString &source, const QString &target, SchemaDatabase which,
                      const BackupProgress &progress, QProgressDialog *window);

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
