/*
 * Drives the launcher toolbar window through a fake cheque screen and openers that only record
 * their calls. It checks which menu item, submenu or window each of the ten launchers reaches
 * under each user type and in design mode, and that access is refused where expected. Other tests
 * cover captions, tooltips and hover pictures, language-file wording, the web panel fed from a
 * search file and a setting, the horizontal bar's layout and launcher size, placement once
 * restored, and the exit question. Each test builds the toolbar through showToolbar after init has
 * registered the openers and an Admin session. Cleanup destroys everything and checks that no
 * window stayed open.
 */
#include "widgets/controls.h"
#include "storage/database.h"
#include "storage/liveholds.h"
#include "widgets/forms.h"
#include "shell/frmMdi.h"
#include "widgets/language.h"
#include "base/settings.h"
#include "base/state.h"
#include "widgets/pixels.h"
#include "testsupport.h"
#include "base/session.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

namespace {

// Stands in for the cheque screen: its menu items as actions and its two
// submenus, recording what the toolbar runs.
struct FakeChequeScreen
{
    // Built on the first open and kept for later ones, so every launcher in a test reaches the
    // same menus. Resetting the whole struct deletes it.
    std::unique_ptr<QWidget> window;
    // Object names of the actions fired, in firing order.
    QStringList triggered;
    // One entry per call to open, even when the window already exists.
    QList<FormShow> opens;

    // Builds the window only once. It holds a "bank" menu with the plain items, then three
    // submenus with one item each, then a last item, all named so findChild can reach them.
    QWidget *open(FormShow how)
    {
        opens << how;
        if (!window) {
            window = std::make_unique<QWidget>();
            window->setObjectName(QStringLiteral("frmMain"));
            // Parenting the menus to the window lets menu() and action() find them, and lets
            // resetting window delete them together with their actions.
            auto *bank = new QMenu(QStringLiteral("Bank"), window.get());
            bank->setObjectName(QStringLiteral("bank"));
            for (const char *name : {"newbank", "ren", "addParty", "mnuSettings", "createacc", "chDate", "rpt"})
                addItem(bank, name);
            auto *banks = bank->addMenu(QStringLiteral("Select Bank"));
            banks->setObjectName(QStringLiteral("sssss"));
            addItem(banks, "bankname");
            auto *users = bank->addMenu(QStringLiteral("Manage User"));
            users->setObjectName(QStringLiteral("mnuUser"));
            addItem(users, "addUser");
            auto *batches = bank->addMenu(QStringLiteral("Batch Printing"));
            batches->setObjectName(QStringLiteral("bpr"));
            addItem(batches, "bprint");
            addItem(bank, "ext");
        }
        return window.get();
    }
    void addItem(QMenu *menu, const char *name)
    {
        QAction *a = menu->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        // The lambda captures this. That stays valid because the struct lives inside the test
        // object and the actions are deleted with window.
        QObject::connect(a, &QAction::triggered, [this, a] { triggered << a->objectName(); });
    }
    // Both look-ups dereference window, so they may only be called after open has built it.
    QMenu *menu(const char *name) const { return window->findChild<QMenu *>(QString::fromLatin1(name)); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
};

struct OpenedForm
{
    QString name;
    QWidget *owner;
    FormShow how;
};

// Missing folders are created first. On a failed open, QVERIFY marks the test failed and returns
// from this helper only.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

class tst_FrmMdi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> msgs;
    // Reset with cheque = {} in init and cleanup, which deletes any window it built.
    FakeChequeScreen cheque;
    // Calls made to the payee-list and batch-print openers registered in init.
    QList<OpenedForm> opened;
    std::unique_ptr<frmMdi> mdi;

