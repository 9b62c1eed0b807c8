#pragma once
// The data-access layer every window uses: SQL text with bound values (never
// values spliced into the text), rows readable by position and by name,
// inserts that return the new key, and one transaction per multi-row write.
#include "base/result.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <initializer_list>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

class SqlRow
{
public:
    SqlRow() = default;
    SqlRow(QStringList names, QVariantList values) : m_names(std::move(names)), m_values(std::move(values)) {}

    int size() const { return int(m_values.size()); }
    QVariant at(int position) const { return position >= 0 && position < m_values.size() ? m_values[position] : QVariant(); }
    QVariant value(const QString &name) const; // case-blind; invalid when absent
    bool has(const QString &name) const;
    QString text(int position) const { return at(position).toString(); }
    QString text(const QString &name) const { return value(name).toString(); }
    const QStringList &names() const { return m_names; }
    const QVariantList &values() const { return m_values; }

private:
    QStringList m_names;
    QVariantList m_values;
};

struct SqlResult
{
    bool ok = false;
    QString error;
    QList<SqlRow> rows;
    QVariant lastInsertId;
    int rowsAffected = 0;

    bool isEmpty() const { return rows.isEmpty(); }
    int count() const { return int(rows.size()); }
    const SqlRow &first() const { return rows.first(); }
    // The first column of the first row, or the fallback when there is none.
    QVariant scalar(const QVariant &fallback = QVariant()) const
    {
        return rows.isEmpty() || rows.first().size() == 0 ? fallback : rows.first().at(0);
    }
};

using SqlParams = QVariantList;
using SqlValues = QList<std::pair<QString, QVariant>>; // column name -> value

// Runs one statement with '?' placeholders bound in order. The connection
// defaults to the shared main connection.
SqlResult RunSql(const QString &sql, const SqlParams &params = {}, QSqlDatabase db = QSqlDatabase());
// Drops the statements RunSql keeps prepared for a connection; called
// before the connection closes.
void ForgetKeptStatements(const QString &connectionName);
// Runs one statement and hands each row to `row` as it is read, without
// keeping rows of its own: for long lists read into the caller's own form.
// `row` must not run the same statement again (it is in use until the end).
Result<void> ReadEachRow(const QString &sql, const SqlParams &params, const std::function<void(const QSqlQuery &)> &row,
                         QSqlDatabase db = QSqlDatabase());
// The first column of every row as plain text (null reads as empty), for
// long lists of names: no row objects, no copies of the column names.
Result<QStringList> ReadTexts(const QString &sql, const SqlParams &params = {}, QSqlDatabase db = QSqlDatabase());

// One statement run on the main connection through SQLite's own calls, its
// values read as the SQL module reads them (integer, real, text, null): for
// lists long enough that a value made and copied twice per cell by the SQL
// module costs more than reading the rows. Bound like RunSql's values.
class DirectStatement
{
public:
    DirectStatement(const QString &sql, const QVariantList &params);
    // The same on a connection of the caller's own (used on its thread alone).
    DirectStatement(sqlite3 *db, const QString &sql, const QVariantList &params);
    ~DirectStatement();
    DirectStatement(const DirectStatement &) = delete;
    DirectStatement &operator=(const DirectStatement &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The next row; false at the end or on a failure (ok() tells which).
    bool next();
    QVariant value(int column) const;
    QString text(int column) const; // null reads as empty

private:
    void failed();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
};
// ReadTexts through a DirectStatement, on the main connection.
Result<QStringList> ReadTextsDirect(const QString &sql, const SqlParams &params = {});

// Inserts a row (columns by name) and returns the result whose lastInsertId
// is the new counter key. Column names must come from code, never from input.
SqlResult InsertRow(const QString &table, const SqlValues &values, QSqlDatabase db = QSqlDatabase());

// Updates the rows matching `where` (a condition with '?' placeholders).
SqlResult UpdateRows(const QString &table, const SqlValues &values, const QString &where,
                     const SqlParams &whereParams = {}, QSqlDatabase db = QSqlDatabase());

// Begins a transaction on construction; rolls back on destruction unless
// committed. It starts as a writer (BEGIN IMMEDIATE): two programs whose
// transactions both read before they write would otherwise deadlock when
// both upgrade to writing, and SQLite fails one at once instead of waiting
// out the busy timeout.
class SqlTransaction
{
public:
    explicit SqlTransaction(QSqlDatabase db = QSqlDatabase());
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    bool isActive() const { return m_active; }
    // Why the transaction could not begin, in words a user can act on
    // (another workstation is writing, the file is read-only); empty when it
    // began.
    QString error() const { return m_error; }
    // Fails with the cause named (the disk is full, the file is busy); the
    // change is rolled back then.
    Result<void> commit();
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};

// A key or counter read from a row or an insert: a whole number that fits.
// Anything else (text, a fraction, null) is a failure naming what was read,
// never taken for key 0, which would file a row under no account or company.
Result<qint32> ReadKey(const QVariant &value);
// The same check without its message, for reads that take a key from every
// row of a long list: nothing when the value is no key that fits.
std::optional<qint32> KeyIn(const QVariant &value);
Result<qint64> ReadLongKey(const QVariant &value);

// Names of the columns of a table as the database returns them, in position order.
QStringList TableColumns(const QString &table, QSqlDatabase db = QSqlDatabase());
