/*
 * Splits a payee into a first line and a continuation by wrapping it to a measured width, and
 * joins the two back only while both still match the last split.
 */
#include "cheque/payee.h"

namespace cheque {

QString PayeeToFit(const QString &boxText, const QString &secondLine, const PayeeLines &lastFit)
{
    const QString box = boxText.trimmed();
    const QString rest = secondLine.trimmed();
    // An edited line no longer matches the last split, so the box text is taken as typed.
    if (rest.isEmpty() || box != lastFit.first.trimmed() || rest != lastFit.rest.trimmed())
        return boxText;
    return box.isEmpty() ? rest : box + u' ' + rest;
}

PayeeLines FitPayee(const QString &payee, bool twoLines, const MeasureText &measure,
                    double boxWidth)
{
    if (!twoLines)
        return {payee, QString()};
    const QStringList lines = WrapToWidth(payee, measure, boxWidth);
    PayeeLines out;
    out.first = lines.value(0);
    // Every line after the first goes into the continuation, joined by single spaces: lines "A",
    // "B", "C" give rest "B C".
    for (qsizetype i = 1; i < lines.size(); ++i)
        out.rest += (i > 1 ? QStringLiteral(" ") : QString()) + lines[i];
    return out;
}

} // namespace cheque
