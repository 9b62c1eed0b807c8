#pragma once
// Fitting the payee of a cheque onto the payee box and its second line.
// (The company's payee list is kept in storage/payees.h.)

#include "cheque/composition.h"

#include <QString>
#include <QStringList>

namespace cheque {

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
