#pragma once
// Accounts and their options (tblAccount, tblBankSettings).
#include <QString>
#include <QtGlobal>

// The date format (orient) stored in the account's options; empty when the
// account has none, has no options row, or the lookup fails.
QString AccountDateFormat(qint32 accountKey);
// Stores the date format in the account's options row. An account without
// one is left alone and counts as done; false (with the reason) only when
// the database fails.
bool StoreAccountDateFormat(qint32 accountKey, const QString &format, QString *error = nullptr);
