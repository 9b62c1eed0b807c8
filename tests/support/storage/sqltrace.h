#pragma once
// The statements the program runs, taken from SQLite's own trace of a
// connection, and their plans: plan checks then look at what really runs,
// not at a copy of the statement kept in the test.
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// The statements run on the connection while `work` runs, in order.
QStringList TracedStatements(const QSqlDatabase &db, const std::function<void()> &work);
// The lines of the statement's EXPLAIN QUERY PLAN (parameters unbound); a
// line "cannot explain: ..." when it cannot be prepared.
QStringList QueryPlanOf(const QSqlDatabase &db, const QString &sql);
