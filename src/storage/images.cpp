/*
 * Reads, stores and deletes an account's scanned cheque in tblimg through the image connection,
 * keyed by bankautokey. Extraction to a temporary file reuses the read. Storing updates the
 * account's row with the lowest imgAutokey, or inserts a row when the account has none. Other rows
 * of the same account are left alone by a store but are all removed by a delete.
 */
#include "storage/images.h"

#include "storage/dataaccess.h"
#include "storage/database.h"

#include <QFile>
#include <QTemporaryDir>

bool ReadBankChequeImage(qint32 key, QByteArray *data, bool *found)
{
    data->clear();
    if (found)
        *found = false;
    if (!ImageConnection().isOpen())
        return false;
    const SqlResult r = RunSql(QStringLiteral("SELECT imageData FROM tblimg WHERE bankautokey = ?"), {key},
                               ImageConnection());
    if (!r.ok)
        return false;
    // The first row's bytes are taken only for a non-empty result. With no row, found stays false
    // but true is still returned, since the lookup itself worked.
    if (!r.isEmpty()) {
        *data = r.first().at(0).toByteArray();
        if (found)
            *found = true;
    }
    return true;
}

QString GetTempFolder()
{
    static QTemporaryDir dir; // private (mode 0700), removed when the process ends
    return dir.isValid() ? dir.path() + QLatin1Char('/') : QString();
}

QString ExtractBankChequeImage(qint32 key)
{
    QByteArray bytes;
    bool found = false;
    // No row: nothing is written, a file of an earlier call stays.
    if (!ReadBankChequeImage(key, &bytes, &found) || !found)
        return QString();
    const QString folder = GetTempFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QStringLiteral("Temp.jpg");
    QFile::remove(path);
    QFile f(path);
    // A short write counts as a failure: the bytes written must equal the image's size, or no path
    // is returned.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    f.close();
    return path;
}

namespace {
// Used by both store and delete, so a closed image database is reported as an error rather than
// skipped silently.
Result<void> imageDatabaseOpen()
{
    if (ImageConnection().isOpen())
        return {};
    return Failure{QStringLiteral("The image database is not open.")};
}
} // namespace

Result<void> StoreBankChequeImage(qint32 key, const QByteArray &data)
{
    if (const Result<void> open = imageDatabaseOpen(); !open.ok())
        return open;
    const QSqlDatabase db = ImageConnection();
    SqlResult r = RunSql(
        QStringLiteral("SELECT imgAutokey FROM tblimg WHERE bankautokey = ? ORDER BY imgAutokey LIMIT 1"), {key}, db);
    // r is reused for the insert or the update, so a failure of either, like a failed lookup,
    // reaches the single check below.
    if (r.ok) {
        if (r.isEmpty())
            r = InsertRow(QStringLiteral("tblimg"), {{QStringLiteral("bankautokey"), key}, {QStringLiteral("imageData"), data}},
                          db);
        else
            r = UpdateRows(QStringLiteral("tblimg"), {{QStringLiteral("imageData"), data}}, QStringLiteral("imgAutokey = ?"),
                           {r.first().at(0)}, db);
    }
    if (!r.ok)
        return Failure{r.error};
    return {};
}

Result<void> DeleteBankChequeImage(qint32 key)
{
    if (const Result<void> open = imageDatabaseOpen(); !open.ok())
        return open;
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM tblimg WHERE bankautokey = ?"), {key}, ImageConnection());
    if (!r.ok)
        return Failure{r.error};
    return {};
}
