#pragma once
// Amount in words: one converter per language. Each is a pure function of its
// arguments (no state, no settings). Amounts come in as the text the cheque
// screen has cleaned: ASCII digits with an optional "." and decimals, never a
// binary floating-point value. Every blank of a result belongs to it: runs of
// two or more blanks are part of the words and callers compose around them
// unchanged. Unless said otherwise, a text that is not such a number gives an
// empty result.

#include <QString>

// Whole number only: digits, leading blanks/zeros and a final "." allowed ("1234." is 1234).
// Up to 15 digits; 16 or more give " ". Words have one blank at each end: " One Hundred Five ".
// Empty QString when the text holds no whole number (empty, letters, sign, fraction digits).
QString GetFigures(const QString &number);
// The same converter under its second name: same words for every argument.
QString EnglishNumberWords(const QString &number);

// Amount with fraction ("1234.56"), taken to four decimals; writes "Rupees ", lakh/crore words,
// the paise (first two decimals, the rest dropped) and " Only". Up to 922337203685477.5807.
// On a negative, bad or too large amount returns an empty QString and sets *error to the
// description the caller shows in its message box.
QString AmountInWordsIndian(const QString &amount, QString *error = nullptr);

// The account's options the Arabic converter writes with.
struct ArabicWordsOptions {
    QString currencySymbol;  // removed from the amount text wherever it stands
    QString currencyName;    // written as stored; empty: " درهم"
    QString subunitName;     // written as stored; empty: " فلس"
};
// Amount with fraction as the amount box shows it (symbol and "," allowed: "#1,234.50");
// fraction "1000": thousandths, anything else: hundredths (rounded to that first).
// Whole part up to 999,999,999,999. Writes currency, sub-unit and closing words itself.
QString AmountInWordsArabic(const QString &amount, const QString &fraction,
                            const ArabicWordsOptions &options);
// Whole number up to 999,999,999,999 in Arabic words; empty for 0 and above the limit.
QString NumberInWordsArabic(qint64 number);

// Amount with fraction ("1234.56"); writes the unit word for the currency named by
// `currencyName` (the header bar's Russian currency), then the kopeks as two digits and their
// word. Whole part up to 999,999,999,999; a negative or larger amount gives an empty QString.
QString AmountInWordsRussian(const QString &amount, const QString &currencyName);

// Integer part as digits ("1234"), up to 12 digits; 0 gives an empty text. A fraction, if
// given, is written after "And " as "... Cents ". Negative or larger: empty QString.
QString AmountInWordsFrench(const QString &amount);
QString AmountInWordsGerman(const QString &amount);

// Whole units as digits ("1234", a leading "-" gives "Menos "), up to 18 digits, then a blank
// and the plural name (the singular one after exactly 1); a fraction is written as
// "Cêntimos". 0 gives an empty text; larger amounts or bad text an empty QString.
QString AmountInWordsPortuguese(const QString &amount, const QString &pluralName,
                                const QString &singularName);

// Integer part as digits (a fraction is dropped), then a blank, the currency name and two
// blanks. 0 or negative gives "Cero"; above 999,999,999 the fixed message
// "La cantidad es muy grande (>999999999.xx)" alone. Bad text: empty QString.
QString AmountInWordsSpanish(const QString &amount, const QString &currencyName);
