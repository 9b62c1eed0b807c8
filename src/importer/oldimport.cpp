/*
 * Reads an older program's database through OldDatabase (design names, one design's register rows,
 * payee names, and one design's details and Settings rows) and turns them into what the current
 * storage takes. Columns are found by header name when one matches, otherwise by a fixed position.
 * Amounts pass through oldDecimal, are rounded to the places wanted and checked for exact storage.
 * Rows that lose a value are tallied in a CopyReport's notes by reason, and a copy that fails or
 * is stopped drops those notes. Design layouts and options are copied by moving old positions one
 * place up and filling fixed values where the old table is narrow.
 */
#include "importer/oldimport.h"
#include "base/valuecodec.h"

#include "base/state.h"
#include "storage/payees.h"
#include "storage/storedamount.h"
#include "words/decimaltext.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// Whether the call succeeded; its reason, when it failed, in *error.
bool succeeded(const Result<void> &r, QString *error)
{
    // error may be null; on success *error is left as it was.
    if (!r.ok() && error)
        *error = r.error();
    return r.ok();
}

// Headers are matched regardless of case; when none matches, the fixed fallback is used if the
// table has that many columns, else -1. For example, a det table of 8 columns with no bank header
// gives 5. A failed read of the headers also gives -1, with its reason.
int findColumn(OldDatabase &db, const QString &table, const QString &column, int fallback, QString *error)
{
    const Result<QStringList> read = db.columns(table);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return -1;
    }
    const QStringList &names = read.value();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return fallback < names.size() ? fallback : -1;
}

QVariant at(const QVariantList &row, int position)
{
    // Positions past the row's end read as a null QVariant, so a short row gives empty values
    // instead of an out-of-range read.
    return position >= 0 && position < row.size() ? row.at(position) : QVariant();
}

QString displayDate(const QVariant &v)
{
    if (const std::optional<QDate> d = OldDate(v))
        return d->toString(DateDisplayFormat.isEmpty() ? QStringLiteral("dd-MM-yyyy") : DateDisplayFormat);
    return v.isNull() ? QString() : v.toString();
}

QString decimalText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        // Fixed notation with the fewest digits that read back as the same double, so
        // parseDecimalText never meets an exponent.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        // As typed: the float's own shortest form, not its binary expansion,
        // which lies a fil off at three decimals (54321.99 as 54321.988).
        return ShortestFloatText(value.toFloat());
    default:
        return value.toString().trimmed();
    }
}

const QString kNoName = QStringLiteral("had no name and were left out");
const QString kNameTooLong = QStringLiteral("had a name longer than %1 characters and were left out");
const QString kNameNoText = QStringLiteral("had a name that is no text and were left out");

// A name is text: bytes, numbers or dates in the old column are no name,
// and neither is text carrying control characters or bytes that were no
// text where the old file stored them.
bool isNameText(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
    });
}

} // namespace

bool ReadDesignNames(OldDatabase &db, QStringList *names, QString *error)
{
    names->clear();
    // The name column by its header, else the first column; returning true from the scan goes on
    // over every row.
    const int column = findColumn(db, QStringLiteral("details"), QStringLiteral("name"), 0, error);
    if (column < 0)
        return false;
    return succeeded(db.scan(QStringLiteral("details"),
                             [&](const QVariantList &row) {
                                 names->append(at(row, column).toString());
                                 return true;
                             }),
                     error);
}

bool ReadOldRegister(OldDatabase &db, const QString &design, QList<OldCheque> *rows, QString *error)
{
    rows->clear();
    // A row belongs to the design when its bank column (by header, else position 5) equals the
    // design name regardless of case; the fields are then taken by fixed positions 0 to 6 and 8,
    // with 7 not read.
    const int bank = findColumn(db, QStringLiteral("det"), QStringLiteral("bank"), 5, error);
    if (bank < 0)
        return false;
    return succeeded(db.scan(QStringLiteral("det"),
                             [&](const QVariantList &r) {
                                 if (at(r, bank).toString().compare(design, Qt::CaseInsensitive) == 0)
                                     rows->append(OldCheque{at(r, 0), at(r, 1), at(r, 2), at(r, 3), at(r, 4), at(r, 5),
                                                            at(r, 6), at(r, 8)});
                                 return true;
                             }),
                     error);
}

