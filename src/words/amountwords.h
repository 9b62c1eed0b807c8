#pragma once
// Amount in words: one converter per language, each a pure function of its arguments (no
// state, no settings). Amounts come in as cleaned text: ASCII digits with an optional "." and
// decimals (never a binary floating-point value). Every blank of a result belongs to it: runs
// of two or more blanks are part of the words, and callers compose around them unchanged.
// A text that is not such a number, or lies past a converter's limit, gives an empty QString
// unless its line below says otherwise.

#include "base/result.h"

#include <QString>

// Whole units only ("1234", "05", "1234."), up to 15 digits (16+ give " "); result " One Hundred Five ".
QString GetFigures(const QString &number);
// The same converter under its second name: the same words as GetFigures for every argument.
QString EnglishNumberWords(const QString &number);

// Amount with fraction ("1234.56", up to 922337203685477.5807); writes "Rupees ", paise, " Only"; on failure says why.
Result<QString> AmountInWordsIndian(const QString &amount);

// The account's options the Arabic converter writes with.
struct ArabicWordsOptions {
    QString currencySymbol;  // removed from the amount text wherever it stands
    QString currencyName;    // written exactly as stored; empty: " درهم"
    QString subunitName;     // written exactly as stored; empty: " فلس"
};
// Amount with fraction as the amount box shows it ("#1,234.50"), whole part up to 12 digits; fraction "1000": thousandths, else hundredths.
QString AmountInWordsArabic(const QString &amount, const QString &fraction,
                            const ArabicWordsOptions &options);
// Whole number up to 999,999,999,999 in Arabic words; empty for 0 and past the limit.
QString NumberInWordsArabic(qint64 number);

// Amount with fraction ("1234.56"), whole part up to 12 digits; writes the unit word for `currencyName` and the kopeks itself.
QString AmountInWordsRussian(const QString &amount, const QString &currencyName);

// Whole units ("1234"), up to 12 digits; 0 gives an empty text (a fraction, if any, is written "And ... Cents ").
QString AmountInWordsFrench(const QString &amount);
// Whole units ("1234"), up to 12 digits; 0 gives an empty text (a fraction, if any, is written "And ... Cents ").
QString AmountInWordsGerman(const QString &amount);

// Whole units ("1234"; "-5" gives "Menos "), up to 18 digits, a blank, then the plural name (singular after 1); 0 gives "".
QString AmountInWordsPortuguese(const QString &amount, const QString &pluralName,
                                const QString &singularName);

// Whole units ("1234"; a fraction is dropped; 0 or less is "Cero"), then " " + name + "  "; past 999,999,999 a fixed message.
QString AmountInWordsSpanish(const QString &amount, const QString &currencyName);
