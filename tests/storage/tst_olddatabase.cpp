#include "storage/olddatabase.h"
#include "oldfixture.h"
#include "teststorage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// A copy of an Access file whose header now keeps `password`.
QString withPassword(const QString &source, const QString &target, const QString &password)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return writeFile(target, EncodeJetPassword(in.readAll(), password)) ? target : QString();
}

} // namespace

Q_DECLARE_METATYPE(OldReaderLimit)

class tst_OldDatabase : public QObject
{
    Q_OBJECT
private slots:
    // Real Access files: the tables, column order, texts, numbers and dates,
    // read as stored, and the file left byte for byte as it was.
    void readsRealAccessFiles()
    {
        OLD_FIXTURE_OR_SKIP(jet4, "Monitor.mdb");
        OLD_FIXTURE_OR_SKIP(jet3, "testodbc.mdb");
        QCOMPARE(DetectOldFileKind(jet4), OldFileKind::Jet4);
        QCOMPARE(DetectOldFileKind(jet3), OldFileKind::Jet3);
        const QByteArray before4 = digest(jet4), before3 = digest(jet3);

        {
            Result<std::unique_ptr<OldDatabase>> opened = OpenOldDatabase(jet4, QString());
            QVERIFY2(opened.ok(), qPrintable(opened.error()));
            const std::unique_ptr<OldDatabase> db = std::move(opened).value();
            QCOMPARE(db->tableNames(), QStringList{QStringLiteral("Monitor_Authenticate")});
            const Result<QStringList> names = db->columns(QStringLiteral("monitor_authenticate")); // case-blind
            QVERIFY(names.ok());
            QCOMPARE(names.value(), (QStringList{"ID", "LineNumber", "LinePassword", "LineSpeed", "EMail_Address",
                                         "Graph_Day", "Graph_Week", "Graph_Month", "Graph_Year", "Graph_EMail",
                                         "LastVisit", "Comment"}));
            const Result<QList<QVariantList>> read = db->readTable(QStringLiteral("MONITOR_AUTHENTICATE"));
            QVERIFY(read.ok());
            const QList<QVariantList> &rows = read.value();
            QCOMPARE(rows.size(), 1);
            const QVariantList &r = rows.first();
            QCOMPARE(r.size(), 12);
            QCOMPARE(r.at(0), QVariant(qint64(1)));
            QCOMPARE(r.at(1).toString(), QStringLiteral("1234567890"));
            QCOMPARE(r.at(2), QVariant(QStringLiteral("12345678")));
            QCOMPARE(r.at(3).toString(), QStringLiteral("33600"));
            QCOMPARE(r.at(4), QVariant(QStringLiteral("nobody@sunnyline.co.za")));
            QCOMPARE(r.at(5), QVariant(true));
            QCOMPARE(r.at(9), QVariant(false));
            QCOMPARE(r.at(10).toDateTime(), QDateTime(QDate(2000, 6, 17), QTime(20, 36, 24), Qt::UTC));
            QVERIFY(r.at(11).toString().startsWith(QStringLiteral("Example Circuit")));
        }
        {
            Result<std::unique_ptr<OldDatabase>> opened = OpenOldDatabase(jet3, QString());
            QVERIFY2(opened.ok(), qPrintable(opened.error()));
            const std::unique_ptr<OldDatabase> db = std::move(opened).value();
            QCOMPARE(db->tableNames(), QStringList{QStringLiteral("FPdev")});
            QCOMPARE(db->columnCount(QStringLiteral("fpdev")).value(), 3);
            const Result<QList<QVariantList>> read = db->readTable(QStringLiteral("FPdev"));
            QVERIFY(read.ok());
            const QList<QVariantList> &rows = read.value();
            QCOMPARE(rows.size(), 8);
            QCOMPARE(rows.at(0), (QVariantList{qint64(1), QStringLiteral("Michael Van Canneyt"),
                                               QStringLiteral("Michael@tfdec1.fys.kuleuven.ac.be")}));
            // The file's own order, not the key's.
            QCOMPARE(rows.at(7).at(0), QVariant(qint64(6)));
            QCOMPARE(rows.at(7).at(1), QVariant(QStringLiteral("Jonas Maebe")));

            const Result<int> missing = db->columnCount(QStringLiteral("det"));
            QVERIFY(!missing.ok());
            QVERIFY(missing.error().contains(QStringLiteral("\"det\"")));
            QVERIFY(!db->readTable(QStringLiteral("det")).ok());
        }
        QCOMPARE(digest(jet4), before4);
        QCOMPARE(digest(jet3), before3);
    }