    // Assigning a new toolbar deletes any earlier one. Returns null when the window is never
    // exposed, so callers wrap the call in QVERIFY.
    frmMdi *showToolbar()
    {
        mdi = std::make_unique<frmMdi>();
        mdi->show();
        if (!QTest::qWaitForWindowExposed(mdi.get()))
            return nullptr;
        return mdi.get();
    }
    // Sends the activation event straight to the toolbar, so whatever it does on activation runs
    // without waiting for the window manager to give it focus.
    void activate()
    {
        QEvent activateEvent(QEvent::WindowActivate);
        QCoreApplication::sendEvent(mdi.get(), &activateEvent);
    }
    // Element index into the Label1 control array. These indices follow the caption order, not the
    // launcher image numbers.
    QLabel *caption(int index) const
    {
        return qobject_cast<QLabel *>(FindControlElement(mdi.get(), QStringLiteral("Label1"), index));
    }
    // Moves the mouse over a control through the window system, as a user's mouse does.
    void hover(QWidget *control, QPoint pos = QPoint(5, 5))
    {
        // QTest::mouseMove on a window handle takes window-local points, so a control's point is
        // mapped into toolbar coordinates first. The toolbar itself needs no mapping.
        QTest::mouseMove(mdi->windowHandle(), control == mdi.get() ? pos : control->mapTo(mdi.get(), pos));
    }
    // Pixmap held by a named picture control. Tests compare cache keys to tell which picture a
    // launcher is showing.
    QPixmap source(const QString &name) const
    {
        return qobject_cast<QLabel *>(FindControl(mdi.get(), name))->pixmap();
    }

private slots:
    void initTestCase()
    {
        // Makes ending the program throw ProgramEnded instead of quitting; the exit tests catch
        // it.
        InstallThrowingEndHandler();
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        msgs = std::make_unique<MessageRecorder>();
        cheque = {};
        opened.clear();
        // The cheque screen opener ignores the owner and returns the fake window, recording how it
        // was asked to open.
        RegisterFormOpener(QStringLiteral("frmMain"), [this](QWidget *, FormShow how) { return cheque.open(how); });
        for (const char *name : {"frmPartyLst", "frmBPrint"}) {
            // These openers record the call and return null, so no real window is built.
            RegisterFormOpener(QString::fromLatin1(name), [this, name](QWidget *owner, FormShow how) -> QWidget * {
                opened << OpenedForm{QString::fromLatin1(name), owner, how};
                return nullptr;
            });
        }
        // Keeps the current company and sets user key 0 and user type Admin, so launchers guarded
        // by user type are allowed unless a row changes the session.
        SetSession({CurrentSession().companyKey, 0, {}, QStringLiteral("Admin")});
    }

