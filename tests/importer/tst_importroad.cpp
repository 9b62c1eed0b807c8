// The import windows driven as an Admin drives them on a fresh database:
// Upgrade Data, Connect to an older file, Copy Data and the rows in the
// register window; an old design published into the template library through
// the hidden gate, applied to an account from the template window, and a
// cheque of that account printed at the template's places. A User reaches
// none of it.
#include "base/keyring.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/timers.h"
#include "cheque/chequemenu.h"
#include "cheque/frmMain.h"
#include "importer/frmUpgrade.h"
#include "chequescreen.h"
#include "office.h"
#include "oldfixture.h"
#include "otherprocess.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "storage/accounts.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/oldframes.h"
#include "storage/templatelibrary.h"
#include "wholeprogram.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QtTest>

namespace {

// Picks the entry whose text matches exactly (findText's default is an exact, case-sensitive
// match) and then emits activated by hand. setCurrentIndex emits only currentIndexChanged, not the
// activated signal Qt sends for a user's own pick, so the form's reactions to a choice run as if
// the user had made it. A missing entry fails the check and names the text.
void choose(QComboBox *combo, const QString &text)
{
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// Finds the named push button inside w through control and sends it a real left click through
// QTest. The press and release are delivered before this returns, so whatever the button's clicked
// signal starts has run by then.
void click(QWidget *w, const char *name)
{
    QTest::mouseClick(control<QPushButton>(w, name), Qt::LeftButton);
}

// Scans every cell row by row, including any fixed header row, and stops at the first exact text
// match. A grid with no rows or no columns gives false.
bool gridHolds(FlexGrid *g, const QString &text)
{
    for (int r = 0; r < g->rows(); ++r)
        for (int c = 0; c < g->cols(); ++c)
            if (g->textMatrix(r, c) == text)
                return true;
    return false;
}

// True only when the file opens for writing, which truncates any earlier content, and the whole
// array is written in one call. A short write counts as failure. The file is closed when out
// leaves scope.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened.
// Comparing two digests shows whether the old file's bytes changed between them.
QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Closes each visible top-level window, then carries out pending deleteLater calls at once.
// Without that flush, windows deleted on close would linger until the event loop ran, and
// cleanup's checks that no form is still loaded could see them.
void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A design laid out as a bank's form would be (twips), old positions 1..40.
QVariantList formDesign()
{
    // Values are positional. The first pair is the cheque's size, and each following group of four
    // ends with a field's left and top in twips. templateRoad relies on this: payee left 900 and
    // top 1100, date left 6600 and top 400. Divided by 20 into points, the payee should print 285
    // pt left of the date and 35 pt apart vertically.
    QVariantList v{9000.0, 4000.0,                 // cheque
                   1500.0, 300.0, 600.0, 3300.0,   // reference
                   1800.0, 330.0, 6600.0, 400.0,   // date
                   6000.0, 330.0, 900.0, 1100.0,   // payee
                   7000.0, 330.0, 900.0, 1600.0,   // words 1
                   1800.0, 330.0, 6600.0, 2300.0,  // amount
                   QStringLiteral("No"),
                   7000.0, 330.0, 900.0, 1950.0,   // words 2
                   qint64(10), qint64(10), qint64(10), qint64(10), qint64(10),
                   QStringLiteral("000100"), 300.0, 300.0,
                   200.0, 200.0, 200.0, 200.0, QStringLiteral("FORM BANK")};
    return v;
}

} // namespace

// Each test row runs against a new office database built in init and removed in cleanup. messages
// stands in for every message box, recording what was asked and giving the scripted answer, so no
// dialog ever waits on a person.
class tst_ImportRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Rebuilt for each row in init so that recorded texts and counts start empty. copyDataRoad
    // replaces it halfway through and creates a new one.
    std::unique_ptr<MessageRecorder> messages;
    // Key of the fresh company. MakeFreshOffice's result must be positive or init fails.
    int company = 0;

private slots:
    // Runs once before the first test, not once per row.
    void initTestCase() { PrepareProgramRoads(); }
    void cleanupTestCase() { ResetPasswordStore(); }

