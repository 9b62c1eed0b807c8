#pragma once
// The payees, tblPartyName: the list the payee box offers, whether a company
// knows a payee, and saving a new one. Failures come back as errors.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The active payees of the company and those shared by all companies,
// sorted as the payee box lists them (letter case ignored).
QStringList ActivePayees(qint32 companyKey, QString *error = nullptr);

// True when the company itself has a payee of this name, active or not;
// payees shared by all companies do not count.
bool CompanyHasPayee(const QString &name, qint32 companyKey, QString *error = nullptr);

// Stores the payee exactly as typed, active, under the company.
// Returns false with *error set when nothing was written.
bool SavePayee(const QString &name, qint32 companyKey, QString *error = nullptr);