std::optional<QDate> OldDate(const QVariant &value)
{
    // A QDateTime keeps only its date; other types go through the stored-date decoding, and an
    // invalid result counts as no date.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QDate d = codec::FromStoredDate(value);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

namespace {

// An old amount's own digits; nothing, with the reason in *why, when it is
// none, no number or negative.
std::optional<words::DecimalText> oldDecimal(const QVariant &value, QString *why)
{
    // Writes the reason when one is asked for and gives nothing, so each refusal is a single
    // return.
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::optional<words::DecimalText>();
    };
    if (value.isNull() || !value.isValid())
        return refuse(QStringLiteral("had no amount"));
    std::optional<words::DecimalText> d = words::parseDecimalText(decimalText(value));
    if (!d)
        return refuse(QStringLiteral("had an amount that is no number"));
    // A cheque is never written for less than nothing.
    if (d->negative && !d->isZero())
        return refuse(QStringLiteral("had a negative amount"));
    // Zeros at the end are no decimals of the amount: 12.3450 has three.
    while (d->fraction.endsWith(QLatin1Char('0')))
        d->fraction.chop(1);
    return d;
}

// The digits as an amount at `places`; nothing when it cannot be stored exactly.
std::optional<Amount> storableAmount(const words::DecimalText &d, int places, QString *why)
{
    const std::optional<Amount> amount = Amount::fromDecimal(d, places);
    // A failed conversion and a value past the stored limit are both reported with the same
    // reason.
    if (!amount || ExceedsStoredAmount(d, places)) {
        if (why)
            *why = QStringLiteral("had an amount too large to store exactly");
        return std::nullopt;
    }
    return amount;
}

} // namespace

std::optional<Amount> OldAmount(const QVariant &value, QString *why)
{
    std::optional<words::DecimalText> d = oldDecimal(value, why);
    if (!d)
        return std::nullopt;
    // More than three decimals are rounded to three: 12.3456 becomes 12.346, and 1.9996 becomes
    // 2.000, whose zeros the loop below drops.
    if (d->fraction.size() > 3)
        d = words::roundedTo(*d, 3);
    // A third decimal only where it is not 0: the rounding may have made it one.
    while (d->fraction.endsWith(QLatin1Char('0')))
        d->fraction.chop(1);
    // The places are the decimals left, but at least 2: 12.5 is stored at 2 places, 12.345 at 3.
    return storableAmount(*d, std::max<int>(2, int(d->fraction.size())), why);
}

QStringList OldChequeCells(const OldCheque &row, int serial)
{
    QString amount;
    // A readable amount shows as its stored text, one that fails shows its raw value, and a null
    // stays empty.
    if (const std::optional<Amount> a = OldAmount(row.amount)) {
        amount = a->text();
    } else if (!row.amount.isNull()) {
        amount = row.amount.toString();
    }
    QString number;
    if (!row.number.isNull() && !row.number.toString().trimmed().isEmpty()) {
        bool ok = false;
        const qint64 n = row.number.toString().trimmed().toLongLong(&ok);
        // A whole number is padded to six digits (42 becomes 000042); any other text shows as it
        // was.
        number = ok ? QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')) : row.number.toString();
    }
    // Bytes have no text to show: their cell stays empty, as they are not copied.
    const QString payee = isNameText(row.payee) ? row.payee.toString() : QString();
    // Cells in order: key, serial, payee, entry date, cheque date, bank, number, amount,
    // reference.
    return {row.key.toString(), QString::number(serial), payee, displayDate(row.entered),
            displayDate(row.chequeDate), row.bank.toString(), number, amount, row.reference.toString()};
}

