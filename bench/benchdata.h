#pragma once
// Data of a large office for the benchmarks: a private program folder with
// both databases, one company with accounts laid out for the cheque screen,
// payees and register rows inserted in bulk, and a stopwatch for figures
// measured beside Google Benchmark's own (the bare query, the empty list).
#include "base/session.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "base/settings.h"
#include "base/state.h"
#include "testsupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStringList>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace bench {

// The process's memory in MB from a line of /proc/self/status: "VmRSS:"
// (resident now) or "VmHWM:" (its peak); 0 where the file is not there.
inline double ProcessMemoryMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A program folder with both databases, a company and its Admin, logged in.
struct Office
{
    TestEnvironment env;
    MessageRecorder messages; // any message box is answered, never shown
    int company = 0;

    Office()
    {
        if (!env.createDatabases()) {
            std::fprintf(stderr, "the benchmark databases could not be made\n");
            std::exit(1);
        }
        company = env.addCompany(QStringLiteral("Large Office"));
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        // A printer is set, so the screen does not open the settings first.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
    }

    // An active account with a cheque layout and options; returns its key.
    int addAccount(const QString &label)
    {
        const SqlResult a = InsertRow(QStringLiteral("tblAccount"),
                                      {{QStringLiteral("compAutokey"), company},
                                       {QStringLiteral("bankCode"), label},
                                       {QStringLiteral("Bank"), QStringLiteral("National Bank")},
                                       {QStringLiteral("AccNo"), QStringLiteral("1001")},
                                       {QStringLiteral("AccBank"), label},
                                       {QStringLiteral("active"), QStringLiteral("1")}});
        const int key = a.lastInsertId.toInt();
        SqlValues layout{{QStringLiteral("AccAutokey"), key},
                         {QStringLiteral("chequeWidth"), 12000}, {QStringLiteral("chequeHeight"), 5400}};
        const char *rects[] = {"ref", "date", "pay", "words", "amount", "words2"};
        const double vals[6][4] = {{1500, 300, 900, 450},  {2100, 390, 9000, 330},  {7200, 315, 1650, 1230},
                                   {8400, 360, 1800, 1860}, {2550, 405, 9150, 2700}, {7800, 345, 450, 2310}};
        const char *parts[] = {"Width", "Height", "Left", "Top"};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j)
                layout.append({QString::fromLatin1(rects[i]) + QString::fromLatin1(parts[j]), vals[i][j]});
        for (const char *f : {"fontDate", "fontPay", "fontfigurs", "fontAmount", "fontRef"})
            layout.append({QString::fromLatin1(f), 12});
        layout.append({QStringLiteral("cno"), QStringLiteral("1")});
        InsertRow(QStringLiteral("tblBankDetails"), layout);
        InsertRow(QStringLiteral("tblBankSettings"),
                  {{QStringLiteral("AccAutokey"), key}, {QStringLiteral("fontName"), QStringLiteral("Arial")},
                   {QStringLiteral("fontStyle"), QStringLiteral("Normal")}, {QStringLiteral("orient"), QStringLiteral("dd/MM/yyyy")},
                   {QStringLiteral("subunit"), QStringLiteral("Cents")}, {QStringLiteral("logo"), QStringLiteral("No")},
                   {QStringLiteral("amountAlign"), QStringLiteral("Left")}, {QStringLiteral("lng"), QStringLiteral("E")},
                   {QStringLiteral("ar"), QStringLiteral("100")}, {QStringLiteral("symbol"), QStringLiteral("$")},
                   {QStringLiteral("curname"), QStringLiteral("Dollars")}, {QStringLiteral("block"), QStringLiteral("0")}});
        return key;
    }
};

// Fills the office's main database with `fill` once and keeps a copy of the
// file; later runs start from the copy, since a million rows take minutes to
// insert. The copy is named by `name` (change it when the rows change) and by
// the schema declaration, so a new column or index builds the file afresh.
// VELLUMO_BENCH_CACHE names the folder of the copies (by default the user's
// cache folder); "off" builds the file every time. Copies of the same
// `family` (a name the rows' dates move on) but of another name or schema
// are removed once this one is made.
inline void FillCachedDatabase(const QString &name, const std::function<void()> &fill, const QString &family = QString())
{
    QString folder = qEnvironmentVariable("VELLUMO_BENCH_CACHE");
    if (folder == QLatin1String("off")) {
        fill();
        return;
    }
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vellumo-bench");
    QCryptographicHash schema(QCryptographicHash::Sha1);
    for (const TableDef &t : SchemaTables())
        schema.addData(CreateTableSql(t).toUtf8());
    for (const IndexDef &i : SchemaIndexes())
        schema.addData(CreateIndexSql(i).toUtf8());
    const QString copy = QStringLiteral("%1/%2-%3.mdb").arg(folder, name, QString::fromLatin1(schema.result().toHex().left(12)));
    const QString live = GetDatabasePath();
    if (QFileInfo::exists(copy)) {
        CloseDatabases();
        QFile::remove(live);
        if (!QFile::copy(copy, live) || !QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner)
            || !OpenMainDatabase().ok() || !OpenImageDatabaseFile().ok()) {
            std::fprintf(stderr, "the cached database %s could not be used\n", qPrintable(copy));
            std::exit(1);
        }
        return;
    }
    fill();
    // The copy is of the file alone: whatever the write-ahead log still
    // holds goes into it first.
    RunSql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Written beside the copy and renamed, so a run that stops half-way or
    // runs at the same time never leaves a partial copy under the name.
    QDir().mkpath(folder);
    const QString part = copy + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    if (!QFile::copy(live, part) || !QFile::rename(part, copy)) {
        QFile::remove(part);
        return;
    }
    // Copies made for an earlier schema or span are of no more use.
    const QDir dir(folder);
    for (const QString &old : dir.entryList({(family.isEmpty() ? name : family) + QStringLiteral("-*.mdb")}, QDir::Files))
        if (dir.filePath(old) != copy)
            QFile::remove(dir.filePath(old));
}

