/*
 * Runs SQLite statements through Qt's SQL module, or directly through SQLite's C calls for long
 * reads. RunSql, ReadEachRow and ReadTexts share a cache of prepared statements, keyed by
 * connection name and SQL text and stamped with the connection's opening number; a stale stamp
 * means the statement is prepared again. Writes are refused while DatabaseMovedProblem reports a
 * problem: RunSql checks every non-read statement, and SqlTransaction checks before BEGIN.
 * InsertRow and UpdateRows build their SQL from quoted column names and bound values, and the key
 * readers turn stored values into range-checked keys.
 */
#include "storage/dataaccess.h"

#include "storage/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QHash>
#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <functional>
#include <memory>

#include <sqlite3.h>

namespace {
QSqlDatabase orMain(const QSqlDatabase &db)
{
    // A default-constructed (invalid) QSqlDatabase stands for the shared main connection.
    return db.isValid() ? db : MainConnection();
}

QString quoteIdentifier(const QString &name)
{
    QString n = name;
    // Embedded quotes are doubled, so the name my"col becomes "my""col".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
} // namespace

QVariant SqlRow::value(const QString &name) const
{
    // A linear, case-blind scan; when a query returns two columns of the same name, the first one
    // wins.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_values.value(i);
    return QVariant();
}

bool SqlRow::has(const QString &name) const
{
    for (const QString &n : m_names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {
// Statements run again and again (each cheque of a batch run checks its
// number, writes its row and reads its account's options and sums) are
// prepared once per opening of their connection: parsing is a good part of
// a short statement's cost. Kept only for connections the program opened
// itself, and dropped when such a connection closes or opens again.
constexpr int KeptPerConnection = 64;

struct KeptStatement
{
    // The connection's opening number at the time of preparing, compared with the current one on
    // each lookup.
    quint64 opening = 0;
    std::shared_ptr<QSqlQuery> query;
};

QHash<QString, QHash<QString, KeptStatement>> &keptStatements()
{
    // One table for the whole program: the outer key is the connection name and the inner key is
    // the SQL text.
    static QHash<QString, QHash<QString, KeptStatement>> kept;
    return kept;
}

// The statement prepared on `conn`: a kept one, or one prepared now (and
// kept). Null with the cause in `error` when it cannot be prepared.
std::shared_ptr<QSqlQuery> preparedStatement(const QSqlDatabase &conn, const QString &sql, QString *error)
{
    const quint64 opening = ConnectionOpening(conn.connectionName());
    // An opening number of 0 means nothing is kept: the statement is prepared on each call and is
    // freed when the caller's shared_ptr goes.
    QHash<QString, KeptStatement> *kept = opening ? &keptStatements()[conn.connectionName()] : nullptr;
    if (kept) {
        const auto it = kept->constFind(sql);
        // A statement from an earlier opening is not reused; the insert below replaces it.
        if (it != kept->constEnd() && it->opening == opening)
            return it->query;
    }
    auto q = std::make_shared<QSqlQuery>(conn);
    // Rows are read once, in order, so the query need not keep earlier rows to go back to.
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        *error = DescribeDatabaseError(q->lastError(), conn);
        return nullptr;
    }
    if (kept) {
        // The whole table is cleared rather than one entry evicted. A caller still holding a
        // shared_ptr keeps its query alive.
        if (kept->size() >= KeptPerConnection)
            kept->clear(); // statements made up on the fly do not pile up
        kept->insert(sql, KeptStatement{opening, q});
    }
    return q;
}

// Statements that change nothing in the file.
bool isRead(const QString &sql)
{
    // Leading whitespace is trimmed; seven characters cover the longest word, EXPLAIN. Any other
    // start counts as a write.
    const QStringView start = QStringView(sql).trimmed().left(7);
    for (const char *word : {"SELECT", "WITH", "PRAGMA", "EXPLAIN"})
        if (start.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

SqlResult RunSql(const QString &sql, const SqlParams &params, QSqlDatabase db)
{
    SqlResult r;
    QSqlDatabase conn = orMain(db);
    if (!conn.isOpen()) {
        r.error = QStringLiteral("The database is not open.");
        return r;
    }
    // Only writes are checked for a moved database; reads still run.
    if (const QString moved = isRead(sql) ? QString() : DatabaseMovedProblem(conn); !moved.isEmpty()) {
        r.error = moved;
        return r;
    }
    const std::shared_ptr<QSqlQuery> prepared = preparedStatement(conn, sql, &r.error);
    if (!prepared)
        return r;
    QSqlQuery &q = *prepared;
    // A kept statement is reset however this ends: a reset one holds no
    // read of the file open.
    const auto reset = qScopeGuard([&q] { q.finish(); });
    // Values bind positionally, in list order, to the '?' marks.
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        r.error = DescribeDatabaseError(q.lastError(), conn);
        return r;
    }
    if (q.isSelect()) {
        // Column names are taken once from the record and shared by every SqlRow of the result.
        const QSqlRecord rec = q.record();
        QStringList names;
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        while (q.next()) {
            QVariantList values;
            values.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                values << q.value(i);
            r.rows.append(SqlRow(names, values));
        }
        // next() returns false both at the end and on a failed step; lastError tells the two
        // apart.
        if (q.lastError().isValid()) {
            r.error = DescribeDatabaseError(q.lastError(), conn);
            return r;
        }
    } else {
        // For writes the caller gets the changed-row count and the new key; InsertRow's callers
        // read lastInsertId.
        r.rowsAffected = q.numRowsAffected();
        r.lastInsertId = q.lastInsertId();
    }
    r.ok = true;
    return r;
}

void ForgetKeptStatements(const QString &connectionName)
{
    // Drops the connection's whole inner table.
    keptStatements().remove(connectionName);
}

Result<void> ReadEachRow(const QString &sql, const SqlParams &params, const std::function<void(const QSqlQuery &)> &row,
                         QSqlDatabase db)
{
    QSqlDatabase conn = orMain(db);
    if (!conn.isOpen())
        return Failure{QStringLiteral("The database is not open.")};
    QString error;
    const std::shared_ptr<QSqlQuery> prepared = preparedStatement(conn, sql, &error);
    if (!prepared)
        return Failure{error};
    QSqlQuery &q = *prepared;
    const auto reset = qScopeGuard([&q] { q.finish(); });
    for (const QVariant &p : params)
        q.addBindValue(p);
    // When exec fails, the loop is skipped and the failure is reported from lastError. While the
    // callback runs, the query is positioned on the current row.
    bool done = q.exec();
    while (done && q.next())
        row(q);
    if (!done || q.lastError().isValid())
        return Failure{DescribeDatabaseError(q.lastError(), conn)};
    return {};
}

Result<QStringList> ReadTexts(const QString &sql, const SqlParams &params, QSqlDatabase db)
{
    QStringList texts;
    // value(0).toString() turns null into an empty text.
    const Result<void> read = ReadEachRow(sql, params, [&texts](const QSqlQuery &q) { texts << q.value(0).toString(); }, db);
    if (!read.ok())
        return Failure{read.error()};
    return texts;
}

// A null handle from SqliteHandle ends in the "not open" error.
DirectStatement::DirectStatement(const QString &sql, const QVariantList &params)
    : DirectStatement(SqliteHandle(MainConnection()), sql, params)
{
}

DirectStatement::DirectStatement(sqlite3 *db, const QString &sql, const QVariantList &params) : m_db(db)
{
    if (!m_db) {
        m_error = QStringLiteral("The database is not open.");
        return;
    }
    // A length of -1 makes SQLite read up to the terminating zero. The temporary UTF-8 array lives
    // until the call returns.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK) {
        failed();
        return;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        int rc = SQLITE_OK;
        // Int, LongLong, UInt and Bool bind as 64-bit integers (true as 1), Double binds as real,
        // and every other type binds as its toString() text; a QDate, for example, becomes ISO
        // text.
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_statement, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
                   || v.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(m_statement, i + 1, v.toDouble());
        } else {
            const QString text = v.toString();
            // The length is given in bytes (two per UTF-16 unit). SQLITE_TRANSIENT makes SQLite
            // copy the text, because `text` ends with this iteration.
            rc = sqlite3_bind_text16(m_statement, i + 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        // m_error is set here, so next() returns false without stepping.
        if (rc != SQLITE_OK) {
            failed();
            return;
        }
    }
}

DirectStatement::~DirectStatement()
{
    // sqlite3_finalize on a null statement does nothing, which covers a failed prepare.
    sqlite3_finalize(m_statement);
}

bool DirectStatement::next()
{
    // This guard keeps a statement that failed to prepare or bind from ever being stepped.
    if (!ok())
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end; any other code records SQLite's message. Both cases return
    // false.
    if (rc != SQLITE_DONE)
        failed();
    return false;
}

QVariant DirectStatement::value(int column) const
{
    // SQLite types each cell, not each column, so one column may give different types from row to
    // row.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(text(column));
    }
}

QString DirectStatement::text(int column) const
{
    // As stored (UTF-8), converted once: SQLite's own UTF-16 form would be a
    // second conversion and a copy.
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // Called after sqlite3_column_text, sqlite3_column_bytes gives the UTF-8 length. A null cell
    // gives a null pointer, which becomes an empty text.
    return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(m_statement, column)) : QString();
}

void DirectStatement::failed()
{
    // sqlite3_errmsg describes the connection's latest failure, so this must run straight after
    // the failing call.
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}

Result<QStringList> ReadTextsDirect(const QString &sql, const SqlParams &params)
{
    DirectStatement q(sql, params);
    QStringList texts;
    // The loop stops at the end or at a failure; ok() below tells which.
    while (q.next())
        texts << q.text(0);
    if (!q.ok())
        return Failure{q.error()};
    return texts;
}

SqlResult InsertRow(const QString &table, const SqlValues &values, QSqlDatabase db)
{
    QStringList cols, marks;
    SqlParams params;
    // For example, {("party", x), ("amt", 5)} on tblChequeDet gives INSERT INTO "tblChequeDet"
    // ("party", "amt") VALUES (?, ?).
    for (const auto &[name, value] : values) {
        cols << quoteIdentifier(name);
        marks << QStringLiteral("?");
        params << value;
    }
    // With no values, the table's defaults fill the row.
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoteIdentifier(table), cols.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    return RunSql(sql, params, db);
}

SqlResult UpdateRows(const QString &table, const SqlValues &values, const QString &where,
                     const SqlParams &whereParams, QSqlDatabase db)
{
    QStringList sets;
    SqlParams params;
    for (const auto &[name, value] : values) {
        sets << quoteIdentifier(name) + QStringLiteral(" = ?");
        params << value;
    }
    // The SET values come before the WHERE values, matching the order of the marks in the text.
    params << whereParams;
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(table), sets.join(QStringLiteral(", ")));
    // An empty condition updates every row of the table.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return RunSql(sql, params, db);
}

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(orMain(db))
{
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("The database is not open.");
        return;
    }
    if (const QString moved = DatabaseMovedProblem(m_db); !moved.isEmpty()) {
        m_error = moved;
        return;
    }
    QSqlQuery begin(m_db);
    // m_active is set only when BEGIN succeeded, so commit() fails and the destructor does nothing
    // for a transaction that never began.
    m_active = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!m_active)
        m_error = QStringLiteral("The database could not begin the change. ")
                  + DescribeDatabaseError(begin.lastError(), m_db);
}

