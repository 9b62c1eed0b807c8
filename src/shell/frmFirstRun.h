#pragma once
// The first start on a machine: with neither database.dat nor Vellumo.mdb in
// the program folder, both databases are made, with the company
// "Default Company" and its first "Admin" user ADMIN, whose password is asked.
#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;

bool IsFirstRun();

// Makes both database files in the program folder with the default company
// and its Admin user holding the given password (hashed). On failure the
// files it made are removed again (an image database that was there stays)
// and *error says what went wrong.
bool CreateFirstRunDatabases(const QString &adminPassword, QString *error = nullptr);

// Adds a company with its first Admin user in the open main database;
// returns the new company key, or 0 on failure.
qint32 CreateCompanyWithAdmin(const QString &displayName, const QString &adminPassword, QString *error = nullptr);

// Asks for the first Admin password (typed twice, not empty).
class frmFirstRun : public QDialog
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
