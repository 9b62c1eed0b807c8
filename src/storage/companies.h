#pragma once
// Companies and their users (tblCompMain, tblLogin).
#include "base/result.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Display names of the active companies, in the order the database gives them.
Result<QStringList> ActiveCompanyNames();
// Key of the company of that name (compared case-blind, active or not);
// none when no company has it or the lookup fails.
std::optional<qint32> CompanyKeyByName(const QString &name);
// Display name of the company with that key; empty when none.
QString CompanyDisplayName(qint32 key);

struct LoginUser
{
    qint32 key = 0;   // as every user key, and the session's
    QString name;     // as stored
    QString userType; // "Admin" or "User"
};

// The first user (by key) of the company whose name matches case-blind and
// whose stored password hash matches the password; none otherwise.
std::optional<LoginUser> FindLoginUser(qint32 companyKey, const QString &userName, const QString &password);

// Adds a company with its first Admin user ADMIN in the open main database,
// in one transaction; returns the new company key.
Result<qint32> CreateCompanyWithAdmin(const QString &displayName, const QString &adminPassword);

// The company register (the company list and editor).
struct CompanyRecord
{
    qint32 key = 0;
    QString displayName, address, phone, email, contactName, contactPhone;
    bool active = false; // "1" stored
};
// Every company, active or not, in key order.
Result<QList<CompanyRecord>> AllCompanies();
// The company with that key; nothing when there is none.
std::optional<CompanyRecord> ReadCompany(qint32 key);
// Adds the company and its first login (the named Admin user with the
// password's hash) in one transaction; returns the new key.
Result<qint32> CreateCompany(const CompanyRecord &company, const QString &adminName, const QString &adminPassword);
// Rewrites the company's texts and active flag (not its key or fixed code);
// tells whether the row was there.
Result<bool> UpdateCompany(const CompanyRecord &company);

// The users of a company (the user window and the password change).
struct UserRecord
{
    qint32 key = 0;
    QString name;
    QString userType;
};
// The company's users in key order, and the names of those left out because
// their stored key does not fit a user key (past 32 bits).
struct CompanyUserList
{
    QList<UserRecord> users;
    QStringList leftOut;
};
Result<CompanyUserList> CompanyUsers(qint32 companyKey);
// The company's first user (by key) of that name, compared case-blind.
std::optional<UserRecord> FindCompanyUser(qint32 companyKey, const QString &name);
// The company's user with that key.
std::optional<UserRecord> ReadCompanyUser(qint32 companyKey, qint32 userKey);
// How many users of type "Admin" the company has.
int CountCompanyAdmins(qint32 companyKey);
// Adds a user (name upper-cased, password hashed); returns its key. All or
// nothing: a user whose new key would not fit a user key is not stored.
Result<qint32> AddCompanyUser(qint32 companyKey, const QString &name, const QString &password,
                              const QString &userType);
// Rewrites the user's name (upper-cased) and type, and its password only
// when one is given; tells whether the row was there.
Result<bool> UpdateCompanyUser(qint32 userKey, const QString &name, const std::optional<QString> &password,
                               const QString &userType);
// True when the register holds a cheque entered by a user of that name, in any company.
bool UserNameHasCheques(const QString &name);
// Removes the user with that key.
Result<void> DeleteCompanyUser(qint32 userKey);
// True when the user's stored password matches (case-blind, as the login).
bool CheckUserPassword(qint32 userKey, const QString &password);
// Stores the hash of the new password; an error when the row is gone or the write fails.
Result<void> SetUserPassword(qint32 userKey, const QString &password);
