// The user window: add, edit, update and delete the current company's users
// with the messages of each refusal; passwords hashed and never shown; the
// update writes the row that Edit loaded; the logged-in user and the last
// Admin are kept; a name with an apostrophe; Admin only.
#include "officewindows.h"

#include "masters/mastersforms.h"
#include "base/passwords.h"
#include "masters/frmUser.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace fixture;

namespace {
// The refusal text is compared whole, so the sixteen trailing spaces built by QString(16, ' ')
// must match the window's message exactly.
const QString kEnterAll = QStringLiteral("Enter all Details") + QString(16, QLatin1Char(' '));
// This is Delete's confirmation. The only-user, logged-in and last-Admin refusals come without it,
// while the cheque refusal comes after a Yes.
const QString kRemove = QStringLiteral("Do you want to Remove the Selected User");

// Returns the names in lstUser from top to bottom. The window lists names upper-cased (bob is
// added as BOB), so callers compare upper-case text.
QStringList listed(QWidget *w)
{
    QStringList names;
    auto *list = w->findChild<QListWidget *>(QStringLiteral("lstUser"));
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Reads the raw password column for a name within one company, so a test can check that what is
// kept is a hash rather than the typed text.
QString storedPassword(const QString &name, qint32 company)
{
    return RunSql(QStringLiteral("SELECT password1 FROM tblLogin WHERE username1 = ? AND compautokey = ?"), {name, company})
        .scalar()
        .toString();
}
} // namespace

// init opens a fresh office before each test, and cleanup closes it and checks that no window is
// left. So every test starts with ADMIN as the only user of office.company and with no frmUser
// open.
class tst_UserWindow : public QObject
{
    Q_OBJECT

    Office office;

    // Clears each box, then types with key clicks so the text reaches the form as keystrokes. An
    // empty type leaves Combo1 as it is, which the edit tests use to keep the type that Edit
    // loaded.
    static void enter(QWidget *w, const QString &name, const QString &password, const QString &type)
    {
        control<QLineEdit>(w, "Text1")->clear();
        QTest::keyClicks(control<QLineEdit>(w, "Text1"), name);
        control<QLineEdit>(w, "Text2")->clear();
        QTest::keyClicks(control<QLineEdit>(w, "Text2"), password);
        if (!type.isEmpty())
            QVERIFY(chooseItem(control<QComboBox>(w, "Combo1"), type));
    }

    // Qt::MatchFixedString without MatchCaseSensitive matches the whole text in any letter case.
    // The item is scrolled into view and clicked at its centre on the viewport, so the list reacts
    // as it would to a user's click.
    static void selectUser(QWidget *w, const QString &name)
    {
        auto *list = control<QListWidget>(w, "lstUser");
        const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchFixedString);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }

    // A real mouse click, so the button's clicked handler runs as it would for a user.
    static void press(QWidget *w, const char *button) { QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton); }

    // Adds through the store, not the window, with the password "pw" that later lookups rely on.
    // Company 0 means the office's own company, and a failed add yields key 0.
    qint32 addUser(const QString &name, const QString &type, qint32 company = 0)
    {
        return AddCompanyUser(company ? company : office.company, name, QStringLiteral("pw"), type).valueOr(0);
    }

