/*
 * Keeps cheque templates in an SQLite file of their own: printer series in tblPrinter, layouts in
 * tblPBankDet and options in tblPBankSettings, whose columns after their keys take their names and
 * kinds from the account's tblBankDetails and tblBankSettings. Every function goes through one
 * named connection, which OpenTemplateLibrary points at the library path and readies; the readers
 * and PublishTemplate depend on that call having succeeded. Where names or series repeat, the
 * readers take the row with the lowest key. PublishTemplate converts the given values first, then,
 * in one transaction, updates or inserts the layout row by name and the options row tied to its
 * key.
 */
#include "storage/templatelibrary.h"

#include "base/paths.h"
#include "base/settings.h"
#include "storage/database.h"
#include "storage/dataaccess.h"
#include "storage/layouts.h"
#include "storage/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The single connection name shared by every function here; TemplateLibraryConnection hands it out
// unopened.
const QString kConnection = QString::fromLatin1(TemplateLibraryConnectionName);

// The library's columns after its keys mirror the account's tables.
const TableDef &details() { return *FindTable(QStringLiteral("tblBankDetails")); }
const TableDef &settings() { return *FindTable(QStringLiteral("tblBankSettings")); }

// Each kind not listed (for instance currency or date columns) is stored as REAL.
QString columnSql(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Text50:
    case ColumnType::Memo:
        return QStringLiteral("TEXT");
    case ColumnType::Short:
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    default:
        return QStringLiteral("REAL");
    }
}

// The layout table is its three key columns followed by account columns 2 to 41, so account column
// p becomes library column p + 1 (43 columns, 0 to 42). The settings table is its two keys
// followed by account columns 2 to 12, at the same positions. ReadLibraryTemplate's SELECT *
// relies on this order. IF NOT EXISTS leaves tables that already exist as they are.
QStringList createStatements()
{
    QStringList det{QStringLiteral("PDAutokey INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("PSAutokey INTEGER"),
                    QStringLiteral("bankname TEXT COLLATE NOCASE")};
    for (int p = 2; p <= 41; ++p)
        det << details().columns.at(p).name + u' ' + columnSql(details().columns.at(p).type);
    QStringList set{QStringLiteral("PBSAutokey INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("PDAutokey INTEGER")};
    for (int p = 2; p <= 12; ++p)
        set << settings().columns.at(p).name + u' ' + columnSql(settings().columns.at(p).type);
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS tblPrinter (PSAuotkey INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "series TEXT COLLATE NOCASE, descr TEXT)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS tblPBankDet (%1)").arg(det.join(QStringLiteral(", "))),
            QStringLiteral("CREATE TABLE IF NOT EXISTS tblPBankSettings (%1)").arg(set.join(QStringLiteral(", "))),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idxTemplateName ON tblPBankDet (bankname)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idxTemplateSeries ON tblPBankDet (PSAutokey)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idxTemplateSettings ON tblPBankSettings (PDAutokey)")};
}

// A failed query's error is passed on; otherwise each row's first column as text.
Result<QStringList> firstColumn(const SqlResult &r)
{
    if (!r.ok)
        return Failure{r.error};
    QStringList out;
    for (const SqlRow &row : r.rows)
        out << row.text(0);
    return out;
}

SqlResult run(const QString &sql, const SqlParams &params = {})
{
    return RunSql(sql, params, TemplateLibraryConnection());
}

// Template values converted to the kinds of the account's columns they mirror.
void addValues(const TableDef &mirror, int firstMirror, const QStringList &names,
               const QList<std::optional<QVariant>> &given, SqlValues *values, QStringList *refused)
{
    // `names` and `given` are paired by index, stopping at the shorter list. Entry i mirrors
    // column firstMirror + i, so with firstMirror 2 the first value takes the kind of column 2. An
    // empty entry writes nothing, so an update keeps that column's old value. A value that cannot
    // be converted is listed in `refused` as name: "value", and the others are still written.
    for (int i = 0; i < given.size() && i < names.size(); ++i) {
        if (!given.at(i))
            continue;
        const std::optional<QVariant> v = ValueForColumnType(*given.at(i), mirror.columns.at(firstMirror + i).type);
        if (v)
            values->append({names.at(i), *v});
        else
            refused->append(QStringLiteral("%1: \"%2\"").arg(names.at(i), given.at(i)->toString()));
    }
}

QStringList mirrorNames(const TableDef &t, int from, int to)
{
    QStringList names;
    for (int p = from; p <= to; ++p)
        names << t.columns.at(p).name;
    return names;
}

} // namespace

// A setting that is empty or only spaces counts as unset. A set value is returned untrimmed.
QString TemplateLibraryPath()
{
    const QString set = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("templateLibrary"));
    if (!set.trimmed().isEmpty())
        return set;
    return FolderOfPath(GetDatabasePath()) + QStringLiteral("ChequeTemplates.db");
}

QString TemplatePictureFolder()
{
    return FolderOfPath(TemplateLibraryPath()) + QStringLiteral("data/Files/ChequeImage/");
}

QSqlDatabase TemplateLibraryConnection()
{
    // The `false` argument only looks the connection up; it does not open it.
    if (QSqlDatabase::contains(kConnection))
        return QSqlDatabase::database(kConnection, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
}

Result<void> OpenTemplateLibrary()
{
    QSqlDatabase db = TemplateLibraryConnection();
    const QString path = TemplateLibraryPath();
    // An open connection to another path is closed and reopened on the new one.
    if (db.isOpen() && db.databaseName() == path)
        return {};
    db.close();
    // The program's own data files are never taken for the library: its
    // tables would be made inside them.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &own : {GetDatabasePath(), ImageDatabasePath()})
        if (!canonical.isEmpty() && canonical == QFileInfo(own).canonicalFilePath())
            return Failure{QStringLiteral("\"%1\" is the program's own database, not a template library.").arg(path)};
    bool made = false;
    if (!QFileInfo::exists(path)) {
        // A new library is readable by its owner only, as the data files are.
        QFile file(path);
        // NewOnly fails if a file appeared at the path after the exists check, so nothing is
        // overwritten.
        if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return Failure{
                QStringLiteral("The template library \"%1\" could not be made: %2").arg(path, file.errorString())};
        made = true;
    }
    // A library this call made and could not finish is not left behind empty.
    auto fail = [&](const QString &why) -> Result<void> {
        db.close();
        if (made)
            QFile::remove(path);
        return Failure{why};
    };
    db.setDatabaseName(path);
    // Waits up to five seconds on a lock held by another connection.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return fail(DescribeDatabaseError(db.lastError(), db));
    // Any table beyond the library's own refuses the file; sqlite_sequence is allowed because
    // AUTOINCREMENT creates it. A file that was just made has no tables and passes.
    const SqlResult other = RunSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN "
                                                  "('tblPrinter', 'tblPBankDet', 'tblPBankSettings', 'sqlite_sequence') "
                                                  "LIMIT 1"),
                                   {}, db);
    if (!other.ok)
        return fail(other.error);
    if (!other.isEmpty())
        return fail(QStringLiteral("\"%1\" holds other tables than a template library's; it is not one.").arg(path));
    for (const QString &sql : createStatements()) {
        const SqlResult r = RunSql(sql, {}, db);
        if (!r.ok)
            return fail(r.error);
    }
    return {};
}

