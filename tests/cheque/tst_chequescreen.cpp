// The cheque screen: the account menu, choosing an account, its layout on
// the screen, the remembered account, the cheque image behind the fields.
#include "chequescreen.h"

#include "storage/accounts.h"
#include "base/settings.h"
#include "base/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

using namespace fixture;

// Qt Test suite that drives the cheque screen frmMain through its menu and through
// ChequeScreenProbe. It checks which accounts the bank menu lists, how choosing one places the
// fields from a Layout, which account is remembered across starts, the cheque image and theme
// colours, and how focus and clicks are routed. Before each test, init builds a fresh
// TestEnvironment with two companies whose accounts differ in company, activity, layout and label.
// After each test, cleanup closes every screen and drops the environment. Tests open the screen
// with openScreen, pick accounts by label through indexOf, and compare pixel geometry against twip
// values from Layout with near.
class tst_ChequeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Company keys returned by addCompany in init; the session points at alpha, so only Alpha's
    // accounts should reach the menu.
    int alpha = 0, beta = 0;
    // Keys of Alpha's listed accounts, which tests compare against MBankauto; sharedAlpha is
    // Alpha's S-5, whose label Beta's account also uses.
    int a1 = 0, b2 = 0, sharedAlpha = 0;

    // Converts twips to pixels and allows one pixel of rounding either way; for example, 1200
    // twips is 80 pixels, so any actual value from 79 to 81 passes.
    static bool near(int actual, double twips)
    {
        return std::abs(actual - twips / 15.0) <= 1.0; // 96 dpi: 15 twips a pixel
    }

    // Runs Form_Load before show, so the menu and the starting account choice are in place before
    // the window appears; the returned window is left for cleanup's closeScreens.
    frmMain *openScreen()
    {
        auto *w = new frmMain;
        ChequeScreenProbe::Form_Load(w);
        w->show();
        // A timeout only logs a warning, so the test carries on with a window that may not be
        // exposed.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("cheque screen not exposed");
        return w;
    }

    QStringList accountItems(frmMain *w)
    {
        QStringList items;
        // Starts at index 2 because index 0 is the Bank Names heading and index 1 holds no action;
        // banknameCount is used as the highest index, so the bound is inclusive.
        for (int i = 2; i <= w->menu()->banknameCount(); ++i)
            items << w->menu()->bankname(i)->text();
        return items;
    }

    // Returns the menu index of the item with exactly this label, or -1; callers pass the result
    // straight to bankname without checking it.
    int indexOf(frmMain *w, const QString &label)
    {
        for (int i = 2; i <= w->menu()->banknameCount(); ++i)
            if (w->menu()->bankname(i)->text() == label)
                return i;
        return -1;
    }