private slots:
    // Registered once for the whole run, before any test opens frmUser by name.
    void initTestCase() { RegisterMastersForms(); }

    void init() { QVERIFY(office.open()); }
    void cleanup()
    {
        office.close();
        VerifyNoWindowLeftOpen();
    }

    void addAndRefuseTakenName()
    {
        QWidget *w = openActive("frmUser");
        QCOMPARE(w->windowTitle(), QStringLiteral("User List"));
        // A fresh office lists only ADMIN, and Combo1 starts with no type, so a type must be
        // picked before Add succeeds (see the "no type" row of enterAllDetails).
        QCOMPARE(listed(w), QStringList{QStringLiteral("ADMIN")});
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QString());
        enter(w, QStringLiteral("bob"), QStringLiteral("Bob's pw"), QStringLiteral("User"));
        press(w, "Command1");
        QVERIFY(office.messages->seen.isEmpty());
        QCOMPARE(listed(w), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BOB")}));
        // Name and password emptied, the type kept, still adding.
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("User"));
        QCOMPARE(control<QPushButton>(w, "Command1")->text(), QStringLiteral("&Add"));
        const QString stored = storedPassword(QStringLiteral("BOB"), office.company);
        // The stored value must pass IsPasswordHash and must not contain the typed "Bob", so the
        // plain password is not kept alongside the hash.
        QVERIFY(IsPasswordHash(stored) && !stored.contains(QStringLiteral("Bob")));
        // Found with "Bob" and "BOB'S PW": the login lookup ignores letter case in both name and
        // password, and the apostrophe in the password survives storing.
        const std::optional<LoginUser> bob = FindLoginUser(office.company, QStringLiteral("Bob"), QStringLiteral("BOB'S PW"));
        QVERIFY(bob);
        QCOMPARE(bob->userType, QStringLiteral("User"));
        // A user added from the window is stored active, with the text "Yes".
        QCOMPARE(RunSql(QStringLiteral("SELECT active FROM tblLogin WHERE UserAutokey = ?"), {bob->key}).scalar().toString(),
                 QStringLiteral("Yes"));

        // The same name in any letter case is taken; another company's is not.
        enter(w, QStringLiteral("BoB"), QStringLiteral("x"), QString());
        press(w, "Command1");
        // The refusal is the text of the form's lbl3 label, so the check follows whatever wording
        // the form keeps there.
        QCOMPARE(office.messages->texts(), QStringList{control<QLabel>(w, "lbl3")->text()});
        QCOMPARE(listed(w).size(), 2);
        // CARL is stored under a new company, Beta. Adding carl to this company must still
        // succeed, because a name is taken only within its own company.
        addUser(QStringLiteral("CARL"), QStringLiteral("User"), office.env->addCompany(QStringLiteral("Beta")));
        enter(w, QStringLiteral("carl"), QStringLiteral("x"), QString());
        press(w, "Command1");
        // Three names: ADMIN, BOB and CARL. Beta's CARL is not listed here.
        QCOMPARE(listed(w).size(), 3);
    }

    void enterAllDetails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("type");
        // Each row leaves out one field. A missing password refuses only a new user, since Update
        // accepts an empty password box (see editNeverShowsThePassword).
        QTest::newRow("no name") << "" << "pw" << "User";
        QTest::newRow("no type") << "dan" << "pw" << "";
        QTest::newRow("no password for a new user") << "dan" << "" << "User";
    }

    void enterAllDetails()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, type);
        QWidget *w = openActive("frmUser");
        enter(w, name, password, type);
        press(w, "Command1");
        // Exactly one message, and the list still holds only ADMIN: nothing is stored on a
        // refusal.
        QCOMPARE(office.messages->texts(), QStringList{kEnterAll});
        QCOMPARE(listed(w).size(), 1);
    }

    void editNeverShowsThePassword()
    {
        const qint32 bob = addUser(QStringLiteral("BOB"), QStringLiteral("User"));
        QWidget *w = openActive("frmUser");
        // Nothing selected: Edit does nothing.
        press(w, "Command4");
        QCOMPARE(control<QPushButton>(w, "Command1")->text(), QStringLiteral("&Add"));

        selectUser(w, QStringLiteral("BOB"));
        press(w, "Command4");
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("BOB"));
        // Edit never fills the password box; only the hash is stored, so there is nothing to show.
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("User"));
        // lblRef holds the key of the row Edit loaded. Update writes to that key, not to the
        // list's current selection.
        QCOMPARE(control<QLabel>(w, "lblRef")->text(), QString::number(bob));
        QCOMPARE(control<QPushButton>(w, "Command1")->text(), QStringLiteral("&Update"));

        // Same name in another case, password box left empty: the password stays.
        enter(w, QStringLiteral("bob"), QString(), QStringLiteral("Admin"));
        press(w, "Command1");
        QVERIFY(office.messages->seen.isEmpty());
        QCOMPARE(control<QPushButton>(w, "Command1")->text(), QStringLiteral("&Add"));
        // The old password still logs in, and the type chosen during the edit was stored.
        QVERIFY(FindLoginUser(office.company, QStringLiteral("bob"), QStringLiteral("pw")));
        QCOMPARE(FindLoginUser(office.company, QStringLiteral("bob"), QStringLiteral("pw"))->userType, QStringLiteral("Admin"));

        // A new password replaces it.
        selectUser(w, QStringLiteral("BOB"));
        press(w, "Command4");
        // The empty type keeps Admin, the type Edit now loads after the previous update.
        enter(w, QStringLiteral("bob"), QStringLiteral("fresh"), QString());
        press(w, "Command1");
        // The old password no longer matches; the new one matches in any letter case.
        QVERIFY(!FindLoginUser(office.company, QStringLiteral("bob"), QStringLiteral("pw")));
        QVERIFY(FindLoginUser(office.company, QStringLiteral("bob"), QStringLiteral("FRESH")));

        // Renaming onto another user's name is refused.
        selectUser(w, QStringLiteral("BOB"));
        press(w, "Command4");
        enter(w, QStringLiteral("admin"), QString(), QString());
        press(w, "Command1");
        QCOMPARE(office.messages->texts(), QStringList{control<QLabel>(w, "lbl3")->text()});
        // A refused update stays in Update mode with its fields kept, so the user can correct
        // them.
        QCOMPARE(control<QPushButton>(w, "Command1")->text(), QStringLiteral("&Update"));
    }

    void updateWritesTheEditedRow()
    {
        // Edit BOB, then select ADMIN in the list before saving: BOB is
        // changed, the Admin stays as it was.
        const qint32 bob = addUser(QStringLiteral("BOB"), QStringLiteral("User"));
        QWidget *w = openActive("frmUser");
        selectUser(w, QStringLiteral("BOB"));
        press(w, "Command4");
        // Selecting ADMIN after Edit moves only the list's selection. The target is still the row
        // whose key Edit put in lblRef.
        selectUser(w, QStringLiteral("ADMIN"));
        enter(w, QStringLiteral("robert"), QStringLiteral("new"), QStringLiteral("User"));
        press(w, "Command1");
        QCOMPARE(listed(w), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("ROBERT")}));
        QCOMPARE(ReadCompanyUser(office.company, bob)->name, QStringLiteral("ROBERT"));
        const std::optional<UserRecord> admin = ReadCompanyUser(office.company, office.admin);
        QCOMPARE(admin->name, QStringLiteral("ADMIN"));
        QCOMPARE(admin->userType, QStringLiteral("Admin"));
        // ADMIN's login password, "secret", is untouched by the update.
        QVERIFY(FindLoginUser(office.company, QStringLiteral("ADMIN"), QStringLiteral("secret")));
    }

    void deleteRefusals()
    {
        QWidget *w = openActive("frmUser");
        // The only user: refused without a question.
        selectUser(w, QStringLiteral("ADMIN"));
        press(w, "Command3");
        // With only one user, Delete is refused with lbl2's text and no question, so exactly one
        // message is seen.
        QCOMPARE(office.messages->texts(), QStringList{control<QLabel>(w, "lbl2")->text()});

        const qint32 bob = addUser(QStringLiteral("BOB"), QStringLiteral("User"));
        // BOB was added behind the open window, so that window is closed and a fresh one is opened
        // on the stored list. sendPostedEvents runs the deferred delete at once, so the old window
        // is gone before the new one opens.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = openActive("frmUser");
        office.messages->clear();
        // The logged-in user.
        selectUser(w, QStringLiteral("ADMIN"));
        press(w, "Command3");
        // ADMIN is the logged-in user, so deleting it is refused with lbl4.
        QCOMPARE(office.messages->texts(), QStringList{control<QLabel>(w, "lbl4")->text()});
        // The last Admin, deleted or made a User by someone logged in with
        // Admin rights that have since been taken away.
        office.logInAs(QStringLiteral("Admin"), bob);
        office.messages->clear();
        press(w, "Command3");
        QCOMPARE(office.messages->texts(), QStringList{control<QLabel>(w, "lbl5")->text()});
        office.messages->clear();
        // Edit loads ADMIN, and choosing User would leave no Admin. Update is refused with the
        // same lbl5 text, and the row keeps its type.
        press(w, "Command4");
        chooseItem(control<QComboBox>(w, "Combo1"), QStringLiteral("User"));
        press(w, "Command1");
        QCOMPARE(office.messages->texts(), QStringList{control<QLabel>(w, "lbl5")->text()});
        QCOMPARE(ReadCompanyUser(office.company, office.admin)->userType, QStringLiteral("Admin"));
        QCOMPARE(listed(w).size(), 2);

        // No selection: asks, removes nothing. No: nothing.
        office.logInAs(QStringLiteral("Admin"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = openActive("frmUser");
        office.messages->clear();
        // Answers are queued in order: Yes for the question asked with nothing selected, and No
        // for the one about BOB. Neither removes a user.
        office.messages->answerButton(QMessageBox::Yes);
        press(w, "Command3");
        selectUser(w, QStringLiteral("BOB"));
        office.messages->answerButton(QMessageBox::No);
        press(w, "Command3");
        QCOMPARE(office.messages->texts(), QStringList(2, kRemove));
        QCOMPARE(listed(w).size(), 2);
    }

    void usersWithChequesStay()
    {
        // A cheque entered by a user of that name in another company keeps BOB too.
        const qint32 beta = office.env->addCompany(QStringLiteral("Beta"));
        const qint32 otherBob = addUser(QStringLiteral("BOB"), QStringLiteral("User"), beta);
        addUser(QStringLiteral("BOB"), QStringLiteral("User"));
        // A cheque in Beta entered by Beta's BOB. The delete of this company's BOB must be refused
        // because of it.
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("compAutokey"), beta},
                                                           {QStringLiteral("userAutokey"), otherBob},
                                                           {QStringLiteral("party"), QStringLiteral("P")}})
                    .ok);
        QWidget *w = openActive("frmUser");
        selectUser(w, QStringLiteral("BOB"));
        office.messages->answerButton(QMessageBox::Yes);
        press(w, "Command3");
        // The refusal comes after the Yes, so the cheque check runs only once the question has
        // been answered.
        QCOMPARE(office.messages->texts(), (QStringList{kRemove, control<QLabel>(w, "lbl1")->text()}));
        QCOMPARE(listed(w).size(), 2);
    }

    void nameWithApostrophe()
    {
        QWidget *w = openActive("frmUser");
        enter(w, QStringLiteral("o'hara"), QStringLiteral("pw"), QStringLiteral("User"));
        press(w, "Command1");
        // The name is stored upper-cased with its apostrophe kept, and listed last.
        QCOMPARE(listed(w).last(), QStringLiteral("O'HARA"));
        // The stored name, read back, edited and saved again...
        selectUser(w, QStringLiteral("O'HARA"));
        press(w, "Command4");
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("O'HARA"));
        enter(w, QStringLiteral("o'hara-smith"), QString(), QString());
        press(w, "Command1");
        QCOMPARE(listed(w).last(), QStringLiteral("O'HARA-SMITH"));
        // The rename kept the password "pw" because the password box was left empty.
        QVERIFY(FindLoginUser(office.company, QStringLiteral("O'Hara-Smith"), QStringLiteral("pw")));
        // ...and deleted.
        selectUser(w, QStringLiteral("O'HARA-SMITH"));
        office.messages->answerButton(QMessageBox::Yes);
        press(w, "Command3");
        QCOMPARE(listed(w), QStringList{QStringLiteral("ADMIN")});
        // Only the question is seen: removing a name with an apostrophe raises no further message.
        QCOMPARE(office.messages->texts(), QStringList{kRemove});
    }

    void onlyAdminManagesUsers()
    {
        office.logInAs(QStringLiteral("User"));
        // A User cannot open the window. OpenForm returns nullptr and says "Access denied" with
        // two trailing spaces, which the comparison includes.
        QCOMPARE(OpenForm(QStringLiteral("frmUser"), nullptr, FormShow::Modeless), nullptr);
        QCOMPARE(office.messages->texts(), QStringList{QStringLiteral("Access denied  ")});
        // A window opened earlier checks again in each handler.
        office.logInAs(QStringLiteral("Admin"));
        QWidget *w = openActive("frmUser");
        // The window stays open while the session drops to User, so each handler has to check
        // rights again rather than rely on the check made at opening.
        office.logInAs(QStringLiteral("User"));
        enter(w, QStringLiteral("eve"), QStringLiteral("pw"), QStringLiteral("Admin"));
        press(w, "Command1");
        selectUser(w, QStringLiteral("ADMIN"));
        press(w, "Command4");
        press(w, "Command3");
        // Four denials for these steps, one more than the number of buttons pressed, and nothing
        // changed: the list still holds only ADMIN.
        QCOMPARE(office.messages->texts(), QStringList(4, QStringLiteral("Access denied  ")));
        QCOMPARE(listed(w), QStringList{QStringLiteral("ADMIN")});
        // A denied Add leaves the typed name in place.
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("eve"));
    }

    // Rows whose stored key is past 32 bits cannot be listed: the window
    // names them once; the rest are listed as ever. Add then cannot store a
    // new user (its key would be past the limit too): it says why and stores
    // nothing, however often it is pressed.
    void usersWithKeysPastTheLimit_data()
    {
        QTest::addColumn<QList<qint64>>("keys");
        QTest::addColumn<QString>("said");
        QTest::newRow("none") << QList<qint64>{} << QString();
        QTest::newRow("one") << QList<qint64>{4294967296LL}
                             << QStringLiteral("The user BIG4294967296 is left out of the list: its stored key is larger "
                                               "than a user key can be (32 bits), so it cannot be shown or changed here.");
        // 2147483648 is one past the largest qint32, so even a key just past the signed 32-bit
        // range is left out. With two such keys, the message counts them and names both.
        QTest::newRow("two") << QList<qint64>{2147483648LL, 9000000000LL}
                             << QStringLiteral("These 2 users of this company are left out of the list: BIG2147483648, "
                                               "BIG9000000000. The stored key of each is larger than a user key can be "
                                               "(32 bits), so they cannot be shown or changed here.");
    }
    void usersWithKeysPastTheLimit()
    {
        QFETCH(QList<qint64>, keys);
        QFETCH(QString, said);
        addUser(QStringLiteral("BOB"), QStringLiteral("User"));
        // Rows are inserted straight into tblLogin with chosen keys and no password, so only the
        // window's listing and its Add are exercised with them.
        for (const qint64 key : keys)
            QVERIFY(RunSql(QStringLiteral("INSERT INTO tblLogin (UserAutokey, username1, userType, compautokey) "
                                          "VALUES (?, ?, 'User', ?)"),
                           {key, QStringLiteral("BIG%1").arg(key), office.company})
                        .ok);
        // Counts the logins of every company, so any row that Add might store is seen.
        auto rows = [] { return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblLogin")).scalar().toInt(); };
        const int before = rows();
        QWidget *w = openActive("frmUser");
        QCOMPARE(listed(w), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BOB")}));
        // Opening the window says the message once, or says nothing when no key is past the limit.
        QCOMPARE(office.messages->texts(), said.isEmpty() ? QStringList{} : QStringList{said});

        // Two tries show that the refusal repeats and stores nothing each time. With no large
        // keys, the first Add succeeds and the loop stops.
        for (int attempt = 0; attempt < 2; ++attempt) {
            office.messages->clear();
            enter(w, QStringLiteral("eve"), QStringLiteral("pw"), QStringLiteral("User"));
            press(w, "Command1");
            if (keys.isEmpty())
                break;
            QCOMPARE(office.messages->seen.size(), 1);
            // The message starts with these two lines joined by CRLF; the key that follows is not
            // compared.
            QVERIFY2(office.messages->texts().first().startsWith(QLatin1String("The change could not be stored.\r\n"
                                                                             "The new user would get the key ")),
                     qPrintable(office.messages->texts().first()));
            QCOMPARE(rows(), before);
            QCOMPARE(listed(w), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BOB")}));
            QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("eve")); // kept for another try
        }
        if (keys.isEmpty()) {
            QCOMPARE(office.messages->texts(), QStringList{});
            // Only the case without large keys stores EVE, one row more than before.
            QCOMPARE(rows(), before + 1);
            QCOMPARE(listed(w), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BOB"), QStringLiteral("EVE")}));
        }
    }

    void escapeCloses()
    {
        QWidget *w = openActive("frmUser");
        QTest::keyClick(control<QLineEdit>(w, "Text1"), Qt::Key_Escape);
        // QTRY_VERIFY waits because the window closes through the event loop. Afterwards
        // frmUser::existing() must report no window.
        QTRY_VERIFY(!frmUser::existing());
    }
};

// QTEST_MAIN builds the application and runs each private slot of tst_UserWindow, with init and
// cleanup around each test.
QTEST_MAIN(tst_UserWindow)
#include "tst_userwindow.moc"