    // The header password of both real files (none) and of headers made
    // here with a known one, Jet 4 in UCS-2 under its date mask, Jet 3 in
    // single bytes; a wrong password opens nothing.
    // A single-precision amount keeps the amount that was typed into it:
    // read by its shortest decimal form, it rounds to the same cents.
    void singlePrecisionAmounts_data()
    {
        QTest::addColumn<float>("single");
        QTest::addColumn<QString>("twoPlaces");
        QTest::addColumn<QString>("threePlaces");
        QTest::newRow("54,321.99") << 54321.99f << "54321.99" << "54321.990";
        QTest::newRow("0.1") << 0.1f << "0.10" << "0.100";
        QTest::newRow("a third place kept") << 1234.567f << "1234.57" << "1234.567";
        QTest::newRow("whole") << 250.0f << "250.00" << "250.000";
    }
    void singlePrecisionAmounts()
    {
        QFETCH(float, single);
        const double read = SingleAsDecimal(single);
        QTEST(QString::number(read, 'f', 2), "twoPlaces");
        QTEST(QString::number(read, 'f', 3), "threePlaces");
        // Its full binary expansion would have said otherwise in the third place.
        if (QByteArray(QTest::currentDataTag()) == "54,321.99")
            QCOMPARE(QString::number(double(single), 'f', 3), QStringLiteral("54321.988"));
    }

