#pragma once
// Small lookups shared by every screen that handles accounts or cheques:
// label <-> key, the account's bank name, caption and currency fraction, the
// last cheque number issued on an account.
#include <QString>
#include <QtGlobal>

// Key of the first account with this label; 0 when none.
qint32 GetAccountKey(const QString &label);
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
// Number of the newest issued cheque of the account; 0 when there is none,
// when it has no number, or when the lookup fails.
qint32 LastIssuedChequeNo(qint32 key);
