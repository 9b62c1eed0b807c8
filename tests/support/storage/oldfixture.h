#pragma once
// Older-program database files for tests: the SQLite stand-in with the old
// tables' shapes (det, company, details, Settings), where the real Access
// files fetched by scripts/fetch-fixtures.sh lie, and a script that stands
// in for the reader program of Access files.
#include "storage/olddatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Access files are read by the reader program this build made; ctest names
// it, and a suite started by hand is given it here.
inline const bool OldReaderNamed = [] {
    if (!qEnvironmentVariableIsSet("VELLUMO_OLD_READER"))
        qputenv("VELLUMO_OLD_READER", VELLUMO_BUILT_OLD_READER);
    return true;
}();

// The fetched Access files (build/fixtures/olddb); empty when not fetched.
inline QString OldFixturePath(const QString &name)
{
    QString dir = qEnvironmentVariable("VELLUMO_FIXTURE_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../fixtures/olddb");
    const QString path = QDir(dir).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

// Under scripts/test.sh a missing fixture fails; elsewhere the test is skipped.
#define OLD_FIXTURE_OR_SKIP(var, name)                                                                    \
    const QString var = OldFixturePath(QStringLiteral(name));                                             \
    if (var.isEmpty()) {                                                                                  \
        if (qEnvironmentVariableIsSet("VELLUMO_REQUIRE_FIXTURES"))                                        \
            QFAIL("missing fixture " name ": run scripts/fetch-fixtures.sh");                           \
        QSKIP("fixture " name " not fetched (scripts/fetch-fixtures.sh)");                               \
    }

// An Access header without a password and nothing after it: a file the
// reader program is started on, whose tables a stand-in reader gives.
inline bool WriteBareAccessFile(const QString &path)
{
    QByteArray page(4096, '\0');
    page.replace(4, 15, "Standard Jet DB");
    page[0x14] = 1;
    page = EncodeJetPassword(page, QString());
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(page) == page.size();
}

// The shell script `body`, written to `path`, is the reader program while
// this object lives.
class ReaderScript
{
public:
    ReaderScript(const QString &path, const QString &body) : m_before(qgetenv("VELLUMO_OLD_READER"))
    {
        QFile out(path);
        const QByteArray text = QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8();
        m_ok = out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
        out.close();
        m_ok = m_ok && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("VELLUMO_OLD_READER", QFile::encodeName(path));
    }
    ~ReaderScript() { qputenv("VELLUMO_OLD_READER", m_before); }
    ReaderScript(const ReaderScript &) = delete;
    ReaderScript &operator=(const ReaderScript &) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_before;
    bool m_ok = false;
};

// Writes a stand-in old database. `detailsWidth` and `settingsWidth` are
// the column counts of details and Settings (the older versions differ).
class OldStandIn
{
public:
    OldStandIn(QString path, int detailsWidth = 41, int settingsWidth = 12)
        : m_path(std::move(path)), m_conn(QStringLiteral("standin-") + m_path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conn);
        db.setDatabaseName(m_path);
        m_ok = db.open();
        QStringList details{QStringLiteral("name TEXT")};
        for (int p = 1; p < detailsWidth; ++p)
            details << QStringLiteral("c%1 %2").arg(p).arg(detailsType(p));
        QStringList settings{QStringLiteral("settings TEXT")};
        for (int p = 1; p < settingsWidth; ++p)
            settings << QStringLiteral("s%1 TEXT").arg(p);
        run(QStringLiteral("CREATE TABLE det (id INTEGER PRIMARY KEY, payee TEXT, entered DATE, chequeDate DATE, "
                           "amount MONEY, bank TEXT, ref TEXT, spare TEXT, cno INTEGER)"));
        run(QStringLiteral("CREATE TABLE company (cname TEXT, phone TEXT)"));
        run(QStringLiteral("CREATE TABLE details (%1)").arg(details.join(QStringLiteral(", "))));
        run(QStringLiteral("CREATE TABLE Settings (%1)").arg(settings.join(QStringLiteral(", "))));
    }
    ~OldStandIn()
    {
        QSqlDatabase::database(m_conn, false).close();
        QSqlDatabase::removeDatabase(m_conn);
    }

    bool ok() const { return m_ok; }
    QString lastError() const { return m_error; }

    static QString detailsType(int position)
    {
        if (position == 23 || position == 33 || position == 40)
            return QStringLiteral("TEXT");
        if (position >= 28 && position <= 32)
            return QStringLiteral("INTEGER");
        return QStringLiteral("REAL");
    }

    bool addCheque(const QVariant &payee, const QVariant &entered, const QVariant &chequeDate, const QVariant &amount,
                   const QString &bank, const QVariant &ref, const QVariant &cno)
    {
        return insert(QStringLiteral("det"), {QVariant(), payee, entered, chequeDate, amount, bank, ref,
                                              QStringLiteral("x"), cno});
    }
    bool addCompany(const QVariant &name) { return insert(QStringLiteral("company"), {name, QStringLiteral("555")}); }
    // A design whose values at positions 1.. are given; missing ones are null.
    bool addDesign(const QString &name, const QVariantList &values)
    {
        QVariantList row{name};
        const int width = columnCount(QStringLiteral("details"));
        for (int p = 1; p < width; ++p)
            row << (p - 1 < values.size() ? values.at(p - 1) : QVariant());
        return insert(QStringLiteral("details"), row);
    }
    bool addSettings(const QString &name, const QStringList &values)
    {
        QVariantList row{name};
        const int width = columnCount(QStringLiteral("Settings"));
        for (int p = 1; p < width; ++p)
            row << (p - 1 < values.size() ? QVariant(values.at(p - 1)) : QVariant());
        return insert(QStringLiteral("Settings"), row);
    }

    // A full design's values: position p holds 1000 + p (texts and whole
    // font sizes where the old columns hold those).
    static QVariantList sampleDesign(int width = 41)
    {
        QVariantList v;
        for (int p = 1; p < width; ++p) {
            if (p == 23)
                v << QStringLiteral("Yes");
            else if (p == 33)
                v << QStringLiteral("000123");
            else if (p == 40)
                v << QStringLiteral("OLD BANK");
            else if (p >= 28 && p <= 32)
                v << QVariant(qint64(p - 18));
            else
                v << QVariant(double(1000 + p));
        }
        return v;
    }

    bool run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        if (!q.exec(sql)) {
            m_error = q.lastError().text() + QStringLiteral(" in ") + sql;
            m_ok = false;
            return false;
        }
        return true;
    }

    int columnCount(const QString &table)
    {
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        q.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1')").arg(table));
        return q.next() ? q.value(0).toInt() : 0;
    }

    bool insert(const QString &table, const QVariantList &values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            m_error = q.lastError().text();
            m_ok = false;
            return false;
        }
        return true;
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_conn, false); }

private:
    QString m_path;
    QString m_conn;
    QString m_error;
    bool m_ok = false;
};
