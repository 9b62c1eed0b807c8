// The register's five lists on one fixture register: which cheques each
// filter lists and in what order, the sums brought forward, the running
// balance and totals to the last fils, the values bound (quotes, wildcards),
// the writes of the register window, and plans that reach the cheques
// through an index.
#include "office.h"
#include "storage/database.h"
#include "storage/registerquery.h"
#include "storage/cheques.h"
#include "storage/payees.h"
#include "otherprocess.h"
#include "sqltrace.h"

#include <QRegularExpression>
#include <limits>
#include <QThread>
#include <QtTest>

using namespace fixture::chequebook;

namespace {

struct Case
{
    const char *name;
    RegisterFilter filter;
    QList<int Register::*> keys;      // listed, in order
    QString bfPaid, bfReceived;       // "" = empty cell; "-" = no brought-forward row
    QStringList balances;             // per row
    QString totalPaid, totalReceived, totalBalance;
};

RegisterFilter make(RegisterTab tab, int company)
{
    RegisterFilter f;
    f.tab = tab;
    f.companyKey = company;
    return f;
}

QStringList plan(const RegisterStatements &s, bool brought)
{
    const SqlResult r = RunSql(QStringLiteral("EXPLAIN QUERY PLAN ") + (brought ? s.broughtForward : s.list),
                               brought ? s.broughtParams : s.listParams);
    QStringList lines;
    for (const SqlRow &row : r.rows)
        lines << row.text(3);
    if (!r.ok)
        lines << r.error;
    return lines;
}

// Issued cheques among the rows: a paid amount and nothing received.
QList<bool> issuedOf(const QList<RegisterRow> &rows)
{
    QList<bool> issued;
    for (const RegisterRow &r : rows)
        issued << (r.isIssued() && r.hasPaid);
    return issued;
}

// How the rest of a list read in parts is read.
// FromBothEnds: the reader begun with the list is held before it reads a row,
// and the window reads the rest from the list's end back to its first part.
// WholeApart: one reader reads the list's head and then its rest (the list
// read on the window as before where that reader cannot take it);
// WholeApartFromTheStart: waited for as the window waits, it has a second
// reader read the rest from the first row on while it sums the list.
// InSteps: as WholeApartFromTheStart, its reader held before the list's last
// row while the window takes the rows it has read so far.
enum class Rest { OnWindow, Apart, ApartFromTheStart, FromBothEnds, WholeApart, WholeApartFromTheStart, InSteps };

// Has every reader hand over each row as it reads it and wait, once it has
// reached `holdAt` rows of the list, until `letGo` (at most a few seconds)
// or it is stopped, while it lives.
struct ReadersInSteps
{
    std::atomic<bool> letGo = false;
    explicit ReadersInSteps(int holdAt)
    {
        SetRegisterReaderStepHook(1, [this, holdAt](int reached, const std::atomic<bool> &stopped) {
            for (int i = 0; i < 5000 && reached >= holdAt && !letGo && !stopped; ++i)
                QThread::msleep(1);
        });
    }
    ~ReadersInSteps() { SetRegisterReaderStepHook(0, {}); }
};

// Holds every reader before its first row until it is stopped (at most a
// few seconds), while it lives.
struct ReadersHeld
{
    ReadersHeld()
    {
        SetRegisterReaderStartHook([](const std::atomic<bool> &stopped) {
            for (int i = 0; i < 5000 && !stopped; ++i)
                QThread::msleep(1);
        });
    }
    ~ReadersHeld() { SetRegisterReaderStartHook({}); }
};

// The index read in parts (its first `first` rows, then the rest, on the
// window's connection, or apart on one of its own: after the first part, or
// from the list's first row on while the window summed it) against the whole
// read at once: the same count and sums before the rest is read, then the
// same keys, balances and flags. Empty when they agree.
QString partsDiffer(const RegisterFilter &f, int first, Rest how = Rest::OnWindow)
{
    const RegisterIndex whole = RunRegisterIndex(f);
    std::optional<ReadersHeld> held;
    if (how == Rest::FromBothEnds)
        held.emplace();
    std::optional<ReadersInSteps> inSteps;
    if (how == Rest::InSteps)
        inSteps.emplace(whole.count() - 1);
    std::optional<RegisterIndex> head;
    if (how == Rest::WholeApart || how == Rest::WholeApartFromTheStart || how == Rest::InSteps)
        if (const auto reader = std::make_shared<RegisterIndexRestReader>(f, first); reader->reading()) {
            while (how != Rest::WholeApart && !reader->waitForHead(5)) {
            }
            head = reader->takeHead();
        }
    RegisterIndex parts = head ? std::move(*head) : RunRegisterIndex(f, first);
    const QString at = QStringLiteral(" (first %1)").arg(first);
    if (!whole.ok || !parts.ok)
        return QStringLiteral("not read: ") + whole.error + parts.error + at;
    // Sums that SQLite cannot take as the list's own have it read whole at once.
    const qsizetype read = whole.sumsError.isEmpty() ? qMin(first, whole.count()) : whole.count();
    if (parts.count() != whole.count() || parts.keys != whole.keys.mid(0, read))
        return QStringLiteral("first part") + at;
    if (parts.totalPaid != whole.totalPaid || parts.totalReceived != whole.totalReceived
        || parts.totalBalance != whole.totalBalance || parts.sumsError != whole.sumsError
        || parts.broughtKnown != whole.broughtKnown || parts.broughtPaid != whole.broughtPaid
        || parts.broughtReceived != whole.broughtReceived || parts.broughtBalance != whole.broughtBalance)
        return QStringLiteral("sums") + at;
    if (how == Rest::FromBothEnds) {
        if (!parts.complete() && !parts.restReader)
            return QStringLiteral("no reader began with the list") + at;
        bool read = true;
        // Only the end, backwards: none of the list read forward again.
        const QStringList traced = TracedStatements(MainConnection(), [&] {
            if (parts.restReader)
                read = parts.restReader->completeInto(&parts, 0).ok();
        });
        for (const QString &statement : traced.filter(QStringLiteral("tblChequeDet")))
            if (!statement.contains(QLatin1String(" DESC")))
                return QStringLiteral("rest read forward on the window: ") + statement + at;
        if (!read)
            return QStringLiteral("rest not read") + at;
    } else if (how != Rest::OnWindow) {
        if (!parts.complete() && !parts.restReader)
            return QStringLiteral("no reader began with the list") + at;
        std::shared_ptr<RegisterIndexRestReader> reader = how == Rest::Apart || !parts.restReader
                                                              ? std::make_shared<RegisterIndexRestReader>(parts)
                                                              : parts.restReader;
        // The rows read so far, all but the last, taken while the reader is held.
        if (inSteps && int(parts.keys.size()) < whole.count() - 1) {
            if (!reader->takeReadSoFar(&parts, whole.count() - 1) || parts.keys != whole.keys.mid(0, whole.count() - 1)
                || parts.balances != whole.balances.mid(0, whole.count() - 1)
                || parts.issued != whole.issued.mid(0, whole.count() - 1) || parts.complete())
                return QStringLiteral("rows read so far") + at;
        }
        if (inSteps)
            inSteps->letGo = true;
        bool read = false;
        // Read apart, the rest costs the window's connection no read of the list.
        const QStringList traced = TracedStatements(MainConnection(), [&] { read = reader->completeInto(&parts).ok(); });
        if (!read || !traced.filter(QStringLiteral("tblChequeDet")).isEmpty())
            return QStringLiteral("rest not read apart: ") + traced.join(QLatin1Char(' ')) + at;
    } else if (!ReadRestOfRegisterIndex(&parts).ok()) {
        return QStringLiteral("rest not read") + at;
    }
    if (!parts.complete() || parts.keys != whole.keys || parts.balances != whole.balances
        || parts.issued != whole.issued || parts.balancesKnown != whole.balancesKnown)
        return QStringLiteral("rest") + at;
    return {};
}

const QDate MovingFrom(2092, 1, 1);

// The list of the fixture's moving cheques (addMovingCheques from MovingFrom).
RegisterFilter movingList(const Register &reg)
{
    RegisterFilter f = make(RegisterTab::Interval, reg.company);
    f.from = MovingFrom;
    f.to = MovingFrom.addDays(30);
    f.payee = QStringLiteral("Moving");
    return f;
}

// What the second program is told to do to the moving list: "add" a copy of
// its third row, change the "amount" of its first, delete its second (the
// "last read" of a first part of two) or its fifth ("unread").
QString changeLine(const QString &change, const QList<int> &keys)
{
    return change == QLatin1String("add")                ? QStringLiteral("copy %1").arg(keys[2])
           : change == QLatin1String("amount")           ? QStringLiteral("amount %1 1.25").arg(keys[0])
           : change == QLatin1String("delete last read") ? QStringLiteral("delete %1").arg(keys[1])
                                                         : QStringLiteral("delete %1").arg(keys[4]);
}

} // namespace