    // Runs before every test and every data row. The printer setting is given a name no installed
    // printer carries, and the orientation key is written under its name as it stands. This way
    // every row starts from the same stored settings.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        company = MakeFreshOffice(*env);
        QVERIFY(company > 0);
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        // Created last, once the database and settings exist.
        messages = std::make_unique<MessageRecorder>();
    }
    // Undoes init in reverse order. Windows are closed first, while the database they use still
    // exists. Then the print hook is cleared, the recorder dropped and the template library closed
    // before the environment goes. The last steps check that none of the four forms is still
    // loaded and that no window remains.
    void cleanup()
    {
        closeAll();
        SetPrintTargetHook({});
        messages.reset();
        CloseTemplateLibrary();
        env.reset();
        // Checked one name at a time, so a failure names the form still loaded.
        for (const char *name : {"frmUpgrade", "frmAutoFormat", "frmPSeries", "frmRep"})
            QVERIFY2(!LoadedForm(name), name);
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    // Upgrade Data → Connect → a design → an account → Copy Data → the
    // rows in the register window; the old file is left as it was.
    void copyDataRoad()
    {
        // value() unwraps the insert's result into the new account key. The account is shown in
        // the windows as "NBD-1001", bank code then number.
        const qint32 account = InsertAccount(AccountEntry{company, QStringLiteral("NBD"), QStringLiteral("Bank"),
                                                          QStringLiteral("1001"), true},
                                             1).value();
        QVERIFY(account > 0);
        const QString oldFile = env->path(QStringLiteral("older.mdb"));
        {
            OldStandIn old(oldFile);
            QVERIFY(old.addDesign(QStringLiteral("Gulf's Bank"), OldStandIn::sampleDesign()));
            // The first old cheque has a three-decimal amount and cheque number 41. The second has
            // neither a reference nor a number (null QVariants). Both carry the second date,
            // 2003-04-07, which the register lookup below uses.
            QVERIFY(old.addCheque(QStringLiteral("O'Brien Trading"), QStringLiteral("2003-04-05"), QStringLiteral("2003-04-07"),
                                  QStringLiteral("250.125"), QStringLiteral("Gulf's Bank"), QStringLiteral("r1"), 41));
            QVERIFY(old.addCheque(QStringLiteral("Harbour Supplies"), QStringLiteral("2003-04-05"), QStringLiteral("2003-04-07"),
                                  QStringLiteral("99.5"), QStringLiteral("Gulf's Bank"), QVariant(), QVariant()));
            QVERIFY2(old.ok(), qPrintable(old.lastError()));
        }
        const QByteArray before = digest(oldFile);

        // A null screen means the login window refused. The recorded message texts are joined into
        // the failure so the reason shows.
        frmMain *screen = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY2(screen, qPrintable(messages->texts().join('|')));
        QVERIFY(screen->menu()->item("upData")->isEnabled());
        screen->menu()->item("upData")->trigger();
        QPointer<QWidget> w = LoadedForm("frmUpgrade");
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Upgrade."));
        QCOMPARE(control<QLineEdit>(w, "txtPass")->echoMode(), QLineEdit::Password);
        // The design list stays disabled until a Connect succeeds.
        QVERIFY(!control<QComboBox>(w, "cmbBank")->isEnabled());

        // Copy Data before any choice is refused.
        messages->clear();
        // Command4 is Copy Data. Pressed with no design chosen, it gives exactly this one message
        // and nothing else.
        click(w, "Command4");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Please select valid bank")});

        // The path is pasted into its box; Connect says it opened the file.
        auto *path = control<QLineEdit>(w, "txtPath");
        // The path goes in through the clipboard and Ctrl+V, the line edit's own paste path,
        // rather than through setText.
        QGuiApplication::clipboard()->setText(oldFile);
        path->setFocus();
        QTest::keyClick(path, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(path->text(), oldFile);
        messages->clear();
        click(w, "Command2");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Connected. The old database holds 1 design.")});
        auto *designs = control<QComboBox>(w, "cmbBank");
        QVERIFY(designs->isEnabled());
        // After Connect no design is preselected (-1), so the copy cannot start from an unnoticed
        // default.
        QCOMPARE(designs->currentIndex(), -1);
        choose(designs, QStringLiteral("Gulf's Bank"));
        auto *fg = control<FlexGrid>(w, "FG");
        // Three rows: the header row plus the two old cheques.
        QCOMPARE(fg->rows(), 3);
        // Column 7 shows the old amount as text with all three decimals, before any rounding.
        QCOMPARE(fg->textMatrix(1, 7), QStringLiteral("250.125"));
        // Cheque number 41 is shown padded to six digits, so "000041".
        QCOMPARE(fg->textMatrix(1, 6), QStringLiteral("000041"));
        choose(control<QComboBox>(w, "cmbBank1"), QStringLiteral("NBD-1001"));

        // The progress window is gone by the time the result shows.
        QList<MessageRequest> seen;
        QList<int> progressWindows;
        // Every request is recorded and answered Yes. At the moment of each request the lambda
        // also counts the QProgressDialog children of the window, which is how the test learns
        // whether progress is still showing when the result appears.
        SetMessageAnswerer([&](const MessageRequest &r) {
            seen << r;
            progressWindows << int(w->findChildren<QProgressDialog *>().size());
            return MessageAnswer{QMessageBox::Yes};
        });
        // Both the confirmation and the result message come within this one click.
        click(w, "Command4");
        messages.reset();
        messages = std::make_unique<MessageRecorder>(); // answers again from here on
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].text, QStringLiteral("Do you want to copy "));
        QVERIFY2(seen[1].text.startsWith(QStringLiteral("2 cheques copied.")), qPrintable(seen[1].text));
        // 250.125 goes into the account of cents as 250.13, and the result says so.
        QVERIFY2(seen[1].text.contains(QStringLiteral("1 rows had an amount of more than 2 decimals; it was rounded to 2.")),
                 qPrintable(seen[1].text));
        // QCOMPARE on doubles is a fuzzy compare. 250.125 stored in an account of cents becomes
        // 250.13.
        QCOMPARE(RunSql(QStringLiteral("SELECT amt FROM tblChequeDet WHERE party = ?"), {QStringLiteral("O'Brien Trading")})
                     .scalar()
                     .toDouble(),
                 250.13);
        // The last count was taken when the result was shown. Zero means no progress dialog child
        // was left under the window by then.
        QCOMPARE(progressWindows.last(), 0);
        // The account chosen again lists the copied rows.
        choose(control<QComboBox>(w, "cmbBank1"), QStringLiteral("NBD-1001"));
        QVERIFY(gridHolds(control<FlexGrid>(w, "FG1"), QStringLiteral("O'Brien Trading")));
        // Two decimals there, the half rounded away from zero.
        QVERIFY(gridHolds(control<FlexGrid>(w, "FG1"), QStringLiteral("250.13")));

        // The register window's day list of the cheque date shows them.
        screen->menu()->item("rpt")->trigger();
        QPointer<QWidget> rep = LoadedForm("frmRep");
        QVERIFY(rep && rep->isVisible());
        QTabBar *bar = control<QTabWidget>(rep, "FrameTab1")->tabBar();
        // Clicks the centre of the first tab so the tab bar switches the page as a mouse would.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        // 7 April 2003 is the date column both old cheques were given as cdate. The day list must
        // show both, including the one without a number.
        control<QDateEdit>(rep, "dt")->setDate(QDate(2003, 4, 7));
        choose(control<QComboBox>(rep, "Combo2"), QStringLiteral("NBD-1001"));
        click(rep, "cmd1");
        auto *repGrid = control<FlexGrid>(rep, "FG");
        QVERIFY(gridHolds(repGrid, QStringLiteral("O'Brien Trading")));
        QVERIFY(gridHolds(repGrid, QStringLiteral("Harbour Supplies")));
        // The old file's bytes are unchanged after connecting, reading and copying.
        QCOMPARE(digest(oldFile), before);
    }

    // Old cheques whose numbers the account already issued are named in the
    // one question Copy Data asks (received cheques and rows already there
    // are not): Yes copies them too, No copies the others, Cancel nothing.
    void copyDataNamesHeldNumbers_data()
    {
        // Each row gives the button pressed on the question, the old cheque numbers expected in
        // the account afterwards, and the start of the result message. An empty summary means no
        // result message.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("copiedNumbers");
        QTest::addColumn<QString>("summary");
        // Yes copies 101, 102, 104 and 105. 103 is left out because the register already holds it,
        // which gives "1 left out". With No, 101 and 102 are dropped as well, so three are left
        // out and 104 and 105 are copied.
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QList<int>{101, 102, 104, 105}
                             << QStringLiteral("4 cheques copied.\n1 left out.");
        QTest::newRow("No") << int(QMessageBox::No) << QList<int>{104, 105}
                            << QStringLiteral("2 cheques copied.\n3 left out.");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QList<int>{} << QString();
    }
    void copyDataNamesHeldNumbers()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, copiedNumbers);
        QFETCH(QString, summary);
        const qint32 account = InsertAccount(AccountEntry{company, QStringLiteral("NBD"), QStringLiteral("Bank"),
                                                          QStringLiteral("1001"), true},
                                             1).value();
        // Writes a register row straight into tblChequeDet as a printed cheque of the account and
        // returns whether the insert succeeded. received goes into amtRec.
        auto held = [&](int cno, const QString &party, const QString &cdate, double amt, double received = 0) {
            return InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                              {QStringLiteral("compAutokey"), company},
                                                              {QStringLiteral("party"), party},
                                                              {QStringLiteral("cdate"), cdate},
                                                              {QStringLiteral("amt"), amt},
                                                              {QStringLiteral("amtRec"), received},
                                                              {QStringLiteral("cno"), cno},
                                                              {QStringLiteral("status"), QStringLiteral("Printed")}})
                .ok;
        };
        QVERIFY(held(101, QStringLiteral("Marina Stores"), QStringLiteral("2026-01-10"), 50));
        QVERIFY(held(102, QStringLiteral("Quay Traders"), QStringLiteral("2026-01-11"), 60));
        // Same payee, cheque date and amount as old cheque 103. That makes it a row already
        // copied, not a number clash, so it is left out of the question.
        QVERIFY(held(103, QStringLiteral("Harbour Supplies"), QStringLiteral("2003-04-07"), 99.5)); // copied before
        // Amount 0 with 30 received: a received cheque. Its number 104 does not count as issued,
        // so old cheque 104 copies without being asked about.
        QVERIFY(held(104, QStringLiteral("Another Bank's Drawer"), QStringLiteral("2026-01-12"), 0, 30)); // received
        const QString oldFile = env->path(QStringLiteral("older.mdb"));
        {
            OldStandIn old(oldFile);
            QVERIFY(old.addDesign(QStringLiteral("Gulf"), OldStandIn::sampleDesign()));
            // Five old cheques numbered 101 to 105. All share the same dates, amount and design,
            // so only their numbers and payees set them apart.
            const QList<std::pair<QString, int>> cheques{{QStringLiteral("Old One"), 101},
                                                         {QStringLiteral("Old Two"), 102},
                                                         {QStringLiteral("Harbour Supplies"), 103},
                                                         {QStringLiteral("Old Four"), 104},
                                                         {QStringLiteral("Old Five"), 105}};
            for (const auto &[payee, cno] : cheques)
                QVERIFY(old.addCheque(payee, QStringLiteral("2003-04-05"), QStringLiteral("2003-04-07"),
                                      QStringLiteral("99.5"), QStringLiteral("Gulf"), QVariant(), cno));
            QVERIFY2(old.ok(), qPrintable(old.lastError()));
        }
        frmMain *screen = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(screen);
        screen->menu()->item("upData")->trigger();
        QPointer<QWidget> w = LoadedForm("frmUpgrade");
        QVERIFY(w);
        control<QLineEdit>(w, "txtPath")->setText(oldFile);
        click(w, "Command2");
        choose(control<QComboBox>(w, "cmbBank"), QStringLiteral("Gulf"));
        choose(control<QComboBox>(w, "cmbBank1"), QStringLiteral("NBD-1001"));

        messages->clear();
        // Every question from here on is answered with this row's button.
        messages->answerButton(QMessageBox::StandardButton(answer));
        click(w, "Command4");
        const QStringList seen = messages->texts();
        // Only 101 and 102 are named. Each line gives the register's payee, its amount with two
        // decimals and its date as dd-MM-yyyy. Lines are joined by \r\n, with a blank line before
        // the closing question.
        QCOMPARE(seen.value(0),
                 QStringLiteral("2 of these cheques carry numbers that NBD-1001 already issued:\r\n"
                                "000101 to Old One: the register holds cheque 000101 to Marina Stores, 50.00, "
                                "dated 10-01-2026\r\n"
                                "000102 to Old Two: the register holds cheque 000102 to Quay Traders, 60.00, "
                                "dated 11-01-2026\r\n\r\n"
                                "Copy them as well? Yes copies every cheque, No copies the others without them, "
                                "Cancel copies nothing."));
        QCOMPARE(messages->seen.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel leaves only the question. Yes and No add the result message as the second text.
        QCOMPARE(seen.size(), summary.isEmpty() ? 1 : 2);
        if (!summary.isEmpty())
            QVERIFY2(seen.value(1).startsWith(summary), qPrintable(seen.value(1)));
        QList<int> copied;
        // The date filter keeps out the register rows dated 2026, and the payee filter keeps out
        // 103 in both its forms. Only old cheques actually copied remain, in number order.
        for (const SqlRow &r : RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND cdate = "
                                                     "'2003-04-07' AND party <> 'Harbour Supplies' ORDER BY cno"),
                                      {account})
                                   .rows)
            copied << r.at(0).toInt();
        QCOMPARE(copied, copiedNumbers);
    }

    // A real Access file: the wrong password and a file without the old
    // program's tables both give the connection message.
    void connectToAccessFiles()
    {
        // Skips the test when the sample Access file is not available; otherwise jet4 holds its
        // path.
        OLD_FIXTURE_OR_SKIP(jet4, "Monitor.mdb");
        // Sets an Admin session directly instead of going through the login window.
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        QWidget *w = OpenForm(QStringLiteral("frmUpgrade"), nullptr, FormShow::Modeless);
        QVERIFY(w);
        control<QLineEdit>(w, "txtPath")->setText(jet4);
        control<QLineEdit>(w, "txtPass")->setText(QStringLiteral("kivor507")); // not this file's: it has none
        click(w, "Command2");
        QCOMPARE(messages->seen.size(), 1);
        // One message. It starts with the database error text and says the file has no password,
        // so a password given for a file without one counts as a failed connection.
        QVERIFY(messages->seen[0].text.startsWith(QStringLiteral("Database Error \r\nPlease check the database path")));
        QVERIFY(messages->seen[0].text.contains(QStringLiteral("has no password")));
        QVERIFY(!control<QComboBox>(w, "cmbBank")->isEnabled());
        messages->clear();
        control<QLineEdit>(w, "txtPass")->clear();
        click(w, "Command2");
        QCOMPARE(messages->seen.size(), 1);
        // Without a password the file opens, but it lacks the old program's tables. The message
        // names the missing "details" table, and the design list is enabled yet empty.
        QVERIFY(messages->seen[0].text.contains(QStringLiteral("\"details\"")));
        QVERIFY(control<QComboBox>(w, "cmbBank")->isEnabled());
        QCOMPARE(control<QComboBox>(w, "cmbBank")->count(), 0);
    }

    // The real file dialog shown the data folder, where a second name of the
    // database in use waits as an old database: Connect refuses it by name
    // before anything reads it; the program keeps its locks and another
    // program saving beside it loses nothing.
    void liveDatabaseUnderAnotherNameRefused()
    {
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        // Gives the company an account, so SharingKept has register data whose loss it can detect.
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        // Creates old.mdb as a second name of the database in use and returns its path. An empty
        // result means it could not be made.
        const QString link = SecondNameOfDatabase(QStringLiteral("old.mdb"));
        QVERIFY(!link.isEmpty());
        QWidget *w = OpenForm(QStringLiteral("frmUpgrade"), nullptr, FormShow::Modeless);
        QVERIFY(w);
        {
            // Answers the real file dialog that Command1 opens with this folder and file name.
            // answered shows the dialog was seen and answered. The scope ends the helper before
            // the next check.
            FileDialogUser user(env->folder(), QStringLiteral("old.mdb"));
            click(w, "Command1");
            QVERIFY(user.answered);
        }
        QCOMPARE(control<QLineEdit>(w, "txtPath")->text(), link);
        click(w, "Command2");
        QCOMPARE(messages->seen.size(), 1);
        // The refusal quotes the path as chosen, not the database it leads to.
        QVERIFY2(messages->seen[0].text.contains(link), qPrintable(messages->seen[0].text));
        // A refused file leaves no open connection behind.
        QVERIFY(!frmUpgrade::connection());
        // Empty when the program still holds its locks and the other program's saves were kept;
        // otherwise it describes what went wrong.
        const QString kept = SharingKept(env->folder(), account, company);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }

    // A reading that takes longer than its time is named so (the file may
    // be damaged or very large) and offered again with four times the time:
    // No leaves the window unconnected, Yes reads the file again and lists
    // its designs. The reader here waits without end the first time only,
    // as a slow share would.
    void slowFileIsOfferedMoreTime_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void slowFileIsOfferedMoreTime()
    {
        QFETCH(bool, again);
        // The directory and everything in it are removed when dir leaves scope.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An Access header without a password, and the reader's frames of
        // one table "details" holding the design "Gulf".
        const QString file = dir.filePath(QStringLiteral("slow.mdb"));
        QVERIFY(WriteBareAccessFile(file));
        QByteArray frames;
        // Each text is a four-byte length in host byte order, then the bytes. The frames read:
        // table "details", one column "name", one row holding the text "Gulf", end of table, end
        // of stream.
        auto text = [&frames](const QByteArray &t) {
            const quint32 n = quint32(t.size());
            frames.append(reinterpret_cast<const char *>(&n), sizeof n);
            frames.append(t);
        };
        frames.append(char(oldframes::Table));
        text("details");
        frames.append(char(oldframes::Columns));
        const quint32 one = 1;
        frames.append(reinterpret_cast<const char *>(&one), sizeof one);
        text("name");
        frames.append(char(oldframes::Row));
        frames.append(char(oldframes::Text));
        text("Gulf");
        frames.append(char(oldframes::TableEnd));
        frames.append(char(oldframes::End));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("frames")), frames));
        // The first run finds no marker, creates it and sleeps for 60 s, so that read overruns its
        // limit. Every later run finds the marker and prints the frames at once.
        const ReaderScript reader(dir.filePath(QStringLiteral("reader")),
                                  QStringLiteral("if [ -e '%1/once' ]; then exec cat '%1/frames'; fi\n"
                                                 "touch '%1/once'\n"
                                                 "exec sleep 60")
                                      .arg(dir.path()));
        QVERIFY(reader.ok());
        // Puts the default reader limits back even when a failed check returns from the test
        // early.
        const auto restore = qScopeGuard([] { frmUpgrade::setReaderLimits({}); });
        OldReaderLimits limits;
        // The question offers four times this limit: 300 ms becomes 0.3 s in the text and 1.2 s
        // for the second try.
        limits.milliseconds = 300;
        frmUpgrade::setReaderLimits(limits);

        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        QWidget *w = OpenForm(QStringLiteral("frmUpgrade"), nullptr, FormShow::Modeless);
        QVERIFY(w);
        control<QLineEdit>(w, "txtPath")->setText(file);
        control<QLineEdit>(w, "txtPass")->clear();
        messages->clear();
        messages->answerButton(again ? QMessageBox::Yes : QMessageBox::No);
        click(w, "Command2");
        const QStringList seen = messages->texts();
        QCOMPARE(seen.value(0), QStringLiteral("Reading the file \"slow.mdb\" took longer than 0.3 s; the file may be "
                                               "damaged or very large.\r\n\r\nRead it again, allowing up to 1.2 s?"));
        // Only Yes and No are offered here, with no Cancel.
        QCOMPARE(messages->seen.first().buttons, QMessageBox::Yes | QMessageBox::No);
        auto *designs = control<QComboBox>(w, "cmbBank");
        if (again) {
            // After Yes, the second read gets the frames and the only further message is the
            // connected one.
            QCOMPARE(seen.mid(1), QStringList{QStringLiteral("Connected. The old database holds 1 design.")});
            QVERIFY(designs->isEnabled());
            QCOMPARE(designs->itemText(0), QStringLiteral("Gulf"));
        } else {
            QCOMPARE(seen.size(), 1); // said once, in the question
            QVERIFY(!designs->isEnabled());
            QVERIFY(!frmUpgrade::connection());
        }
    }

    // An old design published through the gate, applied from the template
    // window, and a cheque printed at the template's places.
    void templateRoad()
    {
        // pdftotext is what reads the words and their positions back out of the printed PDF.
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const qint32 account = InsertAccount(AccountEntry{company, QStringLiteral("GULF"), QStringLiteral("Gulf Bank"),
                                                          QStringLiteral("5521"), true},
                                             1).value();
        const QString oldFile = env->path(QStringLiteral("older.mdb"));
        {
            OldStandIn old(oldFile, 41, 12);
            QVERIFY(old.addDesign(QStringLiteral("Form"), formDesign()));
            // The date format given here, dd-MM-yyyy, is why the printed date is looked for as
            // "05-03-2027" further down.
            QVERIFY(old.addSettings(QStringLiteral("Form"), {"Arial", "Normal", "", "dd-MM-yyyy", "", "Cents", "No", "Left",
                                                             "E", "100", ""}));
            QVERIFY2(old.ok(), qPrintable(old.lastError()));
        }
        // The library and its printer series, which come from outside the program.
        QVERIFY(OpenTemplateLibrary().ok());
        // Adds the printer series that both the publisher and the template window list, with the
        // description the template window shows.
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPrinter (series, descr) VALUES ('Laser A4', 'Sheet-fed lasers')"), {},
                       TemplateLibraryConnection())
                    .ok);
        QTemporaryDir out;
        QStringList copies;
        // Prints are redirected into files in out, and each file's path is appended to copies.
        fixture::PrintIntoFolder(out.path(), &copies, QStringLiteral("cheque"));

        frmMain *screen = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(screen);
        screen->menu()->item("upData")->trigger();
        QPointer<QWidget> w = LoadedForm("frmUpgrade");
        QVERIFY(w);
        // The gate asks for a database first, then the code; a wrong one does nothing.
        QWidget *gate = control<QLabel>(w, "Label3");
        // The gate is the Label3 caption. (1, 1) is a point inside it.
        QTest::mouseClick(gate, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("First select the database ")});
        control<QLineEdit>(w, "txtPath")->setText(oldFile);
        messages->clear();
        // The code in upper case counts as wrong. No publisher opens, and the lower-case code is
        // not stored in the libraryCode setting.
        messages->answerText(QStringLiteral("TROBELIM"));
        QTest::mouseClick(gate, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!LoadedForm("frmAutoFormat"));
        QVERIFY(!ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("libraryCode"))
                     .contains(QStringLiteral("trobelim")));
        // Opened by name, the publisher asks for the code too, in a masked box.
        messages->clear();
        messages->answerText(QStringLiteral("wrong"));
        // Opening the publisher by name asks for the code once, in a masked box. A wrong answer
        // gives a null widget and leaves no form loaded.
        QVERIFY(!OpenForm(QStringLiteral("frmAutoFormat"), nullptr, FormShow::Modeless));
        QVERIFY(!LoadedForm("frmAutoFormat"));
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY(messages->seen.first().secret);
        messages->answerText(QStringLiteral("trobelim"));
        QTest::mouseClick(gate, Qt::LeftButton, {}, QPoint(1, 1));
        QPointer<QWidget> publisher = LoadedForm("frmAutoFormat");
        QVERIFY(publisher && publisher->isVisible());
        QCOMPARE(publisher->windowTitle(), QStringLiteral("Copy to Server"));

        choose(control<QComboBox>(publisher, "cmbBank"), QStringLiteral("Form"));
        choose(control<QComboBox>(publisher, "lstP"), QStringLiteral("Laser A4"));
        // The name is typed into the editable combo. The check further down shows the library
        // lists the one template under the name in capitals.
        control<QComboBox>(publisher, "cmbPBank")->setEditText(QStringLiteral("Form Bank"));
        messages->clear();
        click(publisher, "Command1");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Design Copied Successfully ")});
        messages->clear();
        click(publisher, "Command1"); // the same name again replaces it
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Design Updated Successfully ")});
        // Publishing twice under one name leaves exactly one template in the library.
        QCOMPARE(LibraryTemplateNames().value(), QStringList{QStringLiteral("FORM BANK")});
        click(publisher, "Command2");
        click(w, "Command3");

        // The hidden item opens the template window.
        screen->menu()->item("chkAutoformat")->trigger();
        QPointer<QWidget> ps = LoadedForm("frmPSeries");
        QVERIFY(ps && ps->isVisible());
        choose(control<QComboBox>(ps, "lstP"), QStringLiteral("Laser A4"));
        QCOMPARE(control<QLabel>(ps, "lblDesc")->text(), QStringLiteral("Sheet-fed lasers"));
        messages->clear();
        click(ps, "Command1");
        // Applying with neither a template nor an account chosen is refused with this message and
        // changes nothing.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Select Bank name and a cheque matching format")});
        choose(control<QComboBox>(ps, "cmbChk"), QStringLiteral("FORM BANK"));
        choose(control<QComboBox>(ps, "cmbBank"), QStringLiteral("GULF-5521"));
        messages->clear();
        click(ps, "Command1");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Updated Successfully")});
        click(ps, "Command2"); // the cheque screen's Bank menu now lists the account
        // Carries out the window's deferred deletion, so the QPointer is null if the window was
        // destroyed on close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ps);
        QVERIFY(screen->menu()->bankname(2));

        // A cheque of the account, printed.
        screen->menu()->bankname(2)->trigger();
        // Choosing the menu entry shows the account's bank code and number and makes it the
        // screen's current account.
        QCOMPARE(screen->Label6()->text(), QStringLiteral("GULF-5521"));
        QCOMPARE(screen->MBankauto, account);
        screen->Combo1()->setEditText(QStringLiteral("Harbour Supplies"));
        screen->dt()->setDate(QDate(2027, 3, 5));
        screen->Text1()->setText(QStringLiteral("1234.50"));
        click(screen, "Command1");
        // Command2 leads to the preview window that is checked next.
        click(screen, "Command2");
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        // Any question asked after printing is answered No.
        messages->answerButton(QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(copies.size(), 1);
        const PdfText pdf = ReadPdfWords(copies.first());
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        const PdfWord *payee = pdf.find(QStringLiteral("Harbour"));
        const PdfWord *date = pdf.find(QStringLiteral("05-03-2027"));
        QVERIFY2(payee && date, qPrintable(pdf.texts().join(' ')));
        // Where the template put them, relative to each other (twips / 20 = points).
        QVERIFY2(qAbs((payee->box.left() - date->box.left()) - (900.0 - 6600.0) / 20) < 1.0,
                 qPrintable(QString::number(payee->box.left() - date->box.left())));
        QVERIFY2(qAbs((payee->box.top() - date->box.top()) - (1100.0 - 400.0) / 20) < 1.0,
                 qPrintable(QString::number(payee->box.top() - date->box.top())));
    }

    // The upgrade window shows its captions whole and every dot of the
    // preset password.
    void captionsShowWhole()
    {
        // An eight-character password preset in the settings, which the window fills in when it
        // opens.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("dbPassword"),
                     QStringLiteral("kivor507"));
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        QWidget *w = OpenForm(QStringLiteral("frmUpgrade"), nullptr, FormShow::Modeless);
        QVERIFY(w);
        // Each visible, non-empty caption must fit its text within the label's contents width.
        for (const QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width(), qPrintable(l->text()));
        auto *pass = control<QLineEdit>(w, "txtPass");
        QCOMPARE(pass->text().size(), 8);
        QStyleOptionFrame option;
        option.initFrom(pass);
        option.lineWidth = pass->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, pass);
        // The edit's text area as the style lays it out, less 4 pixels held back for the inner
        // margins at both sides.
        const int room = pass->style()->subElementRect(QStyle::SE_LineEditContents, &option, pass).width() - 4;
        // The style's own masking character, so the width measured is that of the dots actually
        // drawn.
        const QChar dot(pass->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, pass));
        QVERIFY2(pass->fontMetrics().horizontalAdvance(QString(8, dot)) <= room,
                 qPrintable(QStringLiteral("%1 > %2").arg(pass->fontMetrics().horizontalAdvance(QString(8, dot))).arg(room)));
        // Nothing overlaps: the captions and the boxes they name, the password and Connect.
        auto *newCaption = control<QLabel>(w, "Label2", 2);
        QVERIFY(newCaption->geometry().right() < control<QComboBox>(w, "cmbBank1")->geometry().left());
        // The box's geometry is shifted by its parent's position before being compared with
        // Connect's rectangle, so both are compared in the same coordinates.
        QVERIFY(!pass->geometry().translated(pass->parentWidget()->pos()).intersects(control<QPushButton>(w, "Command2")->geometry()));
        // Close is the cancel button: Esc closes the window.
        QPointer<QWidget> open = w;
        w->activateWindow();
        // Esc reaches the window only once it is active; the wait makes sure it is.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Escape);
        // QTRY_VERIFY keeps polling until the check passes or times out. The QPointer covers the
        // window being deleted rather than just hidden.
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // A User opens none of the three windows, by menu or by name, and an
    // upgrade window left open refuses a User's clicks and its gate.
    void userReachesNothing()
    {
        // Role "User", the non-admin session.
        SetSession({company, 2, QStringLiteral("CLERK"), QStringLiteral("User")});
        for (const char *name : {"frmUpgrade", "frmAutoFormat", "frmPSeries"}) {
            messages->clear();
            // Opening by name must return null for each of the three forms and leave none loaded.
            QVERIFY(!OpenForm(QLatin1String(name), nullptr, FormShow::Modeless));
            QVERIFY(!LoadedForm(name));
        }
        // An Admin opens the window, and then the session switches to a User while it stays open.
        // This checks that each click and the gate test the session at the time of the click.
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        QWidget *w = OpenForm(QStringLiteral("frmUpgrade"), nullptr, FormShow::Modeless);
        QVERIFY(w);
        control<QLineEdit>(w, "txtPath")->setText(env->path(QStringLiteral("any.mdb")));
        SetSession({company, 2, QStringLiteral("CLERK"), QStringLiteral("User")});
        messages->clear();
        // Connect, Copy Data and the two other buttons each end with the denial as the latest
        // message.
        for (const char *button : {"Command2", "Command4", "Command5", "Command6"}) {
            click(w, button);
            QCOMPARE(messages->texts().last(), QStringLiteral("Access denied  "));
        }
        // Even the right code given at the gate opens no publisher for a User.
        messages->answerText(QStringLiteral("trobelim"));
        QTest::mouseClick(control<QLabel>(w, "Label3"), Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!LoadedForm("frmAutoFormat"));
    }
};

// Creates the application object and runs each private slot, once per data row where there are
// rows.
QTEST_MAIN(tst_ImportRoad)
#include "tst_importroad.moc"
