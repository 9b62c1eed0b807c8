#pragma once
// The accounts' scanned cheques in the image database (tblimg).
#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reads the account's scanned cheque from the image database. Returns false
// when the lookup fails (closed connection, missing table); on success `data`
// holds the image bytes and `found` whether the account has an image row.
bool ReadBankChequeImage(qint32 key, QByteArray *data, bool *found = nullptr);
// Writes the account's scanned cheque to Temp.jpg in the process's private
// temporary folder and returns its path; empty when the account has no image
// (an earlier file is then left alone) or when it cannot be read or written.
QString ExtractBankChequeImage(qint32 key);
// The process's private temporary folder (created on first use, removed at
// exit), with a closing '/'. Never a shared, fixed-name location.
QString GetTempFolder();

// Stores the account's scanned cheque: the bytes as they are, into the
// account's first tblimg row, or a new row when it has none. An error when
// the image database is closed or the write fails.
Result<void> StoreBankChequeImage(qint32 key, const QByteArray &data);
// Removes every tblimg row of the account; an account without one counts as
// done. An error when the database is closed or fails.
Result<void> DeleteBankChequeImage(qint32 key);
