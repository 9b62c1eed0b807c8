#pragma once
// The options of the account shown on the cheque screen: read from its
// options row when the account is chosen, and from the settings when the
// screen comes to the front or is resized. The screen owns one value and
// hands it to composing and printing.
#include "base/state.h"

#include <QString>
#include <QtGlobal>

namespace cheque {

struct AccountOptions
{
    QString fraction;            // "100" or "1000"
    QString symbol;              // amount symbol
    QString currencyName;        // written before the words
    QString block;               // "1": the symbol after the figures too
    QString arabicCurrencyName;
    QString arabicSubunitName;
    QString wordsMode;           // "E" international, "A" Indian
    QString subunitName;         // the part below the unit
    bool decimalPoint = false;   // the amount is aligned on a decimal-point bar
    bool capitals = false;       // words in capitals
    bool runningBalance = false; // status line: running balance instead of day total
    bool twoLinePayee = false;   // the payee may run onto a second line
    bool showImage = false;      // the scanned cheque is drawn behind the fields
};

} // namespace cheque
