/*
 * Tests the login window against a test environment with four companies, one of them inactive, and
 * a fake keyring standing in for the desktop password store. They check the company list and how
 * typed names are matched, accepted and refused logins and what each leaves in the session and
 * settings, and remembering the user name and password across restarts. They also cover focus
 * moves, the exit question on Esc and on the close box, and the web link. Each test opens the
 * single login window through openLogin. Cleanup deletes the splash and login windows, resets the
 * password store and checks that no window is left.
 */
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "shell/frmLogin.h"
#include "shell/frmSplash.h"
#include "base/keyring.h"
#include "base/passwords.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "testsupport.h"
#include "base/session.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kApp = QStringLiteral("Vellumo");

// Stands in for the desktop keyring.
struct FakeKeyring {
    // Empty means nothing is remembered; the tests read it to see what the login window stored.
    std::optional<QString> stored;
    // The lambdas capture this, so the keyring must stay at one address while installed; init
    // reassigns it in place before installing. Writing always succeeds.
    void install()
    {
        PasswordStore s;
        s.read = [this] { return stored; };
        s.write = [this](const QString &p) {
            stored = p;
            return true;
        };
        s.remove = [this] { stored.reset(); };
        SetPasswordStore(s);
    }
};

// True when any settings file holds the text.
bool settingsHold(const QString &text)
{
    // Walks every file under the settings folder, subfolders included, reading each as UTF-8 text.
    QDirIterator it(SettingsFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(text))
            return true;
    }
    return false;
}

QString setting(const QString &section, const QString &key)
{
    return ReadSetting(kApp, section, key, QStringLiteral("<none>"));
}

} // namespace

// What the login window keeps to itself, reached by the tests that check it.
struct LoginProbe
{
    // Lets a test run the exit question directly, so Yes can be answered without a key event.
    static void askToExit(frmLogin *w) { w->askToExit(); }
};

class tst_Login : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    FakeKeyring keyring;
    int defaultCompany = 0;

    frmLogin *openLogin()
    {
        // instance() hands back the one login window.
        frmLogin *w = frmLogin::instance();
        w->show();
        w->activateWindow();
        // Only warns; focus checks later in the test fail on their own if the window never became
        // active.
        if (!QTest::qWaitForWindowActive(w))
            qWarning("login window not active");
        return w;
    }

    void typeCompany(frmLogin *w, const QString &name)
    {
        // Clears the box and then types key by key, so the matching done on each edit runs as it
        // would for a user.
        control<QComboBox>(w, "cmbLst")->setEditText(QString());
        QTest::keyClicks(control<QComboBox>(w, "cmbLst")->lineEdit(), name);
    }

