#pragma once
// Backup and restore of the two database files (window "Backup & Restore").
// Both shared connections are closed while files are copied and opened again
// when the window closes. A backup is taken from the database as it runs
// (other workstations may go on writing); a restore replaces both files or
// neither, and is refused while another program has either file open.
#include "storage/backup.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class frmBackup : public FormBase<QDialog>
{
    Q_OBJECT
public:
    explicit frmBackup(QWidget *owner = nullptr);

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
    QLabel *lbl7 = nullptr;  // the progress windows' wordings and Stop
    QLabel *lbl8 = nullptr;
    QLabel *lbl9 = nullptr;
    QLabel *lbl10 = nullptr;
    QLabel *lbl11 = nullptr; // a backup or restore stopped
    QLabel *lbl12 = nullptr;
    QWidget *Picture1 = nullptr;
    bool m_restored = false; // the files were replaced: brought up to date when the window closes
};

// Opener for the window list: a fresh window each time.
QWidget *OpenBackupWindow(QWidget *owner, FormShow how);
