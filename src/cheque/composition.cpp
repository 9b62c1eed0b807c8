/*
 * Checks a typed cheque amount and turns an amount into the figures and the words printed for it,
 * following an account's AmountOptions. CheckChequeAmount cleans the typed text, parses it, rounds
 * it to the fraction's places, and applies first the register's refusals, then the limit of what
 * the words can write. ComposeAmount builds the figures through AmountFigures and the words
 * through WordsText, then splits the words into two lines with WrapToWidth and WordsLines.
 * AlignOnDecimalPoint places the figures in a box using a width function supplied by the caller.
 * The spaced point it inserts is turned back into "." by CleanAmountText.
 */
#include "cheque/composition.h"
#include "base/valuecodec.h"

#include "base/textwrap.h"
#include "storage/storedamount.h"
#include "words/amountwords.h"

namespace cheque {

using words::DecimalText;

namespace {

const QString kPointSpacing = QStringLiteral(" .      "); // a blank, the point, six blanks

bool isLanguage(const AmountOptions &o, const char *name)
{
    return o.wordsLanguage == QLatin1String(name);
}

// Whole digits the chosen words can write in full; past them the amount is refused.
int wholeDigitLimit(const AmountOptions &o)
{
    // English allows 14 whole digits with two places and mode "A", and 15 otherwise. Arabic,
    // French, German and Russian allow 12, Spanish 9, and any other language 15.
    const int places = DecimalPlaces(o.fraction);
    if (isLanguage(o, "English"))
        return places == 2 && o.wordsMode == QLatin1String("A") ? 14 : 15;
    if (isLanguage(o, "Arabic") || isLanguage(o, "French") || isLanguage(o, "German")
        || isLanguage(o, "Russian"))
        return 12;
    if (isLanguage(o, "Spanish"))
        return 9;
    return 15;
}

QString effectiveSubunit(const QString &subunit)
{
    // "Automatic" and "00/100" both become "Fils"; any other name is used as given.
    if (subunit == QLatin1String("Automatic") || subunit == QLatin1String("00/100"))
        return QStringLiteral("Fils");
    return subunit;
}

// Above 999.99 the figures take thousands separators, whatever the decimals.
bool aboveThousandsThreshold(const DecimalText &v)
{
    // A negative non-zero amount never takes separators. Otherwise, four or more whole digits do.
    // Below that, the value in thousandths must exceed 999990: 999.99 gives 999990 and takes none,
    // while 999.991 gives 999991 and takes them.
    if (v.negative && !v.isZero())
        return false;
    if (v.whole.size() > 3)
        return true;
    const qint64 thousandths = words::digitsValue(v.whole) * 1000 + words::digitsValue(v.fractionDigits(3));
    return thousandths > 999990;
}

} // namespace

int DecimalPlaces(const QString &fraction)
{
    return codec::FractionPlaces(fraction);
}

QString CleanAmountText(const QString &text, const QString &symbol)
{
    // Removes commas, then every occurrence of the symbol, then turns the spaced point back into
    // ".". For example, "#1,234 .      50" with "#" becomes "1234.50".
    QString t = text;
    t.remove(u',');
    if (!symbol.isEmpty())
        t.remove(symbol);
    t.replace(kPointSpacing, QStringLiteral("."));
    return t;
}

AmountCheck CheckChequeAmount(const QString &typed, const AmountOptions &options)
{
    AmountCheck check;
    const auto parsed = words::parseDecimalText(CleanAmountText(typed, options.symbol));
    if (!parsed) {
        check.outcome = AmountCheck::NotANumber;
        check.message = QStringLiteral("The amount is not a number. Type it with digits and a point, for example 1234.50");
        return check;
    }
    const int places = DecimalPlaces(options.fraction);
    // Rounded before the checks, so the limits apply to the amount that will be printed.
    const DecimalText value = words::roundedTo(*parsed, places);
    // The register's own refusals: negative, zero, past what it holds.
    const AmountRefusal refusal = RefuseStoredAmount(value, places);
    if (refusal == AmountRefusal::Negative || refusal == AmountRefusal::Zero) {
        check.outcome = refusal == AmountRefusal::Negative ? AmountCheck::Negative : AmountCheck::Zero;
        check.message = AmountRefusalMessage(refusal, places);
        return check;
    }
    const int limit = wholeDigitLimit(options);
    // The largest amount is limit nines, a point and places nines: English, two places and mode
    // "A" give 99999999999999.99.
    const DecimalText largest{false, QString(limit, u'9'), QString(places, u'9')};
    // Where the register holds fewer digits than the words write, its limit
    // is the one that counts: a cheque printed or saved must be recorded as written.
    if (ExceedsStoredAmount(largest, places) && refusal == AmountRefusal::TooLarge) {
        check.outcome = AmountCheck::TooLarge;
        check.message = AmountRefusalMessage(refusal, places);
        return check;
    }
    // For example, a 15-digit whole part under that limit of 14 is refused with a message quoting
    // the largest amount.
    if (value.whole.size() > limit) {
        check.outcome = AmountCheck::TooLarge;
        check.message = QStringLiteral("The amount is too large to be written in words; the largest amount is %1.")
                            .arg(FormatAmount(largest, places, true));
        return check;
    }
    check.outcome = AmountCheck::Ok;
    check.value = value;
    // An accepted value is always non-negative, and its fraction is rewritten through
    // fractionDigits(places).
    check.value.negative = false;
    check.value.fraction = value.fractionDigits(places);
    return check;
}

QString FormatAmount(const DecimalText &value, int places, bool thousands)
{
    const DecimalText r = words::roundedTo(value, places);
    // An empty whole part prints as "0". Commas go in every three digits from the right: "1234567"
    // becomes "1,234,567".
    QString whole = r.whole.isEmpty() ? QStringLiteral("0") : r.whole;
    if (thousands) {
        whole = words::padLeft(whole, 4);
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    // The sign is shown only for a non-zero negative amount, so a negative zero prints without
    // "-".
    const QString sign = r.negative && !r.isZero() ? QStringLiteral("-") : QString();
    return sign + whole + u'.' + r.fractionDigits(places);
}

QString FiguresText(const DecimalText &value, const AmountOptions &options)
{
    // The symbol comes first. For example, 1234.5 with two places and "#" gives "#1,234.50", while
    // 999.99 gives "#999.99" with no separator.
    return options.symbol
           + FormatAmount(value, DecimalPlaces(options.fraction), aboveThousandsThreshold(value));
}

QString BlockFigures(const QString &figures, const QString &symbol)
{
    QString t = figures;
    // Only a trailing ".00" or ".000" is cut, and the symbol is appended: "1,234.00" with "#"
    // becomes "1,234#".
    if (t.endsWith(QLatin1String(".00")))
        t.chop(3);
    else if (t.endsWith(QLatin1String(".000")))
        t.chop(4);
    return t + symbol;
}

QString AmountFigures(const DecimalText &value, const AmountOptions &options)
{
    const QString figures = FiguresText(words::roundedTo(value, DecimalPlaces(options.fraction)), options);
    if (options.block == QLatin1String("1") && !figures.isEmpty())
        return BlockFigures(figures, options.symbol);
    return figures;
}

QString WordsText(const DecimalText &amount, const AmountOptions &o, QString *converterError)
{
    const int places = DecimalPlaces(o.fraction);
    const DecimalText v = words::roundedTo(amount, places);
    // Arabic is handled entirely by its own converter from the figures text, so none of the
    // suffixes below apply.
    if (isLanguage(o, "Arabic"))
        return AmountInWordsArabic(FiguresText(v, o), o.fraction,
                                   {o.symbol, o.arabicCurrencyName, o.arabicSubunitName});

    const QString amountText = FormatAmount(v, places, false);
    const QString whole = v.whole;
    const bool indianMode = o.wordsMode == QLatin1String("A");
    QString w;
    if (isLanguage(o, "English")) {
        // English writes the whole part with GetFigures when there are three places or the mode is
        // "E", and uses the Indian converter for mode "A". Any other mode leaves the words empty.
        // The Indian converter's error, if any, goes to converterError.
        if (places == 3 || o.wordsMode == QLatin1String("E"))
            w = GetFigures(whole);
        else if (indianMode) {
            const Result<QString> indian = AmountInWordsIndian(amountText);
            if (converterError)
                *converterError = indian.error();
            w = indian.valueOr(QString());
        }
    } else if (isLanguage(o, "French")) {
        w = AmountInWordsFrench(whole);
    } else if (isLanguage(o, "German")) {
        w = AmountInWordsGerman(whole);
    } else if (isLanguage(o, "Portuguese")) {
        w = AmountInWordsPortuguese(whole, QString(), QString());
    } else if (isLanguage(o, "Spanish")) {
        w = AmountInWordsSpanish(whole, QString());
    } else if (isLanguage(o, "Russian")) {
        w = AmountInWordsRussian(amountText, o.russianCurrency);
    }

    const QString f = v.fractionDigits(places);
    const bool present = !f.isEmpty() && f != QString(places, u'0');
    const QString subunit = effectiveSubunit(o.subunitName);
    const bool english = isLanguage(o, "English");
    const bool russian = isLanguage(o, "Russian");
    QString c;
    // With two places, English outside mode "A" adds "and", the fraction in words and the subunit,
    // for example "and Fifty Fils Only ***". English, Russian and mode "A" add nothing when there
    // is a fraction, since their converters write it, and "***" when there is none. Other
    // languages add "-50/100 ***".
    if (places == 2) {
        if (english && !indianMode)
            c = present ? w + QStringLiteral("and ") + GetFigures(f) + subunit + QStringLiteral(" Only ***")
                        : w + QStringLiteral("Only ***");
        else if (english || russian || indianMode)
            c = present ? w : w + QStringLiteral("***");
        else
            c = present ? w + u'-' + f + QStringLiteral("/100 ***") : w + QStringLiteral("***");
    } else {
        // With three places, the same pattern applies, except that mode "A" no longer has its own
        // case and other languages write "/1000".
        if (english)
            c = present ? w + QStringLiteral("and ") + GetFigures(f) + subunit + QStringLiteral(" Only***")
                        : w + QStringLiteral("Only ***");
        else if (russian)
            c = present ? w : w + QStringLiteral("***");
        else
            c = present ? w + u'-' + f + QStringLiteral("/1000 ***") : w + QStringLiteral("***");
    }
    // The currency name goes before everything, it is upper-cased when capitals is set, and "****"
    // always closes the text.
    c = o.currencyName + c;
    if (o.capitals)
        c = c.toUpper();
    return c + QStringLiteral("****");
}

std::pair<QString, QString> WordsLines(const QStringList &lines)
{
    QString first, second;
    // The first wrapped line gets a trailing blank; all later lines are joined into the second,
    // each wrapped in blanks. ["a", "b", "c"] gives "a " and " b  c ", and an empty list gives two
    // empty strings.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0)
            first = lines[i] + u' ';
        else
            second += u' ' + lines[i] + u' ';
    }
    return {first, second};
}

ComposedAmount ComposeAmount(const DecimalText &amount, const AmountOptions &options,
                             const MeasureText &wordsMeasure, double wordsWidth)
{
    ComposedAmount out;
    // Rounded once here; the functions called below round to the same places again, which leaves
    // the value unchanged.
    const DecimalText v = words::roundedTo(amount, DecimalPlaces(options.fraction));
    out.figures = AmountFigures(v, options);
    out.subunitName = effectiveSubunit(options.subunitName);
    const QString text = WordsText(v, options, &out.converterError);
    std::tie(out.firstLine, out.secondLine) = WordsLines(WrapToWidth(text, wordsMeasure, wordsWidth));
    return out;
}

QStringList WrapToWidth(const QString &text, const MeasureText &measure, double width)
{
    // Adapts the caller's function to the TextMeasurer interface; it holds only a reference, which
    // lives for the call.
    struct Measurer : TextMeasurer {
        const MeasureText &m;
        explicit Measurer(const MeasureText &f) : m(f) {}
        double textWidth(const QString &t) const override { return m(t); }
    };
    return WrapTextToWidth(text, Measurer(measure), width);
}

QString PadBefore(const QString &text, QChar pad, double margin, double boxWidth,
                  const MeasureText &measure)
{
    QString t = text;
    double w = measure(t);
    // Adds pad characters in front until the text plus margin reaches the box width.
    while (w + margin < boxWidth) {
        const QString wider = pad + t;
        const double ww = measure(wider);
        if (ww <= w)
            break; // a pad that draws no wider would loop for ever
        t = wider;
        w = ww;
    }
    return t;
}

DecimalPointLayout AlignOnDecimalPoint(const QString &figures, const MeasureText &measure,
                                       double boxWidth)
{
    DecimalPointLayout out;
    QString u = figures;
    u.replace(QStringLiteral("."), kPointSpacing);
    // The figures are padded with blanks until they come within 200 of the box width.
    out.text = PadBefore(u, u' ', 200, boxWidth, measure);
    // The bar offset is the width of the text up to and including the point, rounded. Figures with
    // no point give p = 0: no bar is shown, and every blank, the padding included, is removed.
    const qsizetype p = out.text.indexOf(u'.') + 1;
    if (p > 0) {
        out.showBar = true;
        out.barOffset = qRound(measure(out.text.left(p)));
    } else {
        out.text.remove(u' ');
    }
    return out;
}

} // namespace cheque