void CloseTemplateLibrary()
{
    if (QSqlDatabase::contains(kConnection))
        QSqlDatabase::database(kConnection, false).close();
}

Result<QStringList> LibrarySeries()
{
    // Series in the order they were added (ascending key).
    return firstColumn(run(QStringLiteral("SELECT series FROM tblPrinter ORDER BY PSAuotkey")));
}

Result<QString> SeriesDescription(const QString &series)
{
    // With the same series named twice, the description comes from the lower key.
    const SqlResult r = run(QStringLiteral("SELECT descr FROM tblPrinter WHERE series = ? ORDER BY PSAuotkey LIMIT 1"),
                            {series});
    if (!r.ok)
        return Failure{r.error};
    return r.scalar().toString();
}

Result<QStringList> SeriesTemplateNames(const QString &series)
{
    return firstColumn(run(QStringLiteral("SELECT d.bankname FROM tblPrinter p JOIN tblPBankDet d "
                                          "ON p.PSAuotkey = d.PSAutokey WHERE p.series = ? ORDER BY d.PDAutokey"),
                           {series}));
}

Result<QStringList> LibraryTemplateNames()
{
    return firstColumn(run(QStringLiteral("SELECT bankname FROM tblPBankDet ORDER BY PDAutokey")));
}

Result<qint32> SeriesKey(const QString &series)
{
    const SqlResult r = run(QStringLiteral("SELECT PSAuotkey FROM tblPrinter WHERE series = ? ORDER BY PSAuotkey LIMIT 1"),
                            {series});
    if (!r.ok)
        return Failure{r.error};
    // The key of the series' first row, checked by ReadKey.
    return ReadKey(r.scalar(0));
}

