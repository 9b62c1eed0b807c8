#pragma once
// The accounts and their cheque layouts and options: tblAccount,
// tblBankDetails and tblBankSettings. Lookups answer with an empty value when
// nothing matches; reads that the caller must tell apart from "none" report
// their error.
//
// A stored layout or options row is read once and then applied by the cheque
// screen. A column without a value is left empty here, so applying it leaves
// the matching property as it was.
#include <QList>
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
struct BankSettings
{
    std::optional<QString> fontName, fontStyle, orient, subunit, amountAlign, ar, symbol, curname, block, ar1, ar2,
        logo, lng;
};

// The layout of the account; nothing when it has none (or the read fails).
std::optional<ChequeLayout> ReadChequeLayout(qint32 accountKey);
// The options of the account; nothing when it has no options row.
std::optional<BankSettings> ReadAccountOptions(qint32 accountKey);
// The account's currency fraction ("100" or "1000") by its key; nothing when
// it has no options row or the read fails.
std::optional<QString> ReadAccountFraction(qint32 accountKey);
// Gives a new account its options row, copied from the template row (key 1)
// with the fixed start values; returns false (adding nothing) without a
// template row or when the write fails.
bool CopyTemplateOptions(qint32 accountKey, QString *error = nullptr);

// Key of the first account with this label; 0 when none (or, with *error
// set, when the lookup failed).
qint32 GetAccountKey(const QString &label, QString *error = nullptr);
// Label of the account with this key; empty when none.
QString GetAccountName(qint32 key);
// "<bank> (<account number>)", or "Not Found" when no account has the label.
QString GetBankAccountCaption(const QString &label);
// The same caption for an account known by its key.
QString GetAccountCaption(qint32 key);
// The bank name, or the key in decimal when the name is empty or the key unknown.
QString GetAccountBankName(qint32 key);
// The account's currency fraction ("100" or "1000"); empty when it has no options row.
QString GetAccountFraction(const QString &label);

// An active account of a company that has a cheque layout.
struct LaidOutAccount
{
    QString label; // AccBank
    qint32 key = 0;
};
// The company's active accounts with a layout, by label; empty when the read fails.
QList<LaidOutAccount> ActiveLaidOutAccounts(qint32 companyKey);

// The date format (orient) stored in the account's options; empty when the
// account has none, has no options row, or the lookup fails.
QString AccountDateFormat(qint32 accountKey);
// Stores the date format in the account's options row. An account without
// one is left alone and counts as done; false (with the reason) only when
// the database fails.
bool StoreAccountDateFormat(qint32 accountKey, const QString &format, QString *error = nullptr);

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
enum class LayoutSaved { Failed, Inserted, Updated };
// Stores the account's layout: updates its row, or on its first save inserts
// the row and gives the account its options row copied from the template row
// (when it has none and the template exists), in one transaction.
LayoutSaved SaveDesignedLayout(qint32 accountKey, const DesignedLayout &layout, QString *error = nullptr);

// The five font sizes of a layout row.
enum class LayoutFont { Amount, Figures, Ref, Date, Pay };
// Column of tblBankDetails that holds the size; the designer's own names
// ("fontamount", "fontfigurs", "fontRef", "fontDate", "fontPay") map onto it.
QString LayoutFontColumn(LayoutFont font);
std::optional<LayoutFont> LayoutFontByColumn(const QString &column);
// Stores one font size in the account's layout row; false (with the reason)
// when the account has no row or the write fails.
bool StoreLayoutFontSize(qint32 accountKey, LayoutFont font, double size, QString *error = nullptr);

// The account register's own reads and writes (the account list and editor).

// What the editor writes of an account; the label is formed from it.
struct AccountEntry
{
    qint32 companyKey = 0;
    QString bankCode; // stored upper-cased
    QString bank;
    QString accNo;
    bool active = true;
};

// The label of an account: the upper-cased bank code, "-", the number as typed.
QString AccountLabel(const QString &bankCode, const QString &accNo);

// One account as the list shows it.
struct AccountRow
{
    qint32 key = 0;
    QString bankCode, bank, accNo, label;
    bool active = false; // "1" stored
};
// The company's accounts ordered by bank code (then key), all or the active
// ones only, in one query; empty (with *error set) when the read fails.
QList<AccountRow> CompanyAccounts(qint32 companyKey, bool activeOnly, QString *error = nullptr);

// An account as the editor loads it, with its company.
struct AccountDetails
{
    qint32 key = 0;
    qint32 companyKey = 0;
    QString companyName, bankCode, bank, accNo;
    bool active = false;
};
// Nothing when the account or its company does not exist (or the read fails).
std::optional<AccountDetails> ReadAccountDetails(qint32 key);

// Adds the account, stamped with the user and the current date and time;
// returns its key, or 0 with the reason.
qint32 InsertAccount(const AccountEntry &entry, qint32 userKey, QString *error = nullptr);
// Rewrites the account, stamped with the user and today's date. False with
// the reason when the write fails; *found tells whether the row was there.
bool UpdateAccount(qint32 key, const AccountEntry &entry, qint32 userKey, bool *found = nullptr,
                   QString *error = nullptr);
// The whole options row as the settings dialog edits it (tblBankSettings).
// A column without a value reads as nothing; a value left out is not written.
struct AccountOptionsRow
{
    std::optional<QString> fontName, fontStyle, printerName, subunit, logo, amountAlign, lng, ar, arr, symbol,
        curname, block, ar1, ar2;
};
// The account's first options row; nothing when it has none or the read
// fails (*error then says why).
std::optional<AccountOptionsRow> ReadAccountOptionsRow(qint32 accountKey, QString *error = nullptr);
// Writes the given values into the account's first options row. An account
// without a row gets none: *found (when given) says whether there was one.
// False (with the reason) only when the database fails.
bool WriteAccountOptionsRow(qint32 accountKey, const AccountOptionsRow &row, bool *found = nullptr,
                            QString *error = nullptr);

// The two flags of the account's layout row (tblBankDetails) that the
// settings dialog keeps: `picture` (the cheque image) and `logo`.
enum class LayoutFlag { Picture, Logo };
// The flag's text in the account's first layout row; nothing when the account
// has no layout row, the column holds no value, or the read fails.
std::optional<QString> ReadLayoutFlag(qint32 accountKey, LayoutFlag flag);
// Stores the flag in the account's first layout row; an account without one
// counts as done. False (with the reason) only when the database fails.
bool StoreLayoutFlag(qint32 accountKey, LayoutFlag flag, const QString &value, QString *error = nullptr);
