#pragma once
// Composing a cheque from stored values, without any window: the account's
// layout and options, the program's words and amount choices, and the
// cheque's own values (payee, date, amount, reference, number). Batch rows,
// register reprints and voucher cheques are composed here; what comes out is
// what the cheque screen composes for the same values, fitted and measured
// as the screen fits and measures them, so the paper is the same.
//
//   const auto account = ReadStoredAccount(key);       // once per print or run
//   const ComposeChoices choices = ReadComposeChoices(header);
//   const StoredComposition c = ComposeStoredCheque(**account.value(), choices, values);
#include "base/result.h"
#include "cheque/composition.h"
#include "printing/composedcheque.h"
#include "storage/layouts.h"
#include "words/amount.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <optional>

class QFont;

namespace cheque {

// The crossing stamp the A/C Payee menu chose (Settings/apy: A none, B
// "A/C Payee Only", C "A/C Payee / Non Negotiable").
enum class CrossingStamp { None, AccountPayee, NonNegotiable };
CrossingStamp ReadCrossingStamp();
QImage CrossingStampImage(CrossingStamp stamp);

// What composing reads of an account, read once when a print starts.
struct StoredAccount
{
    qint32 key = 0;
    QString label; // AccBank, as the register records it
    ChequeLayout layout;
    std::optional<AccountOptionsRow> options; // none: the account has no options row
    bool twoLinePayee = false;                // setting line2/<key> is 1
    int lineGap = 15;                         // setting height/<key>: twips between the payee lines
};

// The account's layout, options and payee-line settings; nothing when it has
// no layout; an error (a busy database named so) when a read fails.
Result<std::optional<StoredAccount>> ReadStoredAccount(qint32 accountKey);

// The program's choices a cheque is composed with, taken when a print starts.
struct ComposeChoices
{
    QString wordsLanguage;     // the header bar's words language
    QString interfaceLanguage; // some interface languages print the date in their own font
    QString dateFormat;        // the cheque date format, where the account names none
    QString russianCurrency;   // the header bar's Russian currency
    bool movePayeeRight = false;
    bool capitals = false;     // Settings/caps is 1
    CrossingStamp stamp = CrossingStamp::None;
    double dpiX = 96, dpiY = 96; // the screen's: the fields are fitted as they show there
};

// The header bar's two choices (false/empty when it is not open).
struct HeaderChoices
{
    bool movePayeeRight = false;
    QString russianCurrency;
};
ComposeChoices ReadComposeChoices(const HeaderChoices &header);
// The open header bar's choices (none open: the defaults).
HeaderChoices ReadHeaderChoices();

// The texts a screen shows, printed as they stand: the user may have
// corrected the words by hand, and lines left empty print empty. Fitting,
// padding and wrapping were done where they are shown.
struct ShownTexts
{
    QString payee, payeeLine2, wordsLine1, wordsLine2, figures;
};

// One cheque's own values.
struct StoredValues
{
    QString payee;
    QDate date;                          // invalid: today
    QString amount;                      // as typed or stored
    QString reference;
    std::optional<QString> chequeNumber; // none: the account's next number
    bool security = false;               // prints without a date
    bool crossed = true;                 // the chosen crossing stamp prints
    std::optional<ShownTexts> shown;     // none: texts composed from the values
};

struct StoredComposition
{
    std::optional<ComposedCheque> cheque; // none when the amount was refused
    QString refusal;                      // why the amount was refused
    QString converterError;               // the words converter's complaint; the cheque still prints
    Amount amount;                        // exact, at the account's places
    qint64 number = 0;                    // the cheque number as a number; 0 when none
};

// The decimal places of the account's amounts (its fraction: 2 or 3).
int StoredAccountPlaces(const StoredAccount &account);

// A field's font as the cheque carries it.
FieldFont FieldFontOf(const QFont &font);

StoredComposition ComposeStoredCheque(const StoredAccount &account, const ComposeChoices &choices,
                                      const StoredValues &values);

} // namespace cheque