    void cleanup()
    {
        // The toolbar goes before the fake cheque window, and both before the environment, so
        // VerifyNoWindowLeftOpen runs with every window already gone.
        mdi.reset();
        cheque = {};
        msgs.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    void launchers_data()
    {
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("userType");
        QTest::addColumn<bool>("designMode");
        QTest::addColumn<QString>("item");   // menu item run on the cheque screen
        QTest::addColumn<QString>("popup");  // submenu popped up
        QTest::addColumn<QString>("form");   // window opened directly
        QTest::addColumn<bool>("denied");

        // Each row clicks one launcher and expects at most one of: a cheque-screen item run, a
        // submenu shown, or a window opened directly. Denied rows expect none of these and one
        // access message.
        QTest::newRow("Select Bank") << 1 << "Admin" << false << "" << "sssss" << "" << false;
        // In design mode Select Bank and Settings do nothing, while Design Chq still runs its
        // item.
        QTest::newRow("Select Bank in design mode") << 1 << "Admin" << true << "" << "" << "" << false;
        QTest::newRow("Add Payee") << 3 << "User" << false << "" << "" << "frmPartyLst" << false;
        QTest::newRow("Settings") << 2 << "Admin" << false << "mnuSettings" << "" << "" << false;
        QTest::newRow("Settings in design mode") << 2 << "Admin" << true << "" << "" << "" << false;
        QTest::newRow("Settings, User") << 2 << "User" << false << "mnuSettings" << "" << "" << false;
        QTest::newRow("Design Chq") << 9 << "Admin" << false << "newbank" << "" << "" << false;
        QTest::newRow("Design Chq, User") << 9 << "User" << false << "" << "" << "" << true;
        QTest::newRow("Design Chq in design mode") << 9 << "Admin" << true << "newbank" << "" << "" << false;
        QTest::newRow("Add Bank") << 6 << "Admin" << false << "createacc" << "" << "" << false;
        QTest::newRow("Add Bank, User") << 6 << "User" << false << "" << "" << "" << true;
        QTest::newRow("Batch Print") << 0 << "User" << false << "" << "bpr" << "" << false;
        QTest::newRow("Date Format") << 8 << "User" << false << "chDate" << "" << "" << false;
        QTest::newRow("Reports") << 4 << "User" << false << "rpt" << "" << "" << false;
        QTest::newRow("Users") << 7 << "Admin" << false << "addUser" << "" << "" << false;
        QTest::newRow("Users, User") << 7 << "User" << false << "" << "" << "" << true;
        // User type is matched with its letter case, so a lower-case admin is refused.
        QTest::newRow("Users, lower-case admin") << 7 << "admin" << false << "" << "" << "" << true;
        QTest::newRow("Exit") << 5 << "User" << false << "ext" << "" << "" << false;
    }

    void launchers()
    {
        QFETCH(int, image);
        QFETCH(QString, userType);
        QFETCH(bool, designMode);
        QFETCH(QString, item);
        QFETCH(QString, popup);
        QFETCH(QString, form);
        QFETCH(bool, denied);
        SetSession({CurrentSession().companyKey, 0, {}, userType});
        // A global: set to -1 for design mode and put back to 0 at the end for the rows that
        // follow.
        DesignModeFlag = designMode ? -1 : 0;
        QVERIFY(showToolbar());

        QTest::mouseClick(mdi->launcher(image), Qt::LeftButton);

        QCOMPARE(cheque.triggered, item.isEmpty() ? QStringList() : QStringList{item});
        // Stops when the cheque window was never built, as in denied rows or the payee list. Each
        // submenu is hidden after checking so none stays up for later rows.
        for (const char *name : {"sssss", "bpr"}) {
            if (!cheque.window)
                break;
            QMenu *menu = cheque.menu(name);
            QCOMPARE(menu->isVisible(), popup == QLatin1String(name));
            menu->hide();
        }
        if (!cheque.opens.isEmpty())
            QCOMPARE(cheque.opens.first(), FormShow::Hidden); // the cheque screen is never shown by the toolbar
        // Only the payee list opens a window directly, and it does so with no owner and modeless.
        QCOMPARE(opened.size(), form.isEmpty() ? 0 : 1);
        if (!form.isEmpty()) {
            QCOMPARE(opened.first().name, form);
            QCOMPARE(opened.first().owner, nullptr);
            QCOMPARE(opened.first().how, FormShow::Modeless);
        }
        if (denied) {
            // The text carries two trailing spaces, and OK is the only button.
            QCOMPARE(msgs->seen.size(), 1);
            QCOMPARE(msgs->seen.first().text, QStringLiteral("Access denied  "));
            QCOMPARE(msgs->seen.first().title, QStringLiteral("Vellumo"));
            QCOMPARE(msgs->seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        } else {
            QVERIFY(msgs->seen.isEmpty());
        }
        DesignModeFlag = 0;
    }

    // The item ends still disabled, so running it from the launcher must not leave it enabled.
    void disabledItemStillRunsFromTheLauncher()
    {
        QVERIFY(showToolbar());
        cheque.open(FormShow::Hidden);
        cheque.action("ext")->setEnabled(false); // as the tray's menu leaves it
        QTest::mouseClick(mdi->launcher(5), Qt::LeftButton);
        QCOMPARE(cheque.triggered, QStringList{QStringLiteral("ext")});
        QVERIFY(!cheque.action("ext")->isEnabled());
    }

    // A pop-up menu with no parent is not a child of the cheque window. Even so, the Batch Print
    // launcher still pops it up and Reports still runs its item.
    void menusKeptApartFromTheWindowAreFound()
    {
        QWidget screen;
        QMenu batches; // a pop-up menu with no parent
        batches.setObjectName(QStringLiteral("bpr"));
        QStringList triggered;
        QAction *item = batches.addAction(QStringLiteral("Reports"));
        item->setObjectName(QStringLiteral("rpt"));
        connect(item, &QAction::triggered, [&] { triggered << item->objectName(); });
        // The opener captures locals by reference. This registration lasts until the next init
        // replaces it.
        RegisterFormOpener(QStringLiteral("frmMain"), [&](QWidget *, FormShow) { return &screen; });
        QVERIFY(showToolbar());
        QTest::mouseClick(mdi->launcher(0), Qt::LeftButton);
        QVERIFY(batches.isVisible());
        batches.hide();
        QTest::mouseClick(mdi->launcher(4), Qt::LeftButton);
        QCOMPARE(triggered, QStringList{QStringLiteral("rpt")});
        // Destroys the toolbar while the menu and screen on the stack still exist, before cleanup
        // runs.
        mdi.reset();
    }

    void noChequeScreenNoHarm()
    {
        // An empty opener yields no cheque screen. Every launcher must then do nothing and not
        // crash.
        RegisterFormOpener(QStringLiteral("frmMain"), {});
        QVERIFY(showToolbar());
        for (int n = 0; n < 10; ++n)
            QTest::mouseClick(mdi->launcher(n), Qt::LeftButton);
        QCOMPARE(opened.size(), 1); // only the payee list, which needs no cheque screen
    }

    void receiptEntryOpensBatchWindowOwnedByToolbar()
    {
        QVERIFY(showToolbar());
        // Unlike the launchers, this button passes the toolbar as owner of the window it opens.
        auto *button = mdi->findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(button->text(), QStringLiteral("Receipt Entry"));
        QVERIFY(button->font().bold());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().name, QStringLiteral("frmBPrint"));
        QCOMPARE(opened.first().owner, mdi.get());
        QCOMPARE(opened.first().how, FormShow::Modeless);
    }

    void designedCaptionsAndTooltips()
    {
        QVERIFY(showToolbar());
        QCOMPARE(mdi->windowTitle(), QStringLiteral("Vellumo"));
        QVERIFY(mdi->isMaximized());
        QVERIFY(!(mdi->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QStringList captions{"Select Bank", "Add Payee", "Settings", "Design Chq", "Add Bank",
                                   "Batch Print", "Date Format", "Reports", "Users", "Exit"};
        for (int i = 0; i < 10; ++i)
            QCOMPARE(caption(i)->text(), captions.at(i));
        // Tooltips are looked up by launcher image number, separately from the caption order.
        QCOMPARE(mdi->launcher(1)->toolTip(), QStringLiteral("Select Cheque"));
        QCOMPARE(mdi->launcher(7)->toolTip(), QStringLiteral("Manage User"));
        auto *slogan = qobject_cast<QLabel *>(FindControl(mdi.get(), QStringLiteral("Label2")));
        QCOMPARE(slogan->text(), QStringLiteral("   cheque printing solution"));
        // Each caption sits right under its launcher.
        for (int image : {1, 9, 5}) {
            QLabel *l = mdi->launcher(image);
            QVERIFY(l->geometry().bottom() < l->y() + l->height() + 2);
        }
        // Caption 3 sits 1080 twips below the top of launcher 9.
        QCOMPARE(caption(3)->y(), mdi->launcher(9)->y() + TwipsToPixelsY(1080, mdi.get()));
    }

    void hoverShowsTheHighlightedPicture()
    {
        QVERIFY(showToolbar());
        QLabel *design = mdi->launcher(9);
        QLabel *settings = mdi->launcher(2);
        // Launcher 9 starts with its normal picture, Image999, and takes Image99 while under the
        // mouse.
        QCOMPARE(design->pixmap().cacheKey(), source(QStringLiteral("Image999")).cacheKey());

        hover(design, QPoint(10, 10));
        QTRY_COMPARE(design->pixmap().cacheKey(), source(QStringLiteral("Image99")).cacheKey());
        QCOMPARE(design->toolTip(), QStringLiteral("Design Chq"));

        // Straight onto another launcher: only that one is ringed.
        hover(settings, QPoint(10, 10));
        // Settings takes Image22 and Design Chq falls back to Image999 without any leave in
        // between.
        QTRY_COMPARE(settings->pixmap().cacheKey(), source(QStringLiteral("Image22")).cacheKey());
        QCOMPARE(design->pixmap().cacheKey(), source(QStringLiteral("Image999")).cacheKey());

        // Over a caption: every launcher back to normal, the caption's tooltip is its text.
        hover(caption(4), QPoint(5, 5));
        QTRY_COMPARE(design->pixmap().cacheKey(), source(QStringLiteral("Image999")).cacheKey());
        QCOMPARE(settings->pixmap().cacheKey(), source(QStringLiteral("Image222")).cacheKey());
        QCOMPARE(caption(4)->toolTip(), QStringLiteral("Add Bank"));

        // Over the window itself, likewise.
        hover(design, QPoint(10, 10));
        QTRY_COMPARE(design->pixmap().cacheKey(), source(QStringLiteral("Image99")).cacheKey());
        // A point 5 pixels above launcher 1, on the bare window.
        hover(mdi.get(), QPoint(5, mdi->launcher(1)->y() - 5));
        QTRY_COMPARE(design->pixmap().cacheKey(), source(QStringLiteral("Image999")).cacheKey());
    }

    // One launcher at most is ringed, the one under the mouse: passing over
    // all ten straight from one to the next leaves no ring behind, and a
    // click hands the mouse to what it opens (here the batch menu).
    void oneLauncherRingedAtMost()
    {
        QVERIFY(showToolbar());
        // Launcher n counts as ringed when its pixmap is the source named Image followed by n
        // twice (Image99 for 9), which is the highlighted picture.
        auto ringed = [this] {
            QList<int> images;
            for (int n = 0; n < 10; ++n)
                if (mdi->launcher(n)->pixmap().cacheKey() == source(QStringLiteral("Image%1%1").arg(n)).cacheKey())
                    images << n;
            return images;
        };
        // Passes over all ten, then returns to 0.
        for (int image : {1, 3, 9, 2, 6, 0, 4, 8, 7, 5, 0}) {
            hover(mdi->launcher(image), QPoint(10, 10));
            QTRY_COMPARE(ringed(), QList<int>{image});
        }
        // Clicks through the window handle so the press reaches the launcher as it would from a
        // real mouse.
        QTest::mouseClick(mdi->windowHandle(), Qt::LeftButton, {}, mdi->launcher(0)->geometry().topLeft() + QPoint(10, 10));
        QTRY_VERIFY(cheque.menu("bpr")->isVisible());
        // Once the batch menu has the mouse, no launcher stays ringed.
        QCOMPARE(ringed(), QList<int>{});
        cheque.menu("bpr")->hide();
        hover(mdi->launcher(4), QPoint(10, 10));
        QTRY_COMPARE(ringed(), QList<int>{4});
    }

    void languageFileCaptions()
    {
        // A language folder with one file. Titre sets the window title, Label1(3) the caption at
        // index 3, lblExit the exit question and Command1 the button.
        writeFile(env->path(QStringLiteral("LNG/F_lng.ini")),
                  "[IDENTIFICATION]\nlanguage=Test\n[frmMdi]\nTitre=Lanceur\nLabel1(3)=Dessin\n"
                  "lblExit=Quitter ?\nCommand1=Recettes\n");
        QComboBox combo;
        // LanguageIndex 0 picks this single file before the toolbar is built.
        QVERIFY(FillLanguageList(nullptr, &combo));
        LanguageIndex = 0;
        QVERIFY(showToolbar());
        QCOMPARE(mdi->windowTitle(), QStringLiteral("Lanceur"));
        QCOMPARE(caption(3)->text(), QStringLiteral("Dessin"));
        QCOMPARE(mdi->findChild<QPushButton *>(QStringLiteral("Command1"))->text(), QStringLiteral("Recettes"));
        hover(mdi->launcher(9), QPoint(10, 10));
        // The tooltip of launcher 9 follows the translated caption at index 3.
        QTRY_COMPARE(mdi->launcher(9)->toolTip(), QStringLiteral("Dessin"));
        // Answering No keeps the window open, so the question asked on close can be read
        // afterwards.
        msgs->answerButton(QMessageBox::No);
        mdi->close();
        QCOMPARE(msgs->seen.last().text, QStringLiteral("Quitter ?"));
    }

    void shippedEnglishSectionNamesRealControls()
    {
        const QString file = SourceFolder() + QStringLiteral("/LNG/English_lng.ini");
        QVERIFY(showToolbar());
        // An empty key returns every key of the section, each ended by a NUL. Splitting on NUL
        // therefore leaves a final empty entry, which is removed.
        QStringList keys = ReadIniString(file, QStringLiteral("frmMdi"), QString(), QString()).split(QChar(0));
        keys.removeLast();
        QVERIFY(keys.size() > 10);
        // The first key is the title and is checked after the loop. Each other key names a control
        // whose text must match the file.
        for (const QString &key : keys.mid(1)) {
            QString name;
            qint16 index = 0;
            // A key of the form name(index) names an element of a control array; any other key
            // names a single control.
            QObject *control = ParseControlArrayKey(key, &name, &index)
                                   ? FindControlElement(mdi.get(), name, index)
                                   : FindControl(mdi.get(), key);
            QVERIFY2(control, qPrintable(key));
            auto *label = qobject_cast<QLabel *>(control);
            auto *button = qobject_cast<QPushButton *>(control);
            QVERIFY2(label || button, qPrintable(key));
            // The file says what the window says without it.
            const QString text = label ? label->text() : button->text();
            QCOMPARE(ReadIniString(file, QStringLiteral("frmMdi"), key, QString()), text);
        }
        QCOMPARE(ReadIniString(file, QStringLiteral("frmMdi"), keys.first(), QString()), mdi->windowTitle());
    }

    void webPanel_data()
    {
        QTest::addColumn<QByteArray>("searchDat"); // empty: no file
        QTest::addColumn<QString>("google");        // empty: not stored
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        // The last item of the last line is used, and a quoted field keeps its comma. With no
        // setting stored the panel shows.
        QTest::newRow("nothing stored") << QByteArray("first,\"https://example.org/a,b\"\n") << "" << "https://example.org/a,b" << true;
        QTest::newRow("last item of several lines") << QByteArray("one\r\ntwo\r\nhttps://example.net/\r\n") << "1" << "https://example.net/" << true;
        QTest::newRow("google off") << QByteArray("https://example.net/") << "0" << "https://example.net/" << false;
        // A trailing space still reads as 1.
        QTest::newRow("google read as a number") << QByteArray("https://example.net/") << "1 " << "https://example.net/" << true;
        // With no file the address is empty and the panel stays hidden even though the setting is
        // on.
        QTest::newRow("no search.dat") << QByteArray() << "1" << "" << false;
    }

    void webPanel()
    {
        QFETCH(QByteArray, searchDat);
        QFETCH(QString, google);
        QFETCH(QString, address);
        QFETCH(bool, shown);
        if (!searchDat.isEmpty())
            writeFile(env->path(QStringLiteral("search.dat")), searchDat);
        if (!google.isEmpty())
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("google"), google);
        QVERIFY(showToolbar());
        QCOMPARE(mdi->ReadfileGoogle(), address);
        // The panel's visibility is decided on activation.
        activate();
        auto *web = qobject_cast<QLabel *>(FindControl(mdi.get(), QStringLiteral("ads")));
        QCOMPARE(web->isVisible(), shown);
        if (!shown)
            return;
        // The link opens the default browser.
        UrlCatcher catcher;
        // The catcher receives the https URL given to QDesktopServices::openUrl instead of a
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QVERIFY(web->text().contains(QStringLiteral("href")));
        const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        // Emits the link signal with the label's first href, as a click on the link would.
        emit web->linkActivated(href.match(web->text()).captured(1));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(address)});
    }