class tst_RegisterQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Register reg;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        reg = fill(*env);
    }
    void cleanup() { env.reset(); }

    void listsCellForCell()
    {
        const int c = reg.company;
        QList<Case> cases;
        {
            // One account: its day's cheques; before it, its own sums only
            // (not those of the other company's A-1, nor the security cheque).
            RegisterFilter f = make(RegisterTab::DayWise, c);
            f.date = Day;
            f.account = QStringLiteral("A-1");
            cases.append({"day, one account", f, {&Register::harbour, &Register::obrien}, "100.00", "40.50",
                          {"-309.50", "-384.75"}, "425.25", "40.50", "-384.75"});
            f.payee = QStringLiteral("O'Brien");
            cases.append({"day, payee with a quote", f, {&Register::obrien}, "0.00", "40.50", {"-34.75"}, "75.25", "40.50",
                          "-34.75"});
            // All accounts in two places: the fils of 12.345 and 1.005 round half away.
            f = make(RegisterTab::DayWise, c);
            f.date = Day;
            cases.append({"day, all", f, {&Register::harbour, &Register::obrien, &Register::k3Day}, "101.01", "40.50",
                          {"-310.51", "-385.76", "-398.11"}, "438.61", "40.50", "-398.11"});
            f.date = QDate(2000, 1, 1);
            cases.append({"day of the security date", f, {&Register::security}, "", "", {"-999.00"}, "999.00", "0.00",
                          "-999.00"});
            // Three places: every amount keeps its fils.
            f = make(RegisterTab::DayWise, c);
            f.date = Day;
            f.account = QStringLiteral("K-3");
            f.places = 3;
            cases.append({"day, three decimals", f, {&Register::k3Day}, "1.005", "0.000", {"-13.350"}, "13.350", "0.000",
                          "-13.350"});
        }
        {
            RegisterFilter f = make(RegisterTab::Interval, c);
            f.from = Day;
            f.to = Day.addDays(5);
            // Listed by cheque date, ordered by entry date, then by key.
            cases.append({"interval, all", f,
                          {&Register::harbour, &Register::obrien, &Register::k3Day, &Register::received,
                           &Register::cancelled},
                          "101.01", "40.50", {"-310.51", "-385.76", "-398.11", "-98.11", "-158.11"}, "498.61", "340.50",
                          "-158.11"});
            f.reference = QStringLiteral("OWN");
            // The owner narrows list and sums alike.
            cases.append({"interval, owner", f, {&Register::harbour, &Register::obrien}, "100.00", "0.00", {"-350.00", "-425.25"},
                          "425.25", "0.00", "-425.25"});
            f.reference.clear();
            f.customer = QStringLiteral("cust");
            f.status = QStringLiteral("Prepared");
            // Customer and status narrow the list only.
            cases.append({"interval, customer and status", f, {&Register::harbour}, "101.01", "40.50", {"-310.51"},
                          "351.01", "40.50", "-310.51"});
            f = make(RegisterTab::Interval, c);
            f.from = Day;
            f.to = Day;
            f.reference = QStringLiteral("OWN_");
            cases.append({"interval, typed wildcard", f, {&Register::harbour, &Register::obrien}, "100.00", "0.00",
                          {"-350.00", "-425.25"}, "425.25", "0.00", "-425.25"});
            f.reference = QStringLiteral("nobody");
            cases.append({"interval, nothing", f, {}, "", "", {}, "0.00", "0.00", "0.00"});
        }
        {
            RegisterFilter f = make(RegisterTab::Prepared, c);
            f.date = Entered;
            f.account = QStringLiteral("A-1");
            f.status = QStringLiteral("Prepared");
            // By entry date, ordered by cheque date.
            cases.append({"prepared", f, {&Register::security, &Register::harbour}, "-", "-", {"-999.00", "-1249.00"},
                          "1249.00", "0.00", "-1249.00"});
            f.account = QStringLiteral("Z-9");
            cases.append({"prepared, unknown account", f, {}, "-", "-", {}, "0.00", "0.00", "0.00"});
            // An empty Bank box is no account at all, not every account.
            f.account = QString();
            cases.append({"prepared, empty account", f, {}, "-", "-", {}, "0.00", "0.00", "0.00"});
        }
        {
            RegisterFilter f = make(RegisterTab::Find, c);
            f.chequeNumber = 12; // the other company's cheque 12 stays out
            cases.append({"find by number", f, {&Register::harbour}, "-", "-", {"-250.00"}, "250.00", "0.00", "-250.00"});
            f.chequeNumber = 14;
            cases.append({"find a security cheque", f, {&Register::security}, "-", "-", {"-999.00"}, "999.00", "0.00",
                          "-999.00"});
            f.chequeNumber.reset();
            f.reference = QStringLiteral("own-1");
            cases.append({"find by reference", f, {&Register::before, &Register::obrien}, "-", "-", {"-100.00", "-175.25"},
                          "175.25", "0.00", "-175.25"});
        }
        {
            RegisterFilter f = make(RegisterTab::Security, c);
            f.from = f.to = QDate(2000, 1, 1);
            cases.append({"security", f, {&Register::security}, "-", "-", {"-999.00"}, "999.00", "0.00", "-999.00"});
        }

        for (const Case &k : cases) {
            const RegisterList l = RunRegisterQuery(k.filter);
            const QByteArray name(k.name);
            QVERIFY2(l.ok, qPrintable(name + ": " + l.error));
            QList<int> want, got;
            for (auto m : k.keys)
                want << reg.*m;
            QStringList balances;
            for (const RegisterRow &r : l.rows) {
                got << r.key;
                balances << r.balance.text();
            }
            QVERIFY2(got == want, name.constData());
            QVERIFY2(balances == k.balances, qPrintable(name + ": " + balances.join(' ')));
            // The list read in pages: the same keys, and which rows are issued
            // cheques, told without reading the rows.
            const RegisterIndex index = RunRegisterIndex(k.filter);
            QVERIFY2(index.ok, qPrintable(name + ": " + index.error));
            QVERIFY2(index.keys == got, name.constData());
            QVERIFY2(index.issued == issuedOf(l.rows), name.constData());
            for (int first : {0, 1, 2})
                for (Rest how :
                     {Rest::OnWindow, Rest::Apart, Rest::ApartFromTheStart, Rest::FromBothEnds, Rest::WholeApart,
                      Rest::WholeApartFromTheStart, Rest::InSteps})
                    QVERIFY2(partsDiffer(k.filter, first, how).isEmpty(),
                             qPrintable(name + ": " + partsDiffer(k.filter, first, how)));
            if (QString(k.bfPaid) == QLatin1String("-")) {
                QVERIFY2(!l.hasBroughtForward, name.constData());
            } else {
                QVERIFY2(l.hasBroughtForward, name.constData());
                QCOMPARE(l.broughtPaid ? l.broughtPaid->text() : QString(), k.bfPaid);
                QCOMPARE(l.broughtReceived ? l.broughtReceived->text() : QString(), k.bfReceived);
            }
            QVERIFY2(l.totalPaid.text() == k.totalPaid, qPrintable(name + ": " + l.totalPaid.text()));
            QVERIFY2(l.totalReceived.text() == k.totalReceived, qPrintable(name + ": " + l.totalReceived.text()));
            QVERIFY2(l.totalBalance.text() == k.totalBalance, qPrintable(name + ": " + l.totalBalance.text()));
        }
    }

    // Which rows of a list are issued cheques, as the index tells it before
    // any row is read: a paid amount stored and nothing received at the shown
    // places; a row without a paid amount never is.
    void issuedRowsOfTheIndex()
    {
        const auto add = [&](double paid, double received) {
            return addCheque(reg.company, reg.admin,
                             {reg.a1, QStringLiteral("A-1"), QStringLiteral("Odd"), Day.addDays(40), Entered, paid, received,
                              QStringLiteral("Prepared"), 77, QStringLiteral("ODD"), {}});
        };
        const int noPaid = add(5, 0);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = NULL WHERE CAutokey = ?"), {noPaid}).ok);
        const int noReceived = add(5, 0);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amtRec = NULL WHERE CAutokey = ?"), {noReceived}).ok);
        add(5, 0.004); // received rounds to nothing at two places, not at three
        add(0, 7);
        // As older files store them: amounts as text, and as whole numbers.
        const int asText = add(0, 0);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = '12.345', amtRec = '0.00' WHERE CAutokey = ?"),
                       {asText}).ok);
        const int asIntegers = add(0, 0);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = 3, amtRec = 0 WHERE CAutokey = ?"), {asIntegers}).ok);
        for (int places : {2, 3}) {
            RegisterFilter f = make(RegisterTab::Interval, reg.company);
            f.from = f.to = Day.addDays(40);
            f.places = places;
            const RegisterList l = RunRegisterQuery(f);
            QCOMPARE(l.rows.size(), 6);
            const RegisterIndex index = RunRegisterIndex(f);
            QCOMPARE(index.keys.size(), 6);
            QCOMPARE(index.issued, issuedOf(l.rows));
            QCOMPARE(index.issued, (QList<bool>{false, true, places == 2, false, true, true}));
            QList<qint64> balances;
            for (const RegisterRow &r : l.rows)
                balances << r.balance.units;
            QCOMPARE(index.balances, balances);
            QCOMPARE(index.totalPaid, l.totalPaid);
            QCOMPARE(index.totalReceived, l.totalReceived);
            for (int first : {0, 2})
                for (Rest how : {Rest::Apart, Rest::ApartFromTheStart, Rest::FromBothEnds, Rest::WholeApart,
                                 Rest::WholeApartFromTheStart, Rest::InSteps})
                    QCOMPARE(partsDiffer(f, first, how), QString());
        }
    }

    // A row's cells as the grid shows them.
    void rowValues()
    {
        RegisterFilter f = make(RegisterTab::Find, reg.company);
        f.chequeNumber = 12;
        const RegisterList l = RunRegisterQuery(f);
        QCOMPARE(l.rows.size(), 1);
        const RegisterRow &r = l.rows.first();
        QCOMPARE(r.entered, Entered);
        QCOMPARE(r.chequeDate, Day);
        QCOMPARE(r.party, QStringLiteral("Harbour Supplies"));
        QCOMPARE(r.accountLabel, QStringLiteral("A-1"));
        QCOMPARE(r.chequeNumber, 12);
        QCOMPARE(r.userName, QStringLiteral("ADMIN"));
        QCOMPARE(r.reference, QStringLiteral("OWN-2"));
        QCOMPARE(r.customer, QStringLiteral("Cust X"));
        QCOMPARE(r.status, QStringLiteral("Prepared"));
        QVERIFY(r.isIssued());
        QCOMPARE(r.received.text(), QStringLiteral("0.00"));
    }

    void amounts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        QTest::newRow("binary just below a half") << QVariant(12.345) << 2 << "12.35";
        QTest::newRow("three places") << QVariant(12.345) << 3 << "12.345";
        QTest::newRow("negative half") << QVariant(-0.005) << 2 << "-0.01";
        QTest::newRow("null") << QVariant() << 3 << "0.000";
        QTest::newRow("text of an old file") << QVariant(QStringLiteral("7.5")) << 2 << "7.50";
        QTest::newRow("large") << QVariant(70368744177664.0) << 2 << "70368744177664.00";
        QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << 2 << "0.00";
    }
    void amounts()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, places);
        QFETCH(QString, shown);
        QCOMPARE(RegisterAmountOf(stored, places).text(), shown);
    }

    // Sums past what an amount holds are never shown wrapped: the brought
    // forward adds up past SQLite's integer range when the units hold it, a
    // list sum that does not fit is refused with the rows still listed, and
    // an amount past fifteen whole digits keeps its stored figure for its
    // cell and stops the sums from its row on.
    void sumsThatDoNotFit_data()
    {
        QTest::addColumn<QList<double>>("before");   // paid, before the period
        QTest::addColumn<QList<double>>("inPeriod"); // paid, one cheque a day
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("broughtPaid");    // "?" when the sums are no figures
        QTest::addColumn<QStringList>("paidCells");
        QTest::addColumn<int>("balancesKnown");
        QTest::addColumn<QString>("totalPaid");      // "" when no total is given
        QTest::addColumn<QString>("sumsError");      // how the message begins; "" for none
        const double most = 999999999999999.0; // fifteen whole digits
        const QList<double> tenOfTheMost(10, most);
        QStringList mostCells;
        for (int i = 0; i < 10; ++i)
            mostCells << QStringLiteral("999999999999999.000");
        QTest::newRow("brought forward past SQLite's integers")
            << tenOfTheMost << QList<double>{1} << 2 << "9999999999999990.00" << QStringList{"1.00"} << 1
            << "9999999999999991.00" << "";
        QTest::newRow("list sums past an amount")
            << QList<double>{} << tenOfTheMost << 3 << "" << mostCells << 9 << ""
            << "The sums of this list grow larger than an amount can hold at cheque 000090 to Big on A-1:";
        // Each sum fits alone; with those brought forward they do not.
        QTest::newRow("list sums past an amount with those brought forward")
            << QList<double>(9, most) << QList<double>{most} << 3 << "8999999999999991.000"
            << QStringList{"999999999999999.000"} << 0 << ""
            << "The sums of this list grow larger than an amount can hold at cheque 000090 to Big on A-1:";
        QTest::newRow("an amount past fifteen digits")
            << QList<double>{} << QList<double>{5, 1e17, 7} << 2 << ""
            << QStringList{"5.00", "100000000000000000.00", "7.00"} << 1 << ""
            << "The amount of cheque 000090 to Big on A-1 is larger than an amount can hold";
        // The cell keeps the figure as stored; the message names the row only.
        QTest::newRow("an amount of 1e300")
            << QList<double>{} << QList<double>{5, 1e300, 7} << 2 << ""
            << QStringList{"5.00", QLatin1Char('1') + QString(300, QLatin1Char('0')) + QStringLiteral(".00"), "7.00"}
            << 1 << "" << "The amount of cheque 000090 to Big on A-1 is larger than an amount can hold";
        QTest::newRow("an infinite amount")
            << QList<double>{} << QList<double>{5, -std::numeric_limits<double>::infinity(), 7} << 2 << ""
            << QStringList{"5.00", "-Inf", "7.00"} << 1 << ""
            << "The amount of cheque 000090 to Big on A-1 is larger than an amount can hold";
        QTest::newRow("such an amount before the period")
            << QList<double>{1e300} << QList<double>{5} << 2 << "?" << QStringList{"5.00"} << 0 << ""
            << "The amount of cheque 000090 to Big on A-1, before this period, is larger";
        // Stored so by another program: as SQLite's integers these would
        // overrun the sums taken before the period.
        const double inf = std::numeric_limits<double>::infinity();
        for (const auto &[name, stored] : {std::pair{"infinite", QList<double>{inf, inf}},
                                           std::pair{"minus infinite", QList<double>{-inf, -inf}},
                                           std::pair{"past 2^63", QList<double>{9.3e18, 1.5}},
                                           std::pair{"of 1e15 and 9.2e18", QList<double>{1e15, 9.2e18, 9.2e18}}})
            QTest::addRow("amounts %s before the period", name)
                << stored << QList<double>{5} << 2 << "?" << QStringList{"5.00"} << 0 << ""
                << "The amount of cheque 000090 to Big on A-1, before this period, is larger";
    }
    void sumsThatDoNotFit()
    {
        QFETCH(QList<double>, before);
        QFETCH(QList<double>, inPeriod);
        QFETCH(int, places);
        QFETCH(QString, broughtPaid);
        QFETCH(QStringList, paidCells);
        QFETCH(int, balancesKnown);
        QFETCH(QString, totalPaid);
        QFETCH(QString, sumsError);
        const QDate from(2091, 1, 1);
        auto add = [&](double paid, const QDate &day) {
            addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Big"), day, Entered, paid, 0,
                                               QStringLiteral("Printed"), 90, QStringLiteral("B"), {}});
        };
        for (double paid : before)
            add(paid, from.addDays(-30));
        for (int i = 0; i < inPeriod.size(); ++i)
            add(inPeriod[i], from.addDays(i));
        RegisterFilter f = make(RegisterTab::Interval, reg.company);
        f.from = from;
        f.to = from.addDays(27);
        f.payee = QStringLiteral("Big");
        f.places = places;
        const RegisterIndex index = RunRegisterIndex(f);
        QVERIFY2(index.ok, qPrintable(index.error));
        QCOMPARE(index.count(), inPeriod.size());
        QVERIFY2(sumsError.isEmpty() ? index.sumsError.isEmpty() : index.sumsError.startsWith(sumsError),
                 qPrintable(index.sumsError));
        QVERIFY2(!index.sumsError.contains(QRegularExpression(QStringLiteral("\\d{7}"))), qPrintable(index.sumsError));
        QCOMPARE(index.broughtKnown, broughtPaid != QLatin1String("?"));
        if (index.broughtKnown)
            QCOMPARE(index.broughtPaid ? index.broughtPaid->text() : QString(), broughtPaid);
        if (!totalPaid.isEmpty())
            QCOMPARE(index.totalPaid.text(), totalPaid);
        QCOMPARE(index.balancesKnown, balancesKnown);
        const Result<QList<RegisterRow>> rows = ReadRegisterRows(index, 0, index.count());
        QVERIFY(rows.ok());
        QStringList cells;
        for (const RegisterRow &r : rows.value()) {
            cells << (r.paidAsStored.isEmpty() ? r.paid.text() : r.paidAsStored);
            QCOMPARE(r.hasBalance, int(cells.size()) <= balancesKnown);
        }
        QCOMPARE(cells, paidCells);
        for (int first : {0, 1, 2})
            for (Rest how : {Rest::OnWindow, Rest::WholeApart, Rest::WholeApartFromTheStart})
                QCOMPARE(partsDiffer(f, first, how), QString());
        // The whole list read at once refuses what it cannot add up, naming the row as well.
        const RegisterList whole = RunRegisterQuery(f);
        QCOMPARE(whole.ok, sumsError.isEmpty());
        if (!sumsError.isEmpty())
            QVERIFY2(whole.error.startsWith(sumsError), qPrintable(whole.error));
    }

    // Another program adds, deletes or changes a row between the first part
    // of a list and the rest, on each road the rest is read by. A reader
    // whose read began before the write gives the list as the first part saw
    // it, the whole read taken then; otherwise the index says the list
    // changed and ends with its first part. Rows read later must still be
    // as that list summed them, or say it changed too.
    void partsAreOneState_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("road");
        for (const char *road : {"window", "reader after the first part", "reader from the start", "from both ends",
                                 "reader begun after the change"})
            for (const char *change : {"add", "delete last read", "delete unread", "amount"})
                QTest::addRow("%s, %s", change, road) << change << road;
    }
    void partsAreOneState()
    {
        QFETCH(QString, change);
        QFETCH(QString, road);
        const QList<int> keys = addMovingCheques(reg, MovingFrom);
        const RegisterFilter f = movingList(reg);
        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));

        // The reader on the road from both ends waits for the test before its first row.
        std::atomic<bool> go = false;
        SetRegisterReaderStartHook([&go](const std::atomic<bool> &stopped) {
            for (int i = 0; i < 10000 && !go && !stopped; ++i)
                QThread::msleep(1);
        });
        const auto hookGone = qScopeGuard([] { SetRegisterReaderStartHook({}); });
        if (road != QLatin1String("from both ends"))
            go = true;
        const RegisterIndex then = RunRegisterIndex(f);
        // Readers held before the list's last row, so the rows they have read so far can be taken.
        ReadersInSteps inSteps(then.count() - 1);
        if (road == QLatin1String("from both ends"))
            inSteps.letGo = true;
        RegisterIndex parts = RunRegisterIndex(f, 2);
        QVERIFY2(parts.ok, qPrintable(parts.error));
        QCOMPARE(parts.keys, keys.mid(0, 2));
        QVERIFY(parts.restReader);
        std::shared_ptr<RegisterIndexRestReader> reader;
        if (road == QLatin1String("reader after the first part"))
            reader = std::make_shared<RegisterIndexRestReader>(parts);
        else if (road == QLatin1String("reader from the start") || road == QLatin1String("from both ends"))
            reader = parts.restReader;
        parts.restReader.reset();

        const QString line = changeLine(change, keys);
        QVERIFY2(other.changeRow(line), qPrintable(other.error()));
        if (road == QLatin1String("reader begun after the change"))
            reader = std::make_shared<RegisterIndexRestReader>(parts);
        go = true;
        // The rows a reader has read so far are taken only from a read of the first part's state.
        if (reader && road != QLatin1String("from both ends")) {
            QCOMPARE(reader->takeReadSoFar(&parts, then.count() - 1), road != QLatin1String("reader begun after the change"));
            QCOMPARE(int(parts.keys.size()), road == QLatin1String("reader begun after the change") ? 2 : then.count() - 1);
            QCOMPARE(parts.keys, then.keys.mid(0, parts.keys.size()));
            QCOMPARE(parts.balances, then.balances.mid(0, parts.keys.size()));
        }
        inSteps.letGo = true;
        const Result<void> rest = reader ? reader->completeInto(&parts, 0) : ReadRestOfRegisterIndex(&parts);
        // The reader's own connection, closed, leaves this program's locks on the file in place.
        QVERIFY2(DatabaseFilesUnlocked().isEmpty(), qPrintable(DatabaseFilesUnlocked().join(' ')));
        const bool beganBefore = reader && road != QLatin1String("reader begun after the change");
        QCOMPARE(rest.ok(), beganBefore);
        QCOMPARE(parts.changed, !beganBefore);
        if (beganBefore) {
            QCOMPARE(parts.keys, then.keys);
            QCOMPARE(parts.balances, then.balances);
            QCOMPARE(parts.issued, then.issued);
            QCOMPARE(parts.balancesKnown, then.balancesKnown);
        } else {
            QCOMPARE(rest.error(), RegisterListChangedMessage());
            QCOMPARE(parts.keys, keys.mid(0, 2));
            QCOMPARE(parts.count(), 2);
        }
        QCOMPARE(parts.totalPaid, then.totalPaid);
        QCOMPARE(parts.totalBalance, then.totalBalance);

        // Its rows read now: as summed, but for the row deleted or changed.
        bool changed = false;
        const Result<QList<RegisterRow>> rows = ReadRegisterRows(parts, 0, parts.count(), &changed);
        const bool touched = change != QLatin1String("add") && (beganBefore || change != QLatin1String("delete unread"));
        QCOMPARE(changed, touched);
        QVERIFY(rows.ok());
        if (!touched) {
            QList<int> read;
            qint64 balance = parts.broughtBalance.units;
            for (const RegisterRow &r : rows.value()) {
                read << r.key;
                balance += r.received.units - r.paid.units;
                QCOMPARE(r.balance.units, balance);
            }
            QCOMPARE(read, parts.keys);
        }
        // What the list is read again as: the whole list as it now stands.
        const RegisterIndex now = RunRegisterIndex(f, 2);
        QVERIFY(now.ok);
        QCOMPARE(now.count(), then.count() + (change == QLatin1String("add") ? 1 : change == QLatin1String("amount") ? 0 : -1));
        QVERIFY(other.close());
    }

    // Another program writes between the first rows of a list read in parts
    // and its count and sums: the list is still one state of the register,
    // every row once and totals that its balances reach. On the window's
    // connection that is the register as it now stands, read whole; the
    // reader of the whole list, whose read began before the write, gives it
    // as it stood then. A list that cannot be either says it changed.
    void writeBetweenFirstRowsAndSums_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("road");
        for (const char *road : {"window", "whole list apart", "whole list apart, rest from the start"})
            for (const char *change : {"add", "delete last read", "delete unread", "amount"})
                QTest::addRow("%s, %s", change, road) << change << road;
    }
    void writeBetweenFirstRowsAndSums()
    {
        QFETCH(QString, change);
        QFETCH(QString, road);
        const bool apart = road != QLatin1String("window");
        const QList<int> keys = addMovingCheques(reg, MovingFrom);
        const RegisterFilter f = movingList(reg);
        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        const RegisterIndex then = RunRegisterIndex(f);
        const QString line = changeLine(change, keys);
        std::atomic<bool> reached = false, written = false;
        const auto hookGone = qScopeGuard([] { SetRegisterListPartsHook({}); });
        RegisterIndex parts;
        if (!apart) {
            SetRegisterListPartsHook([&] {
                if (!reached.exchange(true))
                    written = other.changeRow(line);
            });
            parts = RunRegisterIndex(f, 2);
        } else {
            // The reader waits between the two while this thread drives the other program.
            SetRegisterListPartsHook([&] {
                reached = true;
                for (int i = 0; i < 10000 && !written; ++i)
                    QThread::msleep(1);
            });
            const auto reader = std::make_shared<RegisterIndexRestReader>(f, 2);
            QVERIFY(reader->reading());
            if (road == QLatin1String("whole list apart")) {
                QTRY_VERIFY(reached);
            } else {
                // As the window waits: the rest read from the start meanwhile.
                // That reader is begun inside a wait that finds the sums
                // brought forward known, which they are once the reader has
                // reached the hook: the loop ends with a wait made after
                // that, however the threads were scheduled before it.
                bool seen = false;
                for (int i = 0; i < 10000 && !seen; ++i) {
                    seen = reached;
                    QVERIFY(!reader->waitForHead(1));
                }
                QVERIFY(seen);
            }
            written = other.changeRow(line);
            std::optional<RegisterIndex> head = reader->takeHead();
            QVERIFY(head);
            parts = std::move(*head);
            QVERIFY(parts.restReader);
            QCOMPARE(parts.restReader == reader, road == QLatin1String("whole list apart"));
        }
        QVERIFY2(written, qPrintable(other.error()));
        QVERIFY2(parts.ok, qPrintable(parts.error));
        const Result<void> rest = parts.restReader ? parts.restReader->completeInto(&parts) : ReadRestOfRegisterIndex(&parts);
        QVERIFY(other.close());
        // Or it says it changed, and is read again whole.
        if (!rest.ok()) {
            QCOMPARE(rest.error(), RegisterListChangedMessage());
            QVERIFY(parts.changed);
            return;
        }
        const RegisterIndex now = RunRegisterIndex(f);
        QVERIFY(now.keys != then.keys || now.balances != then.balances);
        const RegisterIndex &as = apart ? then : now;
        QCOMPARE(parts.count(), as.count());
        QCOMPARE(parts.keys, as.keys);
        QCOMPARE(parts.balances, as.balances);
        QCOMPARE(parts.issued, as.issued);
        QCOMPARE(parts.totalPaid, as.totalPaid);
        QCOMPARE(parts.totalReceived, as.totalReceived);
        QCOMPARE(parts.balances.last(), parts.totalBalance.units);
    }

    // The last day a date can hold ends a period as any other day does,
    // with or without a time of day stored after it.
    void lastDayOfTheCalendar()
    {
        const QDate last(9999, 12, 31);
        QList<int> keys;
        for (int i = 0; i < 2; ++i)
            keys << addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("End"), last, Entered,
                                                       10, 0, QStringLiteral("Printed"), 91 + i, QStringLiteral("E"), {}});
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET cdate = '9999-12-31T10:00:00' WHERE CAutokey = ?"),
                       {keys[1]}).ok);
        RegisterFilter interval = make(RegisterTab::Interval, reg.company);
        interval.from = last.addDays(-30);
        interval.to = last;
        RegisterFilter day = make(RegisterTab::DayWise, reg.company);
        day.date = last;
        for (const RegisterFilter &f : {interval, day}) {
            const RegisterIndex index = RunRegisterIndex(f);
            QVERIFY2(index.ok, qPrintable(index.error));
            QCOMPARE(index.keys, keys);
        }
    }

    void accountsAndFractionsOfTheCompany()
    {
        QCOMPARE(RegisterAccountKey(QStringLiteral("A-1"), reg.company).value(), reg.a1);
        QCOMPARE(RegisterAccountKey(QStringLiteral("A-1"), reg.other).value(), reg.otherA1);
        QCOMPARE(RegisterAccountKey(QStringLiteral("Z-9"), reg.company).value(), 0);
        QCOMPARE(RegisterFractionFor(QStringLiteral("K-3"), reg.company), QStringLiteral("1000"));
        QCOMPARE(RegisterFractionFor(QStringLiteral("All"), reg.company), QStringLiteral("100"));
        QCOMPARE(RegisterFractionFor(QStringLiteral("Z-9"), reg.company), QStringLiteral("100"));
        QCOMPARE(RegisterAccountLabels(reg.company), (QStringList{QStringLiteral("A-1"), QStringLiteral("K-3")}));
        // A NULL status or reference is passed over, the rest still listed.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = NULL WHERE CAutokey = ?"), {reg.cancelled}).ok);
        // Another company's statuses and owners are not offered.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = 'Bounced', ref = 'THEIRS' WHERE CAutokey = ?"),
                       {reg.otherDay}).ok);
        QStringList statuses = RegisterStatuses(reg.company);
        statuses.sort();
        QCOMPARE(statuses, (QStringList{QStringLiteral("Prepared"), QStringLiteral("Printed"), QStringLiteral("Received")}));
        QVERIFY(RegisterReferences(reg.company).contains(QStringLiteral("OWN-9")));
        QVERIFY(!RegisterReferences(reg.company).contains(QString()));
        QVERIFY(!RegisterReferences(reg.company).contains(QStringLiteral("THEIRS")));
        QCOMPARE(RegisterStatuses(reg.other), QStringList{QStringLiteral("Bounced")});
    }

    // An account's rows are found by its key in the lists as in the sums: a
    // cheque stored before the account was renamed stays listed; a row
    // stored under no account is listed and counted under none.
    void accountRowsByKey()
    {
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET bank = 'OLD-1' WHERE CAutokey IN (?, ?)"),
                       {reg.harbour, reg.before}).ok);
        const int stray = addCheque(reg.company, reg.admin, {0, QStringLiteral("A-1"), QStringLiteral("Stray"), Day, Entered, 1, 0,
                                                             QStringLiteral("Printed"), 99, QStringLiteral("X"), {}});
        RegisterFilter day = make(RegisterTab::DayWise, reg.company);
        day.date = Day;
        day.account = QStringLiteral("A-1");
        RegisterFilter interval = make(RegisterTab::Interval, reg.company);
        interval.from = Day;
        interval.to = Day.addDays(5);
        interval.account = QStringLiteral("A-1");
        RegisterFilter security = make(RegisterTab::Security, reg.company);
        security.from = security.to = QDate(2000, 1, 1);
        security.account = QStringLiteral("A-1");
        for (const RegisterFilter &f : {day, interval, security}) {
            const RegisterList l = RunRegisterQuery(f);
            QVERIFY(l.ok);
            QList<int> keys;
            for (const RegisterRow &r : l.rows)
                keys << r.key;
            QVERIFY2(!keys.contains(stray), qPrintable(QString::number(int(f.tab))));
            if (f.tab != RegisterTab::Security)
                QVERIFY2(keys.contains(reg.harbour), qPrintable(QString::number(int(f.tab))));
        }
        // The renamed cheque before the day is in the sums brought forward, as before.
        QCOMPARE(RunRegisterQuery(day).broughtPaid->text(), QStringLiteral("100.00"));
    }

    // The Prepared list orders by the cheque's day alone: two cheques of one
    // day stay in the order they were entered, whatever their time of day.
    void preparedByDayAlone()
    {
        const int late = addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Late"), Day.addDays(1),
                                                            Entered, 3, 0, QStringLiteral("Prepared"), 41, QStringLiteral("L"), {}});
        const int early = addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Early"), Day.addDays(1),
                                                             Entered, 4, 0, QStringLiteral("Prepared"), 42, QStringLiteral("E"), {}});
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?"), {QStringLiteral("2026-03-11T23:00:00"), late}).ok);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET cdate = ? WHERE CAutokey = ?"), {QStringLiteral("2026-03-11T08:00:00"), early}).ok);
        RegisterFilter f = make(RegisterTab::Prepared, reg.company);
        f.date = Entered;
        f.account = QStringLiteral("A-1");
        f.status = QStringLiteral("Prepared");
        QList<int> keys;
        for (const RegisterRow &r : RunRegisterQuery(f).rows)
            keys << r.key;
        QCOMPARE(keys, (QList<int>{reg.security, reg.harbour, late, early}));
    }

    void deleteOwnCompanysRow()
    {
        // Another company's cheque is not this register's to delete.
        Result<RegisterDeletion> deleted = DeleteRegisterCheque(reg.otherDay, reg.company);
        QVERIFY(deleted.ok());
        QVERIFY(!deleted.value().deleted);
        QVERIFY(InsertRow(QStringLiteral("tblPV"), {{QStringLiteral("chkAutokey"), reg.harbour}}).ok);
        deleted = DeleteRegisterCheque(reg.harbour, reg.company);
        QVERIFY(deleted.ok());
        QVERIFY(deleted.value().deleted);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey = ?"), {reg.harbour}).scalar().toInt(), 0);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE chkAutokey = ?"), {reg.harbour}).scalar().toInt(), 1);
    }

    // A cheque number is sought through the number index, also on a file
    // without statistics, where ordering by date would tempt the planner to
    // walk the date index instead.
    void findSeeksTheNumberIndex()
    {
        if (RunSql(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'")).count() > 0) {
            QVERIFY(RunSql(QStringLiteral("DELETE FROM sqlite_stat1")).ok);
            QVERIFY(RunSql(QStringLiteral("ANALYZE sqlite_master")).ok); // reloads the (now empty) statistics
        }
        RegisterFilter find = make(RegisterTab::Find, reg.company);
        find.chequeNumber = 12;
        const QString all = plan(BuildRegisterStatements(find), false).join(QStringLiteral(" | "));
        QVERIFY2(all.contains(QStringLiteral("USING INDEX idxChequeCompanyNumber (compAutokey=? AND cno=?)")), qPrintable(all));
        const RegisterList l = RunRegisterQuery(find);
        QVERIFY(l.ok);
        QCOMPARE(l.rows.size(), 1);
        QCOMPARE(l.rows.first().key, reg.harbour);
    }

    // Every list of the register and of its window, as the program runs
    // it, takes the index meant for it: on a file without statistics, and on
    // the file the program's own close leaves after an older version had
    // written sampled ones (which claimed a handful of rows per company and
    // turned the owner search into a walk of the payee index).
    void plansTakeTheirIndexes_data()
    {
        QTest::addColumn<bool>("sampledBefore");
        QTest::newRow("no statistics") << false;
        QTest::newRow("left by the program's close") << true;
    }
    void plansTakeTheirIndexes()
    {
        QFETCH(bool, sampledBefore);
        if (sampledBefore) {
            QVERIFY(RunSql(QStringLiteral("PRAGMA analysis_limit = 1000")).ok);
            QVERIFY(RunSql(QStringLiteral("ANALYZE")).ok);
            CloseDatabases();
            QVERIFY(OpenMainDatabase().ok());
            RunRegisterQuery(make(RegisterTab::Find, reg.company)); // work for the close to look back on
            CloseDatabases();
            QVERIFY(OpenMainDatabase().ok());
        }
        const SqlResult stats = RunSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'sqlite_stat%'"));
        if (stats.scalar().toInt() > 0)
            QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1")).scalar().toInt(), 0);

        const int c = reg.company;
        struct Check
        {
            QString name;
            std::function<void()> run;
            QStringList indexes; // each in the plan of one of the statements read
        };
        QList<Check> checks;
        auto list = [&](const QString &name, const RegisterFilter &f, const QStringList &indexes) {
            checks.append({name,
                           [f] {
                               QVERIFY(RunRegisterIndex(f).ok);
                               RegisterIndex parts = RunRegisterIndex(f, 1);
                               QVERIFY(parts.ok && ReadRestOfRegisterIndex(&parts).ok());
                               // The sums are kept between refreshes: run as the program would, had it none.
                               const RegisterStatements st = BuildRegisterStatements(f);
                               if (!st.broughtForward.isEmpty())
                                   QVERIFY(RunSql(st.broughtForward, st.broughtParams).ok);
                           },
                           indexes});
        };
        const QString sums = QStringLiteral("COVERING INDEX idxChequeRegisterSums ");
        const QString accountSums = QStringLiteral("COVERING INDEX idxChequeRegisterAccountSums ");
        const QString dayRange = QStringLiteral("idxChequeCompanyDate (compAutokey=? AND cdate>? AND cdate<?)");
        for (const QString &account : {QStringLiteral("A-1"), kRegisterAll}) {
            const bool one = account != kRegisterAll;
            RegisterFilter f = make(RegisterTab::DayWise, c);
            f.date = Day;
            f.account = account;
            list(QStringLiteral("day ") + account, f, {one ? accountSums : sums, dayRange});
            f = make(RegisterTab::Interval, c);
            f.from = Day;
            f.to = Day.addDays(30);
            f.account = account;
            list(QStringLiteral("month ") + account, f,
                 {one ? accountSums : sums,
                  one ? QStringLiteral("idxChequeRegisterAccountSums (compAutokey=? AND AccAutokey=? AND cdate>? AND cdate<?)")
                      : QStringLiteral("idxChequeRegisterSums (compAutokey=? AND cdate>? AND cdate<?)")});
            f = make(RegisterTab::Prepared, c);
            f.date = Entered;
            f.account = account;
            list(QStringLiteral("prepared ") + account, f,
                 {QStringLiteral("idxChequeCompanyEntryDate (compAutokey=? AND odate>? AND odate<?)")});
            f = make(RegisterTab::Security, c);
            f.from = f.to = QDate(2000, 1, 1);
            f.account = account;
            list(QStringLiteral("security ") + account, f, {dayRange});
        }
        RegisterFilter decade = make(RegisterTab::Interval, c);
        decade.from = Day.addYears(-10);
        decade.to = Day;
        list(QStringLiteral("ten years"), decade, {sums, QStringLiteral("idxChequeCompanyEntryDate (compAutokey=?)")});
        // Read in parts, the list's count and sums come from the sums index alone.
        checks.append({QStringLiteral("ten years in parts"), [decade] { QVERIFY(RunRegisterIndex(decade, 1).ok); },
                       {sums + QStringLiteral("(compAutokey=? AND cdate>? AND cdate<?)")}});
        RegisterFilter find = make(RegisterTab::Find, c);
        find.chequeNumber = 12;
        list(QStringLiteral("find by number"), find, {QStringLiteral("idxChequeCompanyNumber (compAutokey=? AND cno=?)")});
        find.chequeNumber.reset();
        find.reference = QStringLiteral("OWN-17");
        list(QStringLiteral("find by owner"), find, {QStringLiteral("idxChequeCompanyDate (compAutokey=?)")});
        const RegisterIndex all = [&] {
            RegisterFilter f = make(RegisterTab::Interval, c);
            f.from = Day;
            f.to = Day.addDays(5);
            return RunRegisterIndex(f);
        }();
        checks.append({QStringLiteral("page of rows"), [&] { QVERIFY(ReadRegisterRows(all, 0, 3).ok()); },
                       {QStringLiteral("USING INTEGER PRIMARY KEY (rowid=?)")}});
        checks.append({QStringLiteral("statuses"), [c] { RegisterStatuses(c); },
                       {QStringLiteral("COVERING INDEX idxChequeCompanyStatus (compAutokey=? AND status>?)")}});
        checks.append({QStringLiteral("owners"), [c] { RegisterReferences(c); },
                       {QStringLiteral("COVERING INDEX idxChequeCompanyReference (compAutokey=? AND ref>?)")}});
        checks.append({QStringLiteral("payers"), [c] { RegisterPayees(c); },
                       {QStringLiteral("COVERING INDEX idxChequeCompanyParty (compAutokey=? AND party>?)")}});
        checks.append({QStringLiteral("accounts"), [c] { QVERIFY(CompanyAccountLabels(c).ok()); }, {QStringLiteral("tblAccount")}});
        checks.append({QStringLiteral("payees"), [c] { QVERIFY(ActivePayees(c).ok()); },
                       {QStringLiteral("COVERING INDEX idxPayeeCompanyName (compAutokey=?)")}});
        checks.append({QStringLiteral("payee list"), [c] { QVERIFY(CompanyPayeeList(c).ok()); },
                       {QStringLiteral("COVERING INDEX idxPayeeCompanyName (compAutokey=?)")}});

        const QSqlDatabase db = MainConnection();
        for (const Check &check : std::as_const(checks)) {
            const ReadPlans traced = PlansOfReads(db, check.name, check.run, [](const QString &sql) {
                return sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || sql.startsWith(QLatin1String("WITH"));
            });
            const QString &shown = traced.shown;
            QStringList plans;
            for (const ReadPlans::Read &read : traced.reads)
                plans << read.plan.join(QStringLiteral(" | "));
            const QString joined = plans.join(QStringLiteral(" || "));
            for (const QString &index : check.indexes)
                QVERIFY2(joined.contains(index), qPrintable(shown + QStringLiteral("\n  wanted: ") + index));
            for (const QString &plan : std::as_const(plans)) {
                QVERIFY2(!plan.contains(QLatin1String("SCAN c")) && !plan.contains(QLatin1String("SCAN tblChequeDet")), qPrintable(shown));
                QVERIFY2(!plan.contains(QLatin1String("cannot explain")), qPrintable(shown));
            }
        }
        // Find by owner read in parts: its count and sums read the rows as
        // the list does, along the date index in list order, not row by row
        // through another index of the company.
        find.reference = QStringLiteral("OWN");
        const ReadPlans ownerSums = PlansOfReads(
            db, QStringLiteral("find by owner's sums"), [find] { QVERIFY(RunRegisterIndex(find, 1).ok); },
            [](const QString &sql) { return sql.contains(QLatin1String("stored_amount_sums")); });
        QCOMPARE(ownerSums.reads.size(), 1);
        const QString plan = ownerSums.reads.first().plan.join(QLatin1Char(' '));
        QVERIFY2(plan.contains(QLatin1String("idxChequeCompanyDate (compAutokey=?)")) && !plan.contains(QLatin1String("TEMP B-TREE")),
                 qPrintable(ownerSums.shown));
    }
};

QTEST_GUILESS_MAIN(tst_RegisterQuery)
#include "tst_registerquery.moc"
