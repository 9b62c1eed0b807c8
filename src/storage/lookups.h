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
// Number of the newest issued cheque of the account that carries a number
// above 0 (a cheque recorded without a number stores 0 or none, and is passed
// over); 0 when there is none. A failed lookup also gives 0, with the reason
// in *error (empty on success), so it is never taken for "no cheque yet".
qint32 LastIssuedChequeNo(qint32 key, QString *error = nullptr);