private slots:
    void initTestCase()
    {
        InstallThrowingEndHandler();
        // 600000 ms keeps the splash from handing over during any test.
        SetTimerInterval(ProgramTimer::SplashHandOver, 600000); // the splash stays put here
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        // Only this company is given a password, and the login tests use it.
        defaultCompany = env->addCompany(QStringLiteral("Default Company"), QStringLiteral("Secret'1"));
        env->addCompany(QStringLiteral("beta Traders"));
        env->addCompany(QStringLiteral("Acme"));
        const int idle = env->addCompany(QStringLiteral("Zeta Idle"));
        // Makes this company inactive, so it drops out of the list but can still be typed.
        RunSql(QStringLiteral("UPDATE tblCompMain SET active = '0' WHERE compAutokey = ?"), {idle});
        CloseDatabases(); // the login window opens it
        messages = std::make_unique<MessageRecorder>();
        keyring = FakeKeyring();
        // A fresh keyring for each test, installed after the reassignment so its lambdas point at
        // this object.
        keyring.install();
    }

    void cleanup()
    {
        // Deletes whichever of the two windows exists, since a login may already have moved on to
        // the splash.
        delete frmSplash::existing();
        delete frmLogin::existing();
        messages.reset();
        env.reset();
        ResetPasswordStore();
        VerifyNoWindowLeftOpen();
    }

    void nothingStored()
    {
        frmLogin *w = openLogin();
        QCOMPARE(w->windowTitle(), QStringLiteral(" Login Here."));
        QStringList listed;
        for (int i = 0; i < control<QComboBox>(w, "cmbLst")->count(); ++i)
            listed << control<QComboBox>(w, "cmbLst")->itemText(i);
        // Sorted without regard to letter case, and without the inactive company.
        QCOMPARE(listed, (QStringList{QStringLiteral("Acme"), QStringLiteral("beta Traders"), QStringLiteral("Default Company")}));
        QVERIFY(control<QCheckBox>(w, "Check1")->isChecked());
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("admin"));
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
        QCOMPARE(control<QComboBox>(w, "cmbLst")->currentText(), QStringLiteral("Default Company"));
        QVERIFY(control<QLineEdit>(w, "Text1")->isEnabled() && control<QLineEdit>(w, "Text2")->isEnabled());
        // The selected default company is already the session's company before any login.
        QCOMPARE(CurrentSession().companyKey, defaultCompany);
        QCOMPARE(ThemeName, QStringLiteral("Olive"));
        QVERIFY(MainConnection().isOpen());
        QVERIFY(ImageConnection().isOpen());
        // Without language files the list goes and the built-in captions stay.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Couldn't find any language file. Using English.")});
        QCOMPARE(messages->seen[0].title, QStringLiteral(" Login Here."));
        QVERIFY(control<QComboBox>(w, "cboLanguage")->isHidden());
        QVERIFY(!control<QLabel>(w, "Label1", 2)->isHidden()); // only the list goes
    }

    void companyBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        // A name with no match disables both boxes; a quote in the name must not break the
        // look-up.
        QTest::newRow("unknown") << QStringLiteral("Nobody Ltd") << false;
        QTest::newRow("other letter case") << QStringLiteral("ACME") << true;
        // Typed by its name, the inactive company is still matched.
        QTest::newRow("inactive, by its name") << QStringLiteral("Zeta Idle") << true;
        QTest::newRow("a quote") << QStringLiteral("O'Brien & Sons") << false;
    }

    void companyBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        frmLogin *w = openLogin();
        typeCompany(w, typed);
        QCOMPARE(control<QLineEdit>(w, "Text1")->isEnabled(), enabled);
        QCOMPARE(control<QLineEdit>(w, "Text2")->isEnabled(), enabled);
        const SqlResult key = RunSql(QStringLiteral("SELECT compAutokey FROM tblCompMain WHERE displayname = ?"), {typed});
        // A name that matches none keeps the company that matched last.
        QCOMPARE(CurrentSession().companyKey, enabled ? key.scalar().toInt() : defaultCompany);
        // loginBank keeps the last name that matched.
        QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("loginBank")),
                 enabled ? typed : QStringLiteral("Default Company"));
    }

    void chosenFromTheList()
    {
        frmLogin *w = openLogin();
        const int acme = control<QComboBox>(w, "cmbLst")->findText(QStringLiteral("Acme"));
        control<QComboBox>(w, "cmbLst")->setCurrentIndex(acme);
        // activated is emitted by hand because setCurrentIndex alone does not emit it. The pick
        // sets the company and moves focus to the user name.
        emit control<QComboBox>(w, "cmbLst")->activated(acme);
        QCOMPARE(CurrentSession().companyKey, RunSql(QStringLiteral("SELECT compAutokey FROM tblCompMain WHERE displayname = 'Acme'")).scalar().toInt());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "Text1"));
    }

    void goodLogin()
    {
        frmLogin *w = openLogin();
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("Admin"));          // stored as ADMIN
        control<QLineEdit>(w, "Text2")->setText(QStringLiteral("sECRET'1"));       // stored (hashed) as Secret'1
        // Eight masked characters for the eight typed.
        QCOMPARE(control<QLineEdit>(w, "Text2")->displayText(), QStringLiteral("********"));
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(CurrentSession().companyKey, defaultCompany);
        // The session takes the key of the company's user row.
        QCOMPARE(CurrentSession().userKey, qint32(RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"),
                                               {defaultCompany}).scalar().toInt()));
        QCOMPARE(CurrentSession().userType, QStringLiteral("Admin"));
        QCOMPARE(CurrentSession().userName, QStringLiteral("ADMIN"));
        // A good login hides the login window and shows the splash.
        QVERIFY(!w->isVisible());
        QVERIFY(frmSplash::existing() && frmSplash::existing()->isVisible());
        // The refusal text held in lbl1 was never shown.
        QVERIFY(messages->texts().filter(control<QLabel>(w, "lbl1")->text()).isEmpty());
    }

    void refusedLogin_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringLiteral("Default Company") << QStringLiteral("admin") << QStringLiteral("Secret'2");
        // The quote rows must be refused like any wrong password.
        QTest::newRow("password with a quote") << QStringLiteral("Default Company") << QStringLiteral("admin") << QStringLiteral("x' or '1'='1");
        QTest::newRow("user with a quote") << QStringLiteral("Default Company") << QStringLiteral("admin' --") << QStringLiteral("Secret'1");
        QTest::newRow("user of another company") << QStringLiteral("Acme") << QStringLiteral("admin") << QStringLiteral("Secret'1");
        // The right user and password, but the box names no company now.
        QTest::newRow("company typed that matches none") << QStringLiteral("Default Compan") << QStringLiteral("admin")
                                                         << QStringLiteral("Secret'1");
    }

    void refusedLogin()
    {
        QFETCH(QString, company);
        QFETCH(QString, user);
        QFETCH(QString, password);
        frmLogin *w = openLogin();
        // Drops the messages raised while opening, such as the one about missing language files.
        messages->clear();
        typeCompany(w, company);
        control<QLineEdit>(w, "Text1")->setText(user);
        control<QLineEdit>(w, "Text2")->setText(password);
        const qint32 companyBefore = CurrentSession().companyKey;
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        // Exactly one message, the refusal text from lbl1, with OK only.
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl1")->text()});
        QCOMPARE(messages->seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(w->isVisible());
        QVERIFY(!frmSplash::existing());
        // The user fields are cleared and the company stays as it was before the click.
        QCOMPARE(CurrentSession().userKey, qint32(0));
        QCOMPARE(CurrentSession().userType, QString());
        QCOMPARE(CurrentSession().companyKey, companyBefore);
        // Only the remember-login settings changed.
        QCOMPARE(setting(QStringLiteral("Login"), QStringLiteral("user")), user);
        QCOMPARE(setting(QStringLiteral("Login"), QStringLiteral("rem")), QStringLiteral("1"));
        QCOMPARE(keyring.stored.value_or(QString()), password); // remembered, failed or not
        // The password goes only to the keyring, never into a settings file.
        QVERIFY(!settingsHold(password));
    }

    void rememberedLogin()
    {
        frmLogin *w = openLogin();
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("admin"));
        control<QLineEdit>(w, "Text2")->setText(QStringLiteral("Secret'1"));
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(keyring.stored.value_or(QString()), QStringLiteral("Secret'1"));
        QVERIFY(!settingsHold(QStringLiteral("Secret'1")));
        cleanupWindows();

        // The next start fills in both, the password from the keyring.
        w = openLogin();
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("admin"));
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QStringLiteral("Secret'1"));

        // Not remembered: the name is written empty and the keyring forgets.
        QTest::mouseClick(control<QCheckBox>(w, "Check1"), Qt::LeftButton);
        QVERIFY(!control<QCheckBox>(w, "Check1")->isChecked());
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(setting(QStringLiteral("Login"), QStringLiteral("user")), QString());
        QCOMPARE(setting(QStringLiteral("Login"), QStringLiteral("rem")), QStringLiteral("0"));
        QVERIFY(!keyring.stored);
        cleanupWindows();
        w = openLogin();
        QVERIFY(!control<QCheckBox>(w, "Check1")->isChecked());
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
    }

    // Where no keyring answers only the user name is remembered; a clear-text
    // password left in the settings by an older version is never read, and is cleared.
    void noKeyring()
    {
        // A store with no functions stands for no keyring.
        SetPasswordStore(PasswordStore{});
        // Plants a clear-text password under the Login section's pass key. It must not be filled
        // in, and it must be gone after the login.
        WriteSetting(kApp, QStringLiteral("Login"), QStringLiteral("pass"), QStringLiteral("OldClear1"));
        frmLogin *w = openLogin();
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("Admin"));
        control<QLineEdit>(w, "Text2")->setText(QStringLiteral("Secret'1"));
        QTest::keyClick(control<QLineEdit>(w, "Text2"), Qt::Key_Return); // Enter in the password box logs in
        QVERIFY(!w->isVisible());
        QVERIFY(!settingsHold(QStringLiteral("Secret'1")));
        QVERIFY(!settingsHold(QStringLiteral("OldClear1")));
        cleanupWindows();
        w = openLogin();
        // Only the user name comes back, as it was typed.
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("Admin"));
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
    }

    // Leaving the company box with a listed name typed in it counts as a
    // pick, which moves the user on to the user name; a click into the
    // password box keeps the caret there all the same, so the typed password
    // goes there, masked, and not after the remembered user name in clear.
    void clickIntoPasswordKeepsTheCaret()
    {
        frmLogin *w = openLogin();
        auto *company = control<QComboBox>(w, "cmbLst");
        auto *user = control<QLineEdit>(w, "Text1");
        auto *password = control<QLineEdit>(w, "Text2");
        user->setText(QStringLiteral("admin"));
        company->setFocus();
        // Selecting everything first so the typing replaces the default company name.
        company->lineEdit()->selectAll();
        QTest::keyClicks(company->lineEdit(), QStringLiteral("Default Company"));
        // The name was typed, not picked, so the list index stays -1.
        QCOMPARE(company->currentIndex(), -1);
        QTest::mouseClick(password, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret'1"));
        QCOMPARE(password->text(), QStringLiteral("Secret'1"));
        QCOMPARE(user->text(), QStringLiteral("admin"));

        // Picked from the list, the name still moves the user on.
        company->setFocus();
        company->showPopup();
        // Down then Return in the open list picks an item.
        QTest::keyClick(company->view(), Qt::Key_Down);
        QTest::keyClick(company->view(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), user);
    }

    void enterInUserBoxMovesOn()
    {
        frmLogin *w = openLogin();
        control<QLineEdit>(w, "Text1")->setFocus();
        QTest::keyClick(control<QLineEdit>(w, "Text1"), Qt::Key_Return);
        // Return in the user box moves focus to the password box without logging in.
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "Text2"));
        QVERIFY(w->isVisible());
    }

    // A user whose key is past a small integer logs in like any other.
    void userKeyPastSmallInteger()
    {
        frmLogin *w = openLogin();
        // 40000 is past 32767, the largest signed 16-bit value.
        InsertRow(QStringLiteral("tblLogin"), {{QStringLiteral("UserAutokey"), 40000},
                                              {QStringLiteral("compautokey"), defaultCompany},
                                              {QStringLiteral("username1"), QStringLiteral("BIG")},
                                              {QStringLiteral("password1"), HashPassword(QStringLiteral("pw"))},
                                              {QStringLiteral("userType"), QStringLiteral("User")}});
        messages->clear();
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("big"));
        control<QLineEdit>(w, "Text2")->setText(QStringLiteral("pw"));
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        QVERIFY(messages->seen.isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(CurrentSession().userKey, qint32(40000));
        QVERIFY(frmSplash::existing());
    }

    void escapeAsksTheExitQuestion()
    {
        frmLogin *w = openLogin();
        messages->clear();
        messages->answerButton(QMessageBox::No);
        // Esc asks the question held in lbl2, with Yes and No and no icon; No keeps the window.
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl2")->text()});
        QCOMPARE(messages->seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(messages->seen[0].title, QStringLiteral("Vellumo"));
        QCOMPARE(messages->seen[0].icon, QMessageBox::NoIcon);
        QVERIFY(w->isVisible());
        messages->answerButton(QMessageBox::Yes);
        try {
            // If Yes does not throw ProgramEnded, the test fails here.
            LoginProbe::askToExit(w);
            QFAIL("Yes did not end the program");
        } catch (const ProgramEnded &e) {
            QCOMPARE(e.code, 0);
        }
    }

    // Esc on an open list closes the list and nothing else; the next Esc asks.
    void escapeOnAnOpenListOnlyClosesIt()
    {
        // Copying a shipped language file makes the language list visible.
        QVERIFY(env->copyShipped(QStringLiteral("LNG/English_lng.ini")));
        frmLogin *w = openLogin();
        QVERIFY(control<QComboBox>(w, "cboLanguage")->isVisible());
        for (QComboBox *list : {control<QComboBox>(w, "cboLanguage"), control<QComboBox>(w, "cmbLst")}) {
            messages->clear();
            messages->answerButton(QMessageBox::No);
            list->setFocus();
            // An editable box opens its list with Alt+Down; the other box opens with a click.
            if (list->isEditable())
                QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            else
                QTest::mouseClick(list, Qt::LeftButton);
            QWidget *popup = QApplication::activePopupWidget();
            QVERIFY2(popup, qPrintable(list->objectName()));
            // The first Esc only closes the popup.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QVERIFY2(messages->seen.isEmpty(), qPrintable(list->objectName()));
            QVERIFY(w->isVisible());
            // With the list closed, the next Esc asks the question.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl2")->text()});
        }
        // From any other control Esc still asks.
        for (const char *name : {"Text1", "Text2", "Check1", "Command1"}) {
            QWidget *box = control<QWidget>(w, name);
            messages->clear();
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Escape);
            QVERIFY2(messages->texts() == QStringList{control<QLabel>(w, "lbl2")->text()}, qPrintable(box->objectName()));
        }
    }

    void closeBoxEndsWithoutQuestion()
    {
        frmLogin *w = openLogin();
        messages->clear();
        bool ended = false;
        try {
            // A close event sent by hand, as from the window's close box, ends the program with no
            // question.
            QCloseEvent close;
            QCoreApplication::sendEvent(w, &close);
        } catch (const ProgramEnded &) {
            ended = true;
        }
        QVERIFY(ended);
        QVERIFY(messages->seen.isEmpty());
    }

    void webLink()
    {
        frmLogin *w = openLogin();
        UrlCatcher catcher;
        // Both schemes are caught, whichever one the address uses.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        QLabel *link = control<QLabel>(w, "Label3");
        QWidget *bar = control<QWidget>(w, "Picture1");
        // Moving onto the link makes it bold, and moving onto Picture1 undoes that.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(link, &move);
        QVERIFY(link->font().bold());
        QMouseEvent moveBar(QEvent::MouseMove, QPointF(2, 2), bar->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &moveBar);
        QVERIFY(!link->font().bold());
        // The click hands webAddress to QDesktopServices, where the catcher takes it.
        QTest::mouseClick(link, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(frmLogin::webAddress())});
    }

    // The shipped language file words the hidden messages as the window does without it.
    void languageFileMatchesBuiltInWording()
    {
        QFile file(SourceFolder() + QStringLiteral("/LNG/English_lng.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QHash<QString, QString> section;
        bool inLogin = false;
        // A minimal INI read. A section header turns reading on only for frmLogin, matched without
        // case, and each key=value line is split at the first equals sign and kept trimmed.
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                inLogin = line.trimmed().compare(QStringLiteral("[frmLogin]"), Qt::CaseInsensitive) == 0;
            else if (inLogin && line.contains(QLatin1Char('=')))
                section.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
        }
        frmLogin *w = openLogin();
        QCOMPARE(section.value(QStringLiteral("lbl1")), control<QLabel>(w, "lbl1")->text());
        QCOMPARE(section.value(QStringLiteral("lbl2")), control<QLabel>(w, "lbl2")->text());
        // The file's Caption keeps its quotes around the title.
        QCOMPARE(section.value(QStringLiteral("Caption")), QStringLiteral("\" Login Here.\""));
        QCOMPARE(section.value(QStringLiteral("Check1")), control<QCheckBox>(w, "Check1")->text());
    }

private:
    // Stands for a program restart between the steps of one test: windows deleted, databases
    // closed, process state reset.
    void cleanupWindows()
    {
        delete frmSplash::existing();
        delete frmLogin::existing();
        CloseDatabases();
        ResetProcessState();
    }
};

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
