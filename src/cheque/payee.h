#pragma once
// The payee of a cheque: the company's payee list, the check whether a typed
// payee is known, saving a new one, and fitting the payee onto the payee box
// and its second line.

#include "cheque/composition.h"
#include "storage/dataaccess.h"

#include <QString>
#include <QStringList>

namespace cheque {

// The active payees of the company and those shared by all companies,
// sorted as the payee box lists them (letter case ignored).
QStringList ActivePayees(qint32 companyKey, QString *error = nullptr);

// True when the company itself has a payee of this name, active or not;
// payees shared by all companies do not count.
bool CompanyHasPayee(const QString &name, qint32 companyKey, QString *error = nullptr);

// Stores the payee exactly as typed, active, under the company.
SqlResult SavePayee(const QString &name, qint32 companyKey);

// The payee as it stood on its two lines.
struct PayeeLines {
    QString first;   // the payee box
    QString rest;    // the second payee line
};

// The whole payee to fit again: when the box and the second line still hold
// what the last fitting put there, the two are joined back together, so a
// second Words keeps the continuation; otherwise the box's text alone.
QString PayeeToFit(const QString &boxText, const QString &secondLine, const PayeeLines &lastFit);

// Fits a payee: with two lines, what fits the box's width stays in the box
// and the rest goes onto the second line, wrapped lines joined by one blank.
// With one line the payee stays whole and the second line is empty.
PayeeLines FitPayee(const QString &payee, bool twoLines, const MeasureText &measure,
                    double boxWidth);

} // namespace cheque
