#pragma once
// The first start on a machine: with neither database.dat nor Vellumo.mdb in
// the program folder, both databases are made (storage/firstrun.h), with the
// company "Default Company" and its first "Admin" user ADMIN, whose password
// is asked here.
#include "widgets/window.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;

// Asks for the first Admin password (typed twice, not empty).
class frmFirstRun : public FormBase<QDialog>
{
    Q_OBJECT
public:
    explicit frmFirstRun(QWidget *parent = nullptr);
    QString password() const;

public slots:
    void accept() override;

private:
    QLineEdit *m_pass1;
    QLineEdit *m_pass2;
    QLabel *m_error;
};

// Runs the whole first start when needed; false when the user cancelled or
// the files could not be made (the reason has been shown).
bool RunFirstRunIfNeeded();
