/*
 * Builds the shared sample cheque with fixed texts and twips rects; only the size comes from the
 * caller, and all fields share one font value.
 */
#include "samplecheque.h"

ComposedCheque SampleComposedCheque(double width, double height)
{
    ComposedCheque c;
    c.width = width;
    c.height = height;
    const FieldFont f{QStringLiteral("Arial"), 10, true, false};
    c.payee = {QStringLiteral("Harbour Supplies"), QRectF(2160, 1080, 6135, 285), f, Qt::AlignLeft};
    c.payeeLine2 = {QStringLiteral("Trading LLC"), QRectF(2280, 1320, 0, 0), f, Qt::AlignLeft};
    c.date = {QStringLiteral("14-12-2026"), QRectF(6720, 480, 1575, 285), f, Qt::AlignLeft};
    // The amount is the only field aligned right.
    c.amount = {QStringLiteral("**1,234 . 50**"), QRectF(6240, 2040, 1815, 285), f, Qt::AlignRight};
    c.wordsLine1 = {QStringLiteral("One Thousand"), QRectF(1560, 1920, 3855, 285), f, Qt::AlignLeft};
    c.wordsLine2 = {QStringLiteral("Only"), QRectF(1440, 2400, 3855, 285), f, Qt::AlignLeft};
    // The reference starts at the cheque's top edge (y 0).
    c.reference = {QStringLiteral("R-77"), QRectF(3000, 0, 1815, 285), f, Qt::AlignLeft};
    return c;
}