    void barLauncherSize_data()
    {
        QTest::addColumn<double>("screenHeight");
        QTest::addColumn<int>("size");
        // Each row pairs a screen height in twips with a launcher side. Going from 9000 to 11520
        // adds 360, a seventh of the 2520-twip rise. The small screen expects a negative side,
        // with no clamp.
        QTest::newRow("11520 twips") << 11520.0 << 946;
        QTest::newRow("9000 twips") << 9000.0 << 586;
        QTest::newRow("16200 twips") << 16200.0 << 1614;
        QTest::newRow("small screen") << 4200.0 << -100;
    }

    void barLauncherSize()
    {
        QFETCH(double, screenHeight);
        QFETCH(int, size);
        QCOMPARE(frmMdi::BarLauncherSize(screenHeight), size);
    }

    void horizontalBarOnceRestored()
    {
        // Asks for the horizontal bar through the settings.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("bar"),
                     QStringLiteral("Horizontal"));
        QVERIFY(showToolbar());
        const QRect designed = mdi->launcher(5)->geometry();
        // Maximised, the window cannot become a bar.
        activate();
        QCOMPARE(mdi->launcher(5)->geometry(), designed);

        mdi->showNormal();
        QTRY_VERIFY(!mdi->isMaximized());
        activate();
        const QRect screen = mdi->screen()->geometry();
        const double s = PixelsToTwipsY(screen.height(), mdi.get());
        // The bar's height is a seventh of the screen height, counted in twips.
        QTRY_COMPARE(mdi->height(), TwipsToPixelsY(s / 7.0, mdi.get()));
        // Across the top of the screen, the frame on it too.
        const QRect area = mdi->screen()->availableGeometry();
        QCOMPARE(mdi->frameGeometry().topLeft(), area.topLeft());
        QCOMPARE(mdi->frameGeometry().width(), area.width());
        // Launchers are laid left to right in this order, starting at 200 twips and each one a+100
        // twips further, all 100 twips from the top. With a = 946 the first three start at 200,
        // 1246 and 2292 twips. Launcher 9 is 30 twips larger each way.
        const int a = frmMdi::BarLauncherSize(s);
        int left = 200;
        for (int image : {1, 9, 2, 3, 6, 0, 8, 4, 7, 5}) {
            const QRect g = mdi->launcher(image)->geometry();
            const int side = image == 9 ? a + 30 : a;
            QCOMPARE(g, QRect(TwipsToPixelsX(left, mdi.get()), TwipsToPixelsY(100, mdi.get()),
                              TwipsToPixelsX(side, mdi.get()), TwipsToPixelsY(side, mdi.get())));
            left += a + 100;
            // The right-hand panel stays behind the launchers, so every one can be clicked.
            QCOMPARE(mdi->childAt(g.center()), mdi->launcher(image));
        }
        auto *banner = qobject_cast<QWidget *>(FindControl(mdi.get(), QStringLiteral("Image10")));
        // The banner ends 500 twips short of the window's right edge.
        QCOMPARE(banner->x(), TwipsToPixelsX(PixelsToTwipsX(mdi->width(), mdi.get())
                                                 - PixelsToTwipsX(banner->width(), mdi.get()) - 500,
                                             mdi.get()));
    }

