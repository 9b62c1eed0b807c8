// The copies from an older database, on the SQLite stand-in: the register
// rows, payees, layouts and options they write, on the update and insert
// paths, and the old file left byte for byte as it was.
#include "importer/frmPSeries.h"
#include "importer/oldimport.h"
#include "oldfixture.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "storage/payees.h"
#include "storage/dataaccess.h"
#include "base/settings.h"
#include "storage/database.h"
#include "teststorage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QtTest>

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

qint32 addAccount(qint32 company, const QString &code, const QString &number)
{
    AccountEntry e;
    e.companyKey = company;
    e.bankCode = code;
    e.bank = QStringLiteral("Bank");
    e.accNo = number;
    return InsertAccount(e, 1).valueOr(0); // 0: none was stored
}

// The old file opened; null, with the reason shown, when it cannot be.
std::unique_ptr<OldDatabase> openOld(const QString &path)
{
    Result<std::unique_ptr<OldDatabase>> opened = OpenOldDatabase(path, QString());
    if (!opened.ok()) {
        qWarning("%s", qPrintable(opened.error()));
        return nullptr;
    }
    return std::move(opened).value();
}

struct Office
{
    TestEnvironment env;
    qint32 company = 0;
    qint32 account = 0;
    QString oldPath;

    bool make()
    {
        if (!env.createDatabases())
            return false;
        company = env.addCompany(QStringLiteral("Acme"));
        account = addAccount(company, QStringLiteral("NBD"), QStringLiteral("1001"));
        oldPath = env.path(QStringLiteral("old.mdb"));
        return company > 0 && account > 0;
    }
    ImportTarget target() const { return {account, QStringLiteral("NBD-1001"), company, 7}; }
};

} // namespace

