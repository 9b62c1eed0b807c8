#pragma once
// The accounts (tblAccount): lookups by key and label, and the account
// register's own reads and writes. Lookups answer with an empty value when
// nothing matches; reads that the caller must tell apart from "none" report
// their error. An account's layout and options are in storage/layouts.h.
#include "base/result.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// The account's currency fraction ("100" or "1000") by its key; nothing when
// it has no options row or the read fails.
std::optional<QString> ReadAccountFraction(qint32 accountKey);

// Key of the first account with this label; 0 when none.
Result<qint32> GetAccountKey(const QString &label);
// Label of the account with this key; empty when none.
QString GetAccountName(qint32 key);
// "<bank> (<account number>)", or "Not Found" when no account has the label.
QString GetBankAccountCaption(const QString &label);
// The same caption for an account known by its key.
QString GetAccountCaption(qint32 key);
// The bank name, or the key in decimal when the name is empty or the key unknown.
QString GetAccountBankName(qint32 key);
// The account's currency fraction ("100" or "1000"); empty when it has no options row.
QString GetAccountFraction(const QString &label);

// An active account of a company that has a cheque layout.
struct LaidOutAccount
{
    QString label; // AccBank
    qint32 key = 0;
};
// The company's active accounts with a layout, by label; empty when the read fails.
QList<LaidOutAccount> ActiveLaidOutAccounts(qint32 companyKey);

// The account register's own reads and writes (the account list and editor).

// What the editor writes of an account; the label is formed from it.
struct AccountEntry
{
    qint32 companyKey = 0;
    QString bankCode; // stored upper-cased
    QString bank;
    QString accNo;
    bool active = true;
};

// The label of an account: the upper-cased bank code, "-", the number as typed.
QString AccountLabel(const QString &bankCode, const QString &accNo);

// One account as the list shows it.
struct AccountRow
{
    qint32 key = 0;
    QString bankCode, bank, accNo, label;
    bool active = false; // "1" stored
};
// The company's accounts ordered by bank code (then key), all or the active
// ones only, in one query.
Result<QList<AccountRow>> CompanyAccounts(qint32 companyKey, bool activeOnly);

// An account as the editor loads it, with its company.
struct AccountDetails
{
    qint32 key = 0;
    qint32 companyKey = 0;
    QString companyName, bankCode, bank, accNo;
    bool active = false;
};
// Nothing when the account or its company does not exist (or the read fails).
std::optional<AccountDetails> ReadAccountDetails(qint32 key);

// Adds the account, stamped with the user and the current date and time;
// returns its key.
Result<qint32> InsertAccount(const AccountEntry &entry, qint32 userKey);
// Rewrites the account, stamped with the user and today's date; tells
// whether the row was there.
Result<bool> UpdateAccount(qint32 key, const AccountEntry &entry, qint32 userKey);
