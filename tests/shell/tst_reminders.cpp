/*
 * Tests the start-up reminders against a temporary database. Each test seeds cheque rows and
 * settings and swaps the two reminder window openers for a recorder. It then calls
 * ShowStartupReminders with a fixed today and checks the returned outcome and which windows were
 * asked for, with what range, caption and owner. The days and nodays settings govern the register
 * reminder and Cont governs the contract reminder, so turning one off isolates the other.
 */
#include "storage/dataaccess.h"
#include "shell/reminders.h"
#include "base/settings.h"
#include "base/state.h"
#include "teststorage.h"
#include "base/session.h"

#include <QtTest>

namespace {

// A fixed day passed to ShowStartupReminders, so every expected range is counted from it and not
// from the clock.
const QDate kToday(2026, 3, 10);

// One request to open a reminder window as the recorder saw it; what is "register" or "contract",
// and caption stays empty for contract requests because that opener receives none.
struct Opened {
    QString what;
    QDate from, to;
    QString caption;
    QWidget *owner = nullptr;
};

// Records the reminder windows the start-up asks for.
struct ReminderRecorder {
    QList<Opened> opened;
    // Returned by the contract opener and so reported back as contractShown; contractReminder sets
    // it false to check that contractShown stays false even when the report loads.
    bool contractHasRows = true;
    ReminderRecorder()
    {
        // The openers are process-wide hooks, so the constructor installs them and the destructor
        // clears them; without clearing, a later test would call into a recorder already
        // destroyed.
        SetRegisterReminderOpener([this](QWidget *owner, const QDate &from, const QDate &to, const QString &caption) {
            opened.append({QStringLiteral("register"), from, to, caption, owner});
        });
        SetContractReminderOpener([this](QWidget *owner, const QDate &from, const QDate &to) {
            opened.append({QStringLiteral("contract"), from, to, QString(), owner});
            return contractHasRows;
        });
    }
    ~ReminderRecorder()
    {
        SetRegisterReminderOpener({});
        SetContractReminderOpener({});
    }
};

// Inserts one outstanding cheque with amount 100, nothing received and status Printed, so only the
// date, company and user decide whether it is counted. A failed insert is recorded through
// QVERIFY2, which returns from this helper only.
void addCheque(int company, int user, const QDate &date, const QString &party)
{
    const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                  {{QStringLiteral("compAutokey"), company},
                                   {QStringLiteral("userAutokey"), user},
                                   {QStringLiteral("cdate"), date.toString(Qt::ISODate)},
                                   {QStringLiteral("party"), party},
                                   {QStringLiteral("amt"), 100},
                                   {QStringLiteral("amtRec"), 0},
                                   {QStringLiteral("status"), QStringLiteral("Printed")}});
    QVERIFY2(r.ok, qPrintable(r.error));
}

} // namespace

class tst_Reminders : public QObject
{
    Q_OBJECT
private slots:
    void registerReminder_data()
    {
        QTest::addColumn<QString>("days");    // settings/days, empty = not stored
        QTest::addColumn<QString>("nodays");  // settings/nodays, empty = not stored
        QTest::addColumn<int>("expectedCount"); // -1 = the count is not run
        QTest::addColumn<QDate>("expectedTo");
        QTest::addColumn<QString>("daysInCaption");
        // With nothing stored the register reminder is on and looks three days ahead; of the
        // seeded rows only today and today+3 fall in today..today+3, giving 2.
        QTest::newRow("nothing stored") << QString() << QString() << 2 << kToday.addDays(3) << QStringLiteral("3");
        QTest::newRow("nodays 3") << QStringLiteral("1") << QStringLiteral("3") << 2 << kToday.addDays(3) << QStringLiteral("3");
        // Four days ahead also takes the today+4 cheque, giving 3.
        QTest::newRow("nodays 4") << QStringLiteral("1") << QStringLiteral("4") << 3 << kToday.addDays(4) << QStringLiteral("4");
        // Zero days is a range of today alone, so one cheque.
        QTest::newRow("nodays 0: today only") << QStringLiteral("1") << QStringLiteral("0") << 1 << kToday << QStringLiteral("0");
        // A nodays that is not a number falls back to the three-day default, caption included.
        QTest::newRow("nodays not a number") << QStringLiteral("1") << QStringLiteral("soon") << 2 << kToday.addDays(3) << QStringLiteral("3");
        // A days value of 0, 2 or a word turns the register reminder off, so no count is made and
        // no window is asked for; only 1 or nothing stored keeps it on.
        QTest::newRow("days 0") << QStringLiteral("0") << QString() << -1 << QDate() << QString();
        QTest::newRow("days 2") << QStringLiteral("2") << QString() << -1 << QDate() << QString();
        QTest::newRow("days a word") << QStringLiteral("on") << QString() << -1 << QDate() << QString();
    }