Result<std::optional<LibraryTemplate>> ReadLibraryTemplate(const QString &name)
{
    // Row layout follows createStatements: 0 is the key, 1 the series key, 2 the name, and 3 to 42
    // the forty layout values. bankname is NOCASE, so the name match ignores case.
    const SqlResult r = run(QStringLiteral("SELECT * FROM tblPBankDet WHERE bankname = ? ORDER BY PDAutokey LIMIT 1"), {name});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<LibraryTemplate>();
    LibraryTemplate t;
    const SqlRow &row = r.first();
    const Result<qint32> key = ReadKey(row.at(0));
    const Result<qint32> series = ReadKey(row.at(1));
    if (!key.ok() || !series.ok())
        return Failure{key.ok() ? series.error() : key.error()};
    t.key = key.value();
    t.seriesKey = series.value();
    t.name = row.text(2);
    for (int p = 3; p <= 42; ++p)
        t.layout << row.at(p);
    // Options are filled only when a settings row exists; otherwise t.options keeps its default.
    const SqlResult s = run(QStringLiteral("SELECT * FROM tblPBankSettings WHERE PDAutokey = ? ORDER BY PBSAutokey LIMIT 1"),
                            {t.key});
    if (!s.ok)
        return Failure{s.error};
    if (!s.isEmpty()) {
        QVariantList options;
        for (int p = 2; p <= 12; ++p)
            options << s.first().at(p);
        t.options = options;
    }
    return std::optional<LibraryTemplate>(t);
}

// Conversion happens before the transaction, so `refused` is filled even when a later step fails.
// Every failure returns with result.ok still false and the error set.
PublishedTemplate PublishTemplate(const QString &name, qint32 seriesKey, const QList<std::optional<QVariant>> &layout,
                                  const QList<std::optional<QVariant>> &options)
{
    PublishedTemplate result;
    QSqlDatabase db = TemplateLibraryConnection();
    SqlValues layoutValues{{QStringLiteral("PSAutokey"), seriesKey}};
    addValues(details(), 2, mirrorNames(details(), 2, 41), layout, &layoutValues, &result.refused);
    SqlValues optionValues;
    addValues(settings(), 2, mirrorNames(settings(), 2, 12), options, &optionValues, &result.refused);

    SqlTransaction tx(db);
    if (!tx.isActive()) {
        result.error = DescribeDatabaseError(db.lastError(), db);
        return result;
    }
    const SqlResult existing =
        run(QStringLiteral("SELECT PDAutokey FROM tblPBankDet WHERE bankname = ? ORDER BY PDAutokey LIMIT 1"), {name});
    if (!existing.ok) {
        result.error = existing.error;
        return result;
    }
    result.replaced = !existing.isEmpty();
    if (result.replaced) {
        const Result<qint32> key = ReadKey(existing.scalar());
        if (!key.ok()) {
            result.error = key.error();
            return result;
        }
        result.key = key.value();
        // The update writes the series key and the converted layout values only; the name keeps
        // its stored spelling.
        const SqlResult u = UpdateRows(QStringLiteral("tblPBankDet"), layoutValues, QStringLiteral("PDAutokey = ?"),
                                       {result.key}, db);
        if (!u.ok) {
            result.error = u.error;
            return result;
        }
    } else {
        // New template names are stored in upper case.
        SqlValues row{{QStringLiteral("bankname"), name.toUpper()}};
        row.append(layoutValues);
        const SqlResult i = InsertRow(QStringLiteral("tblPBankDet"), row, db);
        if (!i.ok) {
            result.error = i.error;
            return result;
        }
        // The key the insert gave, never one guessed beforehand.
        const Result<qint32> key = ReadKey(i.lastInsertId);
        if (!key.ok()) {
            result.error = key.error();
            return result;
        }
        result.key = key.value();
    }
    // When no option was given or converted, any existing settings row is left untouched.
    if (!optionValues.isEmpty()) {
        const SqlResult s = run(
            QStringLiteral("SELECT PBSAutokey FROM tblPBankSettings WHERE PDAutokey = ? ORDER BY PBSAutokey LIMIT 1"),
            {result.key});
        SqlResult w;
        if (!s.ok)
            w = s;
        else if (s.isEmpty()) {
            SqlValues row{{QStringLiteral("PDAutokey"), result.key}};
            row.append(optionValues);
            w = InsertRow(QStringLiteral("tblPBankSettings"), row, db);
        } else
            w = UpdateRows(QStringLiteral("tblPBankSettings"), optionValues, QStringLiteral("PBSAutokey = ?"),
                           {s.scalar()}, db);
        if (!w.ok) {
            result.error = w.error;
            return result;
        }
    }
    // result.ok is set only after the commit succeeds, so a failed commit still reports failure
    // even though the rows were written inside the transaction.
    if (const Result<void> committed = tx.commit(); !committed.ok()) {
        result.error = committed.error();
        return result;
    }
    result.ok = true;
    return result;
}