// Payee-like names: two or three made-up words, some lower case, a number
// for the rest, so the list sorts case-blind as a real one does.
inline QStringList PayeeNames(int count, quint32 seed = 7)
{
    static const char *syllables[] = {"al", "ba", "ce", "dor", "en", "fa", "gul", "ha", "ir", "jo", "ka",
                                      "lin", "mo", "na", "or", "pe", "qu", "ra", "sa", "ti", "um", "ve",
                                      "wa", "xa", "yo", "ze"};
    static const char *kinds[] = {"Trading", "Contracting", "Supplies", "Services", "Motors", "Foods", "LLC"};
    QRandomGenerator rng(seed);
    auto word = [&] {
        QString w;
        const int n = 2 + int(rng.bounded(2));
        for (int i = 0; i < n; ++i)
            w += QString::fromLatin1(syllables[rng.bounded(26)]);
        return w;
    };
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString first = word();
        if (rng.bounded(5) != 0)
            first[0] = first[0].toUpper();
        names << first + u' ' + QString::fromLatin1(kinds[rng.bounded(7)]) + u' ' + QString::number(i);
    }
    return names;
}

// Commits the bulk insert of the benchmark's data: a benchmark over half its
// data would measure nothing it claims to, so a failure stops the program.
inline void CommitOrStop(SqlTransaction &tx)
{
    if (const Result<void> committed = tx.commit(); !committed.ok()) {
        std::fprintf(stderr, "The benchmark data could not be stored: %s\n", qPrintable(committed.error()));
        std::exit(1);
    }
}

// Stores the names as active payees of the company, in one transaction.
inline void AddPayees(int company, const QStringList &names)
{
    SqlTransaction tx;
    QSqlQuery q(MainConnection());
    q.prepare(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, ?, '1')"));
    for (const QString &n : names) {
        q.addBindValue(company);
        q.addBindValue(n);
        q.exec();
    }
    CommitOrStop(tx);
}

// Seconds of one call, measured with the steady clock.
template <typename F>
double SecondsOf(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds the calling thread has used so far. Beside the steady clock it
// leaves out the waits of a busy disk, which can swamp a figure in time.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One statement run bare: prepared, bound, every column of every row read,
// no row objects made.
inline double BareSeconds(const QString &sql, const QVariantList &params)
{
    return SecondsOf([&] {
        QSqlQuery q(MainConnection());
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        q.exec();
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
    });
}

// The first column of a statement read bare into a list of texts.
inline QStringList TextsOf(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(MainConnection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    q.exec();
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

// The floor of a window that lists names: the first column of a statement
// read bare into a plain list model on a plain list view, shown.
inline void NamesIntoPlainList(const QString &sql, const QVariantList &params)
{
    const QStringList names = TextsOf(sql, params);
    QListView view;
    view.setUniformItemSizes(true); // as any list of that many names is shown
    QStringListModel model;
    model.setStringList(names);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(model.rowCount());
}

// Collects the times of the measured work and of its reference in the same
// run, and reports the reference's mean and the ratio as counters.
struct Ratio
{
    double measured = 0;
    double reference = 0;
    qint64 count = 0;

    void add(double measuredSeconds, double referenceSeconds)
    {
        measured += measuredSeconds;
        reference += referenceSeconds;
        ++count;
    }
    void report(benchmark::State &state, const char *referenceName) const
    {
        if (count == 0 || reference <= 0)
            return;
        state.counters[std::string(referenceName) + "_us"] = reference / double(count) * 1e6;
        state.counters["ratio"] = measured / reference;
    }
};

// The main of a window benchmark: a widgets application on the offscreen
// platform (unless another is asked for), without the platform's note on
// every window raised; `before` registers benchmarks made at run time,
// `after` lets go of what the benchmarks kept.
inline int RunWindowBenchmarks(int argc, char **argv, const std::function<void()> &before = {},
                               const std::function<void()> &after = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
        if (!msg.contains(QLatin1String("does not support raise")))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (before)
        before();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after)
        after();
    return 0;
}

} // namespace bench