    // Due cheques of the company from today to today + nodays, both included;
    // other companies, other dates and rows of users that no longer exist do not count.
    void registerReminder()
    {
        QFETCH(QString, days);
        QFETCH(QString, nodays);
        QFETCH(int, expectedCount);
        QFETCH(QDate, expectedTo);
        QFETCH(QString, daysInCaption);
        // Each data row gets a fresh environment, so one row's cheques never reach the next.
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Default Company"));
        const int other = env.addCompany(QStringLiteral("Other Company"));
        // The login row made with the company supplies a user that exists; the cheque filed under
        // user 999 has none.
        const int user = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {company}).scalar().toInt();
        addCheque(company, user, kToday, QStringLiteral("today"));
        addCheque(company, user, kToday.addDays(3), QStringLiteral("today+3"));
        addCheque(company, user, kToday.addDays(4), QStringLiteral("today+4"));
        addCheque(company, user, kToday.addDays(-1), QStringLiteral("yesterday"));
        addCheque(other, user, kToday.addDays(1), QStringLiteral("other company"));
        addCheque(company, 999, kToday.addDays(1), QStringLiteral("user gone"));
        SetSession(CurrentSession().withCompany(company));
        // Section and key case differ between these writes and the other tests (Settings/settings,
        // Days/days), and the rows expect both spellings to take effect.
        if (!days.isNull())
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Days"), days);
        if (!nodays.isNull())
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("nodays"), nodays);
        // Cont 0 turns the contract reminder off, so the recorder sees only the register request.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), QStringLiteral("0"));

        ReminderRecorder rec;
        QWidget owner;
        int ownerAsked = 0;
        // The owner is obtained through this callback; the counter checks that it is never asked
        // for when the register reminder is off.
        const StartupReminderOutcome out = ShowStartupReminders(kToday, [&] {
            ++ownerAsked;
            return &owner;
        });
        if (expectedCount < 0) {
            QVERIFY(!out.dueCount.has_value());
            QVERIFY(rec.opened.isEmpty());
            QCOMPARE(ownerAsked, 0);
            return;
        }
        // value_or(-1) makes a missing count fail the comparison instead of matching a real count.
        QCOMPARE(out.dueCount.value_or(-1), expectedCount);
        QCOMPARE(rec.opened.size(), 1);
        QCOMPARE(rec.opened[0].what, QStringLiteral("register"));
        QCOMPARE(rec.opened[0].from, kToday);
        QCOMPARE(rec.opened[0].to, expectedTo);
        QCOMPARE(rec.opened[0].owner, &owner);
        // The caption carries the day count actually used, so the fallback 3 appears for a
        // non-numeric nodays.
        QCOMPARE(rec.opened[0].caption,
                 QStringLiteral("Reminder Report for Comming %1 Days. Press 'esc' to Close").arg(daysInCaption));
    }

    void noDueChequeOpensNothing()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        SetSession(CurrentSession().withCompany(env.addCompany(QStringLiteral("Default Company"))));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), QStringLiteral("0"));
        ReminderRecorder rec;
        // No cheques are seeded and the register settings are left unset, so the count runs and
        // gives 0, and a zero count opens no window.
        const StartupReminderOutcome out = ShowStartupReminders(kToday);
        QCOMPARE(out.dueCount.value_or(-1), 0);
        QVERIFY(rec.opened.isEmpty());
    }

    void contractReminder_data()
    {
        QTest::addColumn<QString>("cont"); // Settings/Cont, empty = not stored
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QDate>("expectedTo");
        // Nothing stored gives the 30-day default, and a stored Cont is added to it, so 10 gives
        // 40.
        QTest::newRow("nothing stored: 30 days") << QString() << true << kToday.addDays(30);
        QTest::newRow("Cont 10: 40 days") << QStringLiteral("10") << true << kToday.addDays(40);
        QTest::newRow("Cont 0: off") << QStringLiteral("0") << false << QDate();
        QTest::newRow("Cont negative: off") << QStringLiteral("-5") << false << QDate();
        QTest::newRow("Cont a word: off") << QStringLiteral("month") << false << QDate();
        // The fraction is rounded half to even: 2.5 becomes 2, so to is today+32, and 3.5 becomes
        // 4, so to is today+34.
        QTest::newRow("Cont 2.5: a half to the even day") << QStringLiteral("2.5") << true << kToday.addDays(32);
        QTest::newRow("Cont 3.5: a half to the even day") << QStringLiteral("3.5") << true << kToday.addDays(34);
        // A Cont above 32767 is capped at 32767, so the range ends at today + 30 + 32767.
        QTest::newRow("Cont beyond a small integer") << QStringLiteral("100000") << true << kToday.addDays(30 + 32767);
    }

    void contractReminder()
    {
        QFETCH(QString, cont);
        QFETCH(bool, loaded);
        QFETCH(QDate, expectedTo);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // days 0 keeps the register reminder out of the way, leaving only the contract request.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), QStringLiteral("0"));
        if (!cont.isNull())
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("cont"), cont);
        ReminderRecorder rec;
        rec.contractHasRows = false;
        const StartupReminderOutcome out = ShowStartupReminders(kToday);
        // contractLoaded says the contract opener was called; contractShown follows its return
        // value, which is false here.
        QCOMPARE(out.contractLoaded, loaded);
        QVERIFY(!out.contractShown);
        QCOMPARE(rec.opened.size(), loaded ? 1 : 0);
        if (loaded) {
            QCOMPARE(rec.opened[0].from, kToday);
            QCOMPARE(rec.opened[0].to, expectedTo);
        }
    }

    // The register reminder comes first; the contract report after it is closed.
    void registerBeforeContract()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Default Company"));
        SetSession(CurrentSession().withCompany(company));
        // Default settings leave both reminders on: the cheque due tomorrow falls in the three-day
        // register range, and the contract range is the 30-day default.
        addCheque(company, 1, kToday.addDays(1), QStringLiteral("due"));
        ReminderRecorder rec;
        const StartupReminderOutcome out = ShowStartupReminders(kToday);
        QCOMPARE(rec.opened.size(), 2);
        QCOMPARE(rec.opened[0].what, QStringLiteral("register"));
        QCOMPARE(rec.opened[1].what, QStringLiteral("contract"));
        // The recorder's contract opener returns true by default, so both flags must be set.
        QVERIFY(out.registerOpened && out.contractShown);
    }
};

QTEST_MAIN(tst_Reminders)
#include "tst_reminders.moc"
