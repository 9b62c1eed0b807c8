#pragma once
// The stored cheque layout and options of one account, read once and then
// applied to the cheque screen. A column without a value is left empty here,
// so applying it leaves the matching property as it was.
#include <QString>
#include <QtGlobal>
#include <optional>

struct TwipsRect
{
    std::optional<double> width, height, left, top;
};

// One tblBankDetails row (positions and sizes in twips, font sizes in points).
struct ChequeLayout
{
    std::optional<qint32> accountKey;
    std::optional<double> chequeWidth, chequeHeight;
    TwipsRect ref, date;
    std::optional<double> payWidth, payHeight, payLeft, payTop;
    TwipsRect words, amount, words2;
    std::optional<double> fontDate, fontPay, fontFigures, fontAmount, fontRef;
    std::optional<QString> cno;
    std::optional<double> stampLeft, stampTop;
    TwipsRect logo;
};

// One tblBankSettings row: the account's font and currency and wording options.
struct AccountOptions
{
    std::optional<QString> fontName, fontStyle, orient, subunit, amountAlign, ar, symbol, curname, block, ar1, ar2,
        logo, lng;
};

// The layout of the account; nothing when it has none (or the read fails).
std::optional<ChequeLayout> ReadChequeLayout(qint32 accountKey);
// The options of the account; nothing when it has no options row.
std::optional<AccountOptions> ReadAccountOptions(qint32 accountKey);
// Gives a new account its options row, copied from the template row (key 1)
// with the fixed start values; returns false (adding nothing) without a
// template row or when the write fails.
bool CopyTemplateOptions(qint32 accountKey, QString *error = nullptr);
