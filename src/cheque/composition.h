#pragma once
// Composing the amount of a cheque without any window: the typed amount is
// read as an exact decimal, rewritten as figures and written out in words on
// the two words lines. The window hands in how wide a text is drawn in the
// font of the field that will show it, so tests can measure with a fake.

#include "words/decimaltext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cheque {

// Drawn width of a text in twips, in the font of the field being filled.
using MeasureText = std::function<double(const QString &)>;

// What the composition reads of the account and of the header bar.
struct AmountOptions {
    QString fraction;          // "1000": three decimals; anything else: two
    QString symbol;            // amount symbol, stripped from typed text, written before the figures
    QString wordsLanguage;     // "Arabic", "English", "French", "German", "Portuguese", "Russian", "Spanish"
    QString wordsMode;         // "E" international, "A" Indian
    QString subunitName;       // name of the part below the unit
    bool capitals = false;     // words in capitals
    QString currencyName;      // written before the words
    QString block;             // "1": the symbol is written after the figures too
    QString russianCurrency;   // the Russian currency abbreviation
    QString arabicCurrencyName;
    QString arabicSubunitName;
};

int DecimalPlaces(const QString &fraction);

// Removes the thousands separators, the amount symbol and the spacing that
// decimal-point alignment puts around the point, so composed figures read back.
QString CleanAmountText(const QString &text, const QString &symbol);

struct AmountCheck {
    enum Outcome { Ok, NotANumber, Negative, Zero, TooLarge };
    Outcome outcome = NotANumber;
    words::DecimalText value;  // rounded to the account's decimals when Ok
    QString message;           // what to tell the user when not Ok
    bool ok() const { return outcome == Ok; }
};

// Reads the amount box as a decimal rounded half away from zero to the
// account's decimals. Refuses what no cheque can carry: no number, a negative
// or zero amount, or one past what the chosen words can write or the
// register can hold to the last decimal. Words, Save and Print all check with it.
AmountCheck CheckChequeAmount(const QString &typed, const AmountOptions &options);

// "0.00"/"0.000", or with `thousands` "0,000.00"/"0,000.000" (at least four
// whole digits, as that pattern asks).
QString FormatAmount(const words::DecimalText &value, int places, bool thousands);

// The figures as the amount box shows them: the symbol, then the amount with
// thousands separators above 999.99.
QString FiguresText(const words::DecimalText &value, const AmountOptions &options);

// The symbol written after the figures as well, dropping an all-zero fraction.
QString BlockFigures(const QString &figures, const QString &symbol);

// The amount box's figures as Words writes them: FiguresText, then the block
// step when the account asks for it. Print without Words writes these too.
QString AmountFigures(const words::DecimalText &value, const AmountOptions &options);

struct ComposedAmount {
    QString figures;        // the amount box after the block step
    QString firstLine;      // first words line
    QString secondLine;     // second words line
    QString subunitName;    // the sub-unit name as the composition leaves it
    QString converterError; // a converter's own failure, for the caller to show
};

// Figures and words for an amount that CheckChequeAmount accepted. The words
// are wrapped at `wordsWidth`, measured with `wordsMeasure`.
ComposedAmount ComposeAmount(const words::DecimalText &amount, const AmountOptions &options,
                             const MeasureText &wordsMeasure, double wordsWidth);

// The words text before wrapping (currency name, words, fraction, "Only" and
// the asterisks), or for Arabic the converter's words alone.
QString WordsText(const words::DecimalText &amount, const AmountOptions &options,
                  QString *converterError = nullptr);

// Spreads wrapped lines over the two words lines: the first line and a blank;
// every further line on the second, each with a blank either side.
std::pair<QString, QString> WordsLines(const QStringList &lines);

// WrapTextToWidth with the measure as its surface.
QStringList WrapToWidth(const QString &text, const MeasureText &measure, double width);

// Puts `pad` before the text while its width plus `margin` is short of
// `boxWidth`; stops as soon as a pad no longer widens the text.
QString PadBefore(const QString &text, QChar pad, double margin, double boxWidth,
                  const MeasureText &measure);

struct DecimalPointLayout {
    QString text;          // the amount box's new text
    bool showBar = false;  // the decimal-point bar is shown
    int barOffset = 0;     // twips from the box's left edge to the bar
};

// Aligns the figures on the decimal-point bar: the point is spaced out and
// the text pushed right until it ends 200 twips short of the box's edge.
DecimalPointLayout AlignOnDecimalPoint(const QString &figures, const MeasureText &measure,
                                       double boxWidth);

} // namespace cheque
