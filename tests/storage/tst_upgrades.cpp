#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/upgrades.h"
#include "oldlayout.h"
#include "teststorage.h"
#include "testbase.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// Every column of every main table as PRAGMA table_info gives it.
QStringList schemaOf(QSqlDatabase db)
{
    QStringList out;
    for (const TableDef &t : SchemaTables()) {
        if (t.database != SchemaDatabase::Main)
            continue;
        const SqlResult r = RunSql(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name), {}, db);
        if (r.isEmpty())
            out << t.name + QStringLiteral(": missing");
        for (const SqlRow &row : r.rows) {
            QStringList cells;
            for (const QVariant &v : row.values())
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << t.name + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// What the start-up tells the user for one probe: nothing when the message is empty.
QStringList probeMessages(SchemaProbe probe)
{
    const QString message = UpgradeMessage(RunSchemaProbe(probe));
    return message.isEmpty() ? QStringList() : QStringList{message};
}

// The messages of every start-up probe, in the order the start runs them.
QStringList runAllProbes()
{
    QStringList messages;
    for (SchemaProbe p : {SchemaProbe::ChequeStatus, SchemaProbe::SecurityCheque, SchemaProbe::AmountBlock,
                          SchemaProbe::VoucherDetailTables, SchemaProbe::CurrencyNames, SchemaProbe::PrintReservations,
                          SchemaProbe::PrintOwners, SchemaProbe::PrintJobs, SchemaProbe::PrintJobIdentity, SchemaProbe::PrintClaims,
                          SchemaProbe::PaperNumbers, SchemaProbe::PaperDetails})
        messages << probeMessages(p);
    return messages;
}

// A file of the current tables changed by `statements`, opened: the probe
// finds something missing, and its upgrade says once that it updated the file.
void probeRepairsOnce(const TestEnvironment &env, const QStringList &statements, SchemaProbe probe)
{
    const QString path = env.path(QStringLiteral("Vellumo.mdb"));
    QVERIFY(CreateOldLayoutDatabase(path, {}));
    QVERIFY(RunOnFile(path, statements));
    QVERIFY(OpenMainDatabase().ok());
    QVERIFY(!ProbeSchema(probe));
    QCOMPARE(probeMessages(probe), QStringList{QStringLiteral("Database Updated")});
}

} // namespace

class tst_Upgrades : public QObject
{
    Q_OBJECT
private slots:
    void oldestLayoutBecomesCurrent()
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("Vellumo.mdb"));
        QString error;
        QVERIFY2(CreateOldLayoutDatabase(path, AllUpgradeSteps(), &error), qPrintable(error));
        // Register rows: issued (0), received, no amount at all, an empty text,
        // one after those; key 9 deleted so the counter stands beyond the rows.
        QVERIFY2(RunOnFile(path,
                           {QStringLiteral("INSERT INTO tblChequeDet (CAutokey, compAutokey, party, amtRec, ref2) VALUES "
                                           "(1, 1, 'Alpha', 0, 'r-1'), (2, 1, 'Beta', 150.5, 'r-2'), (3, 1, 'Gamma', NULL, 'r-3'), "
                                           "(4, 1, 'Delta', '', 'r-4'), (5, 1, 'Epsilon', '12abc', 'r-5'), (9, 1, 'Gone', 0, '')"),
                            QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = 9"),
                            QStringLiteral("INSERT INTO tblBankSettings (BSAutokey, AccAutokey, fontName) VALUES (1, 0, 'Arial')")},
                           &error),
                 qPrintable(error));
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(runAllProbes(), QStringList(7, QStringLiteral("Database Updated")));

        const QString fresh = env.path(QStringLiteral("fresh.mdb"));
        QVERIFY(CreateDatabaseFile(fresh, false).ok());
        {
            OtherConnection freshDb(QStringLiteral("fresh"), QString(), fresh);
            QVERIFY(freshDb.isOpen());
            QCOMPARE(schemaOf(MainConnection()), schemaOf(freshDb.db()));
        }

        // Rows and their by-name columns survive the rebuild; every row gets
        // its status, also those after a row without an amount received.
        const SqlResult rows = RunSql(QStringLiteral("SELECT CAutokey, party, ref2, status, sec FROM tblChequeDet ORDER BY CAutokey"));
        QCOMPARE(rows.count(), 5);
        const QStringList expected = {QStringLiteral("1 Alpha r-1 Printed 0"), QStringLiteral("2 Beta r-2 Issued 0"),
                                      QStringLiteral("3 Gamma r-3 Printed 0"), QStringLiteral("4 Delta r-4 Printed 0"),
                                      QStringLiteral("5 Epsilon r-5 Issued 0")};
        for (int i = 0; i < rows.count(); ++i) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << rows.rows[i].text(c);
            QCOMPARE(cells.join(QLatin1Char(' ')), expected[i]);
        }
        // The rebuilt column still compares case-blind, and the counter goes on past the deleted key.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE status = 'printed'")).scalar().toInt(), 3);
        const SqlResult ins = InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("party"), QStringLiteral("New")}});
        QVERIFY2(ins.ok, qPrintable(ins.error));
        QCOMPARE(ins.lastInsertId.toInt(), 10);

        // The next start finds nothing to do.
        QVERIFY(runAllProbes().isEmpty());
    }

    void currentDatabaseShowsNothing()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(runAllProbes().isEmpty());
        QVERIFY(ProbeSchema(SchemaProbe::Indexes)); // a new file has its indexes
    }

    void eachStepAloneOnItsTable_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("probe");
        QTest::newRow("status") << int(SchemaStep::ChequeStatus) << int(SchemaProbe::ChequeStatus);
        QTest::newRow("sec") << int(SchemaStep::SecurityCheque) << int(SchemaProbe::SecurityCheque);
        QTest::newRow("amount block") << int(SchemaStep::AmountBlock) << int(SchemaProbe::AmountBlock);
        QTest::newRow("currency names") << int(SchemaStep::CurrencyNames) << int(SchemaProbe::CurrencyNames);
        QTest::newRow("voucher tables") << int(SchemaStep::VoucherDetailTables) << int(SchemaProbe::VoucherDetailTables);
        QTest::newRow("print reservations") << int(SchemaStep::PrintReservations) << int(SchemaProbe::PrintReservations);
        QTest::newRow("print owners") << int(SchemaStep::PrintOwners) << int(SchemaProbe::PrintOwners);
        QTest::newRow("print jobs") << int(SchemaStep::PrintJobs) << int(SchemaProbe::PrintJobs);
        QTest::newRow("print job identities") << int(SchemaStep::PrintJobIdentity) << int(SchemaProbe::PrintJobIdentity);
        QTest::newRow("print claims") << int(SchemaStep::PrintClaims) << int(SchemaProbe::PrintClaims);
        QTest::newRow("paper numbers") << int(SchemaStep::PaperNumbers) << int(SchemaProbe::PaperNumbers);
        QTest::newRow("paper details") << int(SchemaStep::PaperDetails) << int(SchemaProbe::PaperDetails);
    }

    // A file lacking one item only: one message, and the table's columns end in declared order.
    void eachStepAloneOnItsTable()
    {
        QFETCH(int, step);
        QFETCH(int, probe);
        TestEnvironment env;
        QVERIFY(CreateOldLayoutDatabase(env.path(QStringLiteral("Vellumo.mdb")), {SchemaStep(step)}));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(!ProbeSchema(SchemaProbe(probe)));
        QCOMPARE(runAllProbes(), QStringList{QStringLiteral("Database Updated")});
        for (const TableDef &t : SchemaTables())
            if (t.database == SchemaDatabase::Main)
                QCOMPARE(TableColumns(t.name), t.columnNames());
    }

    // Only one of the two voucher tables: the probe notices and the other is made.
    void oneVoucherTableMissing()
    {
        TestEnvironment env;
        probeRepairsOnce(env, {QStringLiteral("DROP TABLE tblRVDet"),
                               QStringLiteral("INSERT INTO tblPVDet (pvauto, billno) VALUES (7, 'B-1')")},
                         SchemaProbe::VoucherDetailTables);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(TableColumns(QStringLiteral("tblRVDet")), FindTable(QStringLiteral("tblRVDet"))->columnNames());
        QCOMPARE(RunSql(QStringLiteral("SELECT billno FROM tblPVDet")).scalar().toString(), QStringLiteral("B-1"));
    }

    // A file made before the indexes gets them at start, once, as declared.
    void missingIndexesAreMade()
    {
        TestEnvironment env;
        probeRepairsOnce(env, {QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, cno) VALUES (1, 7)")},
                         SchemaProbe::Indexes);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ProbeSchema(SchemaProbe::Indexes));

        for (const IndexDef &i : SchemaIndexes()) {
            QStringList columns;
            for (const SqlRow &row : RunSql(QStringLiteral("PRAGMA index_info(\"%1\")").arg(i.name)).rows)
                columns << row.text(QStringLiteral("name"));
            // An expression's entry has no column name.
            QStringList declared;
            for (const QString &c : i.columns)
                declared << (c.contains(QLatin1Char('(')) ? QString() : c);
            QCOMPARE(columns, declared);
            const SqlResult listed = RunSql(QStringLiteral("SELECT partial FROM pragma_index_list(?) WHERE name = ?"),
                                            {i.table, i.name});
            QCOMPARE(listed.scalar().toInt() == 1, !i.where.isEmpty());
        }
        QCOMPARE(RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = 1")).scalar().toInt(), 7);

        // The next start finds nothing to do.
        QVERIFY(probeMessages(SchemaProbe::Indexes).isEmpty());
    }

    // On a nearly full disk a column step with its back-fill fails whole:
    // the start says so once, whatever steps follow, the file is left as it
    // was, and the next start with room updates it.
    void fullDiskFailsTheUpgradeOnce()
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("Vellumo.mdb"));
        QVERIFY(CreateOldLayoutDatabase(path, {SchemaStep::ChequeStatus, SchemaStep::SecurityCheque}));
        QVERIFY(RunOnFile(path, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                                "INSERT INTO tblChequeDet (AccAutokey, cno, amtRec) "
                                                "SELECT 1, i, printf('%.200c', '7') FROM n")}));
        QVERIFY(OpenMainDatabase().ok());
        const QStringList before = schemaOf(MainConnection());
        QStringList said;
        {
            DiskNearlyFull full(QFileInfo(path).size() + 8192);
            said = runAllProbes();
        }
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("could not be updated")) && said.first().contains(QStringLiteral("left as it was")),
                 qPrintable(said.first()));
        QCOMPARE(schemaOf(MainConnection()), before);
        QCOMPARE(RunSql(QStringLiteral("PRAGMA integrity_check")).scalar().toString(), QStringLiteral("ok"));
        QCOMPARE(runAllProbes(), (QStringList{QStringLiteral("Database Updated"), QStringLiteral("Database Updated")}));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE status = 'Issued' AND sec = '0'")).scalar().toInt(),
                 3000);
    }

    // The steps the start makes without a word (the indexes, the print
    // reservations and their owners' and jobs' columns) fail as the column
    // steps do: on a full disk the first failure is said, once, and the
    // file is left as it was until a start with room.
    void quietStepFailsAloud_data()
    {
        QTest::addColumn<int>("step"); // what the file lacks besides the indexes; -1 nothing
        QTest::addColumn<int>("probe");
        QTest::newRow("indexes") << -1 << int(SchemaProbe::Indexes);
        QTest::newRow("print reservations") << int(SchemaStep::PrintReservations) << int(SchemaProbe::PrintReservations);
        QTest::newRow("print owners") << int(SchemaStep::PrintOwners) << int(SchemaProbe::PrintOwners);
        QTest::newRow("print jobs") << int(SchemaStep::PrintJobs) << int(SchemaProbe::PrintJobs);
        QTest::newRow("print job identities") << int(SchemaStep::PrintJobIdentity) << int(SchemaProbe::PrintJobIdentity);
        QTest::newRow("print claims") << int(SchemaStep::PrintClaims) << int(SchemaProbe::PrintClaims);
        QTest::newRow("paper numbers") << int(SchemaStep::PaperNumbers) << int(SchemaProbe::PaperNumbers);
        QTest::newRow("paper details") << int(SchemaStep::PaperDetails) << int(SchemaProbe::PaperDetails);
    }
    void quietStepFailsAloud()
    {
        QFETCH(int, step);
        QFETCH(int, probe);
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("Vellumo.mdb"));
        QVERIFY(CreateOldLayoutDatabase(path, step < 0 ? QList<SchemaStep>() : QList<SchemaStep>{SchemaStep(step)}));
        QVERIFY(OpenMainDatabase().ok());
        auto layout = [] {
            QStringList all = schemaOf(MainConnection());
            for (const SqlRow &row : RunSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")).rows)
                all << row.text(0);
            return all;
        };
        const QStringList before = layout();
        QStringList first, second;
        {
            DiskNearlyFull full(1000);
            first = probeMessages(SchemaProbe(probe));
            second = probeMessages(SchemaProbe(probe));
        }
        QCOMPARE(first.size(), 1);
        QVERIFY2(first.first().contains(QStringLiteral("could not be updated")) && first.first().contains(QStringLiteral("left as it was")),
                 qPrintable(first.first()));
        QVERIFY(second.isEmpty());
        QCOMPARE(layout(), before);
        QCOMPARE(probeMessages(SchemaProbe(probe)), QStringList{QStringLiteral("Database Updated")});
        QVERIFY(ProbeSchema(SchemaProbe(probe)));
    }

    // An upgrade that cannot write leaves the file as it was and says nothing.
    void readOnlyFileEndsSilently()
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("Vellumo.mdb"));
        QVERIFY(CreateOldLayoutDatabase(path));
        QVERIFY(OpenMainDatabase().ok());
        {
            OtherConnection ro(QStringLiteral("ro"), QStringLiteral("QSQLITE_OPEN_READONLY"), path);
            QVERIFY(ro.isOpen());
            const Result<void> added = AddStepColumns(ro.db(), QStringLiteral("tblChequeDet"), SchemaStep::ChequeStatus);
            QVERIFY(!added.ok());
            QVERIFY(!added.error().isEmpty());
        }
        QVERIFY(!TableColumns(QStringLiteral("tblChequeDet")).contains(QStringLiteral("status")));
        // Nothing left to add is no upgrade either.
        QVERIFY(!AddStepColumns(MainConnection(), QStringLiteral("tblChequeDet"), SchemaStep::Original).ok());
    }
};

QTEST_MAIN(tst_Upgrades)
#include "tst_upgrades.moc"