class tst_OldImport : public QObject
{
    Q_OBJECT
private slots:
    // The register rows of one design, copied as the grid lists them: the
    // chosen account's key and label, the company and user, spareNumber 0,
    // amtRec 0 (issued cheques, whose numbers the account then holds),
    // status/sec not written; an empty number stores 0, an empty date
    // stays empty, a three-decimal amount goes in at the account's two.
    void copiesTheRegisterRowsOfOneDesign()
    {
        Office o;
        QVERIFY(o.make());
        {
            OldStandIn old(o.oldPath);
            QVERIFY(old.addCheque(QStringLiteral("O'Brien"), QStringLiteral("2003-04-05"), 37717.0, QStringLiteral("12.3450"),
                                  QStringLiteral("Old Bank"), QStringLiteral("inv 9"), 17));
            QVERIFY(old.addCheque(QStringLiteral("Other design"), QVariant(), QVariant(), 5, QStringLiteral("Elsewhere"),
                                  QVariant(), 1));
            QVERIFY(old.addCheque(QStringLiteral("No number"), QVariant(), QStringLiteral("2004-01-31"), 1500.5,
                                  QStringLiteral("OLD BANK"), QVariant(), QVariant()));
            QVERIFY2(old.ok(), qPrintable(old.lastError()));
        }
        const QByteArray before = digest(o.oldPath);
        QString error;
        auto db = openOld(o.oldPath);
        QVERIFY(db);
        QList<OldCheque> rows;
        QVERIFY(ReadOldRegister(*db, QStringLiteral("Old Bank"), &rows, &error));
        QCOMPARE(rows.size(), 2); // the design's rows, its name compared without letter case
        QCOMPARE(OldChequeCells(rows[0], 1), (QStringList{"1", "1", "O'Brien", "05-04-2003", "06-04-2003", "Old Bank",
                                                          "000017", "12.345", "inv 9"}));
        QCOMPARE(OldChequeCells(rows[1], 2).mid(3, 5),
                 (QStringList{"", "31-01-2004", "OLD BANK", "", "1500.50"}));

        const CopyReport report = CopyOldCheques(rows, o.target());
        QVERIFY2(report.ok(), qPrintable(report.error));
        QCOMPARE(report.copied, 2);
        QCOMPARE(report.notes.value(QStringLiteral("rows had no entry date; it was left empty")), 1);
        QCOMPARE(report.notes.value(QStringLiteral("rows had an amount of more than 2 decimals; it was rounded to 2")), 1);

        const SqlResult r = RunSql(QStringLiteral("SELECT AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                                                  "amtRec, cno, userAutokey, spareNumber, status, sec FROM tblChequeDet "
                                                  "ORDER BY CAutokey"));
        QVERIFY(r.ok);
        QCOMPARE(r.count(), 2);
        const QVariantList first = r.rows[0].values();
        QCOMPARE(first.mid(0, 3), (QVariantList{o.account, o.company, QStringLiteral("O'Brien")}));
        QCOMPARE(first.at(3).toString(), QStringLiteral("2003-04-05"));
        QCOMPARE(first.at(4).toString(), QStringLiteral("2003-04-06"));
        QCOMPARE(first.at(5).toDouble(), 12.35);
        QCOMPARE(first.at(6).toString(), QStringLiteral("NBD-1001")); // the account's label, not the old bank name
        QCOMPARE(first.at(7).toString(), QStringLiteral("inv 9"));
        QCOMPARE(first.at(8).toDouble(), 0.0);
        QVERIFY(!first.at(8).isNull());
        QCOMPARE(first.at(9).toLongLong(), 17);
        // The old cheque holds its number: the next is after it, and a print
        // of 17 would be refused, naming it.
        QCOMPARE(NextChequeNumber(o.account).valueOr(0), 18);
        const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(o.account, 17);
        QVERIFY(held.ok() && held.value());
        QCOMPARE(held.value()->party, QStringLiteral("O'Brien"));
        QCOMPARE(first.at(10).toInt(), 7);
        QCOMPARE(first.at(11).toInt(), 0);
        QVERIFY(first.at(12).isNull() && first.at(13).isNull());
        const QVariantList second = r.rows[1].values();
        QVERIFY(second.at(3).isNull());
        QCOMPARE(second.at(5).toDouble(), 1500.5);
        QCOMPARE(second.at(9).toLongLong(), 0);

        // Pressed again, nothing is stored twice and the report says why.
        const CopyReport again = CopyOldCheques(rows, o.target());
        QVERIFY2(again.ok(), qPrintable(again.error));
        QCOMPARE(again.copied, 0);
        QCOMPARE(again.refusedRows, 2);
        QVERIFY2(again.summary(QStringLiteral("cheques")).contains(QStringLiteral("2 rows were already in the account")),
                 qPrintable(again.summary(QStringLiteral("cheques"))));
        QCOMPARE(RunSql(QStringLiteral("SELECT count(*) FROM tblChequeDet")).scalar().toInt(), 2);
        db.reset();
        QCOMPARE(digest(o.oldPath), before);
    }

