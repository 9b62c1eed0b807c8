#pragma once
// What the upgrade window copies from an older program's database, apart
// from the windows: its designs and its register of one design, the copy of
// those cheques into an account's register, of its payee names into the
// company's payees, of one design's layout and options onto an account, and
// the same design published into the template library or a library template
// applied to an account. The old file is only read.
#include "storage/importrows.h"
#include "storage/layouts.h"
#include "storage/olddatabase.h"
#include "storage/templatelibrary.h"
#include "words/amount.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The old file's designs: `name` of each details row, in the file's order.
bool ReadDesignNames(OldDatabase &db, QStringList *names, QString *error = nullptr);

// One det row of the old register, its values by position.
struct OldCheque
{
    QVariant key;        // 0
    QVariant payee;      // 1
    QVariant entered;    // 2
    QVariant chequeDate; // 3
    QVariant amount;     // 4
    QVariant bank;       // 5
    QVariant reference;  // 6
    QVariant number;     // 8
};
// The det rows whose bank is the design (letter case ignored), in the file's order.
bool ReadOldRegister(OldDatabase &db, const QString &design, QList<OldCheque> *rows, QString *error = nullptr);

// The nine cells the upgrade window's grids show for a row: key, serial,
// payee, entry date, cheque date, bank, cheque number "000000", amount
// (two decimals, three where it has them), reference.
QStringList OldChequeCells(const OldCheque &row, int serial);

// An old amount exactly, in two decimals or in three where it has a third:
// more decimals are rounded to three. Nothing when it is no number, negative
// or cannot be stored exactly.
std::optional<Amount> OldAmount(const QVariant &value, QString *why = nullptr);
// An old date value (a stored date, or ISO text); nothing when empty or no date.
std::optional<QDate> OldDate(const QVariant &value);

// What a copy did: rows written, rows left out, and values left unwritten,
// each reason with its count.
struct CopyReport
{
    int copied = 0;
    int refusedRows = 0;
    QMap<QString, int> notes; // reason -> rows
    bool cancelled = false;
    QString error; // nothing was written
    bool ok() const { return error.isEmpty() && !cancelled; }
    // A few lines for the user.
    QString summary(const QString &what) const;
};

// The old cheques into the target account's register, in one transaction,
// but for those at the places `leaveOut` (counted as left out). Each amount
// is rounded once, half away from zero, to the account's decimals
// (target.places); the notes count the rows rounded.
CopyReport CopyOldCheques(const QList<OldCheque> &rows, const ImportTarget &target, const ImportProgress &progress = {},
                          const QList<int> &leaveOut = {});

// The old cheques (by their place in `rows`) whose numbers an issued cheque
// of the target account already holds; those the copy leaves out as already
// there are not among them.
Result<QList<HeldImportNumber>> OldChequeNumbersHeld(const QList<OldCheque> &rows, const ImportTarget &target);

// Copy Data's one question when some are: how many, the first few with the
// cheque holding each number, and what Yes, No and Cancel do.
QString HeldNumbersQuestion(const QList<HeldImportNumber> &held, const QString &accountLabel);
// The names of the old table company (position 0) as active payees of the
// company, in one transaction; rows without a name are left out.
CopyReport CopyOldPayees(OldDatabase &db, qint32 companyKey, const ImportProgress &progress = {});

// One old design: its details row and the width of that table, its Settings
// row (when it has one) and the width of that table.
struct OldDesign
{
    QVariantList details;
    int detailsWidth = 0;
    std::optional<QVariantList> settings;
    int settingsWidth = 0;
};
// The first design of that name; nothing (with *error empty) when the old
// file holds none, nothing with *error set when its tables cannot be read.
std::optional<OldDesign> ReadOldDesign(OldDatabase &db, const QString &design, QString *error = nullptr);

// The design as an account's layout and options (the label stands for the
// bank name of a design from a table without one).
LayoutCopy DesignLayoutCopy(const OldDesign &design, const QString &accountLabel);
// The design as a library template's positions 3..42 and 2..12 (the name
// as typed stands for the bank name of a design from a table without one).
QList<std::optional<QVariant>> DesignTemplateLayout(const OldDesign &design, const QString &templateName);
QList<std::optional<QVariant>> DesignTemplateOptions(const OldDesign &design);
// A library template as an account's layout and options.
LayoutCopy TemplateLayoutCopy(const LibraryTemplate &t);
