/*
 * Holds the cheque screen's logic that needs no window, using exact decimal arithmetic. Amounts
 * move between DecimalText and signed thousandths, so totals add as integers rather than doubles.
 * SavePreparedCheque checks the entry in a fixed order, returns at the first failure and then
 * appends the row through AppendChequeUnderFreeNumber. The status figure combines the typed amount
 * read by LeadingAmountThousandths with register sums from SumChequeAmounts. Callers pass in the
 * screen's texts and show the returned messages.
 */
#include "cheque/chequeentry.h"
#include "cheque/entryformats.h"

#include "storage/cheques.h"

#include <QLocale>

#include <cmath>

namespace cheque {

using words::DecimalText;

namespace {

// Thousandths as an exact decimal, for formatting with rounding on the digits.
DecimalText fromThousandths(qint64 thousandths)
{
    DecimalText d;
    d.negative = thousandths < 0;
    // Negating thousandths + 1 and then adding 1 avoids overflow at the lowest qint64. Example: -5
    // gives magnitude 5, whole "0" and fraction "005".
    const quint64 magnitude = d.negative ? quint64(-(thousandths + 1)) + 1 : quint64(thousandths);
    d.whole = QString::number(magnitude / 1000);
    d.fraction = words::padLeft(QString::number(magnitude % 1000), 3);
    return d;
}

qint64 toThousandths(const DecimalText &value)
{
    // Rounds to three decimals first: 12.3456 becomes 12.346, giving 12 * 1000 + 346 = 12346.
    const DecimalText r = words::roundedTo(value, 3);
    const qint64 t = words::digitsValue(r.whole) * 1000 + words::digitsValue(r.fractionDigits(3));
    return r.negative ? -t : t;
}

// A database sum (binary floating point) back to thousandths: the register
// holds amounts of at most three decimals, so this recovers them exactly.
qint64 sumThousandths(const QVariant &sum)
{
    // Rounding rather than truncation matters here: 12.345 held as 12.34499… times 1000 rounds to
    // 12345, not 12344. A null sum counts as 0.
    return sum.isNull() ? 0 : qint64(std::llround(sum.toDouble() * 1000.0));
}

} // namespace

AmountCheck CheckSaveAmount(const QString &amountBox, const AmountOptions &options)
{
    QString cleaned = amountBox;
    // Commas are not removed here, unlike in LeadingAmountThousandths.
    if (!options.symbol.isEmpty())
        cleaned.remove(options.symbol);
    cleaned.remove(u' ');
    AmountCheck check = CheckChequeAmount(cleaned, options);
    // Only the not-a-number message is reworded; other outcomes keep the check's own text.
    if (check.outcome == AmountCheck::NotANumber)
        check.message = QStringLiteral("Amount should be numeric ");
    return check;
}

SaveOutcome SavePreparedCheque(const ChequeEntry &entry, const AmountOptions &options,
                               qint32 companyKey, qint32 userKey, const QDate &today,
                               const QString &noAccountMessage)
{
    SaveOutcome out;
    // An empty box goes through the amount check as 0, and the screen shows 0 afterwards.
    out.amountBox = entry.amountBox.isEmpty() ? QStringLiteral("0") : entry.amountBox;
    // Checks run in the order payee, account, amount, number, and the first one that fails decides
    // the message. Only a failed number read or write sets failure.
    if (entry.payee.isEmpty()) {
        out.message = QStringLiteral("Please enter a party name ");
        return out;
    }
    // A row under account 0 would belong to no account and never be listed.
    if (entry.accountLabel.isEmpty() || entry.accountKey == 0) {
        out.message = noAccountMessage;
        return out;
    }
    const AmountCheck amount = CheckSaveAmount(out.amountBox, options);
    if (!amount.ok()) {
        out.message = amount.message;
        return out;
    }

    QVariant number; // an empty number box stores no number
    const Result<std::optional<qint64>> typed = entry::ReadChequeNumber(entry.chequeNumber, QStringLiteral("cheque number"));
    if (!typed.ok()) {
        out.failure = true;
        out.message = QStringLiteral("The cheque could not be saved. ") + typed.error();
        return out;
    }
    if (const std::optional<qint64> cno = typed.value())
        number = *cno;
    // A security cheque stores the fixed SecurityChequeDate, whatever date the screen shows.
    const QDate chequeDate = entry.security ? SecurityChequeDate : entry.chequeDate;
    ChequeRecord row;
    row.accountKey = entry.accountKey;
    row.companyKey = companyKey;
    row.party = entry.payee;
    row.entered = today;
    row.chequeDate = chequeDate;
    // The checked decimal becomes an Amount with the number of places given by options.fraction.
    row.amount = Amount::fromDecimalOrZero(amount.value, DecimalPlaces(options.fraction));
    row.accountLabel = entry.accountLabel;
    row.reference = entry.reference;
    row.chequeNumber = number;
    row.userKey = userKey;
    row.status = QStringLiteral("Prepared");
    row.security = entry.security;
    // A number is given out once (received cheques carry another bank's
    // numbers and hold none of ours; a paper that carries it holds it too):
    // looked up in the write that appends the row.
    const Result<SavedUnderNumber> saved = AppendChequeUnderFreeNumber(row);
    if (!saved.ok()) {
        out.failure = true;
        out.message = QStringLiteral("The cheque could not be saved: ") + saved.error();
        return out;
    }
    // A call that succeeds can still report the number as held; the outcome is then neither saved
    // nor a failure.
    if (const std::optional<HeldNumber> &held = saved.value().heldBy) {
        out.numberHeld = true;
        out.message = QStringLiteral("The cheque was not saved: the register of this account already holds %1.")
                          .arg(DescribeHeldNumber(*held, number.toLongLong()));
        return out;
    }
    out.saved = true;
    out.chequeKey = saved.value().key;
    out.message = QStringLiteral("Record Saved ");
    return out;
}

QString FormatChequeNumber(qint64 number)
{
    if (number < 0) // the lowest number has no positive twin
        return u'-' + words::padLeft(QString::number(quint64(-(number + 1)) + 1), 6);
    // Example: 42 gives "000042", 1234567 keeps all seven digits, and -42 gives "-000042".
    return words::padLeft(QString::number(number), 6);
}

qint64 LeadingAmountThousandths(const QString &amountBox, const QString &symbol)
{
    // Example with symbol "Rs": "Rs 1,234.5678abc" is read as 1234.5678 and rounded to 1234568
    // thousandths. ".5" gives 500.
    QString t = amountBox;
    if (!symbol.isEmpty())
        t.remove(symbol);
    t.remove(u',');
    t.remove(u' ');
    qsizetype i = 0;
    DecimalText d;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        d.negative = t[i++] == u'-';
    QString whole;
    // isDigit also accepts digits of other scripts; the below-128 test keeps to 0-9. Reading stops
    // at the first other character.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        whole += t[i++];
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            d.fraction += t[i++];
    }
    // Fifteen digits times 1000 stays below the qint64 limit of about 9.2e18, so toThousandths
    // cannot overflow.
    if (whole.size() > 15)
        return 0; // past any amount a cheque carries
    d.whole = whole.isEmpty() ? QStringLiteral("0") : whole;
    return toThousandths(d);
}

