#include "printing/recording.h"
#include "base/valuecodec.h"

#include "storage/accounts.h"
#include "storage/cheques.h"
#include "base/state.h"
#include "storage/storedamount.h"
#include "base/session.h"

#include <QRegularExpression>

namespace {

// 1 January 2000 stands for "no date" on a cheque.
const QDate NoDate(2000, 1, 1);

bool isDecimal(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(text).hasMatch();
}

} // namespace

QString AmountToRecord(const ComposedCheque &cheque, const QString &currencySymbol)
{
    QString text = cheque.amountValue.trimmed();
    if (text.isEmpty()) {
        text = cheque.amount.text;
        if (!currencySymbol.isEmpty())
            text.remove(currencySymbol);
        text.remove(QLatin1Char(' '));
        text.remove(QLatin1Char(','));
        if (text.isEmpty())
            return QStringLiteral("0");
    }
    return isDecimal(text) ? text : QString();
}

namespace {

// The register row of a composed cheque; `exact` is the amount as the print
// job carries it, which then is taken as it is instead of the cheque's text.
Result<ChequeRecord> chequeRecord(const ComposedCheque &cheque, const QDate &today,
                                  const std::optional<Amount> &exact = std::nullopt)
{
    const int places = codec::FractionPlaces(cheque.currencyFraction);
    Amount recorded;
    if (exact) {
        if (exact->isNegative())
            return Failure{QStringLiteral("The amount %1 is negative; a cheque is not recorded with a negative amount.")
                               .arg(exact->text())};
        if (ExceedsStoredAmount(exact->decimal(), exact->places))
            return Failure{StoredAmountTooLargeMessage(exact->places)};
        recorded = *exact;
    } else {
        const QString amount = AmountToRecord(cheque, cheque.currencySymbol);
        const std::optional<words::DecimalText> value = words::parseDecimalText(amount);
        if (!value)
            return Failure{QStringLiteral("The amount \"%1\" is not a number.").arg(cheque.amount.text)};
        if (value->negative && !value->isZero())
            return Failure{QStringLiteral("The amount \"%1\" is negative; a cheque is not recorded with a negative "
                                          "amount.")
                               .arg(cheque.amount.text)};
        if (ExceedsStoredAmount(*value, places))
            return Failure{StoredAmountTooLargeMessage(places)};
        // rounded here on the digits, rather than by the database
        recorded = Amount::fromDecimalOrZero(*value, places);
    }

    // The account the cheque was composed on, by key; its label is looked up
    // only when the key is all the cheque lacks.
    qint32 accountKey = cheque.accountKey;
    if (accountKey == 0 && !cheque.accountLabel.isEmpty()) {
        const Result<qint32> found = GetAccountKey(cheque.accountLabel);
        if (!found.ok())
            return Failure{found.error()};
        accountKey = found.value();
    }

    QDate chequeDate = cheque.chequeDate;
    if (cheque.securityCheque)
        chequeDate = NoDate;
    else if (!chequeDate.isValid() || chequeDate == NoDate)
        chequeDate = today; // a cheque printed without a date is recorded as of today

    bool numberOk = false;
    const qlonglong chequeNumber = cheque.chequeNumber.trimmed().toLongLong(&numberOk);

    ChequeRecord row;
    row.accountKey = accountKey;
    row.companyKey = CurrentSession().companyKey;
    row.party = cheque.payeeForRecord;
    row.entered = today;
    row.chequeDate = chequeDate;
    row.amount = recorded;
    row.accountLabel = cheque.accountLabel;
    row.reference = cheque.reference.text;
    row.chequeNumber = numberOk ? QVariant(chequeNumber) : QVariant(0);
    row.userKey = CurrentSession().userKey;
    row.status = QStringLiteral("Printed");
    row.security = cheque.securityCheque;
    return row;
}

} // namespace

QVariant RecordPrintedCheque(const ComposedCheque &cheque, QString *error, const QDate &today)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QVariant();
    };
    const Result<ChequeRecord> row = chequeRecord(cheque, today);
    if (!row.ok())
        return fail(row.error());
    const Result<qint64> key = AppendCheque(row.value());
    if (!key.ok())
        return fail(key.error());
    return QVariant(key.value());
}

Result<ChequeRecord> JobChequeRecord(const PrintJob &job, const QDate &today)
{
    // The job's exact amount as it is: no text is parsed back into money.
    Result<ChequeRecord> row =
        chequeRecord(job.cheque, today, job.amount.isZero() ? std::nullopt : std::optional<Amount>(job.amount));
    if (!row.ok())
        return row;
    ChequeRecord &r = row.value();
    if (job.number > 0)
        r.chequeNumber = QVariant(job.number);
    if (job.companyKey)
        r.companyKey = job.companyKey;
    if (job.userKey)
        r.userKey = job.userKey;
    return row;
}
