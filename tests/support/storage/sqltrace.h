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

// The reads a piece of work ran, each with its plan, and the text a failed
// check shows: the work's name, then each statement with its plan below it.
struct ReadPlans
{
    struct Read
    {
        QString sql;
        QStringList plan;
    };
    QList<Read> reads;
    QString shown;
};
// Traces the statements run on the connection while `work` runs, keeps those
// `isRead` picks and explains each, in order.
ReadPlans PlansOfReads(const QSqlDatabase &db, const QString &name, const std::function<void()> &work,
                       const std::function<bool(const QString &)> &isRead);
