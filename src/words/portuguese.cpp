// Portuguese words: six groups of three digits with their scale words, "Menos " for a
// negative amount, a currency name in the singular or plural, and the cents.

#include "words/amountwords.h"
#include "words/decimaltext.h"

using namespace words;

namespace {

// Indexed by the value 0 to 19; index 0 is empty, so a remainder of zero adds nothing after a tens
// or hundreds word.
const char16_t *const unitWords[] = {
    u"", u"Um", u"Dois", u"Três", u"Quatro", u"Cinco", u"Seis", u"Sete", u"Oito", u"Nove",
    u"Dez", u"Onze", u"Doze", u"Treze", u"Catorze", u"Quinze", u"Dezasseis", u"Dezassete",
    u"Dezoito", u"Dezanove"};
const char16_t *const tensWords[] = {u"", u"", u"Vinte", u"Trinta", u"Quarenta",
                                     u"Cinquenta", u"Sessenta", u"Setenta", u"Oitenta",
                                     u"Noventa"};
// Indexed by the hundreds digit. "Cento" serves 101 to 199 only, since a group of exactly 100 is
// caught first and becomes "Cem".
const char16_t *const hundredsWords[] = {u"", u"Cento", u"Duzentos", u"Trezentos",
                                         u"Quatrocentos", u"Quinhentos", u"Seiscentos",
                                         u"Setecentos", u"Oitocentos", u"Novecentos"};
// By scale index: 0 units .. 5 the group of 10^15.
const char16_t *const singularScale[] = {u"", u" Mil", u" Milhão", u" Bilião", u" Trilião",
                                         u" Quatrilião"};
// "Mil" is the same in both forms. The higher scales take the plural whenever the group is not
// exactly 1.
const char16_t *const pluralScale[] = {u"", u" Mil", u" Milhões", u" Biliões", u" Triliões",
                                       u" Quatriliões"};

const QString andWord = QStringLiteral(" e ");

QString w(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Words of one group of three digits with its scale word; empty for 0. For example, g = 345 at
// scale 0 gives "Trezentos e Quarenta e Cinco", and g = 1 at scale 2 gives "Um Milhão".
QString groupWord(int g, int scale)
{
    if (g == 0)
        return QString();
    if (g == 1 && scale == 1)
        return w(singularScale[1]);  // " Mil" alone, with its blank
    if (g == 1)
        return QStringLiteral("Um") + w(singularScale[scale]);
    if (g == 100)
        return QStringLiteral("Cem") + w(pluralScale[scale]);
    QString word = w(hundredsWords[g / 100]);
    int r = g % 100;
    if (!word.isEmpty() && r != 0)
        word += andWord;
    if (r >= 20) {
        word += w(tensWords[r / 10]);
        r %= 10;
        if (!word.isEmpty() && r != 0)
            word += andWord;
    }
    return word + w(unitWords[r]) + w(pluralScale[scale]);
}

// Walks six groups from the 10^15 group down to the units and skips empty groups. Groups are
// joined by ", ", except that the units group takes " e " when it is under 100 or a whole hundred.
// For example, 2050 gives "Dois Mil e Cinquenta", and 2345 gives "Dois Mil, Trezentos e Quarenta e
// Cinco".
QString wholeWords(const QString &eighteenDigits)
{
    QString result;
    for (int group = 0; group < 6; ++group) {
        const int g = shortDigitsValue(QStringView(eighteenDigits).mid(group * 3, 3));
        const QString word = groupWord(g, 5 - group);
        if (word.isEmpty())
            continue;
        if (!result.isEmpty()) {
            const bool last = group == 5;
            result += last && (g < 100 || g % 100 == 0) ? andWord : QStringLiteral(", ");
        }
        result += word;
    }
    return result;
}

QString amountWords(const DecimalText &value, const QString &pluralName,
                    const QString &singularName)
{
    QString result = wholeWords(padLeft(value.whole, 18));
    // "Menos " and the currency name are added only when the whole part produced words. A zero
    // whole part therefore gets neither.
    if (!result.isEmpty()) {
        if (value.negative)
            result.prepend(QStringLiteral("Menos "));
        // The singular name is used only when the whole digits are exactly "1".
        result += u' ' + (value.whole == QLatin1String("1") ? singularName : pluralName);
    }
    // Cents: the whole part of (fraction x 100 + 0.1), taken on the decimal digits.
    const QString digits = value.fractionDigits(3);
    // For example, fraction "129" gives 12 + 1 = 13 cents, and "999" gives 100, which is written
    // "Cem Cêntimos".
    const int cents = shortDigitsValue(QStringView(digits).left(2)) + (digits[2] == u'9' ? 1 : 0);
    if (cents != 0) {
        // The cents are written by this same routine as a whole amount with an empty fraction and
        // no sign, using the cent names.
        const DecimalText c{false, QString::number(cents), QString()};
        if (!result.isEmpty())
            result += andWord;
        result += amountWords(c, QStringLiteral("Cêntimos"), QStringLiteral("Cêntimo"));
    }
    return result;
}

} // namespace

QString AmountInWordsPortuguese(const QString &amount, const QString &pluralName,
                                const QString &singularName)
{
    const auto value = parseDecimalText(amount);
    // More than 18 whole digits would not fit the six groups, so the result is an empty string.
    if (!value || value->whole.size() > 18)
        return QString();
    return amountWords(*value, pluralName, singularName);
}
