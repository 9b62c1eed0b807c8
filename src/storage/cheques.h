#pragma once
// The cheque register (tblChequeDet).
#include <QDate>
#include <QtGlobal>

// Cheques of the company dated from `from` to `to` (both included) whose user
// still exists, every status, issued and received; -1 when the query fails.
int CountDueCheques(const QDate &from, const QDate &to, qint32 companyKey);