    // Amounts as the old file may hold them.
    void oldAmounts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("amount"); // empty: refused
        QTest::newRow("currency text") << QVariant(QStringLiteral("1234.5600")) << "1234.56";
        QTest::newRow("three decimals") << QVariant(QStringLiteral("0.125")) << "0.125";
        QTest::newRow("four rounded to three") << QVariant(QStringLiteral("2.0005")) << "2.001";
        QTest::newRow("rounded up to two places") << QVariant(QStringLiteral("2.9996")) << "3.00";
        QTest::newRow("double") << QVariant(99.99) << "99.99";
        QTest::newRow("single as typed") << QVariant(54321.99f) << "54321.99";
        QTest::newRow("whole") << QVariant(qint64(40)) << "40.00";
        QTest::newRow("text") << QVariant(QStringLiteral("twelve")) << "";
        QTest::newRow("empty") << QVariant() << "";
        QTest::newRow("too large") << QVariant(QStringLiteral("90000000000000000")) << "";
        QTest::newRow("negative currency") << QVariant(QStringLiteral("-20.0000")) << "";
        QTest::newRow("negative double") << QVariant(-0.01) << "";
        QTest::newRow("minus zero") << QVariant(QStringLiteral("-0.00")) << "0.00";
    }
    void oldAmounts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, amount);
        QString why;
        const std::optional<Amount> a = OldAmount(value, &why);
        QCOMPARE(a.has_value(), !amount.isEmpty());
        if (a)
            QCOMPARE(a->text(), amount);
        else
            QVERIFY(!why.isEmpty());
    }

    // An old file's amounts go in at the decimals of the target account,
    // rounded once from their own digits, half away from zero (2.0045 is
    // 2.00, not 2.005 and then 2.01); the report counts the rows rounded.
    // The dates written come back through the stored form as they were.
    void amountsTakeTheAccountsDecimals_data()
    {
        QTest::addColumn<QString>("fraction"); // empty: the account has no options
        QTest::addColumn<QVariantList>("old");
        QTest::addColumn<QList<double>>("stored");
        QTest::addColumn<int>("rounded");
        const QVariantList old{QStringLiteral("99.125"), 99.125, QStringLiteral("2.0045"), QStringLiteral("12.3450"),
                               QStringLiteral("99.5000"), QStringLiteral("0.0051")};
        QTest::newRow("two decimals") << "100" << old << QList<double>{99.13, 99.13, 2.0, 12.35, 99.5, 0.01} << 5;
        QTest::newRow("no options: two") << "" << old << QList<double>{99.13, 99.13, 2.0, 12.35, 99.5, 0.01} << 5;
        QTest::newRow("three decimals") << "1000" << old << QList<double>{99.125, 99.125, 2.005, 12.345, 99.5, 0.005}
                                        << 2;
    }
    void amountsTakeTheAccountsDecimals()
    {
        QFETCH(QString, fraction);
        QFETCH(QVariantList, old);
        QFETCH(QList<double>, stored);
        QFETCH(int, rounded);
        Office o;
        QVERIFY(o.make());
        if (!fraction.isEmpty())
            QVERIFY(InsertRow(QStringLiteral("tblBankSettings"),
                              {{QStringLiteral("AccAutokey"), o.account}, {QStringLiteral("ar"), fraction}})
                        .ok);
        {
            OldStandIn file(o.oldPath);
            for (int i = 0; i < old.size(); ++i)
                QVERIFY(file.addCheque(QStringLiteral("P%1").arg(i), QStringLiteral("2003-04-05"), 37717.0 + i, old.at(i),
                                       QStringLiteral("Old Bank"), QVariant(), i + 1));
            QVERIFY2(file.ok(), qPrintable(file.lastError()));
        }
        auto db = openOld(o.oldPath);
        QVERIFY(db);
        QList<OldCheque> rows;
        QVERIFY(ReadOldRegister(*db, QStringLiteral("Old Bank"), &rows));
        const Result<int> places = ImportAccountPlaces(o.account);
        QVERIFY2(places.ok(), qPrintable(places.error()));
        ImportTarget target = o.target();
        target.places = places.value();
        const CopyReport report = CopyOldCheques(rows, target);
        QVERIFY2(report.ok(), qPrintable(report.error));
        QCOMPARE(report.copied, int(old.size()));
        const QString note = QStringLiteral("rows had an amount of more than %1 decimals; it was rounded to %1").arg(places.value());
        QCOMPARE(report.notes.value(note), rounded);
        QVERIFY2(report.summary(QStringLiteral("cheques")).contains(QStringLiteral("%1 %2.").arg(rounded).arg(note)),
                 qPrintable(report.summary(QStringLiteral("cheques"))));

        const Result<QList<AccountRegisterRow>> back = AccountRegisterRows(o.company, o.account);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(back.value().size(), old.size());
        QList<double> amounts;
        for (int i = 0; i < back.value().size(); ++i) {
            const AccountRegisterRow &r = back.value().at(i);
            amounts << r.amount.value_or(Amount{}).stored().toDouble();
            QCOMPARE(r.entered, QDate(2003, 4, 5));
            QCOMPARE(r.chequeDate, QDate(2003, 4, 6).addDays(i));
        }
        QCOMPARE(amounts, stored);
        // The rows copied again are the ones already there, rounded alike.
        const CopyReport again = CopyOldCheques(rows, target);
        QCOMPARE(again.copied, 0);
        QCOMPARE(again.refusedRows, int(old.size()));
    }

    // A copy stopped from its progress writes nothing.
    void cancelledCopyWritesNothing()
    {
        Office o;
        QVERIFY(o.make());
        QList<OldCheque> rows;
        for (int i = 0; i < 1200; ++i)
            rows << OldCheque{i, QStringLiteral("P%1").arg(i), QVariant(), QVariant(), 10, QString(), QString(), i};
        int calls = 0;
        const CopyReport r = CopyOldCheques(rows, o.target(), [&](int done, int total) {
            ++calls;
            return done < total / 2;
        });
        QVERIFY(r.cancelled);
        QVERIFY(calls > 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT count(*) FROM tblChequeDet")).scalar().toInt(), 0);
    }

    // What makes a row one already there: the account, the number, the
    // cheque date and the amount, all four. Rows that repeat each other in
    // the old register are all kept on the first copy.
    void rowsAlreadyInTheAccountAreLeftOut()
    {
        Office o;
        QVERIFY(o.make());
        const qint32 other = addAccount(o.company, QStringLiteral("XYZ"), QStringLiteral("2002"));
        auto cheque = [](const QVariant &date, const QVariant &amount, const QVariant &number) {
            return OldCheque{1, QStringLiteral("P"), QVariant(), date, amount, QString(), QString(), number};
        };
        const QList<OldCheque> first{cheque(QStringLiteral("2004-01-31"), 100, 7), cheque(QStringLiteral("2004-01-31"), 100, 7),
                                     cheque(QVariant(), QVariant(), QVariant())};
        QCOMPARE(CopyOldCheques(first, o.target()).copied, 3);
        const QList<OldCheque> second{cheque(QStringLiteral("2004-01-31"), QStringLiteral("100.0000"), 7), // there
                                      cheque(QStringLiteral("2004-01-31"), 100.5, 7),   // another amount
                                      cheque(QStringLiteral("2004-02-01"), 100, 7),     // another date
                                      cheque(QStringLiteral("2004-01-31"), 100, 8),     // another number
                                      cheque(QVariant(), QVariant(), QVariant())};      // there, empty alike
        const CopyReport r = CopyOldCheques(second, o.target());
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.copied, 3);
        QCOMPARE(r.refusedRows, 2);
        // Another account of the company holds none of them yet.
        QCOMPARE(CopyOldCheques(second, {other, QStringLiteral("XYZ-2002"), o.company, 7}).copied, 5);
        QCOMPARE(RunSql(QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE AccAutokey = ?"), {o.account}).scalar().toInt(), 6);
    }

    // A cheque saved through the shared connection while a copy runs (here
    // from inside the copy's progress, where the window would let the
    // program run) is stored at once, and stays whether the copy is
    // cancelled or finishes.
    void chequeSavedDuringACopyStays_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("copy cancelled") << true;
        QTest::newRow("copy finished") << false;
    }
    void chequeSavedDuringACopyStays()
    {
        QFETCH(bool, cancel);
        Office o;
        QVERIFY(o.make());
        QList<OldCheque> rows;
        for (int i = 0; i < 1200; ++i)
            rows << OldCheque{i, QStringLiteral("P%1").arg(i), QVariant(), QVariant(), 10, QString(), QString(), i};
        Result<qint64> saved = Failure{QStringLiteral("not saved")};
        const CopyReport r = CopyOldCheques(rows, o.target(), [&](int done, int total) {
            if (done == 500) {
                ChequeRecord c;
                c.accountKey = o.account;
                c.companyKey = o.company;
                c.party = QStringLiteral("Saved meanwhile");
                c.entered = c.chequeDate = QDate(2024, 5, 1);
                c.accountLabel = QStringLiteral("NBD-1001");
                c.chequeNumber = 900001;
                c.userKey = 1;
                c.status = QStringLiteral("Prepared");
                saved = AppendCheque(c);
            }
            return !cancel || done < total;
        });
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(r.cancelled, cancel);
        QCOMPARE(RunSql(QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE party = 'Saved meanwhile'")).scalar().toInt(), 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT count(*) FROM tblChequeDet")).scalar().toInt(), cancel ? 1 : 1201);
    }

    // Old payee values that are no name: bytes, text with control
    // characters, a name past the payee editor's limit. In the register the
    // payee is left empty, among the payees the row is left out; a negative
    // amount is left empty; each counted in the report.
    void payeesThatAreNoNames()
    {
        Office o;
        QVERIFY(o.make());
        const QString longest(PayeeNameMaxLength, QLatin1Char('n'));
        const QString tooLong(64 * 1024, QLatin1Char('x'));
        {
            OldStandIn old(o.oldPath);
            for (const QVariant &payee : {QVariant(QByteArray("\x00\x01PK\x03", 6)), QVariant(tooLong), QVariant(longest),
                                          QVariant(QStringLiteral("Tab") + QChar(1) + QStringLiteral("bed")), QVariant(QStringLiteral("Good Payee"))}) {
                QVERIFY(old.addCheque(payee, QVariant(), QStringLiteral("2004-01-31"), QStringLiteral("12.5"),
                                      QStringLiteral("B"), QVariant(), 1));
                QVERIFY(old.addCompany(payee));
            }
            QVERIFY(old.addCheque(QStringLiteral("Refund"), QVariant(), QStringLiteral("2004-01-31"), QStringLiteral("-20.0000"),
                                  QStringLiteral("B"), QVariant(), 2));
            QVERIFY2(old.ok(), qPrintable(old.lastError()));
        }
        auto db = openOld(o.oldPath);
        QVERIFY(db);
        QList<OldCheque> rows;
        QVERIFY(ReadOldRegister(*db, QStringLiteral("B"), &rows));
        QCOMPARE(rows.at(0).payee.typeId(), QMetaType::QByteArray); // the stand-in hands bytes back as bytes
        QCOMPARE(OldChequeCells(rows.at(0), 1).at(2), QString()); // and the grid shows no text for them
        const CopyReport cheques = CopyOldCheques(rows, o.target());
        QVERIFY2(cheques.ok(), qPrintable(cheques.error));
        QCOMPARE(cheques.copied, 6);
        QCOMPARE(cheques.notes.value(QStringLiteral("rows had a payee that is no text; it was left empty")), 2);
        QCOMPARE(cheques.notes.value(QStringLiteral("rows had a payee longer than 255 characters; it was left empty")), 1);
        QCOMPARE(cheques.notes.value(QStringLiteral("rows had a negative amount; the amount was left empty")), 1);
        const SqlResult stored = RunSql(QStringLiteral("SELECT party, amt FROM tblChequeDet ORDER BY CAutokey"));
        QStringList parties;
        for (const SqlRow &row : stored.rows)
            parties << row.text(0);
        QCOMPARE(parties, (QStringList{QString(), QString(), longest, QString(), QStringLiteral("Good Payee"),
                                       QStringLiteral("Refund")}));
        QVERIFY(stored.rows.last().at(1).isNull());

        const CopyReport payees = CopyOldPayees(*db, o.company);
        QVERIFY2(payees.ok(), qPrintable(payees.error));
        QCOMPARE(payees.copied, 2);
        QCOMPARE(payees.refusedRows, 3);
        QCOMPARE(payees.notes.value(QStringLiteral("had a name that is no text and were left out")), 2);
        QCOMPARE(payees.notes.value(QStringLiteral("had a name longer than 255 characters and were left out")), 1);
    }

    // Payees: one active row of the current company per name, duplicates and
    // names already known stored again, an empty name left out and reported.
    void copiesPayeeNames()
    {
        Office o;
        QVERIFY(o.make());
        {
            OldStandIn old(o.oldPath);
            for (const QVariant &n : {QVariant(QStringLiteral("O'Brien")), QVariant(QStringLiteral("Smith & Co ")),
                                      QVariant(QStringLiteral("O'Brien")), QVariant(), QVariant(QStringLiteral("  "))})
                QVERIFY(old.addCompany(n));
        }
        QString error;
        auto db = openOld(o.oldPath);
        QVERIFY(db);
        CopyReport r = CopyOldPayees(*db, o.company);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.copied, 3);
        QCOMPARE(r.refusedRows, 2);
        QVERIFY(r.summary(QStringLiteral("payees")).contains(QStringLiteral("had no name")));
        const SqlResult rows =
            RunSql(QStringLiteral("SELECT compAutokey, partyname, active FROM tblPartyName ORDER BY partyAutokey"));
        QCOMPARE(rows.count(), 3);
        QCOMPARE(rows.rows[1].values(), (QVariantList{o.company, QStringLiteral("Smith & Co "), QStringLiteral("1")}));
        QCOMPARE(rows.rows[2].text(1), QStringLiteral("O'Brien"));
        QCOMPARE(CopyOldPayees(*db, o.company).copied, 3);

        // An old file without the table says so and writes nothing.
        OldStandIn bare(o.env.path(QStringLiteral("bare.mdb")));
        bare.run(QStringLiteral("DROP TABLE company"));
        auto without = openOld(o.env.path(QStringLiteral("bare.mdb")));
        r = CopyOldPayees(*without, o.company);
        QVERIFY(r.error.contains(QStringLiteral("\"company\"")));
    }

    // Copy Design by the widths of the old tables, on the insert path (no
    // layout yet) and the update path (a layout row already there).
    void copiesADesign_data()
    {
        QTest::addColumn<int>("detailsWidth");
        QTest::addColumn<int>("settingsWidth");
        QTest::addColumn<bool>("existing");
        for (bool existing : {false, true})
            for (int w : {36, 40, 41})
                for (int s : {11, 12})
                    QTest::addRow("%s details %d settings %d", existing ? "update" : "insert", w, s) << w << s << existing;
    }
    void copiesADesign()
    {
        QFETCH(int, detailsWidth);
        QFETCH(int, settingsWidth);
        QFETCH(bool, existing);
        Office o;
        QVERIFY(o.make());
        const QString design = QStringLiteral("Bank's Own");
        {
            OldStandIn old(o.oldPath, detailsWidth, settingsWidth);
            QVERIFY(old.addDesign(design, OldStandIn::sampleDesign(detailsWidth)));
            QStringList options;
            for (int p = 1; p < settingsWidth; ++p)
                options << QStringLiteral("s%1").arg(p);
            QVERIFY(old.addSettings(design, options));
            QVERIFY2(old.ok(), qPrintable(old.lastError()));
        }
        if (existing) {
            QVERIFY(InsertRow(QStringLiteral("tblBankDetails"), {{QStringLiteral("AccAutokey"), o.account},
                                                                 {QStringLiteral("bname"), QStringLiteral("kept")},
                                                                 {QStringLiteral("logo"), QStringLiteral("Yes")}})
                        .ok);
            QVERIFY(InsertRow(QStringLiteral("tblBankSettings"), {{QStringLiteral("AccAutokey"), o.account},
                                                                  {QStringLiteral("symbol"), QStringLiteral("$")}})
                        .ok);
        }
        QString error;
        auto db = openOld(o.oldPath);
        QVERIFY(db);
        const std::optional<OldDesign> d = ReadOldDesign(*db, QStringLiteral("bank's own"), &error);
        QVERIFY2(d, qPrintable(error));
        const LayoutCopyResult r = CopyLayoutIntoAccount(o.account, DesignLayoutCopy(*d, QStringLiteral("NBD-1001")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.updated, existing);
        QVERIFY(r.refused.isEmpty());

        const SqlResult layout = RunSql(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {o.account});
        QCOMPARE(layout.count(), 1);
        const SqlRow &row = layout.first();
        QCOMPARE(row.at(1).toInt(), o.account);
        QCOMPARE(row.at(2).toDouble(), 1001.0);  // old position 1
        QCOMPARE(row.at(23).toDouble(), 1022.0); // old 22
        QCOMPARE(row.text(24), QStringLiteral("Yes"));
        QCOMPARE(row.at(29).toInt(), 10);        // old 28, a font size
        QCOMPARE(row.text(34), QStringLiteral("000123"));
        QCOMPARE(row.at(36).toDouble(), 1035.0);
        if (detailsWidth < 40) {
            for (int p = 37; p <= 40; ++p)
                QCOMPARE(row.at(p).toDouble(), 200.0);
            QCOMPARE(row.text(41), QStringLiteral("NBD-1001"));
        } else {
            QCOMPARE(row.at(37).toDouble(), 1036.0);
            QCOMPARE(row.at(40).toDouble(), 1039.0);
            if (detailsWidth >= 41)
                QCOMPARE(row.text(41), QStringLiteral("OLD BANK"));
            else if (existing)
                QCOMPARE(row.text(41), QStringLiteral("kept"));
            else
                QVERIFY(row.at(41).isNull());
        }
        QCOMPARE(row.text(QStringLiteral("logo")), existing ? QStringLiteral("Yes") : QString()); // never written

        const SqlResult options = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {o.account});
        QCOMPARE(options.count(), 1);
        const SqlRow &opt = options.first();
        QCOMPARE(opt.text(2), QStringLiteral("s1"));
        QCOMPARE(opt.text(7), QStringLiteral("s6"));
        const QStringList tail = settingsWidth >= 12 ? QStringList{"s7", "s8", "s9", "s10", "s11"}
                                                     : QStringList{"None", "Left", "E", "", ""};
        for (int p = 8; p <= 12; ++p)
            QCOMPARE(opt.text(p), tail.at(p - 8));
        QCOMPARE(opt.text(QStringLiteral("symbol")), existing ? QStringLiteral("$") : QString());
    }

    // A design without a Settings row: the layout and the narrow table's
    // fixed options are written, nothing else. A design that is not there is
    // said so, and nothing is written.
    void designWithoutOptionsAndMissingDesign()
    {
        Office o;
        QVERIFY(o.make());
        {
            OldStandIn old(o.oldPath, 41, 11);
            QVERIFY(old.addDesign(QStringLiteral("Plain"), OldStandIn::sampleDesign()));
        }
        QString error;
        auto db = openOld(o.oldPath);
        std::optional<OldDesign> d = ReadOldDesign(*db, QStringLiteral("Plain"), &error);
        QVERIFY(d && !d->settings);
        QVERIFY(CopyLayoutIntoAccount(o.account, DesignLayoutCopy(*d, QString())).ok);
        const SqlRow opt = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {o.account}).first();
        QVERIFY(opt.at(2).isNull());
        QCOMPARE(opt.text(8), QStringLiteral("None"));

        QVERIFY(!ReadOldDesign(*db, QStringLiteral("Nowhere"), &error));
        QVERIFY(error.isEmpty()); // none of that name, no failure
    }

    // The library: made with its tables when missing; a first template gets
    // the key its insert gave and its settings row that key; the same name
    // in other letter case replaces it (keeping its name) and may move it to
    // another series; the layout goes onto an account position for position.
    // The library setting never makes the program's own database a library,
    // nor a file that holds other tables; a library that cannot be made
    // leaves no empty file behind.
    void libraryRefusesWhatIsNoLibrary()
    {
        Office o;
        QVERIFY(o.make());
        const QString setting = QStringLiteral("templateLibrary");
        for (const QString &path : {GetDatabasePath(), ImageDatabasePath()}) {
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), setting, path);
            const Result<void> r = OpenTemplateLibrary();
            QVERIFY(!r.ok());
            QVERIFY2(r.error().contains(QStringLiteral("program's own database")), qPrintable(r.error()));
        }
        QVERIFY(!RunSql(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'tblPrinter'")).scalar().isValid());
        // Another program's file.
        const QString foreign = o.env.path(QStringLiteral("other.db"));
        {
            OtherConnection db(QStringLiteral("foreign"), QString(), foreign);
            QVERIFY(db.isOpen());
            QVERIFY(RunSql(QStringLiteral("CREATE TABLE notes (x)"), {}, db.db()).ok);
        }
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), setting, foreign);
        QVERIFY(!OpenTemplateLibrary().ok());
        // A library that cannot be finished is removed again.
        const QString fresh = o.env.path(QStringLiteral("fresh.db"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), setting, fresh);
        QVERIFY(OpenTemplateLibrary().ok());
        CloseTemplateLibrary();
        QVERIFY(QFile::remove(fresh));
        QVERIFY(QFile::copy(foreign, fresh)); // stands for a file that fails as it is finished
        QVERIFY(!OpenTemplateLibrary().ok());
        QVERIFY(QFileInfo::exists(fresh)); // not made by this call: left as it was
        // A full disk while a new library is being made: no empty file stays.
        const QString full = o.env.path(QStringLiteral("full.db"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), setting, full);
        {
            DiskNearlyFull disk(1024);
            QVERIFY(!OpenTemplateLibrary().ok());
        }
        QVERIFY(!QFileInfo::exists(full));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), setting, QString());
    }

    void publishesAndAppliesTemplates()
    {
        Office o;
        QVERIFY(o.make());
        const Result<void> library = OpenTemplateLibrary();
        QVERIFY2(library.ok(), qPrintable(library.error()));
        QString error;
        QVERIFY(QFileInfo::exists(o.env.path(QStringLiteral("ChequeTemplates.db"))));
        const QSqlDatabase lib = TemplateLibraryConnection();
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPrinter (PSAuotkey, series, descr) VALUES (32767, 'Dot', 'x'), "
                                      "(5, 'Laser', NULL)"), {}, lib).ok);
        {
            OldStandIn old(o.oldPath, 36, 11);
            QVERIFY(old.addDesign(QStringLiteral("Narrow"), OldStandIn::sampleDesign(36)));
        }
        auto db = openOld(o.oldPath);
        const std::optional<OldDesign> d = ReadOldDesign(*db, QStringLiteral("Narrow"), &error);
        QVERIFY(d);
        PublishedTemplate p = PublishTemplate(QStringLiteral("abc"), SeriesKey(QStringLiteral("dot")).value(),
                                              DesignTemplateLayout(*d, QStringLiteral("abc")), DesignTemplateOptions(*d));
        QVERIFY2(p.ok, qPrintable(p.error));
        QVERIFY(!p.replaced);
        QCOMPARE(p.key, 1);
        std::optional<LibraryTemplate> t = ReadLibraryTemplate(QStringLiteral("ABC")).value();
        QVERIFY(t && t->options);
        QCOMPARE(t->name, QStringLiteral("ABC"));
        QCOMPARE(t->seriesKey, 32767);
        QCOMPARE(t->layout.at(0).toDouble(), 1001.0);  // template position 3: old position 1
        QCOMPARE(t->layout.at(35).toDouble(), 200.0);  // 38: the logo rectangle of a narrow table
        QCOMPARE(t->layout.at(39).toString(), QStringLiteral("abc")); // 42: the name as typed
        QCOMPARE(t->options->at(6).toString(), QStringLiteral("None"));
        QCOMPARE(RunSql(QStringLiteral("SELECT PDAutokey FROM tblPBankSettings"), {}, lib).scalar().toInt(), 1);

        p = PublishTemplate(QStringLiteral("Abc"), SeriesKey(QStringLiteral("Laser")).value(),
                            DesignTemplateLayout(*d, QStringLiteral("Abc")), DesignTemplateOptions(*d));
        QVERIFY(p.ok && p.replaced && p.key == 1);
        QCOMPARE(LibraryTemplateNames().value(), QStringList{QStringLiteral("ABC")});
        QCOMPARE(SeriesTemplateNames(QStringLiteral("Laser")).value(), QStringList{QStringLiteral("ABC")});
        QVERIFY(SeriesTemplateNames(QStringLiteral("Dot")).value().isEmpty());
        QCOMPARE(RunSql(QStringLiteral("SELECT count(*) FROM tblPBankSettings"), {}, lib).scalar().toInt(), 1);
        QCOMPARE(SeriesDescription(QStringLiteral("Laser")).value(), QString());

        t = ReadLibraryTemplate(QStringLiteral("abc")).value();
        const LayoutCopyResult r = CopyLayoutIntoAccount(o.account, TemplateLayoutCopy(*t));
        QVERIFY2(r.ok, qPrintable(r.error));
        const SqlRow row = RunSql(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {o.account}).first();
        for (int pos = 2; pos <= 41; ++pos)
            QCOMPARE(row.at(pos).toString(), t->layout.at(pos - 2).toString());
        const SqlRow opt = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {o.account}).first();
        for (int pos = 2; pos <= 12; ++pos)
            QCOMPARE(opt.at(pos).toString(), t->options->at(pos - 2).toString());
        CloseTemplateLibrary();
    }

    // The sample picture is read only from the library's picture folder.
    void samplePictureStaysInItsFolder()
    {
        Office o;
        QVERIFY(o.make());
        QVERIFY(QDir().mkpath(TemplatePictureFolder()));
        QFile f(TemplatePictureFolder() + QStringLiteral("ABC.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("picture");
        f.close();
        QCOMPARE(ReadTemplateSample(QStringLiteral("ABC")), QByteArray("picture"));
        for (const QString &name : {QStringLiteral("../ABC"), QStringLiteral("a/b"), QStringLiteral("C:x"),
                                    QStringLiteral("a\\b"), QStringLiteral("NONE")}) {
            QString why;
            QVERIFY(ReadTemplateSample(name, &why).isEmpty());
            QVERIFY(!why.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(tst_OldImport)
#include "tst_oldimport.moc"