    void headerPasswords_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("password");
        QTest::newRow("jet4 none") << "Monitor.mdb" << "";
        QTest::newRow("jet3 none") << "testodbc.mdb" << "";
        QTest::newRow("jet4 set") << "Monitor.mdb" << "kivor507";
        QTest::newRow("jet4 twenty") << "Monitor.mdb" << "ABCDEFGHIJKLMNOPQRST";
        QTest::newRow("jet4 non-latin") << "Monitor.mdb" << QString::fromUtf8("пароль");
        QTest::newRow("jet3 set") << "testodbc.mdb" << "Secret 7";
    }
    void headerPasswords()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, password);
        const QString source = OldFixturePath(fixture);
        if (source.isEmpty()) {
            if (qEnvironmentVariableIsSet("VELLUMO_REQUIRE_FIXTURES"))
                QFAIL("missing fixture: run scripts/fetch-fixtures.sh");
            QSKIP("fixture not fetched");
        }
        QTemporaryDir dir;
        const QString file = password.isEmpty() ? source
                                                : withPassword(source, dir.filePath(QStringLiteral("p.mdb")), password);
        QVERIFY(!file.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString decoded = QStringLiteral("unset");
        QVERIFY(DecodeJetPassword(f.read(0x98), &decoded));
        QCOMPARE(decoded, password);

        const Result<std::unique_ptr<OldDatabase>> opened = OpenOldDatabase(file, password);
        QVERIFY2(opened.ok(), qPrintable(opened.error()));
        for (const QString &wrong : {password + QStringLiteral("x"), password.toUpper() == password ? QStringLiteral("?")
                                                                                                    : password.toUpper()}) {
            const Result<std::unique_ptr<OldDatabase>> refused = OpenOldDatabase(file, wrong);
            QVERIFY(!refused.ok());
            const QString error = refused.error();
            // A file without a password is said to have none, not to have another.
            QVERIFY2(error.contains(password.isEmpty() ? QStringLiteral("has no password")
                                                       : QStringLiteral("is not the password of this database")),
                     qPrintable(error));
            QVERIFY(password.isEmpty() || !error.contains(password)); // never shown
        }
    }

    // Jet 3 keeps the password under a fixed byte mask: a header written with
    // that mask alone decodes to the password.
    void jet3MaskIsTheKnownOne()
    {
        QByteArray page(0x98, '\0');
        page.replace(4, 15, "Standard Jet DB");
        const unsigned char mask[20] = {0x86, 0xfb, 0xec, 0x37, 0x5d, 0x44, 0x9c, 0xfa, 0xc6, 0x5e,
                                        0x28, 0xe6, 0x13, 0xb6, 0x8a, 0x60, 0x54, 0x94, 0x7b, 0x36};
        const QByteArray plain("letmein");
        for (int i = 0; i < 20; ++i)
            page[0x42 + i] = char((i < plain.size() ? quint8(plain[i]) : 0) ^ mask[i]);
        QString decoded;
        QVERIFY(DecodeJetPassword(page, &decoded));
        QCOMPARE(decoded, QStringLiteral("letmein"));
    }

    // Files that are no database of either kind, and a missing file, give a
    // clear message and no reader.
    void refusesWhatIsNoDatabase()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notes.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();

        auto refusal = [](const QString &path) {
            const Result<std::unique_ptr<OldDatabase>> opened = OpenOldDatabase(path, QString());
            return opened.ok() ? QString() : opened.error();
        };
        QVERIFY(refusal(text).contains(QStringLiteral("is not an Access database")));
        QVERIFY(refusal(empty).contains(QStringLiteral("is not an Access database")));
        QVERIFY(refusal(dir.filePath(QStringLiteral("gone.mdb"))).contains(QStringLiteral("does not exist")));
        QVERIFY(!OpenOldDatabase(QString(), QString()).ok());
        QVERIFY(!refusal(QString()).isEmpty());
    }

    // What stands at the path in place of a file is named, never called
    // missing, and nothing waits on a pipe.
    void namesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "pipe" << "it is not a regular file (it is a named pipe).";
        QTest::newRow("link to /dev/zero") << "device" << "it is not a regular file (it is a link to /dev/zero, a device).";
        QTest::newRow("folder") << "folder" << "it is a folder.";
        QTest::newRow("link to nothing") << "dangling" << "it is a link to a file that does not exist.";
        QTest::newRow("missing") << "missing" << "it does not exist.";
    }
    void namesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.mdb"));
        if (kind != QLatin1String("missing"))
            QVERIFY(MakeNotAFile(kind, path));
        const Result<std::unique_ptr<OldDatabase>> opened = OpenOldDatabase(path, QString());
        QVERIFY(!opened.ok());
        QCOMPARE(opened.error(), QStringLiteral("The file \"old.mdb\" cannot be read: ") + reason);
    }

    // A damaged Access file, the real one with one byte changed, ends
    // within the reader's limits: with its rows, or with the file called
    // damaged or the limit it met named, never a hang. The changes that made
    // libmdb loop, crash or abort in its catalogue (asking for more memory
    // than it may have), and two it reads past.
    void damagedFilesEndWithinTheLimits_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<int>("megabytes"); // of memory
        QTest::addColumn<QString>("said"); // how the message starts; empty: the file reads
        QTest::addColumn<OldReaderLimit>("limit");
        const QString damaged = QStringLiteral("The file \"mutated.mdb\" is damaged: ");
        // The loop grows slowly (past 1 GB after ten seconds), the abort
        // fast (256 MB within a second): each row meets the limit it names.
        // Rows that end on their own get ten seconds, so a loaded machine
        // does not turn them into a time limit met.
        QTest::newRow("catalogue row: endless loop")
            << 0x1a8aa << 0xff << 1500 << 1024
            << "Reading the file \"mutated.mdb\" took longer than 1.5 s; the file may be damaged or very large."
            << OldReaderLimit::Time;
        QTest::newRow("catalogue row: crash") << 0x1a8cd << 0x00 << 10000 << 256 << damaged << OldReaderLimit::None;
        QTest::newRow("catalogue row: abort")
            << 0x1a92f << 0x00 << 10000 << 256
            << "Reading the file \"mutated.mdb\" needed more than 256 MB of memory; the file may be damaged or very "
               "large." << OldReaderLimit::Memory;
        QTest::newRow("catalogue table page") << 0x2000 << 0x00 << 10000 << 256 << damaged << OldReaderLimit::None;
        QTest::newRow("data page") << 0x2400 << 0xff << 10000 << 256 << QString() << OldReaderLimit::None;
        QTest::newRow("free page") << 0xa000 << 0xff << 10000 << 256 << QString() << OldReaderLimit::None;
    }
    void damagedFilesEndWithinTheLimits()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, milliseconds);
        QFETCH(int, megabytes);
        QFETCH(QString, said);
        QFETCH(OldReaderLimit, limit);
        const bool readable = said.isEmpty();
        OLD_FIXTURE_OR_SKIP(jet4, "Monitor.mdb");
        QFile f(jet4);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        QVERIFY(offset < bytes.size() && quint8(bytes[offset]) != value);
        bytes[offset] = char(value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mutated.mdb"));
        QVERIFY(writeFile(path, bytes));

        OldReaderLimits limits;
        limits.milliseconds = milliseconds;
        limits.memoryBytes = qint64(megabytes) << 20;
        QElapsedTimer clock;
        clock.start();
        const OldOpening opening = OpenOldDatabaseWithin(path, QString(), limits);
        const Result<std::unique_ptr<OldDatabase>> &opened = opening.db;
        QVERIFY2(clock.elapsed() < limits.milliseconds + 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(opening.limitMet, limit);
        if (readable) {
            QVERIFY2(opened.ok(), qPrintable(opened.error()));
            QCOMPARE(opened.value()->tableNames(), QStringList{QStringLiteral("Monitor_Authenticate")});
            QVERIFY(opened.value()->readTable(QStringLiteral("Monitor_Authenticate")).ok());
        } else {
            QVERIFY(!opened.ok());
            QVERIFY2(opened.error().startsWith(said), qPrintable(opened.error()));
        }
    }

    // A healthy file whose reading takes longer than the time allowed (a
    // reader that starts late, as one on a slow share reads slowly) is not
    // called damaged: the message names the limit it met, and with the
    // time it needs the same file reads.
    void slowHealthyFileNamesTheTimeLimit()
    {
        OLD_FIXTURE_OR_SKIP(jet4, "Monitor.mdb");
        QTemporaryDir dir;
        const ReaderScript reader(dir.filePath(QStringLiteral("reader")),
                                  QStringLiteral("sleep 1\nexec '%1' \"$@\"").arg(QString::fromLocal8Bit(VELLUMO_BUILT_OLD_READER)));
        QVERIFY(reader.ok());
        OldReaderLimits limits;
        limits.milliseconds = 250;
        const OldOpening slow = OpenOldDatabaseWithin(jet4, QString(), limits);
        QVERIFY(!slow.db.ok());
        QCOMPARE(slow.limitMet, OldReaderLimit::Time);
        QCOMPARE(slow.db.error(), QStringLiteral("Reading the file \"Monitor.mdb\" took longer than 0.25 s; the file "
                                                 "may be damaged or very large."));
        const OldOpening again = OpenOldDatabaseWithin(jet4, QString(), OldReaderLimits{});
        QVERIFY2(again.db.ok(), qPrintable(again.db.error()));
        QCOMPARE(again.limitMet, OldReaderLimit::None);
        QCOMPARE(again.db.value()->tableNames(), QStringList{QStringLiteral("Monitor_Authenticate")});
        QCOMPARE(OldReaderTimeText(20000), QStringLiteral("20 s"));
    }

    // The limits hold whatever the reader does: one that never ends (and
    // complains without end) is stopped at the time limit, one that hands
    // back more than the tables may come to at that limit, each named; one
    // that grows without end (a shell, which does not say why it stopped)
    // at the memory limit, and one that stops short, call the file damaged.
    void readerStoppedAtItsLimits_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<OldReaderLimit>("limit");
        QTest::addColumn<int>("milliseconds"); // ten seconds where another limit ends it, so load cannot
        const QString damaged = QStringLiteral("The file \"old.mdb\" is damaged: its tables cannot be read.");
        QTest::newRow("never ends") << "while :; do echo complaint >&2; sleep 0.01; done"
                                    << "Reading the file \"old.mdb\" took longer than 2 s; the file may be damaged or "
                                       "very large." << OldReaderLimit::Time << 2000;
        QTest::newRow("tables too large") << "exec head -c 3000000 /dev/zero"
                                          << "The tables of the file \"old.mdb\" came to more than 1 MB; the file may "
                                             "be damaged or very large." << OldReaderLimit::Output << 10000;
        QTest::newRow("grows") << "a=x; while :; do a=$a$a; done" << damaged << OldReaderLimit::None << 10000;
        QTest::newRow("stops short") << "printf T" << damaged << OldReaderLimit::None << 10000;
    }
    void readerStoppedAtItsLimits()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(OldReaderLimit, limit);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.mdb"));
        QVERIFY(WriteBareAccessFile(file));
        std::optional<ReaderScript> reader(std::in_place, dir.filePath(QStringLiteral("reader")), script);
        QVERIFY(reader->ok());
        QFETCH(int, milliseconds);
        OldReaderLimits limits;
        limits.milliseconds = milliseconds;
        limits.memoryBytes = qint64(64) << 20;
        limits.outputBytes = qint64(1) << 20;
        QElapsedTimer clock;
        clock.start();
        const OldOpening opening = OpenOldDatabaseWithin(file, QString(), limits);
        const qint64 took = clock.elapsed();
        reader.reset();
        QVERIFY(!opening.db.ok());
        QCOMPARE(opening.db.error(), message);
        QCOMPARE(opening.limitMet, limit);
        QVERIFY2(took < limits.milliseconds + 10000, qPrintable(QString::number(took)));
        // The one that grows is stopped by its memory, long before its time is up.
        if (QByteArray(QTest::currentDataTag()) == "grows")
            QVERIFY2(took < limits.milliseconds, qPrintable(QString::number(took)));
    }

    // The stand-in gives the same kinds of value as an Access file: dates as
    // dates (from ISO text or day numbers), currency as exact text, and is
    // left as it was.
    void standInValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.mdb"));
        {
            OldStandIn old(path);
            QVERIFY2(old.ok(), qPrintable(old.lastError()));
            QVERIFY(old.addCheque(QStringLiteral("O'Brien"), QStringLiteral("2003-04-05"), 37717.5, QStringLiteral("12.345"),
                                  QStringLiteral("ABC"), QVariant(), 17));
            QVERIFY(old.addCheque(QVariant(), QVariant(), QVariant(), 10.1, QStringLiteral("ABC"), QString(), QVariant()));
        }
        const QByteArray before = digest(path);
        Result<std::unique_ptr<OldDatabase>> opened = OpenOldDatabase(path, QStringLiteral("anything"));
        QVERIFY2(opened.ok(), qPrintable(opened.error()));
        std::unique_ptr<OldDatabase> db = std::move(opened).value();
        QCOMPARE(db->tableNames(), (QStringList{"det", "company", "details", "Settings"}));
        QCOMPARE(db->columnCount(QStringLiteral("DETAILS")).value(), 41);
        const Result<QList<QVariantList>> read = db->readTable(QStringLiteral("Det"));
        QVERIFY(read.ok());
        const QList<QVariantList> &rows = read.value();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].at(1), QVariant(QStringLiteral("O'Brien")));
        QCOMPARE(rows[0].at(2).toDateTime(), QDateTime(QDate(2003, 4, 5), QTime(0, 0), Qt::UTC));
        QCOMPARE(rows[0].at(3).toDateTime(), QDateTime(QDate(2003, 4, 6), QTime(12, 0), Qt::UTC));
        QCOMPARE(rows[0].at(4), QVariant(QStringLiteral("12.345")));
        QVERIFY(rows[0].at(6).isNull());
        QCOMPARE(rows[0].at(8), QVariant(qint64(17)));
        QVERIFY(rows[1].at(2).isNull());
        QCOMPARE(rows[1].at(4), QVariant(QStringLiteral("10.1")));
        db.reset();
        QCOMPARE(digest(path), before);
    }

    void accessDates_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        QTest::newRow("noon") << 36526.5 << QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC);
        QTest::newRow("before epoch") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
        QTest::newRow("last second") << 36526.0 + 86399.0 / 86400.0
                                     << QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59), Qt::UTC);
    }
    void accessDates()
    {
        QFETCH(double, value);
        QFETCH(QDateTime, expected);
        QCOMPARE(AccessDateToDateTime(value), expected);
    }
};

QTEST_GUILESS_MAIN(tst_OldDatabase)
#include "tst_olddatabase.moc"
