// The register window driven as a user drives it, on one fixture register:
// each tab's rows, brought-forward and total rows cell for cell, three
// decimals, Find, the selection marks, the reminder's refusals, the user-type
// rules, Delete, the dialogs and vouchers it opens by name (stand-ins that
// record each opening, and the real cheque dialogs on their road), the reprint of
// marked rows to PDF, the export read back, and the road of a new user from
// a printed cheque to the register.
#include "base/valuecodec.h"
#include "chequescreen.h"
#include <QDirIterator>
#include "wholeprogram.h"
#include "office.h"
#include "sqltrace.h"
#include "xlsxreader.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "otherprocess.h"
#include "ownqueue.h"
#include "ownerlock.h"
#include "storage/batches.h"
#include "storage/cheques.h"
#include "storage/database.h"
#include "storage/payees.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "printing/jobprint.h"
#include "printing/printgate.h"
#include "printing/spooler.h"
#include "printing/spoolrequest.h"
#include "register/frmAdj.h"
#include "register/frmContract.h"
#include "register/frmRecieve.h"
#include "register/frmRep.h"
#include "base/keyring.h"
#include "base/timers.h"
#include "shell/frmLogin.h"
#include "shell/frmMdi.h"
#include "shell/reminders.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "widgets/language.h"
#include "widgets/theme.h"

#include <QFileInfo>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSysInfo>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cups/cups.h>

#include <algorithm>
#include <limits>
#include <tuple>

namespace rf = fixture::chequebook;

namespace {

const QString RecordQuestion = QStringLiteral("Do you want to Record this Details?      ");
const QColor SumRow(255, 224, 192);
const QColor Marked(0, 0, 255);
const QColor White(255, 255, 255);

// A cell as painted: the colour most of it has, and how far its most
// distant pixel (its text) stands out from that colour.
struct PaintedCell
{
    QColor fill;
    double textContrast = 1.0;
};

PaintedCell painted(const QImage &shot, const QRect &cell)
{
    // The middle band: clear of grid lines and of the highlight's edges.
    const QRect band = cell.adjusted(2, cell.height() / 4, -2, -cell.height() / 4);
    QHash<QRgb, int> counts;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            ++counts[shot.pixel(x, y)];
    PaintedCell look;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            look.fill = QColor(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        look.textContrast = std::max(look.textContrast, ContrastRatio(QColor(it.key()), look.fill));
    return look;
}

// The same colour but for the style's shading of a fill (it lightens a
// selection a little, more or less as the window has the focus or not).
bool nearColour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 40 && qAbs(a.green() - b.green()) <= 40 && qAbs(a.blue() - b.blue()) <= 40;
}

// The spooler's titles of the long list's cheques, numbered past any other suite's.
const QRegularExpression ownJob(QStringLiteral("^Cheque 7\\d{5}$"));

// What a window opened by name was asked for.
struct Opened
{
    QString name;
    QWidget *owner;
    FormShow how;
    QString key;  // the hidden key label when it was shown
    QDate date;   // dts when it was shown
};

} // namespace

