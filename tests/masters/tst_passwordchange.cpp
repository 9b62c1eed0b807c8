// The password change: reached by every user from "Change Password"; the
// old password checked first and case-blind, the confirmation compared
// exactly, an empty new password refused, Enter in the confirmation only.
#include "chequescreen.h"

#include "masters/mastersforms.h"
#include "base/passwords.h"
#include "base/settings.h"
#include "cheque/frmMain.h"
#include "masters/frmPChange.h"

#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace fixture;

namespace {
// The expected text for a wrong old password, nineteen trailing spaces included, because the
// message comparisons below are exact.
const QString kWrongOld = QStringLiteral("Wrong Old Password") + QString(19, QLatin1Char(' '));
}

class tst_PasswordChange : public QObject
{
    Q_OBJECT

    Office office;
    // Key of the user that init adds, used to read his stored password row and to delete him.
    qint32 bob = 0;

    // Sets the Printer setting before triggering "chgpass" on the cheque screen's menu; returns
    // the window even when it cannot be activated, with only a warning.
    QWidget *openFromMenu()
    {
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        frmMain::instance()->menu()->item("chgpass")->trigger();
        QWidget *w = frmPChange::existing();
        if (w && !activate(w))
            qWarning("password window not active");
        return w;
    }

    static void fill(QWidget *w, const QString &old, const QString &fresh, const QString &confirm)
    {
        // Each box is cleared before typing, so nothing is left over from an earlier fill or from
        // the window's own state.
        for (auto [name, text] : {std::pair{"Text1", old}, std::pair{"Text2", fresh}, std::pair{"Text3", confirm}}) {
            control<QLineEdit>(w, name)->clear();
            QTest::keyClicks(control<QLineEdit>(w, name), text);
        }
    }

    // Goes straight to the login lookup, not through a window, so it checks only what is stored
    // for bob.
    bool canLogIn(const QString &password) const { return bool(FindLoginUser(office.company, QStringLiteral("bob"), password)); }

private slots:
    void initTestCase() { RegisterMastersForms(); }

    void init()
    {
        QVERIFY(office.open());
        // The old password holds an apostrophe, so every row also types and stores a quote.
        bob = AddCompanyUser(office.company, QStringLiteral("bob"), QStringLiteral("Old'pw"), QStringLiteral("User")).value();
        office.logInAs(QStringLiteral("User"), bob);
    }
    // Closes the office before the screens, then checks that no window outlives the test.
    void cleanup()
    {
        office.close();
        closeScreens();
        VerifyNoWindowLeftOpen();
    }

    void changes_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message"); // lbl1.. or the literal text
        QTest::addColumn<QString>("password"); // the one that logs in afterwards

        // The login check uses another case than the one typed ("New1" typed, "new1" logs in), so
        // the test expects login to ignore case.
        QTest::newRow("changed") << "Old'pw" << "New1" << "New1" << "lbl1" << "new1";
        QTest::newRow("old password in another case") << "OLD'PW" << "New1" << "New1" << "lbl1" << "NEW1";
        // Both the old password and the confirmation are wrong here; only the wrong-old message
        // may appear, which shows the old password is checked first.
        QTest::newRow("wrong old password, before the mismatch") << "nope" << "a" << "b" << "wrong" << "Old'pw";
        // "New1" against "new1" is refused with lbl2's text, and "Old'pw" still logs in
        // afterwards.
        QTest::newRow("confirmation differs in case") << "Old'pw" << "New1" << "new1" << "lbl2" << "Old'pw";
        QTest::newRow("empty new password") << "Old'pw" << "" << "" << "lbl3" << "Old'pw";
    }

    void changes()
    {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, password);
        QWidget *w = openFromMenu();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Change Password"));
        fill(w, old, fresh, confirm);
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        // "wrong" picks kWrongOld; any other value names a label on the window whose text is the
        // expected message.
        const QString expected = message == QLatin1String("wrong") ? kWrongOld : control<QLabel>(w, qPrintable(message))->text();
        QCOMPARE(office.messages->texts(), QStringList{expected});
        QVERIFY(canLogIn(password));
        // Whether the change went through or was refused, the stored password stays a hash.
        QVERIFY(IsPasswordHash(RunSql(QStringLiteral("SELECT password1 FROM tblLogin WHERE UserAutokey = ?"), {bob}).scalar().toString()));
        // The window stays open with what was typed.
        QVERIFY(w->isVisible());
        QCOMPARE(control<QLineEdit>(w, "Text3")->text(), confirm);
    }

    void enterOnlyInTheConfirmation()
    {
        QWidget *w = openFromMenu();
        fill(w, QStringLiteral("Old'pw"), QStringLiteral("N"), QStringLiteral("N"));
        // Enter in the first two boxes must show no message and change nothing; the check comes
        // after the third.
        QTest::keyClick(control<QLineEdit>(w, "Text1"), Qt::Key_Return);
        QTest::keyClick(control<QLineEdit>(w, "Text2"), Qt::Key_Return);
        QVERIFY(office.messages->seen.isEmpty());
        QTest::keyClick(control<QLineEdit>(w, "Text3"), Qt::Key_Return);
        QCOMPARE(office.messages->texts(), QStringList{control<QLabel>(w, "lbl1")->text()});
        // "N" was set, and "n" logging in confirms the change was stored.
        QVERIFY(canLogIn(QStringLiteral("n")));
        QTest::keyClick(control<QLineEdit>(w, "Text3"), Qt::Key_Escape);
        QTRY_VERIFY(!frmPChange::existing());
    }

    // The window has no owner: when the message box goes, the window manager
    // may hand the focus to the toolbar. It comes back to the window that
    // asked, so Esc still closes the window.
    void focusReturnsAfterAMessage()
    {
        QWidget *w = openFromMenu();
        QVERIFY(w);
        // A plain top-level widget, standing in for the toolbar, that takes the activation when
        // the message box closes.
        QWidget toolbar;
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        QVERIFY(activate(w));
        fill(w, QStringLiteral("nope"), QStringLiteral("a"), QStringLiteral("a"));
        auto *confirm = control<QLineEdit>(w, "Text3");
        QStringList shown;
        // The answerer records the text and moves activation away before returning, as happens
        // when the box closes.
        SetMessageAnswerer([&](const MessageRequest &r) {
            shown << r.text;
            toolbar.activateWindow(); // where the focus went when the box closed
            if (!QTest::qWaitForWindowActive(&toolbar))
                qWarning("toolbar not active");
            return MessageAnswer{};
        });
        QTest::keyClick(confirm, Qt::Key_Return);
        QCOMPARE(shown, QStringList{kWrongOld});
        // The window must become active again on its own, and its focus widget must belong to it,
        // or Esc would go elsewhere.
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == w);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!frmPChange::existing());
    }

    void deletedUserIsAlwaysWrong()
    {
        QWidget *w = openFromMenu();
        // bob is deleted after the window opened, so even his correct old password must be
        // reported wrong.
        QVERIFY(DeleteCompanyUser(bob).ok());
        fill(w, QStringLiteral("Old'pw"), QStringLiteral("N"), QStringLiteral("N"));
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        QCOMPARE(office.messages->texts(), QStringList{kWrongOld});
    }
};

QTEST_MAIN(tst_PasswordChange)
#include "tst_passwordchange.moc"