SqlTransaction::~SqlTransaction()
{
    // After commit() or rollback(), m_active is false, so this does nothing.
    rollback();
}

Result<void> SqlTransaction::commit()
{
    if (!m_active)
        return Failure{QStringLiteral("No transaction is active.")};
    // Cleared before COMMIT runs, so neither a later rollback() nor the destructor undoes a saved
    // change. A failed COMMIT is rolled back below.
    m_active = false;
    // COMMIT through a statement of our own: the driver's commit() drops
    // SQLite's result code, and with it whether the disk was full or
    // another workstation held the file.
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QString why = QStringLiteral("The change could not be saved. ") + DescribeDatabaseError(commit.lastError(), m_db);
        // The failed COMMIT statement is finished before the rollback runs.
        commit.finish();
        m_db.rollback();
        return Failure{why};
    }
    return {};
}

void SqlTransaction::rollback()
{
    if (m_active) {
        m_db.rollback();
        m_active = false;
    }
}

QStringList TableColumns(const QString &table, QSqlDatabase db)
{
    QStringList names;
    // A failed read and a table that does not exist both give an empty list.
    const SqlResult r = RunSql(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)), {}, db);
    for (const SqlRow &row : r.rows)
        names << row.text(QStringLiteral("name"));
    return names;
}

