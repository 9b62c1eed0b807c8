/*
 * Hooks SQLite's statement trace onto a Qt connection to collect the statements the program runs,
 * asks SQLite for a statement's plan, and joins the two in PlansOfReads. Each function first
 * reaches the raw sqlite3 handle behind the QSqlDatabase through handleOf. When there is no such
 * handle, it answers with a single line that says so instead of failing.
 */
#include "sqltrace.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace {
// Unwraps the driver's handle QVariant. Only a value whose type is named "sqlite3*" is accepted;
// anything else gives nullptr.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}
} // namespace

QStringList TracedStatements(const QSqlDatabase &db, const std::function<void()> &work)
{
    QStringList seen;
    sqlite3 *handle = handleOf(db);
    if (!handle) {
        // Said as a statement, so a test that expects none fails.
        work();
        return {QStringLiteral("cannot trace: the connection is no SQLite connection")};
    }
    // SQLITE_TRACE_STMT calls back as each statement starts and hands over the prepared statement.
    // sqlite3_sql gives its text as prepared, with placeholders unbound, so a statement that runs
    // twice is listed twice.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            static_cast<QStringList *>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
            return 0;
        },
        &seen);
    work();
    // Unhooked before returning, because `seen` lives only for the length of this call.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return seen;
}

QStringList QueryPlanOf(const QSqlDatabase &db, const QString &sql)
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return {QStringLiteral("cannot explain: no SQLite connection")};
    sqlite3_stmt *st = nullptr;
    const QByteArray explain = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(handle, explain.constData(), -1, &st, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot explain: ") + QString::fromUtf8(sqlite3_errmsg(handle))};
    QStringList lines;
    // Column 3 of each EXPLAIN QUERY PLAN row is the detail text, such as a SEARCH using an index.
    // The id columns are dropped, so nesting shows only through the order of the lines.
    while (sqlite3_step(st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines;
}

ReadPlans PlansOfReads(const QSqlDatabase &db, const QString &name, const std::function<void()> &work,
                       const std::function<bool(const QString &)> &isRead)
{
    ReadPlans traced;
    traced.shown = name;
    // The trace is fully taken and unhooked before any plan is asked for, so the EXPLAIN
    // statements run below never enter the list.
    for (const QString &sql : TracedStatements(db, work)) {
        if (!isRead(sql))
            continue;
        const QStringList plan = QueryPlanOf(db, sql);
        traced.reads.append({sql, plan});
        traced.shown += QStringLiteral("\n  ") + sql + QStringLiteral("\n    ") + plan.join(QStringLiteral(" | "));
    }
    return traced;
}