class tst_frmRep : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    rf::Register reg;
    QList<Opened> opened;
    std::unique_ptr<QTemporaryDir> out;
    QStringList copies;

    frmRep *openRegister()
    {
        auto *w = qobject_cast<frmRep *>(OpenForm(QStringLiteral("frmRep"), nullptr, FormShow::Modeless));
        if (w && !QTest::qWaitForWindowExposed(w))
            qWarning("register not exposed");
        return w;
    }
    static FlexGrid *grid(frmRep *w) { return control<FlexGrid>(w, "FG"); }
    static QString cell(frmRep *w, int row, int col) { return grid(w)->textMatrix(row, col); }
    static QColor back(frmRep *w, int row, int col)
    {
        const QTableWidgetItem *it = grid(w)->item(row - 1, col);
        return it && it->background().style() != Qt::NoBrush ? it->background().color() : QColor();
    }
    // The register's list readers slowed 300 ms after each wake-up they
    // give (the window's thread not), until the guard returned goes.
    [[nodiscard]] static auto slowedReaders(bool slow = true)
    {
        QThread *windowThread = QThread::currentThread();
        if (slow)
            SetRegisterReaderSignalHook([windowThread] {
                if (QThread::currentThread() != windowThread)
                    QThread::msleep(300);
            });
        return qScopeGuard([] { SetRegisterReaderSignalHook({}); });
    }
    static QStringList rowCells(frmRep *w, int row)
    {
        QStringList cells;
        for (int c = 0; c < 15; ++c)
            cells << cell(w, row, c);
        return cells;
    }
    // The user's pick of a list entry.
    static void choose(QComboBox *combo, const QString &text)
    {
        const int i = combo->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    static void clickTab(frmRep *w, int index)
    {
        QTabBar *bar = control<QTabWidget>(w, "FrameTab1")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    static void clickRow(frmRep *w, int row, int col = 3)
    {
        FlexGrid *g = grid(w);
        QTableWidgetItem *it = g->item(row - 1, col);
        QVERIFY(it);
        g->scrollToItem(it);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(it).center());
    }
    static void click(frmRep *w, const char *button) { QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton); }
    int rowOf(frmRep *w, int key)
    {
        for (int r = 2; r < grid(w)->rows(); ++r)
            if (cell(w, r, 0) == QString::number(key))
                return r;
        return -1;
    }
    QList<int> keysShown(frmRep *w)
    {
        QList<int> keys;
        for (int r = 2; r <= grid(w)->rows() - 3; ++r)
            keys << cell(w, r, 0).toInt();
        return keys;
    }

    // A-1 laid out, on the cheque screen, printed to PDF in the centre of a landscape page.
    void chequeScreenReady()
    {
        fixture::addLayout(reg.a1);
        const QString app = QStringLiteral("Vellumo"), settings = QStringLiteral("Settings");
        WriteSetting(app, settings, QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, settings, QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        WriteSetting(app, settings, QStringLiteral("bankname"), QStringLiteral("A-1"));
    }
    // The register on the Prepared tab: A-1's cheques entered on the fixture's day.
    frmRep *openPreparedOfA1()
    {
        frmRep *w = openRegister();
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
        return w;
    }
    // The user's own print: payee and amount, Words, Print, Enter in the
    // preview, and the answer to the record question.
    void printOnScreen(frmMain *screen, const QString &payee, const QString &amount, QMessageBox::StandardButton record)
    {
        screen->Combo1()->setEditText(payee);
        screen->dt()->setDate(QDate::currentDate());
        screen->Text1()->setText(amount);
        QTest::mouseClick(control<QPushButton>(screen, "Command1"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(screen, "Command2"), Qt::LeftButton);
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        messages->answerButton(record);
        QTest::keyClick(preview, Qt::Key_Return);
    }

    // The row as a print of the program `owner` on the computer `host` holds it.
    static bool holdAsPrinting(int key, const QString &owner, const QString &host)
    {
        return RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ?"), {PrintingStatus(), key}).ok
               && RunSql(QStringLiteral("INSERT INTO tblPrintReserve (CAutokey, prevStatus, reservedOn, host, pid, "
                                        "userAutokey, owner) VALUES (?, 'Prepared', '2026-12-15 09:00:00Z', ?, 1, 1, ?)"),
                         {key, host, owner})
                      .ok;
    }

    void standIn(const QString &name)
    {
        // Stands in for a window another part of the program builds: it
        // carries the hidden label the register fills and records each opening.
        RegisterFormOpener(name, [this, name](QWidget *owner, FormShow how) -> QWidget * {
            auto *d = qobject_cast<QDialog *>(LoadedForm(qPrintable(name)));
            if (!d) {
                d = new QDialog;
                d->setObjectName(name);
                d->setAttribute(Qt::WA_DeleteOnClose);
                for (const char *label : {"lblRef", "Label4"}) {
                    auto *l = new QLabel(d);
                    l->setObjectName(QLatin1String(label));
                }
                auto *dts = new QDateEdit(d);
                dts->setObjectName(QStringLiteral("dts"));
            }
            if (how != FormShow::Hidden)
                opened.append({name, owner, how, d->findChild<QLabel *>(name.startsWith(QLatin1String("frmP"))
                                                                             || name == QLatin1String("frmRV")
                                                                         ? QStringLiteral("lblRef")
                                                                         : QStringLiteral("Label4"))
                                                     ->text(),
                               d->findChild<QDateEdit *>(QStringLiteral("dts"))->date()});
            return d;
        });
    }

private slots:
    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterForms();
        for (const char *name : {"frmPV", "frmRV", "frmAdj", "frmRecieve"})
            standIn(QLatin1String(name));
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        reg = rf::fill(*env);
        SetSession({reg.company, qint32(reg.admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        // The shipped English captions.
        QVERIFY(env->copyShipped(QStringLiteral("LNG/English_lng.ini")));
        QComboBox languages;
        QVERIFY(FillLanguageList(nullptr, &languages));
        LanguageIndex = 0;
        messages = std::make_unique<MessageRecorder>();
        opened.clear();
        copies.clear();
        out = std::make_unique<QTemporaryDir>();
        fixture::PrintIntoFolder(out->path(), &copies);
    }

    void cleanup()
    {
        if (frmRep *w = frmRep::existing())
            w->close();
        for (const char *name : {"frmPV", "frmRV", "frmAdj", "frmRecieve"})
            delete LoadedForm(name);
        // A test that opened the real dialogs leaves their stand-ins behind it.
        for (const char *name : {"frmAdj", "frmRecieve"})
            standIn(QLatin1String(name));
        if (frmPrevew *p = frmPrevew::existing())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture::closeScreens();
        delete frmMdi::existing();
        SetPrintTargetHook({});
        // Process-wide: a failed test must not leave them to the next.
        SetFlexGridLivePages(0);
        SetRegisterPageRows(0);
        ThemeName.clear();
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // Load: the captions of the language file, the lists, Interval first.
    void loads()
    {
        frmRep *w = openRegister();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Cheque Register"));
        auto *tabs = control<QTabWidget>(w, "FrameTab1");
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(tabs->tabText(4), QStringLiteral("Security Cheque"));
        QCOMPARE(cell(w, 0, 7), QStringLiteral("Received"));
        QCOMPARE(cell(w, 0, 13), QStringLiteral("Customer"));
        auto *combo2 = control<QComboBox>(w, "Combo2");
        QCOMPARE(combo2->count(), 3); // All, A-1, K-3: the other company's accounts are not listed
        QCOMPARE(combo2->currentText(), QStringLiteral("A-1")); // A-1 sorts before All
        QCOMPARE(control<QComboBox>(w, "Combo4")->currentText(), QStringLiteral("All"));
        QCOMPARE(control<QComboBox>(w, "pcmbBank")->currentText(), QStringLiteral("A-1"));
        QCOMPARE(control<QComboBox>(w, "cmbStatus")->currentText(), QStringLiteral("All"));
        QCOMPARE(control<QComboBox>(w, "cmbStatus")->itemText(control<QComboBox>(w, "cmbStatus")->count() - 1),
                 QStringLiteral("All"));
        QCOMPARE(control<QComboBox>(w, "cmbStat")->currentText(), QStringLiteral("Prepared"));
        QCOMPARE(control<QDateEdit>(w, "dt2")->date(), QDate::currentDate().addDays(30));
        QCOMPARE(control<QDateEdit>(w, "DTS1")->date(), QDate(2000, 1, 1));
        QCOMPARE(ReportCurrencyFraction, QStringLiteral("100"));
        // Today's interval holds nothing of the fixture: brought forward and total only.
        QCOMPARE(grid(w)->rows(), 4);
        QCOMPARE(cell(w, 1, 3), QStringLiteral("Brought Forward"));
        QCOMPARE(cell(w, 2, 3), QStringLiteral("Total"));
    }

    void tabsCellForCell()
    {
        frmRep *w = openRegister();
        // Day Wise, one account.
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        QCOMPARE(grid(w)->rows(), 6);
        QCOMPARE(rowCells(w, 1), (QStringList{"", "", "", "Brought Forward", "", "", "", "40.50", "100.00", "-59.50", "", "", "",
                                              "", ""}));
        QCOMPARE(rowCells(w, 2), (QStringList{QString::number(reg.harbour), "1", "08-03-2026", "Harbour Supplies", "10-03-2026",
                                              "A-1", "000012", "0.00", "250.00", "-309.50", "OWN-2", "ADMIN", "Prepared",
                                              "Cust X", ""}));
        QCOMPARE(rowCells(w, 3), (QStringList{QString::number(reg.obrien), "2", "08-03-2026", "O'Brien", "10-03-2026", "A-1",
                                              "000013", "0.00", "75.25", "-384.75", "OWN-1", "CLERK", "Printed", "", ""}));
        QCOMPARE(rowCells(w, 4), (QStringList{"", "", "", "Total", "", "", "", "40.50", "425.25", "-384.75", "", "", "", "",
                                              ""}));
        QCOMPARE(rowCells(w, 5), QStringList(15, QString()));
        for (int row : {1, 4}) {
            for (int c = 0; c <= 12; ++c)
                QCOMPARE(back(w, row, c), SumRow);
            QVERIFY(!back(w, row, 13).isValid());
        }

        // Interval: by cheque date, in entry-date order; an owner narrows list and sums.
        clickTab(w, 1);
        control<QDateEdit>(w, "dt1")->setDate(rf::Day);
        control<QDateEdit>(w, "dt2")->setDate(rf::Day.addDays(5));
        QCOMPARE(keysShown(w), (QList<int>{reg.harbour, reg.obrien, reg.k3Day, reg.received, reg.cancelled}));
        QCOMPARE(rowCells(w, 1).mid(7, 3), (QStringList{"40.50", "101.01", "-60.51"}));
        QCOMPARE(rowCells(w, 5).mid(7, 3), (QStringList{"300.00", "0.00", "-98.11"}));
        QCOMPARE(rowCells(w, 7).mid(3, 7), (QStringList{"Total", "", "", "", "340.50", "498.61", "-158.11"}));
        control<QComboBox>(w, "txtRef")->setEditText(QStringLiteral("OWN"));
        click(w, "cmd2");
        QCOMPARE(keysShown(w), (QList<int>{reg.harbour, reg.obrien}));
        QCOMPARE(rowCells(w, 1).mid(7, 3), (QStringList{"0.00", "100.00", "-100.00"}));
        control<QComboBox>(w, "txtRef")->setEditText(QString());
        // The row without an owner counts again in the sums.
        control<QLineEdit>(w, "txtRef2")->setText(QStringLiteral("Cust"));
        click(w, "cmd2");
        QCOMPARE(keysShown(w), QList<int>{reg.harbour});
        QCOMPARE(rowCells(w, 1).mid(7, 3), (QStringList{"40.50", "101.01", "-60.51"}));

        // Prepared: by entry date, ordered by cheque date; marks whitened.
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
        QCOMPARE(keysShown(w), (QList<int>{reg.security, reg.harbour}));
        QCOMPARE(rowCells(w, 1).mid(3, 7), (QStringList{"", "", "", "", "", "", "0.00"}));
        QCOMPARE(back(w, 2, 1), White);
        QCOMPARE(back(w, 1, 1), SumRow);
        QCOMPARE(rowCells(w, 4).mid(7, 3), (QStringList{"0.00", "1249.00", "-1249.00"}));

        // Security cheques.
        clickTab(w, 4);
        QCOMPARE(keysShown(w), QList<int>{reg.security});
        QCOMPARE(cell(w, 2, 4), QStringLiteral("01-01-2000"));

        // Three decimals: the account's choice lasts for the other tabs.
        clickTab(w, 0);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("K-3"));
        QCOMPARE(ReportCurrencyFraction, QStringLiteral("1000"));
        QCOMPARE(rowCells(w, 1).mid(7, 3), (QStringList{"0.000", "1.005", "-1.005"}));
        QCOMPARE(rowCells(w, 2).mid(6, 4), (QStringList{"000007", "0.000", "12.345", "-13.350"}));
        clickTab(w, 4);
        QCOMPARE(cell(w, 2, 8), QStringLiteral("999.000"));
    }

    // An amount past what an amount holds shows as stored; the sums that
    // cannot take it are left empty, never shown as 0 or wrapped. The warning
    // names the row (never its 301-digit figure) and comes once, not again at
    // each filter the user sets while the same row is listed.
    void amountPastTheLimitShownAsStored()
    {
        const QDate day(2091, 1, 10);
        const int big = rf::addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Big"), day,
                                                               rf::Entered, 1e300, 0, QStringLiteral("Printed"), 95,
                                                               QStringLiteral("B"), {}});
        frmRep *w = openRegister();
        messages->clear();
        clickTab(w, 1);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        control<QDateEdit>(w, "dt1")->setDate(day);
        control<QDateEdit>(w, "dt2")->setDate(day);
        QCOMPARE(keysShown(w), QList<int>{big});
        QCOMPARE(rowCells(w, 2).mid(7, 3),
                 (QStringList{"0.00", QLatin1Char('1') + QString(300, QLatin1Char('0')) + QStringLiteral(".00"), ""}));
        QCOMPARE(rowCells(w, 3).mid(3, 7), (QStringList{"Total", "", "", "", "", "", ""}));
        // More filters that still list the row: nothing more is said.
        control<QDateEdit>(w, "dt2")->setDate(day.addDays(3));
        control<QDateEdit>(w, "dt1")->setDate(day.addDays(-3));
        click(w, "cmd2");
        QCOMPARE(keysShown(w), QList<int>{big});
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(messages->seen.first().icon, QMessageBox::Warning);
        QCOMPARE(messages->seen.first().text,
                 QStringLiteral("The amount of cheque 000095 to Big on A-1 is larger than an amount can hold: it is "
                                "shown as stored, and the totals and the balances from its row on are left empty."));
    }

    // Amounts another program stored past what an amount holds, in the
    // period the window opens on or before it: the open names the row as the
    // list once open does, never SQLite's own failure, and lists every row.
    void amountPastTheLimitAtOpen_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("before");
        const double inf = std::numeric_limits<double>::infinity();
        for (const auto &[name, stored] : {std::pair{"1e15", 1e15}, std::pair{"infinite", inf},
                                           std::pair{"minus infinite", -inf}, std::pair{"9.2e18", 9.2e18},
                                           std::pair{"9.3e18", 9.3e18}}) {
            QTest::addRow("%s in the period", name) << stored << false;
            QTest::addRow("%s before it", name) << stored << true;
        }
    }
    void amountPastTheLimitAtOpen()
    {
        QFETCH(double, stored);
        QFETCH(bool, before);
        const QDate today = QDate::currentDate();
        auto add = [&](double paid, const QDate &day) {
            return rf::addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Big"), day,
                                                          rf::Entered, paid, 0, QStringLiteral("Printed"), 95,
                                                          QStringLiteral("B"), {}});
        };
        // Two of them: one alone would not overrun a sum taken as an integer.
        const QDate at = before ? today.addDays(-10) : today.addDays(2);
        const QList<int> past{add(stored, at), add(stored, at)};
        QList<int> listed{add(5, today.addDays(1)), add(7, today.addDays(3))};
        if (!before)
            listed = past + listed; // by entry, as written
        frmRep *w = openRegister();
        QVERIFY(w);
        const QString named = before ? QStringLiteral("The amount of cheque 000095 to Big on A-1, before this period, is larger")
                                     : QStringLiteral("The amount of cheque 000095 to Big on A-1 is larger");
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen.first().text.startsWith(named), qPrintable(messages->seen.first().text));
        QCOMPARE(messages->seen.first().icon, QMessageBox::Warning);
        QCOMPARE(keysShown(w), listed);
    }

    void find()
    {
        frmRep *w = openRegister();
        clickTab(w, 3);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Nothing to find")});
        QCOMPARE(grid(w)->rows(), 1);
        auto *number = control<QLineEdit>(w, "txtCno");
        number->setFocus();
        QTest::keyClicks(number, QStringLiteral("12"));
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(number->text(), QStringLiteral("000012"));
        QCOMPARE(keysShown(w), QList<int>{reg.harbour}); // not the other company's 12
        number->clear();
        control<QLineEdit>(w, "txtFref")->setText(QStringLiteral("own-1"));
        click(w, "cmbFind");
        QCOMPARE(keysShown(w), (QList<int>{reg.before, reg.obrien}));
        number->setText(QStringLiteral("12a"));
        messages->clear();
        click(w, "cmbFind");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Type the cheque number as a whole number.")});
        QCOMPARE(grid(w)->rows(), 1);
    }

    // A find that takes a while is read off the window's thread: the window
    // keeps serving its events and showing the list before, a progress with
    // Stop comes up (the register takes no keys meanwhile), and Stop leaves
    // that list and says so in a message, where letting the read end shows
    // what was found.
    void findReadApartWithStop_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("let end") << false;
    }
    void findReadApartWithStop()
    {
        QFETCH(bool, stop);
        frmRep *w = openRegister();
        clickTab(w, 3);
        auto *owner = control<QLineEdit>(w, "txtFref");
        owner->setText(QStringLiteral("own-1"));
        click(w, "cmbFind");
        const QList<int> before = keysShown(w);
        QCOMPARE(before, (QList<int>{reg.before, reg.obrien}));

        // Every read of a list is held before it begins until stopped or let go.
        std::atomic<bool> go = false;
        SetRegisterReaderStartHook([&go](const std::atomic<bool> &stopped) {
            for (int i = 0; i < 20000 && !go && !stopped; ++i)
                QThread::msleep(1);
        });
        const auto hookGone = qScopeGuard([] { SetRegisterReaderStartHook({}); });
        QList<int> meanwhile;
        bool held = false, served = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            served = true; // the window's thread serves its events while the list is read
            auto *progress = w->findChild<QProgressDialog *>(QStringLiteral("ListProgress"));
            if (!progress || !progress->isVisible())
                return;
            watch.stop();
            meanwhile = keysShown(w);
            // A key typed into the register during the read goes nowhere.
            QTest::keyClicks(owner, QStringLiteral("X"));
            held = owner->text() == QLatin1String("OWN");
            if (stop)
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
            else
                go = true;
        });
        watch.start();
        owner->setText(QStringLiteral("OWN"));
        messages->clear();
        click(w, "cmbFind");
        QVERIFY(served);
        QVERIFY(held);
        QCOMPARE(meanwhile, before);
        QVERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("ListProgress")));
        const QString note = control<QLabel>(w, "lblRef")->text();
        if (stop) {
            QCOMPARE(keysShown(w), before);
            // Said where it is seen: the grid covers the note label.
            QCOMPARE(messages->texts(), QStringList{QStringLiteral("Stopped: the list shown is the one read before, "
                                                                   "not the one the filter now asks for.")});
        } else {
            QVERIFY(keysShown(w).size() > before.size());
            QVERIFY2(note.isEmpty(), qPrintable(note));
            QVERIFY(messages->seen.isEmpty());
        }
    }

    // The register closed while its list is read (by code, by its window's
    // close, before or under the progress): the read stops, and the window
    // closes once the read has returned, nothing of it used after it went.
    void closedWhileItsListIsRead_data()
    {
        QTest::addColumn<bool>("underProgress");
        QTest::addColumn<bool>("byWindow");
        QTest::newRow("by code, before the progress") << false << false;
        QTest::newRow("by code, under the progress") << true << false;
        QTest::newRow("its window closed, under the progress") << true << true;
    }
    void closedWhileItsListIsRead()
    {
        QFETCH(bool, underProgress);
        QFETCH(bool, byWindow);
        QPointer<frmRep> w = openRegister();
        clickTab(w, 3);
        control<QLineEdit>(w, "txtFref")->setText(QStringLiteral("OWN"));
        std::atomic<bool> readerStopped = false;
        SetRegisterReaderStartHook([&readerStopped](const std::atomic<bool> &stopped) {
            for (int i = 0; i < 20000 && !stopped; ++i)
                QThread::msleep(1);
            readerStopped = bool(stopped);
        });
        const auto hookGone = qScopeGuard([] { SetRegisterReaderStartHook({}); });
        bool closed = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            auto *progress = w ? w->findChild<QProgressDialog *>(QStringLiteral("ListProgress")) : nullptr;
            if (underProgress && (!progress || !progress->isVisible()))
                return;
            watch.stop();
            closed = true;
            if (byWindow)
                w->windowHandle()->close();
            else
                w->close();
        });
        watch.start();
        messages->clear();
        click(w, "cmbFind");
        QVERIFY(closed);
        QVERIFY(readerStopped);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join(u'|')));
        QTRY_VERIFY(!w);
    }

    // A request to the private spooler about its queue (pause, resume).
    static bool queueRequest(ipp_op_t op, const QByteArray &queue)
    {
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, SpoolQueueRequest(op, queue), "/admin/"));
        return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    }

    // The jobs the queue holds (not printed yet) by id, with their titles;
    // while the spooler cannot say, its answer is asked for again.
    static QMultiMap<int, QString> heldJobs(const QByteArray &queue)
    {
        QMultiMap<int, QString> titles;
        cups_job_t *jobs = nullptr;
        int n = -1;
        QTest::qWaitFor([&] {
            n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
            return n >= 0;
        });
        for (int i = 0; i < n; ++i)
            titles.insert(jobs[i].id, QString::fromUtf8(jobs[i].title));
        cupsFreeJobs(n, jobs);
        return titles;
    }


    // Many cheques of two owners, entered on the fixture's day, dated from `from` on.
    void addOwnersCheques(const QString &owner, int count, const QDate &from)
    {
        QVERIFY(RunSql(QStringLiteral(
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                           "amtRec, cno, userAutokey, status, sec, ref2) "
                           "SELECT ?, ?, 'Many ' || i, ?, date(?, '+' || (i / 50) || ' days'), i, 'A-1', ?, 0, 5000 + i, "
                           "?, 'Printed', '0', '' FROM n"),
                       {count, reg.a1, reg.company, rf::Entered.toString(Qt::ISODate), from.toString(Qt::ISODate), owner,
                        reg.admin})
                    .ok);
    }

    // A new Find list opens at its top, whatever the list before it was
    // scrolled to; the same list read again stays where it was.
    void newListOpensAtItsTop()
    {
        addOwnersCheques(QStringLiteral("TOPA"), 300, QDate(2095, 1, 1));
        addOwnersCheques(QStringLiteral("TOPB"), 300, QDate(2095, 1, 1));
        frmRep *w = openRegister();
        clickTab(w, 3);
        control<QLineEdit>(w, "txtFref")->setText(QStringLiteral("TOPA"));
        click(w, "cmbFind");
        QScrollBar *bar = grid(w)->verticalScrollBar();
        grid(w)->scrollToBottom();
        QTRY_VERIFY(bar->value() > 0 && bar->value() == bar->maximum());
        const int scrolled = bar->value();
        click(w, "cmbFind");
        QCOMPARE(bar->value(), scrolled);
        control<QLineEdit>(w, "txtFref")->setText(QStringLiteral("TOPB"));
        click(w, "cmbFind");
        QCOMPARE(bar->value(), 0);
        QCOMPARE(grid(w)->rowAt(0) + 1, 1); // the first row in view is the first row of the grid
    }

    // A long list whose rest is still being read: the grid grows with the
    // rows read (nothing scrolled), so a drag of the scroll bar to its end
    // lands at the last row read, and the thumb stays there as more come.
    void longListGrowsAsItIsRead()
    {
        addOwnersCheques(QStringLiteral("LONG"), 3000, QDate(2096, 1, 1));
        std::atomic<int> allowed = 1000;
        SetRegisterReaderStepHook(250, [&allowed](int reached, const std::atomic<bool> &stopped) {
            for (int i = 0; i < 20000 && reached >= allowed && !stopped; ++i)
                QThread::msleep(1);
        });
        const auto hookGone = qScopeGuard([] { SetRegisterReaderStepHook(0, {}); });
        SetRegisterPageRows(100);
        frmRep *w = openRegister();
        clickTab(w, 3);
        control<QLineEdit>(w, "txtFref")->setText(QStringLiteral("LONG"));
        messages->clear(); // the tab's Find without a word: "Nothing to find"
        click(w, "cmbFind");
        QTRY_VERIFY2(grid(w)->rows() >= 1000 + 4, qPrintable(QString::number(grid(w)->rows())));
        QVERIFY(grid(w)->rows() < 3000 + 4);
        QScrollBar *bar = grid(w)->verticalScrollBar();
        bar->setValue(bar->maximum()); // the drag to the end
        QCoreApplication::processEvents();
        const int last = grid(w)->rowAt(grid(w)->viewport()->height() - 1);
        QVERIFY2(last >= 990, qPrintable(QString::number(last)));
        allowed = std::numeric_limits<int>::max();
        QTRY_COMPARE(grid(w)->rows(), 3000 + 4);
        QVERIFY(grid(w)->rowAt(grid(w)->viewport()->height() - 1) >= last);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
    }

    // Find over all 64 bits: a number past 32 bits or the last one finds its
    // cheque; one past the last is no whole number the register holds.
    void findOver64Bits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: refused
        QTest::addColumn<int>("found");     // 0: the big cheque, 1: the last, -1: none
        QTest::newRow("past 32 bits") << "3000000000" << "3000000000" << 0;
        QTest::newRow("the last") << "9223372036854775807" << "9223372036854775807" << 1;
        QTest::newRow("past the last") << "9223372036854775808" << "" << -1;
        QTest::newRow("the lowest") << "-9223372036854775808" << "-9223372036854775808" << -1;
    }
    void findOver64Bits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, found);
        QList<int> keys;
        for (const qint64 n : {qint64(3000000000), std::numeric_limits<qint64>::max()})
            keys << rf::addCheque(reg.company, reg.admin,
                                  {reg.a1, QStringLiteral("A-1"), QStringLiteral("Big Number"), rf::Day, rf::Entered, 8, 0,
                                   QStringLiteral("Printed"), n, QStringLiteral("B"), {}});
        frmRep *w = openRegister();
        clickTab(w, 3);
        auto *number = control<QLineEdit>(w, "txtCno");
        number->setText(typed);
        messages->clear();
        click(w, "cmbFind");
        if (shown.isEmpty()) {
            QCOMPARE(messages->texts(), QStringList{QStringLiteral("Type the cheque number as a whole number.")});
            QCOMPARE(grid(w)->rows(), 1);
            return;
        }
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(number->text(), shown);
        QCOMPARE(keysShown(w), found < 0 ? QList<int>{} : QList<int>{keys.at(found)});
    }

    void selectionMarks()
    {
        frmRep *w = openRegister();
        clickTab(w, 1);
        control<QDateEdit>(w, "dt1")->setDate(rf::Day);
        control<QDateEdit>(w, "dt2")->setDate(rf::Day.addDays(5));
        const int issued = rowOf(w, reg.harbour), received = rowOf(w, reg.received);
        clickRow(w, issued);
        QCOMPARE(back(w, issued, 1), White); // never set counts as not white
        QCOMPARE(control<QLabel>(w, "lblRef")->text(), QStringLiteral("Ref: OWN-2\nUser : ADMIN"));
        clickRow(w, issued);
        QCOMPARE(back(w, issued, 1), Marked);
        clickRow(w, issued);
        QCOMPARE(back(w, issued, 1), White);
        for (int row : {received, 1, grid(w)->rows() - 2}) {
            clickRow(w, row);
            QCOMPARE(back(w, row, 1), row == 1 || row == grid(w)->rows() - 2 ? SumRow : QColor());
        }
        click(w, "Command11"); // Select All: issued rows only
        for (int r = 2; r <= grid(w)->rows() - 3; ++r)
            QCOMPARE(back(w, r, 1), r == received ? QColor() : Marked);
        click(w, "Command13");
        for (int r = 2; r <= grid(w)->rows() - 3; ++r)
            QCOMPARE(back(w, r, 1), White);

        // On the Prepared tab the first click marks.
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
        clickRow(w, 2);
        QCOMPARE(back(w, 2, 1), Marked);
        // Three decimals: Select All still knows the issued rows.
        clickTab(w, 0);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("K-3"));
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        click(w, "Command11");
        QCOMPARE(back(w, 2, 1), Marked);
    }

    // In every theme a clicked row shows as selected and its texts read
    // (the text once took the highlight's own colour and vanished); the
    // mark keeps its colour on the selected row.
    void selectedRowReadable_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString &theme : ThemeNames())
            QTest::newRow(qPrintable(theme)) << theme;
        QTest::newRow("none stored") << QString();
    }

    void selectedRowReadable()
    {
        QFETCH(QString, theme);
        ThemeName = theme;
        frmRep *w = openRegister();
        FlexGrid *g = grid(w);
        auto check = [&](int row, const QColor &mark) {
            QTRY_COMPARE(g->currentRow(), row - 1);
            QCOMPARE(back(w, row, 1), mark);
            const QImage shot = g->viewport()->grab().toImage();
            const QRect payee = g->visualItemRect(g->item(row - 1, 3));
            const PaintedCell cell = painted(shot, payee);
            QVERIFY2(nearColour(cell.fill, g->palette().color(QPalette::Highlight)), qPrintable(cell.fill.name()));
            // Small text's edges blend into the fill, so its strongest pixel
            // falls short of the colour chosen (4.5 or more on the fill);
            // text in the fill's own colour would give 1.
            QVERIFY2(cell.textContrast >= 3.5, qPrintable(QString::number(cell.textContrast)));
            const PaintedCell serial = painted(shot, g->visualItemRect(g->item(row - 1, 1)));
            QVERIFY2(nearColour(serial.fill, mark), qPrintable(serial.fill.name()));
            QVERIFY2(serial.textContrast >= 3.5, qPrintable(QString::number(serial.textContrast)));
        };
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
        QVERIFY(!cell(w, 2, 3).isEmpty());
        clickRow(w, 2);
        check(2, Marked);

        clickTab(w, 1);
        control<QDateEdit>(w, "dt1")->setDate(rf::Day);
        control<QDateEdit>(w, "dt2")->setDate(rf::Day.addDays(5));
        const int issued = rowOf(w, reg.harbour);
        clickRow(w, issued);
        check(issued, White);
    }

    // The start-up reminder opens the window modally; there, printing,
    // vouchers, entry and edit are refused; the rest works; Esc closes it.
    void reminder()
    {
        const QDate today = QDate::currentDate();
        rf::addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Due Soon"), today.addDays(2),
                                               today, 42, 0, QStringLiteral("Printed"), 90, QStringLiteral("D"), {}});
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), QStringLiteral("1"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("nodays"), QStringLiteral("7"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), QStringLiteral("0"));
        bool checked = false;
        auto check = [&] {
            frmRep *w = frmRep::existing();
            QVERIFY(w && w->isModal() && w->isVisible());
            QCOMPARE(w->windowTitle(), QStringLiteral("Reminder Report for Comming 7 Days. Press 'esc' to Close"));
            QCOMPARE(control<QTabWidget>(w, "FrameTab1")->currentIndex(), 1);
            QCOMPARE(control<QDateEdit>(w, "dt2")->date(), today.addDays(7));
            QCOMPARE(cell(w, 2, 3), QStringLiteral("Due Soon"));
            grid(w)->setCurrentCell(1, 3); // the cheque's row
            const QList<std::pair<const char *, QString>> refused{
                {"Command10", QStringLiteral("Sorry... Cannot Print from Reminder Window")},
                {"Command12", QStringLiteral("Cannot Continue Please try it in Report")},
                {"Command2", QStringLiteral("Cannot Continue Please try it in Report")},
                {"Command5", QStringLiteral("Cannot Continue Please try it in Report")},
                {"Command8", QStringLiteral("Cannot Continue.. Please try it in Report")}};
            for (const auto &[button, text] : refused) {
                messages->clear();
                click(w, button);
                QCOMPARE(messages->texts(), QStringList{text});
            }
            QVERIFY(opened.isEmpty());
            // Dep./Rec Chq is not refused.
            click(w, "Command1");
            QCOMPARE(opened.size(), 1);
            checked = true;
        };
        // Once the window is shown: its list is read with events served before it is.
        std::function<void()> whenShown = [&] {
            if (!frmRep::existing() || !frmRep::existing()->isVisible() || !frmRep::existing()->isModal()) {
                QTimer::singleShot(0, this, whenShown);
                return;
            }
            check();
            if (frmRep *w = frmRep::existing())
                QTest::keyClick(w, Qt::Key_Escape);
        };
        QTimer::singleShot(0, this, whenShown);
        const StartupReminderOutcome outcome = ShowStartupReminders(today);
        QVERIFY(checked);
        QVERIFY(outcome.registerOpened);
        QCOMPARE(outcome.dueCount.value_or(0), 1);
        QCOMPARE(frmRep::existing(), nullptr); // unloaded
        // The next opening is the normal register.
        frmRep *w = openRegister();
        QVERIFY(!w->windowTitle().contains(QLatin1String("Reminder")));
    }

    void userTypesAndDelete()
    {
        frmRep *w = openRegister();
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        clickRow(w, 2);
        SetSession({reg.company, qint32(reg.clerk), QStringLiteral("CLERK"), QStringLiteral("User")});
        click(w, "Command8");
        click(w, "Command3");
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Access Denied") + QString(27, ' '),
                                                 QStringLiteral("Access denied") + QString(25, ' ')}));
        QVERIFY(opened.isEmpty());
        // Any type but "Admin" is a User, for Edit as for Delete.
        SetSession({reg.company, qint32(reg.clerk), QStringLiteral("CLERK"), QStringLiteral("Clerk")});
        messages->clear();
        click(w, "Command8");
        QVERIFY(opened.isEmpty());
        click(w, "Command3");
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Access Denied") + QString(27, ' '),
                                                 QStringLiteral("Access denied") + QString(25, ' ')}));
        SetSession({reg.company, qint32(reg.admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        click(w, "Command8");
        QCOMPARE(opened.size(), 1);

        SetSession({reg.company, qint32(reg.admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        messages->clear();
        messages->answerButton(QMessageBox::No);
        clickRow(w, 2);
        click(w, "Command3");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Delete this cheque from the register?")});
        QCOMPARE(messages->seen.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(keysShown(w), (QList<int>{reg.harbour, reg.obrien}));
        messages->answerButton(QMessageBox::Yes);
        clickRow(w, 2);
        click(w, "Command3");
        QCOMPARE(keysShown(w), QList<int>{reg.obrien}); // the Day Wise tab ran again
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey = ?"), {reg.harbour}).scalar().toInt(), 0);
        // The brought-forward row: nothing asked, nothing deleted.
        messages->clear();
        clickRow(w, 1);
        click(w, "Command3");
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(keysShown(w), QList<int>{reg.obrien});
    }

    // Delete leaves a row another program printed since the list showed it,
    // and one it is printing now, naming that computer; the list is read again.
    void deleteLeavesARowPrintedOrHeldElsewhere()
    {
        frmRep *w = openRegister();
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        QCOMPARE(keysShown(w), (QList<int>{reg.harbour, reg.obrien}));
        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(other.printRow(reg.harbour, reg.company), qPrintable(other.error()));
        QVERIFY2(other.holdRow(reg.obrien, reg.company), qPrintable(other.error()));

        messages->answerButton(QMessageBox::Yes);
        clickRow(w, 2);
        click(w, "Command3");
        QCOMPARE(messages->seen.size(), 2);
        QVERIFY2(messages->texts().at(1).startsWith(
                     QStringLiteral("Cheque 000012 is no longer as the list showed it: status \"Printed\" (listed "
                                    "\"Prepared\"). It was not deleted")),
                 qPrintable(messages->texts().at(1)));
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        clickRow(w, 3);
        click(w, "Command3");
        QCOMPARE(messages->seen.size(), 2);
        QVERIFY2(messages->texts().at(1).contains(QStringLiteral("Cheque 000013 is being printed on the computer \"%1\"")
                                                      .arg(QSysInfo::machineHostName())),
                 qPrintable(messages->texts().at(1)));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey IN (?, ?)"),
                        {reg.harbour, reg.obrien})
                     .scalar()
                     .toInt(),
                 2);
        QCOMPARE(keysShown(w), (QList<int>{reg.harbour, reg.obrien}));
    }

    // Every write from a listed row finds it still as listed (number,
    // account, payee, amounts, status) or does nothing, naming what changed:
    // another real program changes the row between the list and the write.
    void writesFromAListedRow_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        struct Change
        {
            const char *name;
            QString sql, named;
        };
        const QList<Change> changes{
            {"number", QStringLiteral("cno = 99"), QStringLiteral("number \"000099\" (listed \"000012\")")},
            {"account", QStringLiteral("bank = 'K-3'"), QStringLiteral("account \"K-3\" (listed \"A-1\")")},
            {"payee", QStringLiteral("party = 'Fabrikam'"), QStringLiteral("payee \"Fabrikam\" (listed \"Harbour Supplies\")")},
            {"amount", QStringLiteral("amt = 250.5"), QStringLiteral("paid amount \"250.50\" (listed \"250.00\")")},
            {"status", QStringLiteral("status = 'Cancelled'"), QStringLiteral("status \"Cancelled\" (listed \"Prepared\")")},
            // The key has come to hold another cheque.
            {"another cheque on the key", QStringLiteral("cno = 42, party = 'Fabrikam', amt = 200"),
             QStringLiteral("number \"000042\" (listed \"000012\"), payee \"Fabrikam\" (listed \"Harbour Supplies\"), "
                            "paid amount \"200.00\" (listed \"250.00\")")},
        };
        for (const char *op : {"Delete", "Edit", "Create PV", "Print Selected"})
            for (const Change &c : changes)
                QTest::addRow("%s, %s", op, c.name) << QString::fromLatin1(op) << c.sql << c.named;
    }
    void writesFromAListedRow()
    {
        QFETCH(QString, op);
        QFETCH(QString, change);
        QFETCH(QString, named);
        const bool print = op == QLatin1String("Print Selected");
        if (print) {
            chequeScreenReady();
            frmMain::instance()->show();
        }
        frmRep *w = print ? openPreparedOfA1() : openRegister();
        if (!print) {
            clickTab(w, 0);
            control<QDateEdit>(w, "dt")->setDate(rf::Day);
            choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        }
        const int row = rowOf(w, reg.harbour);
        QVERIFY(row >= 2);
        clickRow(w, row);
        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QCOMPARE(other.runSql(QStringLiteral("UPDATE tblChequeDet SET %1 WHERE CAutokey = %2").arg(change).arg(reg.harbour)),
                 std::optional<int>(1));
        const QVariantList changed =
            RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {reg.harbour}).first().values();

        messages->answerButton(QMessageBox::Yes);
        click(w, op == QLatin1String("Delete")           ? "Command3"
                 : op == QLatin1String("Edit")           ? "Command8"
                 : op == QLatin1String("Create PV")      ? "Command12"
                                                          : "Command10");
        const QString said = messages->texts().value(op == QLatin1String("Delete") || print ? 1 : 0);
        QVERIFY2(said.startsWith(QStringLiteral("Cheque 000012 is no longer as the list showed it: "))
                     && said.contains(named),
                 qPrintable(messages->texts().join('|')));
        QVERIFY2(said.contains(QStringLiteral("the list is read again"), Qt::CaseInsensitive), qPrintable(said));
        QCOMPARE(RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {reg.harbour}).first().values(),
                 changed);
        QVERIFY(opened.isEmpty());
        QVERIFY(copies.isEmpty());
        QVERIFY(!PrintAtWork());
    }

    // A receipt voucher saved again after Delete Row on another workstation
    // keeps each remaining cheque on its own key: a register listed before
    // deletes the cheque it listed, never the one that followed it.
    void receiptVoucherSavedElsewhereThenDelete()
    {
        BatchRecordHeader h;
        h.companyKey = reg.company;
        h.accountKey = reg.a1;
        h.accountLabel = QStringLiteral("A-1");
        h.userKey = reg.admin;
        QList<BatchChequeRow> grid;
        for (const auto &[party, number, amount] :
             {std::tuple{QStringLiteral("Tenant One"), 41, 100}, std::tuple{QStringLiteral("Tenant Two"), 42, 150},
              std::tuple{QStringLiteral("Tenant Three"), 43, 200}}) {
            BatchChequeRow c;
            c.party = party;
            c.chequeDate = rf::Day;
            c.chequeNumber = number;
            c.amount = Amount{qint64(amount) * 100, 2};
            grid << c;
        }
        QVERIFY(SaveReceiptVoucher(h, {5, VoucherNumbering::Typed, {}}, false, grid).ok());
        const QList<ReceiptVoucherRow> saved = ReadReceiptVoucher(reg.company, QStringLiteral("5"), 2).value();
        QCOMPARE(saved.size(), 3);

        frmRep *w = openRegister();
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        const int listed = rowOf(w, int(saved[1].key));
        QCOMPARE(cell(w, listed, 6), QStringLiteral("000042"));

        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(other.dropReceiptRow(reg.company, QStringLiteral("5"), 1), qPrintable(other.error()));

        messages->answerButton(QMessageBox::Yes);
        clickRow(w, listed);
        click(w, "Command3");
        QCOMPARE(messages->seen.size(), 1); // the question; nothing refused
        const SqlResult left = RunSql(QStringLiteral("SELECT CAutokey, cno, party FROM tblChequeDet WHERE rvno = '5' "
                                                     "ORDER BY CAutokey"));
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.first().at(0).toLongLong(), saved[2].key);
        QCOMPARE(left.first().at(1).toLongLong(), qint64(43));
        QCOMPARE(left.first().text(2), QStringLiteral("Tenant Three"));
    }

    // Print Selected over a row whose print was left in doubt: the user's
    // own No removes the cheque that never printed, and the run says so
    // instead of calling it deleted or settled elsewhere.
    void printSelectedAfterTheUsersNo()
    {
        chequeScreenReady();
        frmMain::instance()->show();
        // A new cheque's hold (no earlier status) whose program stopped.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ?"),
                       {PrintingStatus(), reg.harbour})
                    .ok);
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPrintReserve (CAutokey, prevStatus, reservedOn, host, pid, "
                                      "userAutokey, owner) VALUES (?, NULL, '2026-12-15 09:00:00Z', 'TILL-3', 1, 1, ?)"),
                       {reg.harbour, StoppedOwnerToken(QFileInfo(GetDatabasePath()).absolutePath())})
                    .ok);
        frmRep *w = openRegister();
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        control<QComboBox>(w, "cmbStat")->setEditText(PrintingStatus());
        choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
        QCOMPARE(keysShown(w), QList<int>{reg.harbour});
        clickRow(w, 2);
        SetMessageAnswerer([&](const MessageRequest &req) {
            MessageAnswer a;
            a.button = req.text.startsWith(QLatin1String("Do you want to print the selected")) ? QMessageBox::Yes
                                                                                                : QMessageBox::No;
            messages->seen << req;
            return a;
        });
        click(w, "Command10");
        const QStringList said = messages->texts();
        QVERIFY2(said.value(1).contains(QStringLiteral("Did this cheque print?")), qPrintable(said.join('|')));
        QVERIFY2(std::any_of(said.cbegin(), said.cend(),
                             [](const QString &t) {
                                 return t.startsWith(QStringLiteral("Not printed: 000012. The answer No (its earlier "
                                                                    "print never came out) removed it from the register"));
                             }),
                 qPrintable(said.join('|')));
        QVERIFY(!said.join('|').contains(QStringLiteral("settled on another workstation")));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey = ?"), {reg.harbour}).scalar().toInt(), 0);
        QVERIFY(copies.isEmpty());
        QVERIFY(!PrintAtWork());
    }

    // Vouchers and dialogs are opened by name, with the cheque's key.
    void opensByName()
    {
        frmRep *w = openRegister();
        control<QDateEdit>(w, "dt1")->setDate(rf::Day);
        control<QDateEdit>(w, "dt2")->setDate(rf::Day.addDays(5));
        const int issued = rowOf(w, reg.harbour), received = rowOf(w, reg.received);
        clickRow(w, issued);
        click(w, "Command12"); // Create PV
        click(w, "Command2");  // Create RV: refused on an issued cheque
        click(w, "Command8");  // Edit
        clickRow(w, received);
        click(w, "Command12");
        click(w, "Command2");
        click(w, "Command8");
        clickRow(w, 1);
        click(w, "Command12");
        click(w, "Command2"); // nothing, no message
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Amount is Zero,Select a valid entry"),
                                                 QStringLiteral("Amount is Zero,Select a valid entry"),
                                                 QStringLiteral("First select a valid row")}));
        click(w, "Command1"); // Dep./Rec Chq
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        click(w, "Command5"); // Cheque Entry
        const QString h = QString::number(reg.harbour), r = QString::number(reg.received);
        const QList<std::tuple<QString, QWidget *, FormShow, QString>> want{
            {"frmPV", w, FormShow::Modeless, h},           {"frmAdj", w, FormShow::Modeless, h},
            {"frmRV", w, FormShow::Modeless, r},           {"frmRecieve", w, FormShow::Modeless, r},
            {"frmRecieve", nullptr, FormShow::Modeless, r}, {"frmAdj", nullptr, FormShow::Modal, h}};
        QCOMPARE(opened.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            QCOMPARE(opened[i].name, std::get<0>(want[i]));
            QCOMPARE(opened[i].owner, std::get<1>(want[i]));
            QCOMPARE(opened[i].how, std::get<2>(want[i]));
            QCOMPARE(opened[i].key, std::get<3>(want[i]));
        }
        QCOMPARE(opened.last().date, rf::Day);
    }

    // The register's roads into the real cheque dialogs. Cheque Entry: the
    // issued-cheque dialog comes up modal on the register's day, a cheque is
    // typed and saved, and once the Day Wise tab runs again the row is there;
    // Edit opens it with its values. Dep./Rec Chq: a received cheque saved
    // shows on the Day Wise tab in the received column.
    void chequeDialogsRoad()
    {
        // The register's list readers slowed: the dialogs still show the rows as listed.
        const auto slowed = slowedReaders();
        RegisterFormOpener(QStringLiteral("frmAdj"), OpenIssuedChequeDialog);
        RegisterFormOpener(QStringLiteral("frmRecieve"), OpenReceivedChequeDialog);
        frmRep *w = openRegister();
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        const QList<int> before = keysShown(w);

        bool entered = false;
        QString dialogDate;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QLatin1String("frmAdj") || QApplication::activeWindow() != d)
                return;
            poll.stop();
            dialogDate = control<QDateEdit>(d, "dts")->date().toString(Qt::ISODate);
            TypeAndLeave(control<QComboBox>(d, "Combo2"), QStringLiteral("A-1"));
            TypeAndLeave(control<QComboBox>(d, "Combo1"), QStringLiteral("Quay Works"));
            TypeAndLeave(control<QLineEdit>(d, "txtCno"), QStringLiteral("321"));
            TypeAndLeave(control<QLineEdit>(d, "Text1"), QStringLiteral("410.5"));
            TypeAndLeave(control<QComboBox>(d, "cmbStatus"), QStringLiteral("Issued"));
            TypeAndLeave(control<QLineEdit>(d, "txtRef2"), QStringLiteral("Cust Q"));
            QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
            entered = control<QLabel>(d, "Label3")->text() == QLatin1String("Last Added : 410.50");
            QTest::mouseClick(control<QPushButton>(d, "Command2"), Qt::LeftButton);
        });
        poll.start(10);
        click(w, "Command5"); // Cheque Entry, back when the dialog closes
        poll.stop();
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        QVERIFY(entered);
        QCOMPARE(dialogDate, rf::Day.toString(Qt::ISODate));
        const int issued = RunSql(QStringLiteral("SELECT MAX(CAutokey) FROM tblChequeDet")).scalar().toInt();
        QCOMPARE(keysShown(w), before); // the grid waits for the next query
        click(w, "cmd1");                // Refresh
        QVERIFY(rowOf(w, issued) > 0);
        QCOMPARE(rowCells(w, rowOf(w, issued)).mid(3, 11),
                 (QStringList{"Quay Works", "10-03-2026", "A-1", "000321", "0.00", "410.50",
                              cell(w, rowOf(w, issued), 9), "", "ADMIN", "Issued", "Cust Q"}));

        // Edit: the dialog, modeless over the register, shows the row.
        clickRow(w, rowOf(w, issued));
        click(w, "Command8");
        QPointer<QWidget> adj = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Hidden);
        QVERIFY(adj && adj->isVisible());
        QCOMPARE(adj->parentWidget(), w);
        QVERIFY(QTest::qWaitForWindowActive(adj));
        QCOMPARE(control<QLabel>(adj, "Label4")->text(), QString::number(issued));
        QCOMPARE(control<QComboBox>(adj, "Combo2")->currentText(), QStringLiteral("A-1"));
        QCOMPARE(control<QComboBox>(adj, "Combo1")->currentText(), QStringLiteral("Quay Works"));
        QCOMPARE(control<QDateEdit>(adj, "dts")->date(), rf::Day);
        QCOMPARE(control<QLineEdit>(adj, "txtCno")->text(), QStringLiteral("000321"));
        QCOMPARE(control<QLineEdit>(adj, "Text1")->text(), QStringLiteral("410.50"));
        QCOMPARE(control<QComboBox>(adj, "cmbStatus")->currentText(), QStringLiteral("Issued"));
        QCOMPARE(control<QLineEdit>(adj, "txtRef2")->text(), QStringLiteral("Cust Q"));
        QTest::mouseClick(control<QPushButton>(adj, "Command2"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!adj);

        // Dep./Rec Chq: the received-cheque dialog, modeless.
        click(w, "Command1");
        QPointer<QWidget> rec = OpenForm(QStringLiteral("frmRecieve"), nullptr, FormShow::Hidden);
        QVERIFY(rec && rec->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(rec));
        control<QDateEdit>(rec, "dts")->setDate(rf::Day);
        TypeAndLeave(control<QComboBox>(rec, "Combo2"), QStringLiteral("A-1"));
        TypeAndLeave(control<QComboBox>(rec, "Combo1"), QStringLiteral("Pier Traders"));
        TypeAndLeave(control<QLineEdit>(rec, "txtCno"), QStringLiteral("77"));
        TypeAndLeave(control<QLineEdit>(rec, "Text1"), QStringLiteral("88.8"));
        TypeAndLeave(control<QComboBox>(rec, "cmbStatus"), QStringLiteral("Received"));
        QTest::mouseClick(control<QPushButton>(rec, "Command1"), Qt::LeftButton);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        QCOMPARE(control<QLabel>(rec, "Label3")->text(), QStringLiteral("Last Added : 88.80"));
        QTest::mouseClick(control<QPushButton>(rec, "Command2"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!rec);
        const int received = RunSql(QStringLiteral("SELECT MAX(CAutokey) FROM tblChequeDet")).scalar().toInt();
        QVERIFY(received != issued);
        w->activateWindow();
        click(w, "cmd1");
        QVERIFY(rowOf(w, received) > 0);
        QCOMPARE(rowCells(w, rowOf(w, received)).mid(3, 6),
                 (QStringList{"Pier Traders", "10-03-2026", "A-1", "000077", "88.80", "0.00"}));
        QCOMPARE(cell(w, rowOf(w, received), 12), QStringLiteral("Received"));
        // Its Edit opens the received-cheque dialog.
        clickRow(w, rowOf(w, received));
        click(w, "Command8");
        rec = OpenForm(QStringLiteral("frmRecieve"), nullptr, FormShow::Hidden);
        QVERIFY(rec && rec->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(rec));
        QCOMPARE(control<QComboBox>(rec, "Combo1")->currentText(), QStringLiteral("Pier Traders"));
        QCOMPARE(control<QLineEdit>(rec, "Text1")->text(), QStringLiteral("88.80"));
    }

    // Two marked rows reprinted to PDF through the cheque screen, both
    // marked "Printed"; the next print of the cheque screen asks to record.
    void printSelected()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        chequeScreenReady();
        frmMain *screen = frmMain::instance();
        screen->show();
        frmRep *w = openPreparedOfA1();
        QCOMPARE(keysShown(w), (QList<int>{reg.security, reg.harbour}));

        // Nothing marked: the question, then nothing.
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Do you want to print the selected ")});
        QVERIFY(copies.isEmpty());

        clickRow(w, 2);
        clickRow(w, 3);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        // The marked rows are one print: the spooler is asked for the printer once.
        int asked = 0;
        SetSpoolerQuestionHook([&asked](const QString &) { ++asked; });
        auto unhook = qScopeGuard([] { SetSpoolerQuestionHook({}); });
        click(w, "Command10");
        QCOMPARE(asked, 1);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Do you want to print the selected ")});
        QCOMPARE(copies.size(), 2);
        const PdfText first = ReadPdfWords(copies[0]), second = ReadPdfWords(copies[1]);
        QVERIFY2(first.find(QStringLiteral("Harbour")) && first.find(QStringLiteral("Nine")), qPrintable(first.texts().join(' ')));
        QVERIFY2(second.find(QStringLiteral("Harbour")) && second.find(QStringLiteral("Fifty")),
                 qPrintable(second.texts().join(' ')));
        for (int key : {reg.security, reg.harbour})
            QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString(),
                     QStringLiteral("Printed"));
        QVERIFY(!PrintAtWork());
        QCOMPARE(cell(w, 3, 12), QStringLiteral("Prepared")); // the grid waits for the next query

        // The cheque screen's own print asks the record question again.
        messages->clear();
        printOnScreen(screen, QStringLiteral("Next Payee"), QStringLiteral("10"), QMessageBox::No);
        QCOMPARE(copies.size(), 3);
        QVERIFY(messages->texts().contains(RecordQuestion));
    }

    // A row that cannot print keeps its status: the cheque screen in design
    // mode (said once, and the rest of the run stops), or a number another
    // issued cheque of the account holds (named).
    void reprintRefusals()
    {
        chequeScreenReady();
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, cno, amt, amtRec, party, status, "
                                      "cdate) SELECT AccAutokey, compAutokey, cno, 1, 0, 'Holder Payee', 'Printed', cdate "
                                      "FROM tblChequeDet WHERE CAutokey = ?"),
                       {reg.harbour})
                    .ok);
        frmMain *screen = frmMain::instance();
        screen->show();
        frmRep *w = openPreparedOfA1();
        clickRow(w, 2);
        clickRow(w, 3);
        DesignModeFlag = -1; // the designer's switch: a layout is being designed
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        const QString design = QStringLiteral("The Form is in Design Mode.Cannot Continue");
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Do you want to print the selected "), design}));
        DesignModeFlag = 0;
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(copies.size(), 1); // the security cheque, on A-1
        QCOMPARE(messages->texts().size(), 2);
        QVERIFY2(messages->texts().last().contains(QStringLiteral("Holder Payee")), qPrintable(messages->texts().last()));
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {reg.harbour}).scalar().toString(),
                 QStringLiteral("Prepared"));
        QVERIFY(!PrintAtWork());
    }

    // The road of a row of this company whose label is only another
    // company's account (laid out there): Print Selected refuses it and
    // prints nothing; the cheque screen stays on this company's account, so
    // the next cheque recorded there is this company's, on its account.
    void printSelectedStaysInCompany()
    {
        chequeScreenReady();
        const int theirs = rf::addAccount(reg.other, QStringLiteral("Z-9"), QStringLiteral("100"));
        fixture::addLayout(theirs);
        const int stray = rf::addCheque(reg.company, reg.admin,
                                        {0, QStringLiteral("Z-9"), QStringLiteral("Stray Payee"), rf::Day, rf::Entered, 50, 0,
                                         QStringLiteral("Prepared"), 31, QStringLiteral("S"), {}});
        // ADMIN of Acme logs in through the login window (no reminders).
        SetTimerInterval(ProgramTimer::SplashHandOver, 50);
        SetPasswordStore(PasswordStore{});
        auto restore = qScopeGuard([] {
            ResetPasswordStore();
            delete frmLogin::existing();
        });
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
        SetSession(Session());
        frmMain *screen = LogInThroughWindow(QStringLiteral("Acme"), QStringLiteral("admin"), QStringLiteral("secret"));
        QVERIFY(screen);
        QCOMPARE(CurrentSession().companyKey, reg.company);
        QCOMPARE(screen->Label6()->text(), QStringLiteral("A-1"));
        // The register from the toolbar's Reports.
        QTest::mouseClick(frmMdi::existing()->launcher(4), Qt::LeftButton);
        frmRep *w = frmRep::existing();
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        control<QComboBox>(w, "pcmbBank")->setEditText(QStringLiteral("All"));
        click(w, "cmd11");
        const int row = rowOf(w, stray);
        QVERIFY(row > 0);
        clickRow(w, row);
        QCOMPARE(back(w, row, 1), Marked);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Do you want to print the selected "),
                                                 control<QLabel>(screen, "lbl2")->text()}));
        QVERIFY(copies.isEmpty());
        QCOMPARE(screen->Label6()->text(), QStringLiteral("A-1"));
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {stray}).scalar().toString(),
                 QStringLiteral("Prepared"));

        messages->clear();
        printOnScreen(screen, QStringLiteral("Next Payee"), QStringLiteral("10"), QMessageBox::Yes);
        QCOMPARE(copies.size(), 1);
        const SqlResult next = RunSql(QStringLiteral("SELECT AccAutokey, compAutokey, bank FROM tblChequeDet WHERE party = ?"),
                                      {QStringLiteral("Next Payee")});
        QCOMPARE(next.count(), 1);
        QCOMPARE(next.first().at(0).toInt(), reg.a1);
        QCOMPARE(next.first().at(1).toInt(), reg.company);
        QCOMPARE(next.first().text(2), QStringLiteral("A-1"));
    }

    // A listed row another workstation deleted meanwhile, and one it is
    // printing right now, are refused before any paper, both named; the
    // list is read again and shows the register as it is.
    void printSelectedRefusesRowsTakenElsewhere()
    {
        chequeScreenReady();
        frmMain::instance()->show();
        frmRep *w = openPreparedOfA1();
        QCOMPARE(keysShown(w), (QList<int>{reg.security, reg.harbour}));
        clickRow(w, 2);
        clickRow(w, 3);
        const LiveOwner other(QFileInfo(GetDatabasePath()).absolutePath());
        QVERIFY(other.held);
        QVERIFY(RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ?"), {reg.security}).ok);
        QVERIFY(holdAsPrinting(reg.harbour, other.token, QStringLiteral("TILL-2")));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QVERIFY(copies.isEmpty());
        // Both named in one message.
        const QStringList said = messages->texts();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.at(1).contains(QStringLiteral("no longer in the register")), qPrintable(said.at(1)));
        QVERIFY2(said.at(1).contains(QStringLiteral("being printed")) && said.at(1).contains(QStringLiteral("TILL-2")),
                 qPrintable(said.at(1)));
        QCOMPARE(keysShown(w), QList<int>{}); // read again: one went, the other is no longer "Prepared"
        QVERIFY(!PrintAtWork());
    }

    // A marked row left in doubt by a stopped print is asked about first:
    // "Yes, it printed" records it and prints no second paper. A marked row
    // another workstation cancelled meanwhile is no longer the row listed:
    // it is not printed, and the refusal names the status it has now.
    void printSelectedEndsAsAnswered()
    {
        chequeScreenReady();
        frmMain::instance()->show();
        frmRep *w = openPreparedOfA1();
        QCOMPARE(keysShown(w), (QList<int>{reg.security, reg.harbour}));
        clickRow(w, 2);
        clickRow(w, 3);
        // Its program ended: its lock file stays, unlocked.
        QVERIFY(holdAsPrinting(reg.security, StoppedOwnerToken(QFileInfo(GetDatabasePath()).absolutePath()),
                               QStringLiteral("TILL-3")));
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = 'Cancelled' WHERE CAutokey = ?"), {reg.harbour}).ok);
        // Yes to print the selected and to "it printed"; the question comes
        // before the progress window, never under it.
        QStringList said;
        bool progressShownAtQuestion = false;
        SetMessageAnswerer([&](const MessageRequest &req) {
            said << req.text;
            MessageAnswer a;
            if (req.text.contains(QStringLiteral("Did this cheque print?"))) {
                const auto *progress = w->findChild<QProgressDialog *>(QStringLiteral("PrintSelectedProgress"));
                progressShownAtQuestion = progress && progress->isVisible();
                a.button = QMessageBox::Yes;
            } else if (req.text.startsWith(QLatin1String("Do you want to print the selected"))) {
                a.button = QMessageBox::Yes;
            }
            return a;
        });
        click(w, "Command10");
        messages.reset();
        messages = std::make_unique<MessageRecorder>();
        QVERIFY(!progressShownAtQuestion);
        QVERIFY2(said.size() >= 2 && said.at(1).contains(QStringLiteral("Did this cheque print?"))
                     && said.at(1).contains(QStringLiteral("TILL-3")),
                 qPrintable(said.join('|')));
        QCOMPARE(copies.size(), 0); // no second paper of the answered one, none of the cancelled one
        QVERIFY2(said.join('|').contains(QStringLiteral("Cheque 000012 is no longer as the list showed it: status "
                                                        "\"Cancelled\" (listed \"Prepared\")")),
                 qPrintable(said.join('|')));
        const auto statusOf = [](int key) {
            return RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString();
        };
        QCOMPARE(statusOf(reg.security), QStringLiteral("Printed"));
        QCOMPARE(statusOf(reg.harbour), QStringLiteral("Cancelled"));
        QVERIFY(!PrintAtWork());
    }

    // One Print Selected over rows of two accounts: each paper carries its
    // own account's amount (K-3 writes three decimal places), whichever
    // account the run read first.
    void printSelectedOverTwoAccounts()
    {
        chequeScreenReady();
        fixture::addLayout(reg.k3);
        frmMain::instance()->show();
        frmRep *w = openRegister();
        clickTab(w, 1);
        control<QDateEdit>(w, "dt1")->setDate(rf::Day);
        control<QDateEdit>(w, "dt2")->setDate(rf::Day.addDays(5));
        QCOMPARE(keysShown(w), (QList<int>{reg.harbour, reg.obrien, reg.k3Day, reg.received, reg.cancelled}));
        for (int key : {reg.harbour, reg.obrien, reg.k3Day}) {
            clickRow(w, rowOf(w, key));
            if (back(w, rowOf(w, key), 1) != Marked) // a mark never set is whitened first
                clickRow(w, rowOf(w, key));
            QCOMPARE(back(w, rowOf(w, key), 1), Marked);
        }
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Do you want to print the selected ")});
        QCOMPARE(copies.size(), 3);
        const QStringList amounts{QStringLiteral("250.00"), QStringLiteral("75.25"), QStringLiteral("12.345")};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(ReadPdfWords(copies.at(i)).find(amounts.at(i)), qPrintable(ReadPdfWords(copies.at(i)).texts().join(QLatin1Char(' '))));
        QVERIFY(!PrintAtWork());
    }

    // A marked row listed without a status (NULL, as a status back-fill
    // stopped half-way leaves it) prints as any other row and is "Printed"
    // after its paper, never refused as gone from the register.
    void printSelectedRowWithoutStatus()
    {
        chequeScreenReady();
        frmMain::instance()->show();
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = NULL WHERE CAutokey = ?"), {reg.harbour}).ok);
        frmRep *w = openRegister();
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        control<QComboBox>(w, "cmbStat")->setEditText(QStringLiteral("All"));
        choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
        const int row = rowOf(w, reg.harbour);
        QVERIFY(row >= 2);
        QCOMPARE(cell(w, row, 12), QString());
        clickRow(w, row);
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Do you want to print the selected ")});
        QCOMPARE(copies.size(), 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {reg.harbour}).scalar().toString(),
                 QStringLiteral("Printed"));
        QVERIFY(!PrintAtWork());
    }

    // Many marked rows print under a progress dialog whose Stop ends the run
    // between cheques: the cheques after it stay unprinted and "Prepared".
    void printSelectedShowsProgressAndStops()
    {
        chequeScreenReady();
        const int third = rf::addCheque(reg.company, reg.admin,
                                        {reg.a1, QStringLiteral("A-1"), QStringLiteral("Third Payee"), rf::Day.addDays(1),
                                         rf::Entered, 30, 0, QStringLiteral("Prepared"), 40, QStringLiteral("T"), {}});
        frmMain::instance()->show();
        frmRep *w = openPreparedOfA1();
        QCOMPARE(keysShown(w), (QList<int>{reg.security, reg.harbour, third}));
        click(w, "Command11");
        int maximum = -1;
        bool shown = false;
        SetPrintTargetHook([&](QPrinter &printer) {
            const QString file = out->filePath(QStringLiteral("copy%1.pdf").arg(copies.size() + 1));
            printer.setOutputFileName(file);
            copies << file;
            auto *progress = w->findChild<QProgressDialog *>(QStringLiteral("PrintSelectedProgress"));
            if (!progress)
                return;
            maximum = progress->maximum();
            shown = progress->isVisible();
            if (auto *stop = progress->findChild<QPushButton *>())
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(maximum, 3);
        QVERIFY(shown);
        QCOMPARE(copies.size(), 1);
        auto status = [](int key) {
            return RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString();
        };
        QCOMPARE(status(reg.security), QStringLiteral("Printed"));
        QCOMPARE(status(reg.harbour), QStringLiteral("Prepared"));
        QCOMPARE(status(third), QStringLiteral("Prepared"));
        QVERIFY(!PrintAtWork());
    }

    // A list read a page at a time: Select All marks the rows after the first
    // page whether or not they were read, and Print Selected prints them. A
    // row deleted after the list was made is found gone once the rows come on
    // screen: the list is read again as it now stands, which the user is
    // told, and the rows selected on it print.
    void printSelectedOverUnreadRows()
    {
        chequeScreenReady();
        const auto add = [&](const QString &payee, int number) {
            return rf::addCheque(reg.company, reg.admin,
                                 {reg.a1, QStringLiteral("A-1"), payee, rf::Day.addDays(1), rf::Entered, 30, 0,
                                  QStringLiteral("Prepared"), number, QStringLiteral("T"), {}});
        };
        const int gone = add(QStringLiteral("Gone Payee"), 40);
        const int last = add(QStringLiteral("Last Payee"), 41);
        frmMain::instance()->show();
        SetRegisterPageRows(1);
        frmRep *w = openPreparedOfA1();
        QCOMPARE(grid(w)->rows(), 8); // heading, brought forward, four cheques, total, blank
        QVERIFY(RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ?"), {gone}).ok);
        click(w, "Command11");
        QTRY_COMPARE(messages->texts(), QStringList{RegisterListChangedMessage()});
        QCOMPARE(grid(w)->rows(), 7);
        QVERIFY(rowOf(w, gone) < 0);
        click(w, "Command11");
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QCOMPARE(messages->texts(),
                 (QStringList{RegisterListChangedMessage(), QStringLiteral("Do you want to print the selected ")}));
        QCOMPARE(copies.size(), 3);
        for (int key : {reg.security, reg.harbour, last})
            QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString(),
                     QStringLiteral("Printed"));
        QVERIFY(!PrintAtWork());
    }

    // Select All and Print Selected over a Prepared list of 600 rows read a
    // page of 100 at a time, after a second program printed (or cancelled)
    // rows on the first page and past it: those rows are not printed (the
    // ones never shown are held to what the list read of them, not to a
    // read made at the print), all named in one message; every other row
    // prints once.
    void printSelectedOverRowsChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("spooler");
        QTest::newRow("printed elsewhere") << QStringLiteral("print") << false;
        QTest::newRow("cancelled elsewhere") << QStringLiteral("cancel") << false;
        // Neither the list's conditions nor its sums tell these: what the
        // list read of each row does.
        QTest::newRow("payees and numbers changed elsewhere") << QStringLiteral("payee, number") << false;
        // Deleted, then another cheque added under each key: the same
        // number and amount, another payee.
        QTest::newRow("added again under the same keys elsewhere") << QStringLiteral("added again") << false;
        QTest::newRow("deleted elsewhere") << QStringLiteral("deleted") << false;
        QTest::newRow("printed elsewhere, to the spooler") << QStringLiteral("print") << true;
        QTest::newRow("cancelled elsewhere, to the spooler") << QStringLiteral("cancel") << true;
    }
    void printSelectedOverRowsChangedElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(bool, spooler);
        const bool cancel = change == QLatin1String("cancel"), print = change == QLatin1String("print");
        const bool again = change == QLatin1String("added again"), deleted = change == QLatin1String("deleted");
        chequeScreenReady();
        // To a queue of its own on the private spooler, paused: each copy is a
        // job it holds, counted by its title ("Cheque 001001") once the run is
        // over; the queue goes with its jobs at the end.
        std::optional<OwnQueue> own;
        QByteArray queue;
        if (spooler) {
            if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("VELLUMO_CUPS_QUEUE"))
                QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
            own.emplace(QStringLiteral("register"));
            QVERIFY(own->made);
            queue = own->name.toUtf8();
            QVERIFY(queueRequest(IPP_OP_PAUSE_PRINTER, queue));
        }
        // Its jobs go with the test: the program watches each until the
        // spooler ends it, and says a cancelled one lost, here and not into
        // a later test.
        const auto unwatched = qScopeGuard([&own] {
            if (!own)
                return;
            OwnQueue::run(QStringLiteral("cancel"), {QStringLiteral("-a"), own->name});
            QTest::qWaitFor([] { return WatchedSpoolJobs() == 0; }, 120000);
        });
        if (spooler) {
            SetPrintTargetHook({});
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), own->name);
        }
        QVERIFY(RunSql(QStringLiteral(
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                           "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
                           "amtRec, cno, userAutokey, status, sec, ref2) "
                           "SELECT ?, ?, 'Bulk ' || i, ?, ?, i, 'A-1', 'B', 0, 700000 + i, ?, 'Prepared', '0', '' FROM n"),
                       {reg.a1, reg.company, rf::Entered.toString(Qt::ISODate), rf::Day.addDays(1).toString(Qt::ISODate),
                        reg.admin})
                    .ok);
        const auto keyOf = [](int number) {
            return RunSql(QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE cno = ?"), {number}).scalar().toInt();
        };
        // On the first page (the fixture's two rows come first), and past it.
        // Numbers of their own, told apart from the fixture's two rows by their titles.
        const QList<int> changedNumbers{700010, 700090, 700250, 700599};
        QList<int> changedKeys;
        for (const int n : changedNumbers)
            changedKeys << keyOf(n);
        frmMain::instance()->show();
        SetRegisterPageRows(100);
        frmRep *w = openPreparedOfA1();
        QCOMPARE(grid(w)->rows(), 602 + 4);
        // The rows after the first page are in the grid unread (no rowOf here: it reads them).
        QVERIFY(grid(w)->textsHeld(2 + 2 + 89));
        QVERIFY(!grid(w)->textsHeld(2 + 2 + 598));

        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        // Payee and number: each changed on the first page and past it.
        const QStringList otherSql{QStringLiteral("party = 'Changed ' || cno"), QStringLiteral("cno = cno + 100000")};
        for (qsizetype i = 0; i < changedKeys.size(); ++i) {
            const int key = changedKeys[i];
            if (print) {
                QVERIFY2(other.printRow(key, reg.company), qPrintable(other.error()));
            } else if (again || deleted) {
                const int n = changedNumbers[i];
                QCOMPARE(other.runSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = %1").arg(key)),
                         std::optional<int>(1));
                if (deleted)
                    continue;
                QCOMPARE(other.runSql(QStringLiteral("INSERT INTO tblChequeDet (CAutokey, AccAutokey, compAutokey, "
                                                     "party, odate, cdate, amt, bank, ref, amtRec, cno, userAutokey, "
                                                     "status, sec, ref2) VALUES (%1, %2, %3, 'Added %4', '%5', '%6', "
                                                     "%7, 'A-1', 'B', 0, %4, %8, 'Prepared', '0', '')")
                                          .arg(key)
                                          .arg(reg.a1)
                                          .arg(reg.company)
                                          .arg(n)
                                          .arg(rf::Entered.toString(Qt::ISODate), rf::Day.addDays(1).toString(Qt::ISODate))
                                          .arg(n - 700000)
                                          .arg(reg.admin)),
                         std::optional<int>(1));
            } else
                QCOMPARE(other.runSql(QStringLiteral("UPDATE tblChequeDet SET %1 WHERE CAutokey = %2")
                                          .arg(cancel ? QStringLiteral("status = 'Cancelled'") : otherSql[i % 2])
                                          .arg(key)),
                         std::optional<int>(1));
        }
        QVERIFY(other.close());
        const QString otherStatus = cancel ? QStringLiteral("Cancelled") : print ? QStringLiteral("Printed") : QStringLiteral("Prepared");

        // A job an earlier run left being cancelled is none of this run's.
        const QList<int> before = spooler ? heldJobs(queue).keys() : QList<int>();
        click(w, "Command11");
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command10");
        QStringList printed = copies;
        if (spooler) {
            // The 600 rows' own numbers (the fixture's two rows print among them).
            printed.clear();
            for (const auto &[id, title] : heldJobs(queue).asKeyValueRange())
                if (ownJob.match(title).hasMatch() && !before.contains(id)) {
                    if (printed.contains(title)) // named, should it ever come
                        qWarning("spooled twice: %s (job %d)", qPrintable(title), id);
                    printed << title;
                }
            // No cheque twice, none of the changed ones.
            QCOMPARE(QSet<QString>(printed.cbegin(), printed.cend()).size(), printed.size());
            for (const int n : changedNumbers)
                QVERIFY(!printed.contains(QStringLiteral("Cheque %1").arg(n, 6, 10, QLatin1Char('0'))));
        }
        QVERIFY2(printed.size() == (spooler ? 600 : 602) - changedKeys.size(),
                 qPrintable(QString::number(printed.size()) + QLatin1Char(' ') + messages->texts().join('|').left(2000)));
        const QStringList said = messages->texts();
        QVERIFY2(said.size() >= 2, qPrintable(said.join('|')));
        QCOMPARE(said.first(), QStringLiteral("Do you want to print the selected "));
        if (deleted) {
            // Each named: as listed where shown, by its place and amount where not.
            QCOMPARE(said.size(), 2);
            for (const QString &n :
                 {QStringLiteral("Cheque 700010 is no longer in the register"), QStringLiteral("Cheque 700090 is no longer in the register"),
                  QStringLiteral("The cheque on row 252 of the list (paid 250.00) is no longer in the register."),
                  QStringLiteral("The cheque on row 601 of the list (paid 599.00) is no longer in the register.")})
                QVERIFY2(said.at(1).contains(n), qPrintable(said.at(1)));
            QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE status = 'Printed' AND party LIKE 'Bulk %'"))
                         .scalar()
                         .toInt(),
                     596);
            return;
        }
        // One message names every row refused, and none is said apart.
        const QStringList naming = said.filter(QStringLiteral("no longer as the list showed it"));
        QCOMPARE(naming.size(), 1);
        const auto number = [](int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); };
        const auto addedAgain = [&number](int n, bool shown) {
            return shown ? QStringLiteral("Cheque %1 is no longer as the list showed it: payee \"Added %2\" (listed "
                                          "\"Bulk %3\")")
                               .arg(number(n))
                               .arg(n)
                               .arg(n - 700000)
                         : QStringLiteral("Cheque %1 is no longer as the list showed it: its number, account, payee, "
                                          "cheque date, status or stored amounts changed after the list was read (now "
                                          "number %1, account \"A-1\", payee \"Added %2\", cheque date \"%3\", "
                                          "status \"Prepared\")")
                               .arg(number(n))
                               .arg(n)
                               .arg(codec::ShownDate(rf::Day.addDays(1)));
        };
        const QStringList named =
            print || cancel ? QStringList{}
            : again         ? QStringList{addedAgain(700010, true), addedAgain(700090, true), addedAgain(700250, false),
                                  addedAgain(700599, false)}
                : QStringList{
                      // Shown: named by what the list showed.
                      QStringLiteral("Cheque 700010 is no longer as the list showed it: payee \"Changed 700010\" "
                                     "(listed \"Bulk 10\")"),
                      QStringLiteral("Cheque 700090 is no longer as the list showed it: number \"800090\" (listed "
                                     "\"700090\")"),
                      // Never shown: named as it now stands.
                      QStringLiteral("Cheque 700250 is no longer as the list showed it: its number, account, payee, "
                                     "cheque date, status or stored amounts changed after the list was read (now "
                                     "number 700250, account \"A-1\", payee \"Changed 700250\", cheque date "
                                     "\"%1\", status \"Prepared\")")
                          .arg(codec::ShownDate(rf::Day.addDays(1))),
                      QStringLiteral("Cheque 800599 is no longer as the list showed it: its number, account, payee, "
                                     "cheque date, status or stored amounts changed after the list was read (now "
                                     "number 800599, account \"A-1\", payee \"Bulk 599\", cheque date \"%1\", "
                                     "status \"Prepared\")")
                          .arg(codec::ShownDate(rf::Day.addDays(1)))};
        for (const int n : changedNumbers)
            if (print || cancel)
                QVERIFY2(naming.first().contains(QStringLiteral("Cheque %1 is no longer as the list showed it: status \"%2\" "
                                                                "(listed \"Prepared\")")
                                                     .arg(number(n), otherStatus)),
                         qPrintable(naming.first()));
        for (const QString &n : named)
            QVERIFY2(naming.first().contains(n), qPrintable(naming.first()));
        // Each other row printed once, as itself; the changed rows as the other program left them.
        const SqlResult rows = RunSql(QStringLiteral("SELECT CAutokey, status FROM tblChequeDet WHERE CAutokey IN (?, ?) "
                                                     "OR party LIKE 'Bulk %' OR party LIKE 'Changed %' OR party LIKE 'Added %'"),
                                      {reg.security, reg.harbour});
        QVERIFY2(rows.ok, qPrintable(rows.error));
        QCOMPARE(rows.count(), 602);
        for (const SqlRow &r : rows.rows)
            QCOMPARE(r.text(1), changedKeys.contains(r.at(0).toInt()) ? otherStatus : QStringLiteral("Printed"));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPrintReserve")).scalar().toInt(), 0);
        QVERIFY(!PrintAtWork());
    }

    // Rows as stored: a NULL amount or number shows an empty cell and is
    // never marked; a number below zero shows its sign and Find finds it;
    // an empty Bank box lists no account's rows.
    void oddRowsShown()
    {
        const int bare = rf::addCheque(reg.company, reg.admin,
                                       {reg.a1, QStringLiteral("A-1"), QStringLiteral("No Amount"), rf::Day, rf::Entered, 0, 0,
                                        QStringLiteral("Prepared"), 0, QStringLiteral("N"), {}});
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = NULL, cno = NULL WHERE CAutokey = ?"), {bare}).ok);
        const int negative = rf::addCheque(reg.company, reg.admin,
                                           {reg.a1, QStringLiteral("A-1"), QStringLiteral("Below Zero"), rf::Day, rf::Entered, 8,
                                            0, QStringLiteral("Prepared"), -5, QStringLiteral("M"), {}});
        frmRep *w = openPreparedOfA1();
        const int b = rowOf(w, bare), n = rowOf(w, negative);
        QVERIFY(b > 0 && n > 0);
        QCOMPARE(cell(w, b, 6), QString());
        QCOMPARE(cell(w, b, 8), QString());
        QCOMPARE(cell(w, b, 7), QStringLiteral("0.00"));
        QCOMPARE(cell(w, n, 6), QStringLiteral("-000005"));
        click(w, "Command11");
        QVERIFY(back(w, b, 1) != Marked);
        QCOMPARE(back(w, n, 1), Marked);
        click(w, "Command13");
        clickRow(w, b);
        QVERIFY(back(w, b, 1) != Marked);

        clickTab(w, 3);
        auto *number = control<QLineEdit>(w, "txtCno");
        number->setText(QStringLiteral("-5"));
        messages->clear();
        click(w, "cmbFind");
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(keysShown(w), QList<int>{negative});
        QCOMPARE(number->text(), QStringLiteral("-000005"));

        clickTab(w, 2);
        control<QComboBox>(w, "pcmbBank")->setEditText(QString());
        click(w, "cmd11");
        QCOMPARE(keysShown(w), QList<int>{});
    }

    // The Owner and status lists of the register and of the contract
    // window hold only the current company's owners and statuses.
    void listsOfTheCompanyOnly()
    {
        const int otherAdmin =
            RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {reg.other}).scalar().toInt();
        rf::addCheque(reg.other, otherAdmin, {reg.otherA1, QStringLiteral("A-1"), QStringLiteral("Theirs"), rf::Day,
                                              rf::Entered, 5, 0, QStringLiteral("Bounced"), 77, QStringLiteral("THEIR-OWNER"), {}});
        auto items = [](QComboBox *c) {
            QStringList texts;
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
            return texts;
        };
        frmRep *w = openRegister();
        QVERIFY(items(control<QComboBox>(w, "txtRef")).contains(QStringLiteral("OWN-1")));
        QVERIFY(!items(control<QComboBox>(w, "txtRef")).contains(QStringLiteral("THEIR-OWNER")));
        QVERIFY(items(control<QComboBox>(w, "cmbStatus")).contains(QStringLiteral("Prepared")));
        QVERIFY(!items(control<QComboBox>(w, "cmbStatus")).contains(QStringLiteral("Bounced")));
        QWidget *contract = OpenForm(QStringLiteral("frmContract"), nullptr, FormShow::Hidden);
        QVERIFY(contract);
        QVERIFY(items(control<QComboBox>(contract, "txtRef")).contains(QStringLiteral("OWN-1")));
        QVERIFY(!items(control<QComboBox>(contract, "txtRef")).contains(QStringLiteral("THEIR-OWNER")));
        QVERIFY(!items(control<QComboBox>(contract, "cmbStatus")).contains(QStringLiteral("Bounced")));
        delete contract;
    }

    // A list longer than a page is read as the grid scrolls; scrolled to the
    // end it shows the cells, colours, running balance and totals of a fill
    // of the whole list at once.
    void pagedListMatchesWholeList_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("owner");
        QTest::newRow("day, one account") << 0 << "A-1" << "";
        QTest::newRow("day, every account") << 0 << "All" << "";
        QTest::newRow("interval, every account") << 1 << "All" << "";
        QTest::newRow("interval, owner typed") << 1 << "All" << "OWN";
        QTest::newRow("find by owner") << 3 << "All" << "OWN";
    }
    void pagedListMatchesWholeList()
    {
        QFETCH(int, tab);
        QFETCH(QString, account);
        QFETCH(QString, owner);
        frmRep *w = openRegister();
        clickTab(w, tab);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        control<QDateEdit>(w, "dt1")->setDate(rf::Day.addDays(-400));
        control<QDateEdit>(w, "dt2")->setDate(rf::Day.addDays(400));
        control<QComboBox>(w, "Combo2")->setEditText(account);
        control<QComboBox>(w, "Combo4")->setEditText(account);
        control<QComboBox>(w, "txtRef")->setEditText(owner);
        control<QLineEdit>(w, "txtFref")->setText(owner);
        const auto refresh = [&] {
            if (tab == 0)
                w->RefreshDayWiseTab();
            else if (tab == 1)
                w->RefreshIntervalTab();
            else
                w->FindCheques();
        };
        const auto shown = [&] {
            QList<QStringList> rows;
            for (int r = 0; r < grid(w)->rows(); ++r) {
                QStringList cells = rowCells(w, r);
                for (int c : {1, 9})
                    cells << back(w, r, c).name();
                rows << cells;
            }
            return rows;
        };
        SetRegisterPageRows(0);
        refresh();
        const QList<QStringList> whole = shown();
        QVERIFY(!grid(w)->canFetchMore());
        const int cheques = int(whole.size()) - 4;
        QVERIFY2(cheques >= 2, qPrintable(QString::number(cheques)));

        SetRegisterPageRows(1);
        refresh();
        QVERIFY(grid(w)->canFetchMore());
        QVERIFY(grid(w)->rows() < whole.size());
        QCOMPARE(rowCells(w, grid(w)->rows() - 2), whole[whole.size() - 2].mid(0, 15)); // totals from the start
        for (int i = 0; i < 100 && grid(w)->canFetchMore(); ++i) {
            grid(w)->scrollToBottom();
            QCoreApplication::processEvents();
        }
        SetRegisterPageRows(0);
        QVERIFY(!grid(w)->canFetchMore());
        QCOMPARE(shown(), whole);

        // The grid going past its first page is served with the rows the
        // reader has read so far, while it still reads the rest.
        if (cheques >= 3) {
            std::atomic<bool> letGo = false, held = false;
            SetRegisterReaderStepHook(1, [&](int reached, const std::atomic<bool> &stopped) {
                for (int i = 0; i < 5000 && reached >= 2 && !letGo && !stopped; ++i) {
                    held = true;
                    QThread::msleep(1);
                }
                held = false;
            });
            const auto hookGone = qScopeGuard([] { SetRegisterReaderStepHook(0, {}); });
            SetRegisterPageRows(1);
            refresh();
            // Not a time: the reader holding once it has the second row (events left unserved,
            // so the grid asks for no further page meanwhile).
            for (int i = 0; i < 5000 && !held; ++i)
                QThread::msleep(1);
            QVERIFY(held);
            const int rows = grid(w)->rows();
            grid(w)->fetchMore();
            QVERIFY(held);
            QCOMPARE(grid(w)->rows(), rows + 1);
            QVERIFY(grid(w)->canFetchMore());
            QCOMPARE(rowCells(w, 3), whole[3].mid(0, 15));
            letGo = true;
            grid(w)->fetchAll();
            SetRegisterPageRows(0);
            QCOMPARE(shown(), whole);
        }

        // Pages scrolled past let go of their texts and read them again by
        // key when shown; a mark and a text written in the grid stay.
        SetFlexGridLivePages(2);
        SetRegisterPageRows(1);
        refresh();
        grid(w)->fetchAll();
        SetRegisterPageRows(0);
        QList<QStringList> expected = whole;
        grid(w)->setCellBackColor(2, 1, Qt::green);
        expected[2][15] = QColor(Qt::green).name();
        grid(w)->setTextMatrix(3, 12, QStringLiteral("Printed here"));
        expected[3][12] = QStringLiteral("Printed here");
        grid(w)->fetchAll();
        SetFlexGridLivePages(0);
        QCOMPARE(shown(), expected);

        // Select All marks the same rows with pages let go as with every page
        // kept, and reads none of them again.
        const auto marked = [&] {
            QList<int> rows;
            for (int r = 2; r <= grid(w)->rows() - 3; ++r)
                if (back(w, r, 1) == Marked)
                    rows << r;
            return rows;
        };
        refresh();
        click(w, "Command11");
        const QList<int> allKept = marked();
        QVERIFY(!allKept.isEmpty());
        SetFlexGridLivePages(1);
        SetRegisterPageRows(1);
        refresh();
        grid(w)->fetchAll();
        SetRegisterPageRows(0);
        const QStringList reread = TracedStatements(MainConnection(), [&] { click(w, "Command11"); });
        SetFlexGridLivePages(0);
        QVERIFY2(reread.isEmpty(), qPrintable(reread.join(QLatin1Char('\n'))));
        QCOMPARE(marked(), allKept);
    }

    // Another program adds, deletes or changes a row while a list read in
    // parts is shown: the list stays the state it was read as while every
    // row read later is as it summed them; a row that is not has it read
    // again whole as it now stands, and the user told. An export that meets
    // such a row leaves no file behind.
    void listChangedUnderIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("road");
        for (const char *road : {"scroll", "export"})
            for (const char *change : {"copy", "delete", "amount"})
                QTest::addRow("%s, %s", change, road) << change << road;
    }
    void listChangedUnderIt()
    {
        QFETCH(QString, change);
        QFETCH(QString, road);
        const QDate from(2092, 1, 1);
        const QList<int> keys = rf::addMovingCheques(reg, from);
        frmRep *w = openRegister();
        clickTab(w, 1);
        control<QDateEdit>(w, "dt1")->setDate(from);
        control<QDateEdit>(w, "dt2")->setDate(from.addDays(30));
        control<QComboBox>(w, "Combo4")->setEditText(QStringLiteral("All"));
        const auto shown = [&] {
            QList<QStringList> rows;
            for (int r = 0; r < grid(w)->rows(); ++r)
                rows << rowCells(w, r);
            return rows;
        };
        w->RefreshIntervalTab();
        const QList<QStringList> then = shown();
        QCOMPARE(then.size(), 6 + 4);
        SetRegisterPageRows(1);
        w->RefreshIntervalTab();
        QVERIFY(grid(w)->canFetchMore());

        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(other.changeRow(
                     QStringLiteral("%1 %2%3").arg(change).arg(keys[4]).arg(change == QLatin1String("amount") ? " 1.25" : "")),
                 qPrintable(other.error()));
        QVERIFY(other.close());
        messages->clear();
        QTemporaryDir home;
        UrlCatcher catcher;
        if (road == QLatin1String("scroll")) {
            for (int i = 0; i < 100 && grid(w)->canFetchMore(); ++i) {
                grid(w)->scrollToBottom();
                QCoreApplication::processEvents();
            }
            static_cast<void>(shown()); // the rows scrolled to, seen
        } else {
            const QByteArray oldHome = qgetenv("HOME");
            qputenv("HOME", QFile::encodeName(home.path()));
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
            click(w, "Command9");
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
            qputenv("HOME", oldHome);
        }
        QCoreApplication::processEvents(); // the list read again once the window is free
        grid(w)->fetchAll();
        const QList<QStringList> listed = shown();
        if (change == QLatin1String("copy")) {
            // Not a row of the list shown: it stays the list as read.
            QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('\n')));
            QCOMPARE(listed, then);
            QCOMPARE(catcher.urls.size(), road == QLatin1String("export") ? 1 : 0);
            return;
        }
        QVERIFY2(messages->texts() == QStringList{RegisterListChangedMessage()}, qPrintable(QString::number(messages->texts().size()) + QLatin1Char(' ') + messages->texts().mid(0, 4).join(QLatin1Char('|'))));
        QVERIFY(catcher.urls.isEmpty());
        QVERIFY(QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort).isEmpty());
        QDirIterator files(home.path(), QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
        // The list read again is the whole list as it now stands.
        SetRegisterPageRows(0);
        w->RefreshIntervalTab();
        QCOMPARE(listed, shown());
        QVERIFY(listed != then);
    }

    // A row read after the list's head was read is checked against what
    // places it in the list: another program moving it out of the list's
    // day, status, owner or entry date, out of the list's order, or
    // restoring the file under the list has the list read again and the
    // user told; the list then is the list as it now stands. A change the
    // list does not place rows by (a payee under "All") is shown in place.
    void rowChangedElsewhereAfterTheHead_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("readAgain");
        QTest::addColumn<bool>("slowReaders");
        QTest::newRow("day: cheque date") << 0 << QStringLiteral("UPDATE tblChequeDet SET cdate = '2093-03-09' WHERE CAutokey = %1") << true << false;
        QTest::newRow("interval: status") << 1 << QStringLiteral("UPDATE tblChequeDet SET status = 'Cancelled' WHERE CAutokey = %1") << true << false;
        QTest::newRow("interval: owner") << 1 << QStringLiteral("UPDATE tblChequeDet SET ref = 'Z' WHERE CAutokey = %1") << true << false;
        QTest::newRow("interval: out of order") << 1 << QStringLiteral("UPDATE tblChequeDet SET odate = '2026-04-01' WHERE CAutokey = %1") << true << false;
        QTest::newRow("interval: restored") << 1 << QStringLiteral("PRAGMA user_version = 7") << true << false;
        QTest::newRow("interval: payee") << 1 << QStringLiteral("UPDATE tblChequeDet SET party = 'Renamed' WHERE CAutokey = %1") << false << false;
        QTest::newRow("prepared: entry date") << 2 << QStringLiteral("UPDATE tblChequeDet SET odate = '2026-03-09' WHERE CAutokey = %1") << true << false;
        QTest::newRow("find: out of order") << 3 << QStringLiteral("UPDATE tblChequeDet SET cdate = '2093-02-01' WHERE CAutokey = %1") << true << false;
        // Every tab, by each thing that places a row in it.
        const QString set = QStringLiteral("UPDATE tblChequeDet SET %1 WHERE CAutokey = %2");
        const struct
        {
            int tab;
            const char *name, *change;
            bool readAgain;
        } more[] = {
            {0, "day: out of order", "cdate = '2093-03-01 23:00:00'", true},
            {0, "day: its user gone", "userAutokey = 9999", true},
            {0, "day: status", "status = 'Cancelled'", false},
            {1, "interval: cheque date past the period", "cdate = '2093-04-01'", true},
            {1, "interval: its user gone", "userAutokey = 9999", true},
            {2, "prepared: status", "status = 'Cancelled'", true},
            {2, "prepared: out of order", "cdate = '2093-03-05'", true},
            {2, "prepared: account", "AccAutokey = 0", true},
            {3, "find: owner", "ref = 'Z'", true},
            {3, "find: its user gone", "userAutokey = 9999", true},
            {4, "security: cheque date", "cdate = '2093-04-01'", true},
            {4, "security: no longer one", "sec = '0'", true},
            {4, "security: out of order", "cdate = '2093-03-04'", true},
            {4, "security: status", "status = 'Cancelled'", false},
        };
        for (const auto &m : more)
            QTest::newRow(m.name) << m.tab << set.arg(QLatin1String(m.change), QStringLiteral("%1")) << m.readAgain << false;
        // Deleted and another row added under the same key (as REPLACE does).
        const QString again = QStringLiteral(
            "INSERT OR REPLACE INTO tblChequeDet (CAutokey, AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, "
            "amtRec, cno, userAutokey, status, sec, ref2) SELECT CAutokey, AccAutokey, compAutokey, %1, odate, %2, %3, "
            "bank, ref, amtRec, cno, userAutokey, status, sec, ref2 FROM tblChequeDet WHERE CAutokey = %4");
        QTest::newRow("interval: added again, another amount")
            << 1 << again.arg(QStringLiteral("party"), QStringLiteral("cdate"), QStringLiteral("amt + 5"), QStringLiteral("%1")) << true << false;
        QTest::newRow("day: added again on another day")
            << 0 << again.arg(QStringLiteral("party"), QStringLiteral("'2093-03-02'"), QStringLiteral("amt"), QStringLiteral("%1")) << true << false;
        QTest::newRow("security: added again, another payee")
            << 4 << again.arg(QStringLiteral("'Renamed'"), QStringLiteral("cdate"), QStringLiteral("amt"), QStringLiteral("%1")) << false << false;
        // The rest of each list read on while the list is read again.
        QTest::newRow("find: out of order, readers slowed") << 3 << QStringLiteral("UPDATE tblChequeDet SET cdate = '2093-02-01' WHERE CAutokey = %1") << true << true;
        QTest::newRow("interval: out of order, readers slowed") << 1 << QStringLiteral("UPDATE tblChequeDet SET odate = '2026-04-01' WHERE CAutokey = %1") << true << true;
    }
    void rowChangedElsewhereAfterTheHead()
    {
        QFETCH(int, tab);
        QFETCH(QString, change);
        QFETCH(bool, readAgain);
        QFETCH(bool, slowReaders);
        const auto slowed = slowedReaders(slowReaders);
        const QDate day(2093, 3, 1);
        QList<int> keys;
        for (int i = 0; i < 6; ++i)
            keys << rf::addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Moving"), day,
                                                           rf::Entered, 10.0 + i, 0, QStringLiteral("Printed"), 95 + i,
                                                           QStringLiteral("MQ"), {}});
        if (tab == 4)
            for (const int key : std::as_const(keys))
                QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET sec = '1' WHERE CAutokey = ?"), {key}).ok);
        frmRep *w = openRegister();
        clickTab(w, tab);
        const char *refresh = "cmd2";
        switch (tab) {
        case 0:
            control<QDateEdit>(w, "dt")->setDate(day);
            control<QComboBox>(w, "Combo2")->setEditText(QStringLiteral("All"));
            refresh = "cmd1";
            break;
        case 1:
            control<QDateEdit>(w, "dt1")->setDate(day);
            control<QDateEdit>(w, "dt2")->setDate(day.addDays(5));
            control<QComboBox>(w, "Combo4")->setEditText(QStringLiteral("All"));
            choose(control<QComboBox>(w, "cmbStatus"), QStringLiteral("Printed"));
            control<QComboBox>(w, "txtRef")->setEditText(QStringLiteral("MQ"));
            break;
        case 2:
            control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
            control<QComboBox>(w, "cmbStat")->setEditText(QStringLiteral("Printed"));
            choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
            refresh = "cmd11";
            break;
        case 3:
            control<QLineEdit>(w, "txtFref")->setText(QStringLiteral("MQ"));
            refresh = "cmbFind";
            break;
        default:
            control<QDateEdit>(w, "DTS1")->setDate(day);
            control<QDateEdit>(w, "DTS2")->setDate(day.addDays(5));
            control<QComboBox>(w, "cmbSbank")->setEditText(QStringLiteral("All"));
            refresh = "Command7";
            break;
        }
        const auto shown = [&] {
            QList<QStringList> rows;
            for (int r = 0; r < grid(w)->rows(); ++r)
                rows << rowCells(w, r);
            return rows;
        };
        // A page a row, one page's texts kept: every other row shown is read again.
        SetRegisterPageRows(1);
        SetFlexGridLivePages(1);
        click(w, refresh);
        QTRY_VERIFY(!grid(w)->canFetchMore()); // the rest given unread as it is read
        const int rows = grid(w)->rows();
        QVERIFY2(rows >= 6 + 4, qPrintable(QString::number(rows)));

        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY(other.runSql(change.contains(QLatin1String("%1")) ? change.arg(keys[3]) : change).has_value());
        QVERIFY(other.close());
        messages->clear();
        const QList<QStringList> seen = shown(); // every row read and shown
        QCoreApplication::processEvents();       // the list read again once the
                                                 // window is free
        if (!readAgain) {
          QVERIFY2(messages->seen.isEmpty(),
                   qPrintable(messages->texts().join('\n')));
          if (change.contains(QLatin1String("Renamed")))
            QCOMPARE(cell(w, rowOf(w, keys[3]), 3), QStringLiteral("Renamed"));
          else
            QCOMPARE(cell(w, rowOf(w, keys[3]), 12),
                     QStringLiteral("Cancelled"));
          return;
        }
        QTRY_VERIFY2(
            messages->texts() == QStringList{RegisterListChangedMessage()},
            qPrintable(QString::number(messages->texts().size()) +
                       QLatin1Char(' ') +
                       messages->texts().mid(0, 4).join(QLatin1Char('|'))));
        grid(w)->fetchAll();
        const QList<QStringList> listed = shown();
        // The list read again is the whole list as it now stands.
        SetRegisterPageRows(0);
        click(w, refresh);
        QCOMPARE(listed, shown());
        if (!change.startsWith(QLatin1String("PRAGMA"))) // a restore of the same rows lists them again alike
            QVERIFY(listed != seen);
    }

    // A list is never found changed against its own read. Another tool
    // stored one cheque's date as bytes, which SQLite lists after every
    // date stored as text: the register, checking each row it reads against
    // its neighbours, once took it for out of its place, read the list
    // again, found it so again, and said so again without end. Read in
    // parts of a row, every row read and shown, the list is read once and
    // nothing is said; with the readers slowed as well.
    void listInItsOwnOrderReadOnce_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("slowReaders");
        QTest::newRow("find") << 3 << false;
        QTest::newRow("prepared") << 2 << false;
        QTest::newRow("find, readers slowed") << 3 << true;
    }
    void listInItsOwnOrderReadOnce()
    {
        QFETCH(int, tab);
        QFETCH(bool, slowReaders);
        const auto slowed = slowedReaders(slowReaders);
        QList<int> keys;
        for (int i = 0; i < 5; ++i)
            keys << rf::addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Bytes"),
                                                           QDate(2093, 3, 1), rf::Entered, 10.0 + i, 0,
                                                           QStringLiteral("Printed"), 95 + i, QStringLiteral("BQ"), {}});
        // "2000-01-01" as bytes: before the others as a text, after them as SQLite orders.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET cdate = CAST('2000-01-01' AS BLOB) WHERE CAutokey = ?"),
                       {keys[1]}).ok);
        QCOMPARE(RunSql(QStringLiteral("SELECT typeof(cdate) FROM tblChequeDet WHERE CAutokey = ?"), {keys[1]})
                     .scalar().toString(),
                 QStringLiteral("blob"));
        frmRep *w = openRegister();
        clickTab(w, tab);
        const char *refresh = "cmbFind";
        if (tab == 2) {
            control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
            control<QComboBox>(w, "cmbStat")->setEditText(QStringLiteral("Printed"));
            choose(control<QComboBox>(w, "pcmbBank"), QStringLiteral("A-1"));
            refresh = "cmd11";
        } else {
            control<QLineEdit>(w, "txtFref")->setText(QStringLiteral("BQ"));
        }
        SetRegisterPageRows(1);
        SetFlexGridLivePages(1);
        messages->clear();
        click(w, refresh);
        QTRY_VERIFY(!grid(w)->canFetchMore());
        // Every row read and shown, each checked against its neighbours.
        QList<int> listed;
        for (int r = 0; r < grid(w)->rows(); ++r) {
            const QStringList cells = rowCells(w, r);
            if (!cells.isEmpty() && keys.contains(cells.first().toInt()))
                listed << cells.first().toInt();
        }
        QCOMPARE(listed, (QList<int>{keys[0], keys[2], keys[3], keys[4], keys[1]}));
        QCoreApplication::processEvents(); // a list found changed is read again once the window is free
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('\n')));
    }

    // A list whose rows were all read and shown, under which the file was
    // restored (its copy identity changes, as a restore gives it): the
    // window, activated again, reads the list again and says so.
    void restoredUnderAShownList()
    {
        frmRep *w = openRegister();
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        QVERIFY(rowOf(w, reg.harbour) >= 2);
        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY(other.runSql(QStringLiteral("PRAGMA application_id = 99")).has_value());
        QVERIFY(other.close());
        messages->clear();
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &activated);
        QTRY_COMPARE(messages->texts(), QStringList{RegisterListChangedMessage()});
        // Read from this file now: nothing more to say.
        messages->clear();
        QCoreApplication::sendEvent(w, &activated);
        QCoreApplication::processEvents();
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
    }

    // Typing a payee on the Prepared tab lists as the keys complete it, once
    // the typing pauses. The window opens without reading the payees; the
    // first key in a payee box reads them, the box's text kept.
    void preparedPayeeTyped()
    {
        QVERIFY(SavePayee(QStringLiteral("Harbour Supplies"), CurrentSession().companyKey).ok());
        frmRep *w = openRegister();
        clickTab(w, 2);
        control<QDateEdit>(w, "PDt")->setDate(rf::Entered);
        auto *payee = control<QComboBox>(w, "PcmbParty");
        for (const char *box : {"Combo1", "Combo3", "PcmbParty", "cmbSComp"}) {
            QCOMPARE(control<QComboBox>(w, box)->count(), 1);
            QCOMPARE(control<QComboBox>(w, box)->currentText(), QStringLiteral("All"));
        }
        control<QComboBox>(w, "Combo3")->setEditText(QStringLiteral("Har"));
        payee->setEditText(QString());
        payee->setFocus();
        QTest::keyClick(payee, Qt::Key_H);
        QCOMPARE(payee->currentText(), QStringLiteral("Harbour Supplies"));
        QCOMPARE(control<QComboBox>(w, "Combo3")->currentText(), QStringLiteral("Har"));
        QCOMPARE(control<QComboBox>(w, "cmbSComp")->findText(QStringLiteral("Harbour Supplies")), 1);
        QTRY_COMPARE(keysShown(w), (QList<int>{reg.security, reg.harbour}));
        QTest::keyClick(payee, Qt::Key_X);
        QCOMPARE(payee->currentText(), QStringLiteral("Hx"));
        QTRY_COMPARE(keysShown(w), QList<int>{});
    }

    void exportReadBack()
    {
        frmRep *w = openRegister();
        clickTab(w, 0);
        control<QDateEdit>(w, "dt")->setDate(rf::Day);
        choose(control<QComboBox>(w, "Combo2"), QStringLiteral("A-1"));
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        click(w, "Command9");
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("HOME", oldHome);
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(catcher.urls.size(), 1);
        const QString file = catcher.urls.first().toLocalFile();
        QVERIFY2(file.startsWith(home.path()), qPrintable(file));
        const Workbook book(file);
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Cheque List")});
        // Cells found by what they hold: hidden (zero-width) columns close up.
        auto find = [&book](const QString &text) {
            for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it)
                if (it.value().text == text)
                    return it.key();
            return QString();
        };
        const QString number = find(QStringLiteral("000012"));
        QVERIFY(!number.isEmpty());
        QVERIFY(isText(book.cells.value(number)));
        QVERIFY(isText(book.cells.value(find(QStringLiteral("250.00")))));
        QList<QDate> dates;
        for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it)
            if (it.key().endsWith(QLatin1String("3")) && !it.key().endsWith(QLatin1String("13")) && it.value().type == u"n"
                && it.value().numFmt.contains(QLatin1String("yy")))
                dates << QDate(1899, 12, 30).addDays(it.value().text.toInt());
        std::sort(dates.begin(), dates.end());
        QCOMPARE(dates, (QList<QDate>{rf::Entered, rf::Day}));
        const QString bf = find(QStringLiteral("Brought Forward"));
        QVERIFY(isText(book.cells.value(bf)));
        QCOMPARE(book.cells.value(bf).fill, QStringLiteral("FFE0C0"));
        QCOMPARE(book.cells.value(find(QStringLiteral("Total"))).fill, QStringLiteral("FFE0C0"));
    }

    // A new user prints a cheque, opens the register from the toolbar and finds it.
    void newUserFindsPrintedCheque()
    {
        chequeScreenReady();
        SetSession({reg.company, qint32(reg.clerk), QStringLiteral("CLERK"), QStringLiteral("User")});
        auto *mdi = qobject_cast<frmMdi *>(OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Modeless));
        QVERIFY(mdi);
        frmMain *screen = frmMain::instance(mdi);
        screen->show();
        printOnScreen(screen, QStringLiteral("First Payee"), QStringLiteral("123.45"), QMessageBox::Yes);

        QTest::mouseClick(mdi->launcher(4), Qt::LeftButton); // Reports
        frmRep *w = frmRep::existing();
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QCOMPARE(w->parentWidget(), mdi);
        QCOMPARE(cell(w, 2, 3), QStringLiteral("First Payee"));
        QCOMPARE(cell(w, 2, 8), QStringLiteral("123.45"));
        QCOMPARE(cell(w, 2, 11), QStringLiteral("CLERK"));
        QCOMPARE(cell(w, 2, 12), QStringLiteral("Printed"));
    }

    // Print Selected while a batch run prints on the same account: refused
    // while a batch cheque is inside its message box, and between two batch
    // cheques each marked row prints as the reprint of its own row. Every
    // batch cheque is printed and recorded once, as "Printed" on A-1.
    void printSelectedDuringABatchRun()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        chequeScreenReady();
        // The printer dialog before every copy: each batch print has a modal window open.
        WriteSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), 1);
        frmMain *screen = frmMain::instance();
        screen->show();
        QCOMPARE(screen->MBankauto, reg.a1);
        const int before = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt();
        frmRep *w = openPreparedOfA1();
        clickRow(w, 2);
        clickRow(w, 3);

        SetTimerInterval(ProgramTimer::BatchPrint, 0);
        QWidget *batch = OpenForm(QStringLiteral("frmBPrint"), nullptr, FormShow::Modeless);
        QVERIFY(batch);
        auto *rows = control<FlexGrid>(batch, "FG");
        rows->setRows(5);
        for (int i = 1; i <= 4; ++i) {
            const QString number = QStringLiteral("%1").arg(800 + i, 6, 10, QLatin1Char('0'));
            const QStringList row{QString::number(i), QString(), QStringLiteral("B-") + number, QStringLiteral("01-03-2027"),
                                  QStringLiteral("A-1"), number, QStringLiteral("R"), QStringLiteral("10.000")};
            for (int c = 0; c < row.size(); ++c)
                rows->setTextMatrix(i, c, row[c]);
        }
        bool refusedInside = false;
        bool printedBetween = false;
        SetMessageAnswerer([&](const MessageRequest &req) {
            messages->seen.append(req);
            MessageAnswer answer;
            if (req.text.startsWith(QLatin1String("Do you want to")))
                answer.button = QMessageBox::Yes;
            return answer;
        });
        SetPrinterDialogHook([&](QPrinter &, QWidget *) {
            QEventLoop loop; // as a modal dialog: other work gets its turn while it is open
            QTimer::singleShot(15, &loop, &QEventLoop::quit);
            if (!refusedInside) {
                refusedInside = true;
                QTimer::singleShot(0, &loop, [&] { click(w, "Command10"); });
            }
            loop.exec();
            return true;
        });
        auto noDialog = qScopeGuard([] { SetPrinterDialogHook({}); });
        QTest::mouseClick(control<QPushButton>(batch, "Command1"), Qt::LeftButton);
        auto *stop = control<QPushButton>(batch, "cmdStop");
        QTRY_VERIFY(copies.size() >= 2);
        if (stop->isVisible()) {
            click(w, "Command10"); // between two batch cheques
            printedBetween = true;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!stop->isVisible(), 20000);
        QVERIFY(refusedInside);
        QVERIFY(messages->texts().contains(BusyPrintMessage()));
        QVERIFY(printedBetween);
        QCOMPARE(copies.size(), 4 + 2);
        // The batch cheques: recorded once each, on A-1.
        const SqlResult recorded = RunSql(QStringLiteral("SELECT party, AccAutokey, status FROM tblChequeDet "
                                                         "WHERE party LIKE 'B-%' ORDER BY party"));
        QCOMPARE(recorded.count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(recorded.rows[i].at(1).toInt(), reg.a1);
            QCOMPARE(recorded.rows[i].text(2), QStringLiteral("Printed"));
        }
        // The reprints: their own rows marked, nothing new recorded for them.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), before + 4);
        for (int key : {reg.security, reg.harbour})
            QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString(),
                     QStringLiteral("Printed"));
        // Each batch cheque is on one copy only.
        QStringList printed;
        for (const QString &file : copies)
            for (const QString &word : ReadPdfWords(file).texts())
                if (word.startsWith(QLatin1String("B-0")))
                    printed << word;
        printed.sort();
        QCOMPARE(printed, (QStringList{QStringLiteral("B-000801"), QStringLiteral("B-000802"), QStringLiteral("B-000803"),
                                       QStringLiteral("B-000804")}));
        QCOMPARE(screen->MBankauto, reg.a1);
        batch->close();
        SetTimerInterval(ProgramTimer::BatchPrint, -1);
    }
};

QTEST_MAIN(tst_frmRep)
#include "tst_frmrep.moc"
