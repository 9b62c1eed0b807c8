#pragma once
// An account's cheque layout (tblBankDetails) and options (tblBankSettings).
// Reads answer with nothing when the account has no row.
//
// A stored layout or options row is read once and then applied by the cheque
// screen. A column without a value is left empty here, so applying it leaves
// the matching property as it was.
#include "base/result.h"
#include "storage/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <optional>

struct TwipsRect
{
    std::optional<double> width, height, left, top;
    bool operator==(const TwipsRect &) const = default;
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
    bool operator==(const ChequeLayout &) const = default;
};

// The layout of the account: nothing when it has none; a read that fails is
// an error, never taken for "none" (a busy database is named by
// DatabaseBusyText, so a print can say to try again).
Result<std::optional<ChequeLayout>> ReadAccountLayout(qint32 accountKey);
// The same for callers that only want a layout: nothing when it has none or
// the read fails.
std::optional<ChequeLayout> ReadChequeLayout(qint32 accountKey);

// What a read refused by another workstation's write says.
QString DatabaseBusyText();
// Whether a storage error is another connection holding the file (busy or
// locked past the wait), as opposed to a fault that trying again won't mend.
bool IsDatabaseBusyError(const QString &error);

// Gives a new account its options row, copied from the template row (key 1)
// with the fixed start values; false (adding nothing) without a template row.
Result<bool> CopyTemplateOptions(qint32 accountKey);

// The date format (orient) stored in the account's options; empty when the
// account has none, has no options row, or the lookup fails.
QString AccountDateFormat(qint32 accountKey);
// Stores the date format in the account's options row. An account without
// one is left alone and counts as done; an error only when the database
// fails.
Result<void> StoreAccountDateFormat(qint32 accountKey, const QString &format);

// A layout as the designer leaves it (twips). The font sizes are not part of
// it: a first save gives them 12, later saves keep what they hold.
struct DesignedLayout
{
    double chequeWidth = 0, chequeHeight = 0;
    TwipsRect ref, date, words, amount, words2;
    double payWidth = 0, payHeight = 0, payLeft = 0, payTop = 0;
    QString cno;
    double stampLeft = 0, stampTop = 0;
    TwipsRect logo;
};
enum class LayoutSaved { Inserted, Updated };
// Stores the account's layout: updates its row, or on its first save inserts
// the row and gives the account its options row copied from the template row
// (when it has none and the template exists), in one transaction.
Result<LayoutSaved> SaveDesignedLayout(qint32 accountKey, const DesignedLayout &layout);

// The five font sizes of a layout row.
enum class LayoutFont { Amount, Figures, Ref, Date, Pay };
// Column of tblBankDetails that holds the size; the designer's own names
// ("fontamount", "fontfigurs", "fontRef", "fontDate", "fontPay") map onto it.
QString LayoutFontColumn(LayoutFont font);
std::optional<LayoutFont> LayoutFontByColumn(const QString &column);
// Stores one font size in the account's layout row; an error when the
// account has no row or the write fails.
Result<void> StoreLayoutFontSize(qint32 accountKey, LayoutFont font, double size);

// The whole options row as the settings dialog edits it (tblBankSettings).
// A column without a value reads as nothing; a value left out is not written.
struct AccountOptionsRow
{
    std::optional<QString> fontName, fontStyle, orient, printerName, subunit, logo, amountAlign, lng, ar, arr,
        symbol, curname, block, ar1, ar2;
};
// The account's first options row; nothing when it has none.
Result<std::optional<AccountOptionsRow>> ReadAccountOptionsRow(qint32 accountKey);
// Writes the given values into the account's first options row. An account
// without a row gets none: the value says whether there was one. An error
// only when the database fails.
Result<bool> WriteAccountOptionsRow(qint32 accountKey, const AccountOptionsRow &row);

// The two flags of the account's layout row (tblBankDetails) that the
// settings dialog keeps: `picture` (the cheque image) and `logo`.
enum class LayoutFlag { Picture, Logo };
// The flag's text in the account's first layout row; nothing when the account
// has no layout row, the column holds no value, or the read fails.
std::optional<QString> ReadLayoutFlag(qint32 accountKey, LayoutFlag flag);
// Stores the flag in the account's first layout row; an account without one
// counts as done. An error only when the database fails.
Result<void> StoreLayoutFlag(qint32 accountKey, LayoutFlag flag, const QString &value);

// ---- A whole layout and options row copied in (an older program's design,
// a library template): the columns by position, as the tables declare them.

// Values for tblBankDetails positions 2..41 and tblBankSettings positions
// 2..12. An empty entry is a column not written: it keeps its value in an
// existing row and stays empty in a new one.
struct LayoutCopy
{
    static constexpr int FirstLayoutPosition = 2, LayoutCount = 40;
    static constexpr int FirstOptionPosition = 2, OptionCount = 11;
    QList<std::optional<QVariant>> layout = QList<std::optional<QVariant>>(LayoutCount);
    QList<std::optional<QVariant>> options = QList<std::optional<QVariant>>(OptionCount);
};

struct LayoutCopyResult
{
    bool ok = false;
    bool updated = false;        // the account had a layout row (else one was added)
    bool optionsAdded = false;   // the account had no options row and got one
    QStringList refused;         // values a column could not take, each with its column
    QString error;               // set when nothing was written
};

// The value as a column of that kind takes it (twips as numbers, whole
// numbers rounded, texts); nothing when it does not convert. Null stays null.
std::optional<QVariant> ValueForColumnType(const QVariant &value, ColumnType type);

// Writes the copy into the account's first layout row and first options row,
// adding either row where the account has none, in one transaction. Values
// are converted to each column's kind (twips, whole font sizes, texts); one
// that does not convert is left unwritten and named in `refused`.
LayoutCopyResult CopyLayoutIntoAccount(qint32 accountKey, const LayoutCopy &copy);