Result<qint64> ReadLongKey(const QVariant &value)
{
    bool ok = false;
    qint64 key = 0;
    // For example, 42.0 as a Double gives 42, while 42.5 fails. " 17 " as text gives 17, while
    // "17a" fails. Bool, dates and null fall to default and fail.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        key = value.toLongLong(&ok);
        break;
    case QMetaType::ULongLong:
        ok = value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
        // The cast runs even when the value is too large, but that key is dropped because ok is
        // false.
        key = qint64(value.toULongLong());
        break;
    case QMetaType::Double: {
        // Whole numbers only, and only those a double holds exactly.
        const double d = value.toDouble();
        // 9007199254740992 is 2^53; whole numbers beyond it may not be held exactly by a double.
        ok = std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0;
        key = ok ? qint64(d) : 0;
        break;
    }
    case QMetaType::QString:
        key = value.toString().trimmed().toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok)
        return Failure{value.isNull() ? QStringLiteral("The database gave no key where one was expected.")
                                      : QStringLiteral("The database gave \"%1\" where a key was expected.")
                                            .arg(value.toString())};
    return key;
}

std::optional<qint32> KeyIn(const QVariant &value)
{
    bool ok = false;
    // A column of integers comes back as a whole number; only those read here.
    const qint64 key = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ? value.toLongLong(&ok) : 0;
    if (ok && key >= std::numeric_limits<qint32>::min() && key <= std::numeric_limits<qint32>::max())
        return qint32(key);
    const Result<qint32> checked = ReadKey(value);
    return checked.ok() ? std::optional<qint32>(checked.value()) : std::nullopt;
}

Result<qint32> ReadKey(const QVariant &value)
{
    const Result<qint64> key = ReadLongKey(value);
    if (!key.ok())
        return Failure{key.error()};
    // For example, 3000000000 read as a LongLong fails here, although it passed ReadLongKey.
    if (key.value() < std::numeric_limits<qint32>::min() || key.value() > std::numeric_limits<qint32>::max())
        return Failure{QStringLiteral("The key %1 is larger than a key can be.").arg(key.value())};
    return qint32(key.value());
}
