#pragma once
// Recording a printed cheque in the register (tblChequeDet) with status "Printed".
#include "base/result.h"
#include "printing/composedcheque.h"
#include "printing/printjob.h"
#include "storage/cheques.h"

#include <QDate>
#include <QString>
#include <QVariant>

// The amount to record, as a decimal text: the composed amount when there
// is one, else the amount box's text without the currency symbol, blanks
// and thousands separators; "0" when empty. Empty result = not a number.
QString AmountToRecord(const ComposedCheque &cheque, const QString &currencySymbol);

// Appends one issued-cheque row with status "Printed" for the cheque, on the
// shared connection: the account by its key, the cheque date the cheque was
// composed with (ISO; 2000-01-01 for a security cheque, today when the cheque
// carries no date). A negative amount, or one past what the register holds to
// the account's last decimal, is refused. Returns the new row's key, or an
// invalid value with *error set when nothing was written.
QVariant RecordPrintedCheque(const ComposedCheque &cheque, QString *error = nullptr,
                             const QDate &today = QDate::currentDate());

// The register row of a print job, status "Printed": the values as
// RecordPrintedCheque takes them from the cheque, with the job's exact
// amount, number, company and user where it carries them (the current
// session's company and user when it does not).
Result<ChequeRecord> JobChequeRecord(const PrintJob &job, const QDate &today = QDate::currentDate());
