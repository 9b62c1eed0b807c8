#include "printing/recording.h"

#include "storage/dataaccess.h"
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

QVariant RecordPrintedCheque(const ComposedCheque &cheque, QString *error, const QDate &today)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QVariant();
    };

    const QString amount = AmountToRecord(cheque, CurrencySymbol);
    const std::optional<words::DecimalText> value = words::parseDecimalText(amount);
    if (!value)
        return fail(QStringLiteral("The amount \"%1\" is not a number.").arg(cheque.amount.text));
    if (value->negative && !value->isZero())
        return fail(QStringLiteral("The amount \"%1\" is negative; a cheque is not recorded with a negative amount.")
                        .arg(cheque.amount.text));
    const int places = CurrencyFraction == QLatin1String("1000") ? 3 : 2;
    if (ExceedsStoredAmount(*value, places))
        return fail(StoredAmountTooLargeMessage(places));

    // The account the cheque was composed on, by key; its label is looked up
    // only when the key is all the cheque lacks.
    qint32 accountKey = cheque.accountKey;
    if (accountKey == 0 && !cheque.accountLabel.isEmpty()) {
        const SqlResult r = RunSql(QStringLiteral("SELECT AccAutokey FROM tblAccount WHERE AccBank = ?"),
                                   {cheque.accountLabel});
        if (!r.ok)
            return fail(r.error);
        accountKey = r.scalar(0).toInt();
    }

    QDate chequeDate = cheque.chequeDate;
    if (cheque.securityCheque)
        chequeDate = NoDate;
    else if (!chequeDate.isValid() || chequeDate == NoDate)
        chequeDate = today; // a cheque printed without a date is recorded as of today

    bool numberOk = false;
    const qlonglong chequeNumber = cheque.chequeNumber.trimmed().toLongLong(&numberOk);

    const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                  {{QStringLiteral("AccAutokey"), accountKey},
                                   {QStringLiteral("compAutokey"), CurrentSession().companyKey},
                                   {QStringLiteral("party"), cheque.payeeForRecord},
                                   {QStringLiteral("odate"), today.toString(Qt::ISODate)},
                                   {QStringLiteral("cdate"), chequeDate.toString(Qt::ISODate)},
                                   // converted here, rounded correctly, rather than by the database
                                   {QStringLiteral("amt"), value->isZero() ? 0.0 : amount.toDouble()},
                                   {QStringLiteral("bank"), cheque.accountLabel},
                                   {QStringLiteral("ref"), cheque.reference.text},
                                   {QStringLiteral("amtRec"), 0},
                                   {QStringLiteral("cno"), numberOk ? QVariant(chequeNumber) : QVariant(0)},
                                   {QStringLiteral("userAutokey"), CurrentSession().userKey},
                                   {QStringLiteral("status"), QStringLiteral("Printed")},
                                   {QStringLiteral("sec"), cheque.securityCheque ? QStringLiteral("1")
                                                                                 : QStringLiteral("0")},
                                   {QStringLiteral("ref2"), QStringLiteral("")}, // empty text, not no value
                                   {QStringLiteral("bankname"), QStringLiteral("-")}});
    if (!r.ok)
        return fail(r.error);
    return r.lastInsertId;
}