QString AmountStatusText(const QDate &date, const QString &figure)
{
    return QStringLiteral("Total Amount On ") + QLocale::system().toString(date, QLocale::ShortFormat)
           + u' ' + figure;
}

QString AmountStatusFigure(bool runningBalance, qint32 accountKey, const QDate &date,
                           const QString &amountBox, const QString &symbol, QString *error)
{
    const qint64 typed = LeadingAmountThousandths(amountBox, symbol);
    const Result<ChequeSums> read = SumChequeAmounts(runningBalance, accountKey, date);
    // The error text is copied whether or not the read worked; a failed read still yields a
    // figure.
    if (error)
        *error = read.error();
    const ChequeSums sums = read.valueOr({}); // no sums read: the typed amount alone
    // Example with a running balance: received 1000, paid 400.25 and typed 100 give 1000000 -
    // 400250 - 100000 = 499750 thousandths, formatted to two decimals.
    const qint64 figure = runningBalance ? sumThousandths(sums.received) - sumThousandths(sums.paid) - typed
                                         : typed + sumThousandths(sums.paid);
    return FormatAmount(fromThousandths(figure), 2, false);
}

QList<DateWarning> UnusualChequeDateWarnings(const QDate &chequeDate, const QDate &today)
{
    QList<DateWarning> warnings;
    // Positive days lie ahead of today. Exactly 250 days ahead, or today itself, warns of nothing,
    // and QDate::daysTo gives 0 when either date is invalid.
    const qint64 days = today.daysTo(chequeDate);
    if (days > 250)
        warnings.append({QStringLiteral("The entered date shows large difference with current date "), QString(), false});
    if (days < 0)
        warnings.append({QStringLiteral("Please confirm the given date "), QStringLiteral("Past Date"), true});
    return warnings;
}

} // namespace cheque
