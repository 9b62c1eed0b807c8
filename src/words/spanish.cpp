// Spanish words for the whole units, up to 999,999,999, followed by a currency name.

#include "words/amountwords.h"
#include "words/decimaltext.h"

#include <QList>

using namespace words;

namespace {

const qint64 largest = 999'999'999;

// Words of 0 to 100.
const QList<QString> &spanishWords()
{
    static const QList<QString> table = [] {
        QList<QString> t(101);
        const char *const first[] = {"",     "Un",    "Dos",  "Tres", "Cuatro", "Cinco",
                                     "Seis", "Siete", "Ocho", "Nueve", "Diez",  "Once",
                                     "Doce", "Trece", "Catorce", "Quince"};
        for (int i = 0; i <= 15; ++i)
            t[i] = QLatin1String(first[i]);
        for (int i = 16; i <= 19; ++i)
            t[i] = QStringLiteral("Dieci") + t[i - 10].toLower();
        t[20] = QStringLiteral("Veinte");
        for (int i = 21; i <= 29; ++i)
            t[i] = QStringLiteral("Veinti") + t[i - 20].toLower();
        const char *const tens[] = {"Treinta", "Cuarenta", "Cincuenta", "Sesenta",
                                    "Setenta", "Ochenta", "Noventa"};
        for (int d = 3; d <= 9; ++d) {
            t[d * 10] = QLatin1String(tens[d - 3]);
            for (int u = 1; u <= 9; ++u)
                t[d * 10 + u] = t[d * 10] + QStringLiteral(" y ") + t[u];
        }
        t[100] = QStringLiteral("Cien");
        return t;
    }();
    return table;
}

QString twoDigitWords(qint64 n)
{
    return spanishWords()[n % 100];
}

// Hundreds by their digit; 600 is "Seiscientos" in its correct spelling, as it stands on a
// legal amount.
QString hundredsWord(qint64 n)
{
    static const char *const hundreds[] = {"",           "Ciento",      "Doscientos",
                                           "Trescientos", "Cuatrocientos", "Quinientos",
                                           "Seiscientos", "Setecientos", "Ochocientos",
                                           "Novecientos"};
    const qint64 last = n % 1000;
    if (last == 100)
        return QStringLiteral("Cien");
    return QLatin1String(hundreds[last / 100]);
}

QString millionsWords(qint64 n)
{
    const qint64 m = n / 1'000'000;
    if (m == 1)
        return QStringLiteral("Un Millón");
    if (m == 100)
        return QStringLiteral("Cien Millones");
    QString part;
    if (m > 100)
        part = hundredsWord(m) + u' ';
    return part + twoDigitWords(m) + QStringLiteral(" Millones");
}

// The count of thousands keeps the millions in it: the tests for one and a hundred
// thousand are made on the whole count, the words on its last three digits.
QString thousandsWords(qint64 n)
{
    const qint64 t = n / 1000;
    if (t == 1)
        return QStringLiteral("Mil");
    if (t == 100)
        return QStringLiteral("Cien Mil");
    QString part;
    if (t > 100)
        part = hundredsWord(t) + u' ';
    if (t % 1000 == 0)
        return part;
    return part + twoDigitWords(t) + QStringLiteral(" Mil");
}

} // namespace

QString AmountInWordsSpanish(const QString &amount, const QString &currencyName)
{
    const auto parsed = parseDecimalText(amount);
    if (!parsed)
        return QString();
    // Held as the fixed-point currency type: four decimals; the fraction is then dropped.
    const DecimalText value = roundedTo(*parsed, 4);
    if (!value.negative && value.whole.size() > 9)
        return QStringLiteral("La cantidad es muy grande (>999999999.xx)");

    QString w;
    if (value.negative && !value.isZero()) {
        w = QStringLiteral("Cero");
    } else {
        const qint64 n = digitsValue(value.whole);
        Q_ASSERT(n <= largest);
        if (n >= 1'000'000)
            w += millionsWords(n) + u' ';
        if (n >= 1000)
            w += thousandsWords(n) + u' ';
        if (n > 100)
            w += hundredsWord(n) + u' ';
        if (n == 0)
            w = QStringLiteral("Cero");
        else if (n <= 100)
            w += spanishWords()[n];
        else
            w += twoDigitWords(n);
    }
    return w + u' ' + currencyName + QStringLiteral("  ");
}
