#pragma once
// Companies and their users (tblCompMain, tblLogin).
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Display names of the active companies, in the order the database gives them.
QStringList ActiveCompanyNames(QString *error = nullptr);
// Key of the company of that name (compared case-blind, active or not);
// none when no company has it or the lookup fails.
std::optional<qint32> CompanyKeyByName(const QString &name);
// Display name of the company with that key; empty when none.
QString CompanyDisplayName(qint32 key);

struct LoginUser
{
    qint64 key = 0;
    QString name;     // as stored
    QString userType; // "Admin" or "User"
};

// The first user (by key) of the company whose name matches case-blind and
// whose stored password hash matches the password; none otherwise.
std::optional<LoginUser> FindLoginUser(qint32 companyKey, const QString &userName, const QString &password);

// Adds a company with its first Admin user ADMIN in the open main database,
// in one transaction; returns the new company key, or 0 on failure.
qint32 CreateCompanyWithAdmin(const QString &displayName, const QString &adminPassword, QString *error = nullptr);