QString CopyReport::summary(const QString &what) const
{
    // The first line carries the count and the rows' name; next comes the left-out count when
    // there is one, then one line per note with its count before its reason, in QMap key order,
    // e.g. "3 rows had no entry date; it was left empty."
    QStringList lines{QStringLiteral("%1 %2 copied.").arg(copied).arg(what)};
    if (refusedRows > 0)
        lines << QStringLiteral("%1 left out.").arg(refusedRows);
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        lines << QStringLiteral("%1 %2.").arg(it.value()).arg(it.key());
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The old rows as the register takes them; what could not be taken is
// counted in the report's notes.
QList<ImportedCheque> importedCheques(const QList<OldCheque> &rows, int places, CopyReport &report)
{
    // Each old row becomes exactly one cheque here, never dropped, so positions in the result
    // match those in rows; the leaveOut indexes in CopyOldCheques rely on this.
    QList<ImportedCheque> cheques;
    cheques.reserve(rows.size());
    for (const OldCheque &r : rows) {
        ImportedCheque c;
        // A null payee leaves the party empty without a note; only a non-null payee that is
        // refused is counted.
        if (!r.payee.isNull()) {
            if (!isNameText(r.payee))
                ++report.notes[QStringLiteral("rows had a payee that is no text; it was left empty")];
            else if (PayeeNameTooLong(r.payee.toString()))
                ++report.notes[QStringLiteral("rows had a payee longer than %1 characters; it was left empty")
                                   .arg(PayeeNameMaxLength)];
            else
                c.party = r.payee.toString();
        }
        c.entered = OldDate(r.entered);
        if (!c.entered)
            ++report.notes[r.entered.isNull() ? QStringLiteral("rows had no entry date; it was left empty")
                                              : QStringLiteral("rows had an entry date that is no date; it was left empty")];
        c.chequeDate = OldDate(r.chequeDate);
        if (!c.chequeDate)
            ++report.notes[r.chequeDate.isNull() ? QStringLiteral("rows had no cheque date; it was left empty")
                                                 : QStringLiteral("rows had a cheque date that is no date; it was left empty")];
        // Rounded once, from the old digits to the account's places: an
        // amount the account cannot hold is never stored with more.
        QString why;
        // why is filled by whichever step refuses, e.g. "rows had a negative amount; the amount
        // was left empty". The rounding note counts rows whose old digits, trailing zeros already
        // gone, exceed the account's places: at 2 places, 1.2350 is noted but 1.2300 is not.
        if (const std::optional<words::DecimalText> d = oldDecimal(r.amount, &why)) {
            c.amount = storableAmount(*d, places, &why);
            if (c.amount && d->fraction.size() > places)
                ++report.notes[QStringLiteral("rows had an amount of more than %1 decimals; it was rounded to %1").arg(places)];
        }
        if (!c.amount)
            ++report.notes[QStringLiteral("rows %1; the amount was left empty").arg(why)];
        c.reference = r.reference.isNull() ? QString() : r.reference.toString();
        const QString number = r.number.isNull() ? QString() : r.number.toString().trimmed();
        // An absent or blank number becomes 0; text that is no whole number leaves the number
        // unset here and is noted.
        if (number.isEmpty()) {
            c.number = 0;
        } else {
            bool ok = false;
            const qint64 n = number.toLongLong(&ok);
            if (ok)
                c.number = n;
            else
                ++report.notes[QStringLiteral("rows had a cheque number that is no number; it was left empty")];
        }
        cheques << c;
    }
    return cheques;
}

} // namespace

Result<QList<HeldImportNumber>> OldChequeNumbersHeld(const QList<OldCheque> &rows, const ImportTarget &target)
{
    // The numbers checked come from the same conversion the copy runs, so they are the numbers it
    // would write.
    CopyReport notes; // said by the copy itself
    return ImportNumbersHeld(importedCheques(rows, target.places, notes), target);
}

QString HeldNumbersQuestion(const QList<HeldImportNumber> &held, const QString &accountLabel)
{
    // At most five held numbers are named: with 8 held, five lines are followed by "and 3 more.";
    // the lines are joined with CR LF.
    constexpr int kNamed = 5;
    QStringList lines{QStringLiteral("%1 of these cheques carry numbers that %2 already issued:")
                          .arg(held.size())
                          .arg(accountLabel)};
    for (int i = 0; i < held.size() && i < kNamed; ++i) {
        const HeldImportNumber &h = held.at(i);
        lines << QStringLiteral("%1 to %2: the register holds %3")
                     .arg(h.number, 6, 10, QLatin1Char('0'))
                     .arg(h.party.isEmpty() ? QStringLiteral("(no payee)") : h.party,
                          DescribeHeldNumber(h.held, h.number));
    }
    if (held.size() > kNamed)
        lines << QStringLiteral("and %1 more.").arg(held.size() - kNamed);
    lines << QString()
          << QStringLiteral("Copy them as well? Yes copies every cheque, No copies the others without them, "
                            "Cancel copies nothing.");
    return lines.join(QStringLiteral("\r\n"));
}

