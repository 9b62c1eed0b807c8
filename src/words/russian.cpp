// Russian words: the whole units with the currency's unit word in the form the number
// takes, then the kopeks as digits with their sub-unit word.

#include "words/amountwords.h"
#include "words/decimaltext.h"

using namespace words;

namespace {

// Indexed by 0 to 19. Index 10 is empty because ten is written from tensWords[1].
const char16_t *const unitWords[] = {
    u"", u"один ", u"два ", u"три ", u"четыре ", u"пять ", u"шесть ", u"семь ", u"восемь ",
    u"девять ", u"", u"одиннадцать ", u"двенадцать ", u"тринадцать ", u"четырнадцать ",
    u"пятнадцать ", u"шестнадцать ", u"семнадцать ", u"восемнадцать ", u"девятнадцать "};
const char16_t *const tensWords[] = {
    u"", u"десять ", u"двадцать ", u"тридцать ", u"сорок ", u"пятьдесят ", u"шестьдесят ",
    u"семьдесят ", u"восемьдесят ", u"девяносто "};
const char16_t *const hundredsWords[] = {
    u"", u"сто ", u"двести ", u"триста ", u"четыреста ", u"пятьсот ", u"шестьсот ",
    u"семьсот ", u"восемьсот ", u"девятьсот "};

// Forms for one, for two to four, and for many.
struct Forms {
    QString one, few, many;
    // Picks the form by the last two digits. For example, 1 and 21 take one, 2 to 4 and 22 take
    // few, and 0, 5 to 20 and 25 take many.
    const QString &byLastDigits(int lastTwo) const
    {
        const int u = lastTwo % 10;
        if ((lastTwo >= 11 && lastTwo <= 19) || u == 0 || u >= 5)
            return many;
        return u == 1 ? one : few;
    }
};

// Indexed by group: 0 milliards, 1 millions, 2 thousands. The units group (3) has no scale word.
const Forms scaleForms[] = {
    {QStringLiteral("миллиард "), QStringLiteral("миллиарда "), QStringLiteral("миллиардов ")},
    {QStringLiteral("миллион "), QStringLiteral("миллиона "), QStringLiteral("миллионов ")},
    {QStringLiteral("тысяча "), QStringLiteral("тысячи "), QStringLiteral("тысяч ")},
};

struct Currency {
    // A lower-case fragment searched for in the lower-cased currency name.
    const char16_t *piece;
    Forms unit, subunit;
};
const Currency currencies[] = {
    {u"руб", {QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей")},
     {QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек")}},
    {u"дол", {QStringLiteral("доллар"), QStringLiteral("доллара"), QStringLiteral("долларов")},
     {QStringLiteral("цент"), QStringLiteral("цента"), QStringLiteral("центов")}},
    {u"евр", {QStringLiteral("евро"), QStringLiteral("евро"), QStringLiteral("евро")},
     {QStringLiteral("цент"), QStringLiteral("цента"), QStringLiteral("центов")}},
    {u"грив", {QStringLiteral("гривна"), QStringLiteral("гривны"), QStringLiteral("гривен")},
     {QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек")}},
};

// Unit and sub-unit forms for the name: a known currency by a piece of its name,
// nothing for an empty name, else the name itself with hundredths.
std::pair<Forms, Forms> currencyForms(const QString &name)
{
    const QString lower = name.toLower();
    // The table is searched in order and the first fragment found wins.
    for (const Currency &currency : currencies)
        if (lower.contains(QString::fromUtf16(currency.piece)))
            return {currency.unit, currency.subunit};
    // An empty name gets default forms, whose words are empty, so no unit or sub-unit word is
    // written.
    if (name.isEmpty())
        return {};
    // Any other name is used unchanged for all three forms, with hundredths as the sub-unit.
    return {{name, name, name},
            {QStringLiteral("сотая"), QStringLiteral("сотых"), QStringLiteral("сотых")}};
}

// Reads the twelve digits as four groups of three. A zero group is skipped entirely, scale word
// included.
QString numberWords(const QString &twelveDigits)
{
    QString text;
    for (int group = 0; group < 4; ++group) {
        const int value = shortDigitsValue(QStringView(twelveDigits).mid(group * 3, 3));
        if (value == 0)
            continue;
        const int h = value / 100, t = value / 10 % 10, u = value % 10;
        const bool hasScale = group < 3;
        text += QString::fromUtf16(hundredsWords[h]);
        if (t == 1) {
            // For 10 to 19, ten comes from the tens table and eleven to nineteen from the units
            // table. The scale word then always takes the many form.
            text += u == 0 ? QString::fromUtf16(tensWords[1]) : QString::fromUtf16(unitWords[10 + u]);
            if (hasScale)
                text += scaleForms[group].many;
        } else {
            text += QString::fromUtf16(tensWords[t]);
            // Thousand is feminine, so one and two become "одна" and "две". For example, 21
            // thousands gives "двадцать одна тысяча ".
            if (group == 2 && u == 1)
                text += QStringLiteral("одна ");
            else if (group == 2 && u == 2)
                text += QStringLiteral("две ");
            else
                text += QString::fromUtf16(unitWords[u]);
            if (hasScale)
                text += scaleForms[group].byLastDigits(u);
        }
    }
    return text;
}

} // namespace

QString AmountInWordsRussian(const QString &amount, const QString &currencyName)
{
    const auto parsed = parseDecimalText(amount);
    // A negative amount gives an empty string unless it is zero.
    if (!parsed || (parsed->negative && !parsed->isZero()))
        return QString();
    const QString whole = parsed->whole;
    if (whole.size() > 12)
        return QString();
    // Kopeks: the hundredths rounded half to even; 99.5 and more make 100 and the
    // whole units stay as they are.
    const DecimalText cents = roundedTo({false, QStringLiteral("0"), parsed->fraction}, 2,
                                        Rounding::HalfEven);
    // A fraction that rounds up to a whole, such as "995", is written as 100 kopeks. Otherwise the
    // two rounded digits are used: "125" gives "12" and "135" gives "14".
    const QString kopeks = cents.whole == QLatin1String("1") ? QStringLiteral("100")
                                                             : cents.fractionDigits(2);

    const auto [unit, subunit] = currencyForms(currencyName);
    const QString twelve = padLeft(whole, 12);
    QString text = numberWords(twelve);
    // The unit word agrees with the last two whole digits. For example, 1001 takes "рубль" and
    // 1011 takes "рублей".
    text += unit.byLastDigits(shortDigitsValue(QStringView(twelve).right(2)));
    text += u' ' + kopeks + u' ';
    // Kopeks "10" to "19" and "100" take the many form. Others agree with their last digit: "21"
    // takes "копейка" and "00" takes "копеек".
    if (kopeks.startsWith(u'1'))
        text += subunit.many;
    else
        text += subunit.byLastDigits(kopeks.back().unicode() - u'0');
    // Only the first character is raised to upper case. With a zero whole part this is the unit
    // word itself, as in "Рублей 05 копеек".
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