    // Restored from maximised (its restore button), the toolbar lies wholly
    // on the screen's free area: its title bar once lay above the screen,
    // out of the mouse's reach.
    void restoredLiesOnTheScreen()
    {
        QVERIFY(showToolbar());
        QVERIFY(mdi->isMaximized());
        mdi->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!mdi->isMaximized());
        const QRect area = mdi->screen()->availableGeometry();
        QVERIFY(mdi->frameGeometry().top() < mdi->geometry().top()); // it has a title bar to lose
        // A window manager puts the restored window where it was asked to be
        // at first, and may place it by its inside; offscreen it stays where
        // it was maximised, so the test takes the window manager's part.
        mdi->setGeometry(QRect(QPoint(area.right() + 1 - mdi->width(), area.top()), mdi->size()));
        QTRY_VERIFY2(area.contains(mdi->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(mdi->frameGeometry().x()).arg(mdi->frameGeometry().y())
                                    .arg(mdi->frameGeometry().width()).arg(mdi->frameGeometry().height())));
        // The frame's top, title bar included, must meet the top of the free area, not just the
        // window's inside.
        QCOMPARE(mdi->frameGeometry().top(), area.top());

        // Maximised and restored again by the user: still on the screen.
        mdi->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(mdi->isMaximized());
        mdi->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!mdi->isMaximized());
        // Placed wider than the free area and hanging off its left side; the toolbar must bring
        // the frame back inside.
        mdi->setGeometry(QRect(QPoint(area.left() - 40, area.top()), QSize(area.width() + 100, mdi->height())));
        QTRY_VERIFY(area.contains(mdi->frameGeometry()));
    }

    void verticalByDefault()
    {
        QVERIFY(showToolbar());
        mdi->showNormal();
        QTRY_VERIFY(!mdi->isMaximized());
        const QRect designed = mdi->launcher(5)->geometry();
        activate();
        QCOMPARE(mdi->launcher(5)->geometry(), designed);
        // Launcher 5 keeps its designed place, 1440 by 6120 twips.
        QCOMPARE(designed.topLeft(), QPoint(TwipsToPixelsX(1440, mdi.get()), TwipsToPixelsY(6120, mdi.get())));
    }

    void panelPictureCentredOrStretched()
    {
        QVERIFY(showToolbar());
        mdi->showNormal();
        QTRY_VERIFY(!mdi->isMaximized());
        auto *panel = qobject_cast<QWidget *>(FindControl(mdi.get(), QStringLiteral("Picture2")));
        auto *picture = qobject_cast<QLabel *>(FindControl(mdi.get(), QStringLiteral("Image12")));
        const QSize natural = picture->pixmap().size();
        // The panel starts 2875 twips from the window's left edge and fills the rest of the width.
        const int offset = TwipsToPixelsX(2875, mdi.get());

        // The panel is 101 pixels wider and 40 taller than the picture. The picture is centred at
        // (50, 20), each margin halved and rounded down.
        mdi->resize(offset + natural.width() + 101, natural.height() + 40);
        QTRY_COMPARE(panel->width(), natural.width() + 101);
        QCOMPARE(panel->x(), offset);
        QCOMPARE(picture->geometry(), QRect(50, 20, natural.width(), natural.height()));

        // Narrower than the picture, the panel stretches it to fill the panel.
        mdi->resize(offset + natural.width() - 10, natural.height() + 40);
        QTRY_COMPARE(panel->width(), natural.width() - 10);
        QCOMPARE(picture->geometry(), QRect(QPoint(0, 0), panel->size()));
    }

    void exitQuestionNoKeepsEverything()
    {
        QVERIFY(showToolbar());
        msgs->answerButton(QMessageBox::No);
        // close returns false when the question is answered No.
        QVERIFY(!mdi->close());
        QVERIFY(mdi->isVisible());
        QCOMPARE(msgs->seen.size(), 1);
        QCOMPARE(msgs->seen.first().text, QStringLiteral("Do you want to close Vellumo?"));
        QCOMPARE(msgs->seen.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(msgs->seen.first().title, QStringLiteral("Vellumo"));
        QCOMPARE(msgs->seen.first().icon, QMessageBox::NoIcon);
        // Both database connections stay open after a No.
        QVERIFY(MainConnection().isOpen());
        QVERIFY(ImageConnection().isOpen());
    }

    void exitQuestionNamesAChequeStillWaiting()
    {
        QVERIFY(showToolbar());
        WaitingPrint w;
        // A waiting print on live hold 91 makes the question name that cheque before asking.
        w.key = 7;
        w.numberText = QStringLiteral("003100");
        w.party = QStringLiteral("Harbour Supplies");
        w.amount = Amount::fromText(QStringLiteral("750.00"), 2).value();
        AddLiveHold(91);
        SetLiveHoldWaiting(91, w);
        msgs->answerButton(QMessageBox::No);
        QVERIFY(!mdi->close());
        // Removed straight after close so the hold does not reach later tests.
        RemoveLiveHold(91);
        QCOMPARE(msgs->seen.size(), 1);
        const QString text = msgs->seen.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Cheque 003100 to Harbour Supplies, 750.00 was sent to the printer")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("the other workstations")));
        QVERIFY(text.endsWith(QStringLiteral("Do you want to close Vellumo?")));
        QVERIFY(mdi->isVisible());
    }

    void exitQuestionYesEndsTheProgram()
    {
        QVERIFY(showToolbar());
        msgs->answerButton(QMessageBox::Yes);
        bool ended = false;
        try {
            // Yes ends the program, which the throwing end handler turns into ProgramEnded
            // carrying the exit code.
            mdi->close();
        } catch (const ProgramEnded &e) {
            ended = e.code == 0;
        }
        QVERIFY(ended);
        // Both connections are closed by the time the program ends.
        QVERIFY(!MainConnection().isOpen());
        QVERIFY(!ImageConnection().isOpen());
    }

    void openedByNameOnce()
    {
        // OpenToolbarWindow keeps a single toolbar. Opening it again by name returns the same one
        // and shows it maximised, and once it is deleted the next open builds a new one.
        RegisterFormOpener(QStringLiteral("frmMdi"), OpenToolbarWindow);
        QWidget *first = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(qobject_cast<frmMdi *>(first));
        QVERIFY(!first->isVisible());
        QWidget *again = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Modeless);
        QCOMPARE(again, first);
        QVERIFY(again->isVisible());
        QVERIFY(again->isMaximized());
        delete first;
        QWidget *fresh = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(fresh);
        delete fresh;
    }
};

QTEST_MAIN(tst_FrmMdi)
#include "tst_frmmdi.moc"