private slots:
    void init()
    {
        // A new environment for every test, so settings and rows written by one test do not reach
        // the next.
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        // Beta is added first, so its accounts are inserted before Alpha's.
        beta = env->addCompany(QStringLiteral("Beta"));
        alpha = env->addCompany(QStringLiteral("Alpha"));
        SetSession({alpha, 0, {}, QStringLiteral("Admin")});
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        // The other company's account carries the same label and the lower key.
        const int sharedBeta = addAccount(beta, QStringLiteral("S-5"), QStringLiteral("Beta Bank"), QStringLiteral("5"));
        addLayout(sharedBeta);
        // Beta's A-0 has a layout and would sort first if accounts of other companies leaked into
        // the menu.
        addLayout(addAccount(beta, QStringLiteral("A-0")));
        // B-2 is inserted before A-1, so the sorted menu order cannot come from insertion order.
        b2 = addAccount(alpha, QStringLiteral("B-2"), QStringLiteral("Bravo"), QStringLiteral("2"));
        a1 = addAccount(alpha, QStringLiteral("A-1"), QStringLiteral("Able"), QStringLiteral("1"));
        sharedAlpha = addAccount(alpha, QStringLiteral("S-5"), QStringLiteral("Alpha Bank"), QStringLiteral("5"));
        // C-3 has a layout but is inactive, so it must stay out of the menu.
        addLayout(addAccount(alpha, QStringLiteral("C-3"), QStringLiteral("C"), QStringLiteral("3"), false)); // inactive
        addAccount(alpha, QStringLiteral("D-4"));                                                           // no layout
        // A-1 gets the default Layout, which choosingPlacesEveryField rebuilds as its expected
        // values.
        addLayout(a1);
        // B-2's layout differs from the default only in cno, which gives it cheque number 000007
        // instead of the default 000042.
        Layout l;
        l.cno = QStringLiteral("7");
        addLayout(b2, l);
        addLayout(sharedAlpha);
        // Options rows are added only for the three accounts that should be listed.
        for (int k : {a1, b2, sharedAlpha})
            addOptions(k);
    }

    void cleanup()
    {
        // Screens are closed before the environment is reset, then the test checks that no
        // top-level window is left.
        closeScreens();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    void menuListsActiveAccountsWithLayoutSorted()
    {
        frmMain *w = openScreen();
        QCOMPARE(w->menu()->bankname(0)->text(), QStringLiteral("Bank Names"));
        QVERIFY(!w->menu()->bankname(1));
        // Only active accounts of Alpha that have a layout appear, sorted by label.
        QCOMPARE(accountItems(w), (QStringList{QStringLiteral("A-1"), QStringLiteral("B-2"), QStringLiteral("S-5")}));
        // A count of 4 means the highest index is 4: the heading at 0, nothing at 1 and three
        // accounts at 2 to 4.
        QCOMPARE(w->menu()->banknameCount(), 4);
        // Each item carries its own menu index as the index property.
        QCOMPARE(w->menu()->bankname(2)->property("index").toInt(), 2);
        // The sssss submenu holds the heading plus the three accounts.
        QCOMPARE(w->menu()->submenu("sssss")->actions().size(), 4);
        // Rebuilding keeps one item per account.
        w->admenu();
        QCOMPARE(accountItems(w), (QStringList{QStringLiteral("A-1"), QStringLiteral("B-2"), QStringLiteral("S-5")}));
        QCOMPARE(w->menu()->submenu("sssss")->actions().size(), 4);
    }

    // Select Bank opened by the user from the Menu button lists every
    // account, also after the accounts were put in again.
    void selectBankOpenedListsTheAccounts()
    {
        frmMain *w = openScreen();
        // The Select Bank submenu is a child of the bank menu, found by object name.
        auto *select = w->menu()->submenu("bank")->findChild<QMenu *>(QStringLiteral("sssss"));
        QVERIFY(select);
        const auto opened = [&] {
            QStringList shown;
            // catchPopup runs the first lambda, a click on the Menu button, and hands the menu
            // that pops up to the second lambda.
            catchPopup([&] { QTest::mouseClick(control<QPushButton>(w, "Cmmand5"), Qt::LeftButton); },
                       [&](QMenu *bank) {
                           // Opens the submenu from the keyboard: make its action active, then
                           // press Right.
                           bank->setActiveAction(select->menuAction());
                           QTest::keyClick(bank, Qt::Key_Right);
                           QVERIFY(select->isVisible());
                           for (const QAction *a : select->actions())
                               shown << a->text();
                       });
            return shown;
        };
        const QStringList all{QStringLiteral("Bank Names"), QStringLiteral("A-1"), QStringLiteral("B-2"), QStringLiteral("S-5")};
        QCOMPARE(opened(), all);
        // admenu rebuilds the menu; the popup must still list the same four actions afterwards.
        w->admenu();
        QCOMPARE(opened(), all);
    }

    void choosingPlacesEveryField()
    {
        frmMain *w = openScreen();
        w->menu()->bankname(indexOf(w, QStringLiteral("A-1")))->trigger();
        // A default-constructed Layout gives the values A-1 was stored with.
        const Layout l;
        QCOMPARE(w->MBankauto, a1);
        QCOMPARE(w->property("MBankauto").toInt(), a1);
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1"));
        QVERIFY(near(w->width(), l.chequeWidth));
        QVERIFY(near(w->height(), l.chequeHeight));
        // mWidth and mHight keep the raw twip sizes as qint16, not pixels.
        QCOMPARE(w->mWidth, qint16(l.chequeWidth));
        QCOMPARE(w->mHight, qint16(l.chequeHeight));
        // Each entry pairs a field with its layout array, read as [0] width, [1] height, [2] x and
        // [3] y.
        const struct {
            QWidget *field;
            const double *r;
            // height is false only for the payee combo, whose height is checked on its own below.
            bool height;
        } fields[] = {{w->Text3(), l.ref, true}, {w->dt(), l.date, true},    {w->Combo1(), l.pay, false},
                      {control<QLineEdit>(w, "Text2"), l.words, true}, {w->Text1(), l.amount, true}, {control<QPlainTextEdit>(w, "Text6"), l.words2, true}};
        for (const auto &f : fields) {
            const QRect g = f.field->geometry();
            QVERIFY2(near(g.width(), f.r[0]) && near(g.x(), f.r[2]) && near(g.y(), f.r[3]),
                     qPrintable(f.field->objectName()));
            if (f.height)
                QVERIFY2(near(g.height(), f.r[1]), qPrintable(f.field->objectName()));
        }
        // The payee box keeps the height its font gives it.
        QCOMPARE(w->Combo1()->height(), w->Combo1()->sizeHint().height());
        QVERIFY(!near(w->Combo1()->height(), l.pay[1]));
        // The stamp Image3 is placed by the layout's apl and apl/apt left and top values.
        QVERIFY(near(control<PictureLabel>(w, "Image3")->x(), l.apl) && near(control<PictureLabel>(w, "Image3")->y(), l.apt));
        // The picture logo and the text logo share one rectangle, given by l.logo as x, y, width,
        // height.
        for (QWidget *logo : {static_cast<QWidget *>(control<PictureLabel>(w, "Logo")), static_cast<QWidget *>(control<QLabel>(w, "txtLogo"))}) {
            const QRect g = logo->geometry();
            QVERIFY(near(g.x(), l.logo[0]) && near(g.y(), l.logo[1]) && near(g.width(), l.logo[2]) && near(g.height(), l.logo[3]));
        }
        // fonts[2] sizes the words line and the form font, and fonts[3] sizes the amount.
        QCOMPARE(control<QLineEdit>(w, "Text2")->font().pointSizeF(), l.fonts[2]);
        QCOMPARE(w->Text1()->font().pointSizeF(), l.fonts[3]);
        QCOMPARE(ChequeScreenProbe::FormFont(w).pointSizeF(), l.fonts[2]);
        // The cheque number is the layout's cno, zero-padded to six digits.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000042"));
        // Choosing an account writes its label to the bankname setting, which start-up reads back.
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("bankname")),
                 QStringLiteral("A-1"));
        // Centred on the screen, the header bar docked above.
        const QRect screen = w->screen()->geometry();
        // A one-pixel tolerance allows for integer halving of odd sizes.
        QVERIFY(std::abs(w->x() - (screen.width() / 2 - w->width() / 2)) <= 1);
        QVERIFY(std::abs(w->y() - (screen.height() / 2 - w->height() / 2)) <= 1);
        // The header bar frmFoil is a separate window docked to the screen's top edge.
        frmFoil *foil = frmFoil::existing();
        QVERIFY(foil && foil->isVisible());
        QCOMPARE(foil->x(), w->x());
        // The bar sits 1200 twips (80 px) above the screen and is 1200 twips tall; it is 20 twips
        // (about 1 px) narrower than the screen.
        QVERIFY(near(w->y() - foil->y(), 1200));
        QVERIFY(near(foil->height(), 1200));
        QVERIFY(near(w->width() - foil->width(), 20));
        // The bar shows the bank name and account number in parentheses, followed by two spaces.
        QCOMPARE(control<QLabel>(foil, "Label1")->text(), QStringLiteral("Able (1)  "));
        // Captions sit just left of their fields.
        QCOMPARE(control<QLabel>(w, "Label4")->x() + control<QLabel>(w, "Label4")->width(), w->Text1()->x());
        // The caption's top sits 100 twips (about 7 px) below the amount field's top.
        QVERIFY(near(control<QLabel>(w, "Label4")->y() - w->Text1()->y(), 100));
    }

    void otherAccountMovesFieldsAndNumber()
    {
        frmMain *w = openScreen();
        w->menu()->bankname(indexOf(w, QStringLiteral("B-2")))->trigger();
        QCOMPARE(w->MBankauto, b2);
        // Switching to B-2 brings in its own layout's cheque number.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000007"));
        // The label shared with another company still picks this company's account.
        w->menu()->bankname(indexOf(w, QStringLiteral("S-5")))->trigger();
        QCOMPARE(w->MBankauto, sharedAlpha);
        // trimmed() drops the trailing spaces the bar label carries.
        QCOMPARE(control<QLabel>(frmFoil::existing(), "Label1")->text().trimmed(), QStringLiteral("Alpha Bank (5)"));
    }

    void bankNamesClearsButKeepsAccount()
    {
        frmMain *w = openScreen();
        w->menu()->bankname(indexOf(w, QStringLiteral("B-2")))->trigger();
        w->Text1()->setText(QStringLiteral("12.50"));
        control<QLineEdit>(w, "Text2")->setText(QStringLiteral("Twelve"));
        control<QPlainTextEdit>(w, "Text6")->setPlainText(QStringLiteral("only"));
        w->Text3()->setPlainText(QStringLiteral("ref"));
        w->Combo1()->setEditText(QStringLiteral("Payee"));
        // Index 0, the Bank Names heading, acts as a clear command rather than an account.
        w->menu()->bankname(0)->trigger();
        QVERIFY(w->Text1()->text().isEmpty() && control<QLineEdit>(w, "Text2")->text().isEmpty());
        QVERIFY(control<QPlainTextEdit>(w, "Text6")->toPlainText().isEmpty() && w->Text3()->toPlainText().isEmpty());
        // The payee text, the chosen account and its label survive the clear.
        QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Payee"));
        QCOMPARE(w->MBankauto, b2);
        QCOMPARE(w->Label6()->text(), QStringLiteral("B-2"));
    }

    void startChoosesRememberedOrFirst_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        // With no stored label, the first account in label order is chosen.
        QTest::newRow("first start: first by label") << QString() << QStringLiteral("A-1");
        QTest::newRow("remembered") << QStringLiteral("B-2") << QStringLiteral("B-2");
        // A stored label that matches no listed account selects nothing, and MBankauto stays 0.
        QTest::newRow("stale label: none") << QStringLiteral("Gone-9") << QString();
        // The label comparison is case sensitive, so b-2 does not match B-2.
        QTest::newRow("case matters") << QStringLiteral("b-2") << QString();
    }
    void startChoosesRememberedOrFirst()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        // An empty row value skips the write, so the setting stays unset for the first-start case.
        if (!stored.isEmpty())
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("bankname"), stored);
        frmMain *w = openScreen();
        QCOMPARE(w->Label6()->text(), label);
        // The expected key comes from GetAccountKey; it is looked up only when a label is
        // expected.
        QCOMPARE(w->MBankauto, label.isEmpty() ? 0 : GetAccountKey(label).value());
    }

    void restartRestoresChoice()
    {
        frmMain *w = openScreen();
        w->menu()->bankname(indexOf(w, QStringLiteral("B-2")))->trigger();
        // The choice survives only through the stored setting, since the screen is closed and
        // opened again.
        closeScreens();
        w = openScreen();
        QCOMPARE(w->MBankauto, b2);
        QCOMPARE(w->Label6()->text(), QStringLiteral("B-2"));
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000007"));
    }

    void noAccountsSelectsNothing()
    {
        // Company 9999 has no accounts, so the menu holds only the heading.
        SetSession(CurrentSession().withCompany(9999));
        frmMain *w = openScreen();
        QCOMPARE(w->menu()->banknameCount(), 1);
        QCOMPARE(w->MBankauto, 0);
        QVERIFY(w->Label6()->text().isEmpty());
    }

    void chequeImageBehindFields()
    {
        addImage(a1, pngOf(QColor(200, 30, 30)));
        // The Show img value of 1 turns on showImage for the screen.
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 1);
        frmMain *w = openScreen();
        w->menu()->bankname(indexOf(w, QStringLiteral("A-1")))->trigger();
        QVERIFY(ChequeScreenProbe::options(w).showImage);
        // With the image shown, the captions Label2 to Label5 are hidden so the printed cheque
        // shows through.
        for (QLabel *l : {control<QLabel>(w, "Label2"), control<QLabel>(w, "Label3"), control<QLabel>(w, "Label4"), control<QLabel>(w, "Label5")})
            QVERIFY2(l->isHidden(), qPrintable(l->objectName()));
        QVERIFY(!control<QLabel>(w, "Image7")->pixmap().isNull());
        QImage shot = w->grab().toImage();
        // Pixel (5, mid-height) lies in an area no field covers.
        QCOMPARE(shot.pixelColor(5, w->height() / 2), QColor(200, 30, 30)); // the free area shows the cheque
        // After a resize the picture is stretched to the new size again.
        w->resize(w->width() + 60, w->height() + 30);
        shot = w->grab().toImage();
        QCOMPARE(shot.pixelColor(w->width() - 3, w->height() / 2), QColor(200, 30, 30));

        // An account without an image: no background, captions still hidden.
        w->menu()->bankname(indexOf(w, QStringLiteral("B-2")))->trigger();
        QVERIFY(control<QLabel>(w, "Image7")->pixmap().isNull());
        QCOMPARE(w->grab().toImage().pixelColor(5, w->height() / 2), w->palette().color(QPalette::Window)); // the plain (themed) background
        QVERIFY(control<QLabel>(w, "Label2")->isHidden());

        // The option off: captions shown, plain background.
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 0);
        // Choosing the account again re-reads the option, now 0.
        w->menu()->bankname(indexOf(w, QStringLiteral("A-1")))->trigger();
        for (QLabel *l : {control<QLabel>(w, "Label2"), control<QLabel>(w, "Label3"), control<QLabel>(w, "Label4"), control<QLabel>(w, "Label5")})
            QVERIFY(!l->isHidden());
        QCOMPARE(w->grab().toImage().pixelColor(5, w->height() / 2), w->palette().color(QPalette::Window)); // the plain (themed) background
    }

    // The bottom bar takes the theme's accent; the security box and the
    // header bar's strip take the bar's colour.
    void bottomBarTakesTheThemeAccent_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("Olive") << "Olive" << QColor(84, 140, 9);
        QTest::newRow("Sky") << "Sky" << QColor(36, 146, 255);
        QTest::newRow("Brown") << "Brown" << QColor(86, 30, 20);
    }
    void bottomBarTakesTheThemeAccent()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, accent);
        // ThemeName is set before the screen opens and is cleared at the end of the test.
        ThemeName = theme;
        frmMain *w = openScreen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(!w->Label6()->text().isEmpty());
        // The bottom bar Label17 is sampled 10 px from its right edge and 5 px from its bottom.
        const QImage bar = control<QFrame>(w, "Label17")->grab().toImage();
        QCOMPARE(bar.pixelColor(bar.width() - 10, bar.height() - 5), accent);
        QCOMPARE(control<QCheckBox>(w, "chSec")->palette().color(QPalette::Window), accent);
        QCOMPARE(control<QLabel>(frmFoil::existing(), "Label1")->palette().color(QPalette::Window), accent);
        ThemeName.clear();
    }

    // Tab in a multi-line box moves on, as in every other field; the box
    // keeps what was typed and gets no tab character.
    void tabLeavesMultiLineBoxes()
    {
        // A Ref value of 1 shows the reference box Text3.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Ref"), 1);
        frmMain *w = openScreen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(w->Text3()->isVisible());
        // Each entry lists a box, the Tab modifiers and the widget that should receive focus next.
        const QList<std::tuple<QPlainTextEdit *, Qt::KeyboardModifiers, QWidget *>> moves{
            {w->Text3(), Qt::NoModifier, w->dt()},
            {control<QPlainTextEdit>(w, "Text6"), Qt::NoModifier, w->Text1()},
            {control<QPlainTextEdit>(w, "Text6"), Qt::ShiftModifier, control<QLineEdit>(w, "Text2")}};
        for (const auto &[box, modifiers, next] : moves) {
            box->clear();
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("ab"));
            QTest::keyClick(box, Qt::Key_Tab, modifiers);
            QVERIFY2(QApplication::focusWidget() != box, qPrintable(box->objectName()));
            // The next widget may be a container, such as the date edit, whose inner child takes
            // focus.
            QVERIFY2(next->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == next,
                     qPrintable(QApplication::focusWidget()->objectName()));
            QCOMPARE(box->toPlainText(), QStringLiteral("ab"));
        }
    }

    // The stamp lies over the reference box. Without a stamp a click there
    // reaches the box; with one, the stamp takes it (its right click menu).
    void clicksPassAnEmptyStamp()
    {
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Ref"), 1);
        frmMain *w = openScreen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(control<PictureLabel>(w, "Image3")->pixmap().isNull());
        // The click target is the centre of the area where the reference box and the stamp
        // overlap.
        const QRect overlap = w->Text3()->geometry() & control<PictureLabel>(w, "Image3")->geometry();
        QVERIFY(!overlap.isEmpty());
        // Clicks go to the window, which finds the control under the mouse.
        auto click = [&](Qt::MouseButton button) {
            // Focus is moved to the payee box first, so any change of focus shows which widget
            // took the click.
            w->Combo1()->setFocus();
            QTest::mouseClick(w->windowHandle(), button, {}, overlap.center());
        };
        click(Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->Text3());

        // Ctrl+A in the amount field toggles the stamp: the first press sets its picture and the
        // second clears it.
        QTest::keyClick(w->Text1(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!control<PictureLabel>(w, "Image3")->pixmap().isNull());
        click(Qt::LeftButton);
        // Focus stays on the payee box because the stamp took the click.
        QCOMPARE(QApplication::focusWidget(), w->Combo1());
        // A right click on the stamp opens the bank menu.
        QVERIFY(catchPopup([&] { click(Qt::RightButton); }) == w->menu()->submenu("bank"));
        w->activateWindow(); // back from the menu
        QVERIFY(QTest::qWaitForWindowActive(w));

        QTest::keyClick(w->Text1(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(control<PictureLabel>(w, "Image3")->pixmap().isNull());
        click(Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->Text3());
    }

    void minimisedLoadsButDoesNotPaint()
    {
        addImage(a1, pngOf(QColor(30, 160, 30)));
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 1);
        SetSession(CurrentSession().withCompany(9999)); // start without an account
        frmMain *w = openScreen();
        // The company is switched back and the menu rebuilt, so A-1 can be chosen while minimised.
        SetSession(CurrentSession().withCompany(alpha));
        w->admenu();
        w->setWindowState(Qt::WindowMinimized);
        QVERIFY(w->isMinimized());
        w->menu()->bankname(indexOf(w, QStringLiteral("A-1")))->trigger();
        // The image is loaded while minimised, but the next check shows it is not painted yet.
        QVERIFY(!control<QLabel>(w, "Image7")->pixmap().isNull());
        QCOMPARE(w->grab().toImage().pixelColor(5, w->height() / 2), w->palette().color(QPalette::Window)); // the plain (themed) background
        w->setWindowState(Qt::WindowNoState);
        // After the window is restored, Form_Resize paints the stretched image.
        ChequeScreenProbe::Form_Resize(w);
        QCOMPARE(w->grab().toImage().pixelColor(5, w->height() / 2), QColor(30, 160, 30));
    }

    void activateWithoutAccountStopsEarly()
    {
        SetSession(CurrentSession().withCompany(9999));
        frmMain *w = openScreen();
        // Form_Activate should leave this marker untouched when no account is chosen.
        ChequeScreenProbe::options(w).fraction = QStringLiteral("keep");
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Ref"), 1);
        ChequeDateFormat = QStringLiteral("yyyy/MM/dd");
        ChequeScreenProbe::Form_Activate(w);
        QCOMPARE(ChequeScreenProbe::options(w).fraction, QStringLiteral("keep"));
        // Even without an account, the Ref setting and the date format are still applied before
        // activate stops.
        QVERIFY(!w->Text3()->isHidden() && !control<QLabel>(w, "Label1")->isHidden());
        QCOMPARE(w->dt()->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        // A non-numeric Ref value hides the reference box.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Ref"), QStringLiteral("x"));
        ChequeScreenProbe::Form_Activate(w);
        QVERIFY(w->Text3()->isHidden());
    }

    void activateReadsAccountFraction()
    {
        // B-2's ar value of 1000 should replace the preset fraction of 100 when the screen
        // activates.
        QVERIFY(UpdateRows(QStringLiteral("tblBankSettings"), {{QStringLiteral("ar"), QStringLiteral("1000")}},
                           QStringLiteral("AccAutokey = ?"), {b2})
                    .ok);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("bankname"), QStringLiteral("B-2"));
        frmMain *w = openScreen();
        ChequeScreenProbe::options(w).fraction = QStringLiteral("100");
        ChequeScreenProbe::Form_Activate(w);
        QCOMPARE(ChequeScreenProbe::options(w).fraction, QStringLiteral("1000"));
        // The payee list shows five items at a time.
        QCOMPARE(w->Combo1()->maxVisibleItems(), 5);
    }

    void designModeResizeAndChoice()
    {
        frmMain *w = openScreen();
        // Two widgets named frmR1 and frmR2 are expected to follow the screen's size in design
        // mode.
        QWidget r1, r2;
        r1.setObjectName(QStringLiteral("frmR1"));
        r2.setObjectName(QStringLiteral("frmR2"));
        r1.setGeometry(0, 0, 100, 20);
        r2.setGeometry(0, 0, 20, 100);
        w->menu()->item("newbank")->setText(control<QLabel>(w, "cap1")->text());
        // Both design flags set to -1 turn design mode on.
        ChequeScreenProbe::DesignMode(w) = -1;
        DesignModeFlag = -1;
        frmFoil::existing()->hide();
        w->resize(700, 300);
        // r1 is 400 twips (about 27 px) wider than the screen and sits 400 twips above it; r2 is
        // 400 twips taller and sits 400 twips to its left.
        QVERIFY(near(r1.width() - 700, 400));
        QVERIFY(near(w->y() - r1.y(), 400));
        QVERIFY(near(r2.height() - 300, 400));
        QVERIFY(near(w->x() - r2.x(), 400));
        QVERIFY(frmFoil::existing()->isHidden()); // not docked in design mode
        // Choosing an account clears the two flags and nothing else of design mode.
        w->menu()->bankname(indexOf(w, QStringLiteral("B-2")))->trigger();
        QCOMPARE(ChequeScreenProbe::DesignMode(w), Flag(0));
        QCOMPARE(DesignModeFlag, Flag(0));
        QVERIFY(w->menu()->designMenuOn());
    }

    void largeAccountKey()
    {
        // Key 40000 is above the qint16 maximum of 32767, so MBankauto must hold it without
        // truncation.
        QVERIFY(InsertRow(QStringLiteral("tblAccount"), {{QStringLiteral("ACCAutokey"), 40000}, {QStringLiteral("compAutokey"), alpha},
                                                          {QStringLiteral("Bank"), QStringLiteral("Big")}, {QStringLiteral("AccNo"), QStringLiteral("4")},
                                                          {QStringLiteral("AccBank"), QStringLiteral("0-BIG")}, {QStringLiteral("active"), QStringLiteral("1")}})
                    .ok);
        addLayout(40000);
        frmMain *w = openScreen();
        QCOMPARE(w->MBankauto, 40000);
        // The label 0-BIG sorts before A-1 because '0' comes before 'A', so it becomes the
        // first-start choice.
        QCOMPARE(w->Label6()->text(), QStringLiteral("0-BIG"));
    }

    // Closing the cheque screen leaves the shared connections to the windows
    // still open on them (the register's Refresh showed 0 rows and no message).
    void closingKeepsTheConnections()
    {
        frmMain *w = openScreen();
        w->close(); // unloads and deletes itself
        // QTRY_VERIFY waits for the deferred deletion to finish.
        QTRY_VERIFY(!frmMain::existing());
        QVERIFY(MainConnection().isOpen());
        QVERIFY(ImageConnection().isOpen());
        // A query through the shared connection must still see account rows.
        const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblAccount"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.scalar(0).toInt() > 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_ChequeScreen)
#include "tst_chequescreen.moc"