CopyReport CopyOldCheques(const QList<OldCheque> &rows, const ImportTarget &target, const ImportProgress &progress,
                          const QList<int> &leaveOut)
{
    CopyReport report;
    QList<ImportedCheque> cheques = importedCheques(rows, target.places, report);
    // From the end, so the places still to remove stay where they were.
    QList<int> out = leaveOut;
    // The indexes refer to the converted list. Sorting them in descending order and removing
    // duplicates means each removal leaves the lower indexes in place; removing 2 before 5 would
    // move the old 5 to 4. Indexes outside the list are skipped.
    std::sort(out.begin(), out.end(), std::greater<int>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    for (const int i : out)
        if (i >= 0 && i < cheques.size())
            cheques.removeAt(i);
    if (!out.isEmpty()) {
        report.refusedRows += int(out.size());
        report.notes[QStringLiteral("rows carry a number the account already issued and were left out")] =
            int(out.size());
    }
    const ImportWrite w = AppendImportedCheques(cheques, target, progress);
    report.copied = w.written;
    report.cancelled = w.cancelled;
    report.error = w.error;
    if (w.alreadyThere > 0) {
        report.refusedRows += w.alreadyThere;
        report.notes[QStringLiteral("rows were already in the account (same cheque number, date and amount) "
                                    "and were left out")] = w.alreadyThere;
    }
    // A report that is not ok keeps no notes, so what remains is the error or the stop.
    if (!report.ok())
        report.notes.clear();
    return report;
}

CopyReport CopyOldPayees(OldDatabase &db, qint32 companyKey, const ImportProgress &progress)
{
    CopyReport report;
    QStringList names;
    // Names come from the first column of the company table. A non-text value, a null or blank
    // name, or one longer than PayeeNameMaxLength is left out and counted under its reason.
    const Result<void> read = db.scan(
        QStringLiteral("company"),
        [&](const QVariantList &row) {
            const QVariant v = at(row, 0);
            const QString name = v.isNull() ? QString() : v.toString();
            if (!v.isNull() && !isNameText(v)) {
                ++report.refusedRows;
                ++report.notes[kNameNoText];
            } else if (name.trimmed().isEmpty()) {
                ++report.refusedRows;
                ++report.notes[kNoName];
            } else if (PayeeNameTooLong(name)) {
                ++report.refusedRows;
                ++report.notes[kNameTooLong.arg(PayeeNameMaxLength)];
            } else {
                names << name;
            }
            return true;
        });
    // A failed read writes nothing; the counts gathered so far are cleared so that only the error
    // remains.
    if (!read.ok()) {
        report.error = read.error();
        report.notes.clear();
        report.refusedRows = 0;
        return report;
    }
    const ImportWrite w = AppendImportedPayees(names, companyKey, progress);
    report.copied = w.written;
    report.cancelled = w.cancelled;
    report.error = w.error;
    if (!report.ok()) {
        report.notes.clear();
        report.refusedRows = 0;
    }
    return report;
}

std::optional<OldDesign> ReadOldDesign(OldDatabase &db, const QString &design, QString *error)
{
    OldDesign d;
    QString e;
    const int nameColumn = findColumn(db, QStringLiteral("details"), QStringLiteral("name"), 0, &e);
    if (nameColumn < 0) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    // The width is -1 when the column count cannot be read, which makes every later
    // old-below-width test fail.
    d.detailsWidth = db.columnCount(QStringLiteral("details")).valueOr(-1);
    bool found = false;
    const Result<void> details = db.scan(
        QStringLiteral("details"),
        [&](const QVariantList &row) {
            // Returning false stops the scan at the first row whose name matches regardless of
            // case; later rows with the same name are not read.
            if (at(row, nameColumn).toString().compare(design, Qt::CaseInsensitive) != 0)
                return true;
            d.details = row;
            found = true;
            return false;
        });
    if (!found) {
        if (error)
            *error = details.error(); // empty when the design is simply not there
        return std::nullopt;
    }
    // An old file without a Settings table has no options for the design.
    const int settingsColumn = findColumn(db, QStringLiteral("Settings"), QStringLiteral("settings"), 0, &e);
    if (settingsColumn >= 0) {
        d.settingsWidth = db.columnCount(QStringLiteral("Settings")).valueOr(-1);
        const Result<void> settings = db.scan(
            QStringLiteral("Settings"),
            [&](const QVariantList &row) {
                if (at(row, settingsColumn).toString().compare(design, Qt::CaseInsensitive) != 0)
                    return true;
                d.settings = row;
                return false;
            });
        // Settings that cannot be read leave the design without options, as
        // a design without a row there.
        if (!settings.ok())
            d.settings.reset();
    }
    // On success *error is cleared, so a message from an earlier call is not taken as this one's.
    if (error)
        error->clear();
    return d;
}

namespace {

// Old Settings positions 1..11 as options positions 2..12: a narrow table
// (fewer than 12 columns) gives fixed values for 8..12 whether or not the
// design has a row.
QList<std::optional<QVariant>> designOptions(const OldDesign &design)
{
    // Index i holds old Settings position i + 1. When the table is 12 or more columns wide but the
    // design has no row, all eleven stay empty.
    QList<std::optional<QVariant>> out(11);
    if (design.settings)
        for (int old = 1; old <= 6; ++old)
            if (old < design.settingsWidth)
                out[old - 1] = at(*design.settings, old);
    if (design.settingsWidth >= 12) {
        if (design.settings)
            for (int old = 7; old <= 11; ++old)
                out[old - 1] = at(*design.settings, old);
    } else {
        const QStringList defaults{QStringLiteral("None"), QStringLiteral("Left"), QStringLiteral("E"), QString(),
                                   QString()};
        for (int i = 0; i < 5; ++i)
            out[6 + i] = QVariant(defaults.at(i));
    }
    return out;
}

} // namespace

LayoutCopy DesignLayoutCopy(const OldDesign &design, const QString &accountLabel)
{
    // Layout index i holds old position i + 1. A table under 40 columns gets 200 at layout
    // positions 37 to 40 (indexes 35 to 38) and the account label at 41 (index 39); a wider table
    // takes old positions 36 to 40 where they exist.
    LayoutCopy copy;
    // Old positions 1..35 go one place up (layout positions 2..36).
    for (int old = 1; old <= 35; ++old)
        if (old < design.detailsWidth)
            copy.layout[old - 1] = at(design.details, old);
    if (design.detailsWidth < 40) {
        for (int p = 37; p <= 40; ++p)
            copy.layout[p - 2] = QVariant(200);
        copy.layout[41 - 2] = QVariant(accountLabel);
    } else {
        for (int old = 36; old <= 40; ++old)
            if (old < design.detailsWidth)
                copy.layout[old - 1] = at(design.details, old);
    }
    copy.options = designOptions(design);
    return copy;
}

QList<std::optional<QVariant>> DesignTemplateLayout(const OldDesign &design, const QString &templateName)
{
    // Template position p holds layout position p - 1: old position p - 2.
    QList<std::optional<QVariant>> out(40);
    for (int old = 1; old <= 35; ++old)
        if (old < design.detailsWidth)
            out[old - 1] = at(design.details, old);
    if (design.detailsWidth >= 40) {
        for (int old = 36; old <= 39; ++old)
            out[old - 1] = at(design.details, old);
        // A table of exactly 40 columns has no bank name: the template's name stands for it.
        out[39] = design.detailsWidth >= 41 ? at(design.details, 40) : QVariant(templateName);
    } else {
        for (int i = 35; i <= 38; ++i)
            out[i] = QVariant(200);
        out[39] = QVariant(templateName);
    }
    return out;
}

QList<std::optional<QVariant>> DesignTemplateOptions(const OldDesign &design)
{
    return designOptions(design);
}

LayoutCopy TemplateLayoutCopy(const LibraryTemplate &t)
{
    LayoutCopy copy;
    // Copies as many positions as both hold, leaving the rest as LayoutCopy starts them; options
    // are copied only when the template has them.
    for (int i = 0; i < LayoutCopy::LayoutCount && i < t.layout.size(); ++i)
        copy.layout[i] = t.layout.at(i);
    if (t.options)
        for (int i = 0; i < LayoutCopy::OptionCount && i < t.options->size(); ++i)
            copy.options[i] = t.options->at(i);
    return copy;
}
