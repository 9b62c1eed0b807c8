// The issued-cheque dialog (frmAdj) and the received-cheque dialog
// (frmRecieve), opened by name as the register opens them and driven
// through their boxes and buttons.
#include "chequescreen.h"
#include "otherprocess.h"

#include "base/paths.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "printing/printgate.h"
#include "register/registerforms.h"
#include "storage/payees.h"
#include "widgets/combos.h"
#include "widgets/forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <limits>

using namespace fixture;

namespace {
// The caption is followed by 31 blanks. The refusals are compared exactly, so these trailing
// blanks must match.
const QString kInvalid = QStringLiteral("Enter valid Details") + QString(31, u' ');
// `fill` always sets this date, and new entries expect `cdate` "2026-05-20" from it.
const QDate kChequeDate(2026, 5, 20);
} // namespace

// Every copy a print makes goes to a PDF file of its own, in order, with
// the settings naming a printer that does not exist.
struct PdfCopies
{
    // The folder is removed with this object, so the copies live only as long as the case holding
    // it.
    QTemporaryDir out;
    // File paths in the order the copies were made; tests count it to see how many copies printed.
    QStringList files;
    PdfCopies()
    {
        SetPrintTargetHook([this](QPrinter &printer) {
            // The name is numbered from the count so far, so the first copy is copy1.pdf and the
            // second copy2.pdf; `last()` then hands the new path to the printer.
            files << out.filePath(QStringLiteral("copy%1.pdf").arg(files.size() + 1));
            printer.setOutputFileName(files.last());
        });
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"),
                     QStringLiteral("No Such Printer"));
    }
    // The hook captures `this`; it is cleared here so no later print calls into a destroyed
    // object.
    ~PdfCopies() { SetPrintTargetHook({}); }
    // Copying or moving would leave the hook writing into the original's list and folder, so both
    // are disabled.
    Q_DISABLE_COPY_MOVE(PdfCopies)
};

// Drives frmAdj and frmRecieve as the register opens them. `init` gives every case fresh
// databases, two companies and their accounts, and `cleanup` tears all of it down and checks that
// no window was left open.
class tst_ChequeDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Records every message box the dialogs raise, with its text and buttons, and gives the answer
    // set by `answerButton`, so cases can both check messages and choose Yes or No.
    std::unique_ptr<MessageRecorder> messages;
    // Keys of both companies and their accounts, set in `init`. `otherA1` carries the same label
    // "A-1" as `a1`, so a lookup by label that ignored the company would pick the wrong row.
    int company = 0, otherCompany = 0, a1 = 0, b2 = 0, otherA1 = 0, c3 = 0;

    // Dialogs closed with a deferred delete are destroyed only when these posted events run; cases
    // call this before checking that a `QPointer` guard has become null.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The dialogs load their data when they become active, so the wait matters before any box is
    // read. A failed wait only warns, which leaves the case's own checks to report.
    QDialog *open(const char *name, QWidget *owner = nullptr)
    {
        auto *w = qobject_cast<QDialog *>(OpenForm(QLatin1String(name), owner, FormShow::Modeless));
        if (w && !QTest::qWaitForWindowActive(w))
            qWarning("dialog not active");
        return w;
    }

    // Sets the boxes' edit text instead of choosing list items, so texts that are no list entry
    // can be entered, such as an empty account, "Q-7" or another company's "X-9". The reference
    // always gets two lines and Ref2 always "Cust 9".
    static void fill(QDialog *w, const QString &account, const QString &payee, const QString &number,
                     const QString &amount, const QString &status)
    {
        control<QComboBox>(w, "Combo2")->setEditText(account);
        control<QDateEdit>(w, "dts")->setDate(kChequeDate);
        control<QComboBox>(w, "Combo1")->setEditText(payee);
        control<QLineEdit>(w, "txtCno")->setText(number);
        control<QPlainTextEdit>(w, "txtRef")->setPlainText(QStringLiteral("Line one\nLine two"));
        control<QLineEdit>(w, "Text1")->setText(amount);
        control<QComboBox>(w, "cmbStatus")->setEditText(status);
        control<QLineEdit>(w, "txtRef2")->setText(QStringLiteral("Cust 9"));
    }

    // Command1 is Save. A real mouse click moves focus to the button, so the box that had focus
    // runs its leave check first; cases that want Save's own refusal move focus to txtRef2 before
    // filling.
    static void clickSave(QDialog *w) { QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton); }

    // Ordered by key, so `rows.last()` is always the newest row.
    SqlResult rows() { return RunSql(QStringLiteral("SELECT * FROM tblChequeDet ORDER BY CAutokey")); }

    // Inserts a row behind the dialogs' back. `paid` goes to `amt` and `received` to `amtRec`, and
    // `comp` 0 means the session's company. User 3 and odate 2026-01-02 differ from what a new
    // entry would write, so edits can show whether they keep them.
    qint64 addRow(int account, const QString &label, qint64 cno, double paid, double received,
                  int comp = 0, const QString &sec = QStringLiteral("0"))
    {
        const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                      {{QStringLiteral("AccAutokey"), account},
                                       {QStringLiteral("compAutokey"), comp ? comp : company},
                                       {QStringLiteral("party"), QStringLiteral("Stored Payee")},
                                       {QStringLiteral("odate"), QStringLiteral("2026-01-02")},
                                       {QStringLiteral("cdate"), QStringLiteral("2026-02-03")},
                                       {QStringLiteral("amt"), paid},
                                       {QStringLiteral("bank"), label},
                                       {QStringLiteral("ref"), QStringLiteral("Stored ref")},
                                       {QStringLiteral("amtRec"), received},
                                       {QStringLiteral("cno"), cno},
                                       {QStringLiteral("userAutokey"), 3},
                                       {QStringLiteral("status"), QStringLiteral("Issued")},
                                       {QStringLiteral("sec"), sec},
                                       {QStringLiteral("ref2"), QStringLiteral("Stored ref2")}});
        // The new row's `CAutokey`, which `openEdit` and `row` take.
        return r.lastInsertId.toLongLong();
    }

    // The dialog opened for an edit of row `key`, as the register's Edit opens it.
    QDialog *openEdit(const char *name, qint64 key)
    {
        // The form is loaded hidden and Label4 set to the key before it is shown. It loads the
        // named row when it becomes active, so the key must be there first, and `open` then gives
        // back this same instance, as `issuedEdit` checks.
        QWidget *hidden = OpenForm(QLatin1String(name), nullptr, FormShow::Hidden);
        control<QLabel>(hidden, "Label4")->setText(QString::number(key));
        return open(name);
    }

    // One row by key, read afresh so before and after values can be compared column by column.
    SqlRow row(qint64 key) { return RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {key}).first(); }

    static void clickSecurity(QDialog *w)
    {
        auto *sec = control<QCheckBox>(w, "chkSec");
        // Clicks 8 pixels from the box's right edge, halfway down, and not at its centre;
        // `securityCheque` clicks it the same way.
        QTest::mouseClick(sec, Qt::LeftButton, {}, QPoint(sec->width() - 8, sec->height() / 2));
    }

private slots:
    void initTestCase()
    {
        // `RegisterChequeRegisterForms` makes frmAdj and frmRecieve known to `OpenForm`, which
        // every case opens by name.
        InstallThrowingEndHandler();
        RegisterChequeRegisterForms();
    }

    void init()
    {
        // New databases for every case, so keys and row counts always start from empty tables.
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        otherCompany = env->addCompany(QStringLiteral("Other"));
        // The other company and its "A-1" are created first, so a label lookup that ignored the
        // company would meet the wrong account before the right one.
        company = env->addCompany(QStringLiteral("Acme"));
        // Company first and user 7 second: new entries are expected with `userAutokey` 7.
        SetSession({company, 7, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        otherA1 = addAccount(otherCompany, QStringLiteral("A-1"));
        a1 = addAccount(company, QStringLiteral("A-1"));
        // Sorts before "All": still offered.
        b2 = addAccount(company, QStringLiteral("AB-2"));
        c3 = addAccount(company, QStringLiteral("C-3"));
        // The `false` leaves Z-9 out of the dialogs' account lists, as `lists` checks.
        addAccount(company, QStringLiteral("Z-9"), QStringLiteral("Bank"), QStringLiteral("9"), false);
        // The other company's X-9 is what the "another company's account" refusals type.
        addAccount(otherCompany, QStringLiteral("X-9"));
        addOptions(a1);
        // "ar" "1000" makes C-3 count in thousandths, as `accountChoiceSetsDecimals` shows; AB-2
        // gets no options and counts in hundredths.
        addOptions(c3, {{QStringLiteral("ar"), QStringLiteral("1000")}});
        messages = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // `OpenForm` with Hidden gives back the instance for the name, so deleting it leaves no
        // dialog for the next case.
        for (const char *name : {"frmAdj", "frmRecieve"})
            if (QWidget *w = OpenForm(QLatin1String(name), nullptr, FormShow::Hidden))
                delete w;
        if (frmPrevew *p = frmPrevew::existing())
            p->close();
        flushDeletes();
        closeScreens();
        // The recorder goes before the environment, in the reverse of the order `init` built them.
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // The lists: the company's active accounts and payees, sorted, never "All".
    void lists()
    {
        // Payees are added out of order and in mixed case. "alpha co" is expected before "Zed
        // Ltd", though 'Z' sorts before 'a' in plain character order, so the sort ignores case.
        InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("compAutokey"), company},
                                                  {QStringLiteral("partyname"), QStringLiteral("Zed Ltd")},
                                                  {QStringLiteral("active"), QStringLiteral("1")}});
        InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("compAutokey"), company},
                                                  {QStringLiteral("partyname"), QStringLiteral("alpha co")},
                                                  {QStringLiteral("active"), QStringLiteral("1")}});
        for (const char *name : {"frmAdj", "frmRecieve"}) {
            QDialog *w = open(name);
            QVERIFY(w);
            QStringList accounts, payees;
            auto *acc = control<QComboBox>(w, "Combo2");
            for (int i = 0; i < acc->count(); ++i)
                accounts << acc->itemText(i);
            auto *pay = control<QComboBox>(w, "Combo1");
            for (int i = 0; i < pay->count(); ++i)
                payees << pay->itemText(i);
            // Z-9 is inactive and X-9 belongs to the other company, so neither is offered.
            QCOMPARE(accounts, (QStringList{"A-1", "AB-2", "C-3"}));
            QCOMPARE(payees, (QStringList{"alpha co", "Zed Ltd"}));
        }
    }

    // The payee list is read once and shared by every opening of either
    // dialog, not copied into each; what the payee editor writes, what
    // another program commits and another company's payees show at the
    // next opening.
    void payeeListKeptBetweenOpenings()
    {
        // The dialog is deleted after reading, so each call is a fresh opening that reads the list
        // again or takes the kept one.
        auto payeesOf = [this](const char *name) {
            QDialog *w = open(name);
            const QStringList shown = ComboItems(control<QComboBox>(w, "Combo1"));
            delete w;
            return shown;
        };
        const Result<qint32> alpha = AddPayee({0, company, QStringLiteral("alpha co"), true});
        QVERIFY(alpha.ok());
        const QStringList first = payeesOf("frmAdj");
        QCOMPARE(first, QStringList{"alpha co"});
        // Both lists point at the same data: the combo's items share storage with the kept list
        // and were not copied.
        QVERIFY(first.constData() == KeptActivePayees(company).value().constData());

        const Result<qint32> beta = AddPayee({0, company, QStringLiteral("Beta"), true});
        QVERIFY(beta.ok());
        QCOMPARE(payeesOf("frmRecieve"), (QStringList{"alpha co", "Beta"}));
        // Renaming through the payee functions must show at once at the next opening, where "Beta"
        // becomes "Gamma".
        QVERIFY(UpdateCompanyPayee({beta.value(), company, QStringLiteral("Gamma"), true}, company).value());
        QCOMPARE(payeesOf("frmAdj"), (QStringList{"alpha co", "Gamma"}));
        QVERIFY(DeleteCompanyPayee(beta.value(), company).ok());
        QCOMPARE(payeesOf("frmAdj"), QStringList{"alpha co"});

        // A row written past the payee functions is not seen while the list
        // is kept; another program's commit has it read again.
        QVERIFY(InsertRow(QStringLiteral("tblPartyName"), {{QStringLiteral("compAutokey"), company},
                                                          {QStringLiteral("partyname"), QStringLiteral("Delta")},
                                                          {QStringLiteral("active"), QStringLiteral("1")}})
                    .ok);
        QCOMPARE(payeesOf("frmAdj"), QStringList{"alpha co"});
        {
            // The other program is closed at the end of the block, after its saved cheque is
            // committed; that commit is what makes the next opening read the payees again.
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            QVERIFY2(other.saveCheque(a1, company), qPrintable(other.error()));
        }
        QCOMPARE(payeesOf("frmAdj"), (QStringList{"alpha co", "Delta"}));

        QVERIFY(AddPayee({0, otherCompany, QStringLiteral("Other's"), true}).ok());
        // Switching the session's company must give that company's own list, not the one kept for
        // the first.
        SetSession({otherCompany, 7, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        QCOMPARE(payeesOf("frmRecieve"), QStringList{"Other's"});
    }

    // Keyboard entry: Tab from the date goes on to the payee, not to the
    // date's month, so the payee is typed into the payee box.
    void tabFromTheDateToThePayee()
    {
        for (const char *name : {"frmAdj", "frmRecieve"}) {
            QDialog *w = open(name);
            QVERIFY(w);
            auto *date = control<QDateEdit>(w, "dts");
            // Focus sits on the first section of the date box, where Tab would normally move to
            // the next section.
            date->setFocus(Qt::TabFocusReason);
            date->setCurrentSectionIndex(0);
            QTest::keyClick(date, Qt::Key_Tab);
            // Types into whatever holds focus after Tab, so if Tab stayed in the date box the
            // payee check below fails.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zed Ltd"));
            QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("Zed Ltd"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), date);
            // Closed and its deletion flushed, so the second dialog opens as a new instance.
            w->close();
            flushDeletes();
        }
    }

    // The language file's captions and messages reach both dialogs, trailing
    // blanks kept, and match what the dialogs carry without it.
    void captions()
    {
        // Without the language file in place, the captions stay the dialogs' built-in ones.
        QVERIFY(env->copyShipped(QStringLiteral("LNG/English_lng.ini")));
        // Opened before a language is chosen, so lbl3 shows the built-in text that the file's text
        // must match.
        QDialog *bare = open("frmAdj");
        const QString builtIn = control<QLabel>(bare, "lbl3")->text();
        delete bare;
        // One language entry and index 0 choose the file just copied.
        LanguageTable = {{QStringLiteral("English"), QStringLiteral("English_lng.ini")}};
        LanguageIndex = 0;
        // Blotted out before the dialogs become active: the file writes them back.
        QWidget *adj = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Hidden);
        QWidget *rec = OpenForm(QStringLiteral("frmRecieve"), nullptr, FormShow::Hidden);
        for (QWidget *d : {adj, rec}) {
            d->setWindowTitle(QStringLiteral("x"));
            for (int i = 0; i < 8; ++i)
                control<QLabel>(d, "Label1", i)->setText(QStringLiteral("x"));
        }
        for (const char *name : {"lbl1", "lbl2", "lbl3"})
            control<QLabel>(adj, name)->setText(QStringLiteral("x"));
        QDialog *w = open("frmAdj");
        // lbl3 was blotted to "x", so equality here shows the file wrote it back with the same
        // words.
        QCOMPARE(control<QLabel>(w, "lbl3")->text(), builtIn);
        QVERIFY(control<QLabel>(w, "lbl1")->text().startsWith(QLatin1String("This bank account")));
        QVERIFY(control<QLabel>(w, "lbl2")->text().startsWith(QLatin1String("Please enter the status")));
        QCOMPARE(control<QLabel>(w, "Label1", 2)->text(), QStringLiteral("Bank Name"));
        QCOMPARE(control<QLabel>(w, "Label1", 7)->text(), QStringLiteral("Ref2/Customer"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cheque Issued"));
        QDialog *r = open("frmRecieve");
        // The trailing blank in the title comes from the file and must stay.
        QCOMPARE(r->windowTitle(), QStringLiteral("Cheque Receive "));
        QCOMPARE(control<QLabel>(r, "Label1", 2)->text(), QStringLiteral("Deposit to Bank "));
        QCOMPARE(control<QLabel>(r, "Label1", 1)->text(), QStringLiteral("Received From"));
        QCOMPARE(control<QLabel>(r, "Label1", 0)->text(), QStringLiteral("Cheque Date"));
        // Label4 holds the key of an edited row, as `openEdit` sets it, so the language file must
        // leave it empty on a new entry.
        QVERIFY(control<QLabel>(r, "Label4")->text().isEmpty());
    }

    // A new issued cheque: every column as entered, the dialog stays for the
    // next one with the amount emptied and the number "0".
    void issuedNewEntry()
    {
        QDialog *w = open("frmAdj");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Cheque Issued"));
        // The apostrophe and ampersand in the payee must be stored as typed. "000012" is stored as
        // the number 12, and "1,250.5" loses its separator to give 1250.5.
        fill(w, QStringLiteral("A-1"), QStringLiteral("O'Neil & Sons"), QStringLiteral("000012"),
             QStringLiteral("1,250.5"), QStringLiteral("Issued"));
        clickSave(w);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        const SqlResult r = rows();
        QCOMPARE(r.count(), 1);
        const SqlRow &row = r.first();
        QCOMPARE(row.value("AccAutokey").toInt(), a1); // this company's A-1, not the other's
        QCOMPARE(row.value("compAutokey").toInt(), company);
        QCOMPARE(row.text("party"), QStringLiteral("O'Neil & Sons"));
        // The entry date is the day of saving, not the cheque date.
        QCOMPARE(row.text("odate"), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(row.text("cdate"), QStringLiteral("2026-05-20"));
        QCOMPARE(row.value("amt").toDouble(), 1250.5);
        QCOMPARE(row.value("amtRec").toDouble(), 0.0);
        QCOMPARE(row.text("bank"), QStringLiteral("A-1"));
        QCOMPARE(row.text("ref"), QStringLiteral("Line one\nLine two"));
        QCOMPARE(row.value("cno").toInt(), 12);
        // The session's user, 7, not the 3 that `addRow` writes.
        QCOMPARE(row.value("userAutokey").toInt(), 7);
        QCOMPARE(row.text("status"), QStringLiteral("Issued"));
        QCOMPARE(row.text("sec"), QStringLiteral("0"));
        QCOMPARE(row.text("ref2"), QStringLiteral("Cust 9"));
        QVERIFY(w->isVisible());
        // After saving, the last amount is shown at two places; the boxes are then made ready for
        // the next cheque.
        QCOMPARE(control<QLabel>(w, "Label3")->text(), QStringLiteral("Last Added : 1250.50"));
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("0"));
        QVERIFY(control<QLineEdit>(w, "Text1")->text().isEmpty());
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("O'Neil & Sons"));
        QCOMPARE(control<QComboBox>(w, "cmbStatus")->currentText(), QStringLiteral("Issued"));
    }

    // The register's Cheque Entry: the dialog loaded unseen, its date set,
    // then run modally; entries are saved one after another until Close.
    void chequeEntryRunsModally()
    {
        // Loaded unseen, as the register loads it, so the date can be set before the modal run.
        QWidget *loaded = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Hidden);
        QVERIFY(loaded && !loaded->isVisible());
        control<QDateEdit>(loaded, "dts")->setDate(QDate(2026, 7, 1));
        QPointer<QWidget> guard(loaded);
        bool ran = false;
        // The modal run below blocks until the dialog closes, so the entries are made from a zero
        // timer that fires inside its loop. A failed check inside returns only from the lambda,
        // which is why `ran` is checked afterwards.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(w == loaded);
            QCOMPARE(control<QDateEdit>(w, "dts")->date(), QDate(2026, 7, 1));
            for (const char *amount : {"10", "20"}) {
                control<QComboBox>(w, "Combo2")->setEditText(QStringLiteral("A-1"));
                control<QLineEdit>(w, "Text1")->setText(QLatin1String(amount));
                control<QLineEdit>(w, "txtCno")->setText(QLatin1String(amount)); // 0 twice would be asked about
                control<QComboBox>(w, "cmbStatus")->setEditText(QStringLiteral("Issued"));
                clickSave(w);
            }
            // Escape closes the dialog and ends the modal run.
            QTest::keyClick(w, Qt::Key_Escape);
            ran = true;
        });
        OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Modal);
        QVERIFY(ran);
        flushDeletes();
        // The dialog is destroyed after the modal run once deletions are flushed.
        QVERIFY(!guard);
        QCOMPARE(rows().count(), 2);
        // Both entries keep the date set before the run.
        QCOMPARE(rows().rows.last().text("cdate"), QStringLiteral("2026-07-01"));
        QVERIFY(messages->seen.isEmpty());
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("status");
        // A value starting with "lbl" is the name of a label whose caption is the expected
        // message, read from the open dialog.
        QTest::addColumn<QString>("message"); // "lbl2": the caption of that label
        QTest::newRow("issued, no status") << "frmAdj" << "A-1" << "5" << "" << "lbl2";
        QTest::newRow("issued, no account") << "frmAdj" << "" << "5" << "Issued" << kInvalid;
        QTest::newRow("issued, amount a word") << "frmAdj" << "A-1" << "five" << "Issued" << kInvalid;
        // With status, account and amount all wrong, the status message comes first: status is
        // checked before anything else.
        QTest::newRow("issued, status before all") << "frmAdj" << "" << "five" << "" << "lbl2";
        // 99999999999999999 is past the 70,368,744,177,664.00 limit for two places; the message is
        // compared only by its start, since it goes on to name the limit.
        QTest::newRow("issued, past what the register holds")
            << "frmAdj" << "A-1" << "99999999999999999" << "Issued"
            << "The amount is too large";
        // A word is left as "0.00": no amount to record.
        QTest::newRow("issued, zero") << "frmAdj" << "A-1" << "0.00" << "Issued"
                                      << "The amount should be more than zero.";
        // 0.004 rounds to 0.00 at the account's places, so it counts as zero.
        QTest::newRow("issued, rounds to zero") << "frmAdj" << "A-1" << "0.004" << "Issued"
                                                << "The amount should be more than zero.";
        QTest::newRow("issued, negative") << "frmAdj" << "A-1" << "-5" << "Issued"
                                          << "The amount cannot be negative.";
        // An empty account with a negative amount gives the account message: the account is
        // checked before the amount.
        QTest::newRow("issued, no account before the amount") << "frmAdj" << "" << "-5" << "Issued" << kInvalid;
        // The leading blank is part of the message and is compared exactly.
        QTest::newRow("received, no status") << "frmRecieve" << "A-1" << "5" << ""
                                             << " Cannot save Please select a Status";
        QTest::newRow("received, no account") << "frmRecieve" << "" << "5" << "Received" << kInvalid;
        QTest::newRow("received, amount a word") << "frmRecieve" << "A-1" << "x" << "Received" << kInvalid;
        QTest::newRow("received, letter O for a zero") << "frmRecieve" << "A-1" << "5O0" << "Received" << kInvalid;
        // Save itself refuses a text that is none of the company's accounts,
        // as leaving the box does: such a row would count under no account.
        QTest::newRow("issued, no account of the company") << "frmAdj" << "Q-7" << "5" << "Issued" << "lbl1";
        QTest::newRow("issued, another company's account") << "frmAdj" << "X-9" << "5" << "Issued" << "lbl1";
        QTest::newRow("received, another company's account")
            << "frmRecieve" << "X-9" << "5" << "Received" << "Enter a valid bank name";
        QTest::newRow("received, zero") << "frmRecieve" << "A-1" << "0" << "Received"
                                        << "The amount should be more than zero.";
        // "-03.00" is how leaving the received amount box formats -3, as `leaveFormats` shows.
        QTest::newRow("received, negative") << "frmRecieve" << "A-1" << "-03.00" << "Received"
                                            << "The amount cannot be negative.";
        QTest::newRow("received, past what the register holds")
            << "frmRecieve" << "A-1" << "70368744177664.01" << "Received" << "The amount is too large";
    }
    // Each refusal: its own message (OK only), nothing stored, the dialog as it was.
    void saveRefusals()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, account);
        QFETCH(QString, amount);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QDialog *w = open(dialog.toLatin1().constData());
        QVERIFY(w);
        // Save's own refusal: the account box is not left for the button.
        control<QLineEdit>(w, "txtRef2")->setFocus();
        fill(w, account, QStringLiteral("Payee"), QStringLiteral("1"), amount, status);
        clickSave(w);
        QCOMPARE(messages->seen.size(), 1);
        // Messages named by a label are resolved at run time, so the language in use decides the
        // text.
        const QString expected =
            message.startsWith(QLatin1String("lbl")) ? control<QLabel>(w, message.toLatin1().constData())->text() : message;
        // The "The amount" messages are compared by prefix, because they carry the limit or
        // further detail after the shown words.
        if (message.startsWith(QLatin1String("The amount")))
            QVERIFY2(messages->seen.first().text.startsWith(expected), qPrintable(messages->seen.first().text));
        else
            QCOMPARE(messages->seen.first().text, expected);
        // Each refusal offers OK only, with no question to answer.
        QCOMPARE(messages->seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(rows().count(), 0);
        QVERIFY(w->isVisible());
        // The amount box keeps exactly what was typed; a refusal never reformats it.
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), amount);
    }

    // A cheque number past what the register holds is refused, naming the
    // box, never stored as no number: new entries and edits of both
    // dialogs, and the issued dialog's Print of an edited row without a
    // number, which saves first. The last number is stored as it is.
    void numberPastTheRegister_data()
    {
        QTest::addColumn<QString>("dialog");
        // -1 opens a new entry; 0 and 44 are the cheque numbers of an edited row.
        QTest::addColumn<qint64>("stored");  // -1: a new entry
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button"); // Save or Print
        // One more than the largest qint64, the 9223372036854775807 that the last row stores.
        const QString past = QStringLiteral("9223372036854775808");
        QTest::newRow("issued, new") << "frmAdj" << qint64(-1) << past << "Command1";
        QTest::newRow("received, new") << "frmRecieve" << qint64(-1) << past << "Command1";
        QTest::newRow("issued, edit") << "frmAdj" << qint64(44) << past << "Command1";
        QTest::newRow("received, edit") << "frmRecieve" << qint64(44) << past << "Command1";
        // The stored row has no number, and Print must save the typed one first, so the refusal
        // comes from that save.
        QTest::newRow("issued, Print of a row without a number") << "frmAdj" << qint64(0) << past << "Command4";
        QTest::newRow("twenty digits") << "frmAdj" << qint64(-1) << "99999999999999999999" << "Command1";
        QTest::newRow("the last number") << "frmAdj" << qint64(-1) << "9223372036854775807" << "Command1";
    }
    void numberPastTheRegister()
    {
        QFETCH(QString, dialog);
        QFETCH(qint64, stored);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        const bool received = dialog == QLatin1String("frmRecieve");
        // The row is stored as paid for the issued dialog and as received for the received one, so
        // each dialog edits a row of its own kind.
        const qint64 key = stored < 0 ? 0 : addRow(a1, QStringLiteral("A-1"), stored, received ? 0 : 5, received ? 5 : 0);
        QDialog *w = key ? openEdit(dialog.toLatin1().constData(), key) : open(dialog.toLatin1().constData());
        QVERIFY(w);
        // A new entry is filled with an empty number, so only the typed number decides the
        // outcome.
        if (!key)
            fill(w, QStringLiteral("A-1"), QStringLiteral("Payee"), QString(), QStringLiteral("5"),
                 received ? QStringLiteral("Received") : QStringLiteral("Issued"));
        // Leaving the box runs its formatting. The text must stay as typed, not become "0" as a
        // word does in `leaveFormats`, or an over-long number would silently turn into no number.
        TypeAndLeave(control<QLineEdit>(w, "txtCno"), typed);
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), typed);
        // Print asks whether to save the change first; Yes makes it go on to the save that must
        // refuse.
        messages->answerButton(QMessageBox::Yes); // Print: save the change first
        QTest::mouseClick(control<QPushButton>(w, button.toLatin1().constData()), Qt::LeftButton);
        flushDeletes();
        if (typed == QLatin1String("9223372036854775807")) {
            QCOMPARE(rows().count(), 1);
            // The largest qint64 is stored as it is, not clipped or dropped.
            QCOMPARE(rows().first().value("cno").toLongLong(), std::numeric_limits<qint64>::max());
            return;
        }
        QCOMPARE(messages->texts().last(),
                 QStringLiteral("The cheque number %1 is past the last number a cheque can carry "
                                "(9223372036854775807).")
                     .arg(typed));
        // An edit keeps its row with the stored number, and a new entry writes nothing.
        QCOMPARE(rows().count(), key ? 1 : 0);
        if (key)
            QCOMPARE(rows().first().value("cno").toLongLong(), stored);
        QVERIFY(w->isVisible());
        // The refusal must not leave a print in progress.
        QVERIFY(!PrintAtWork());
    }

    void duplicateNumber_data()
    {
        QTest::addColumn<QString>("where");  // the stored cheque numbered 12
        QTest::addColumn<bool>("asked");
        QTest::newRow("same account, issued") << "same" << true;
        QTest::newRow("same account, received") << "received" << false;
        QTest::newRow("another account") << "other account" << false;
        QTest::newRow("another company") << "other company" << false;
    }
    // The number of an issued cheque of the same account and company is asked
    // about; Yes stores the cheque without a number and keeps the fields.
    void duplicateNumber()
    {
        QFETCH(QString, where);
        QFETCH(bool, asked);
        // Each case stores one cheque numbered 12. The other company's row also has the label
        // "A-1", so the check must tell the company apart by key and not by label.
        if (where == QLatin1String("same"))
            addRow(a1, QStringLiteral("A-1"), 12, 10, 0);
        else if (where == QLatin1String("received"))
            addRow(a1, QStringLiteral("A-1"), 12, 0, 10);
        else if (where == QLatin1String("other account"))
            addRow(b2, QStringLiteral("AB-2"), 12, 10, 0);
        else
            addRow(otherA1, QStringLiteral("A-1"), 12, 10, 0, otherCompany);
        QDialog *w = open("frmAdj");
        fill(w, QStringLiteral("A-1"), QStringLiteral("Payee"), QStringLiteral("000012"), QStringLiteral("75.00"),
             QStringLiteral("Issued"));
        // The question's text is lbl3's caption.
        const QString question = control<QLabel>(w, "lbl3")->text();
        messages->answerButton(QMessageBox::No);
        clickSave(w);
        // No question means the cheque is stored with its number 12 beside the stored one.
        if (!asked) {
            QVERIFY(messages->seen.isEmpty());
            QCOMPARE(rows().count(), 2);
            QCOMPARE(rows().rows.last().value("cno").toInt(), 12);
            return;
        }
        QCOMPARE(messages->texts(), QStringList{question});
        QCOMPARE(messages->seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        // No stores nothing: the stored cheque stays the only row.
        QCOMPARE(rows().count(), 1);

        messages->answerButton(QMessageBox::Yes);
        clickSave(w);
        QCOMPARE(rows().count(), 2);
        const SqlRow added = rows().rows.last();
        // Yes stores the cheque without a number, as 0, under the same account, date and amount.
        QCOMPARE(added.value("cno").toInt(), 0);
        QCOMPARE(added.value("AccAutokey").toInt(), a1);
        QCOMPARE(added.text("cdate"), QStringLiteral("2026-05-20"));
        QCOMPARE(added.value("amt").toDouble(), 75.0);
        // Fields kept, Label3 untouched; a second Save asks again.
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000012"));
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("75.00"));
        QVERIFY(control<QLabel>(w, "Label3")->text().isEmpty());
        messages->answerButton(QMessageBox::No);
        clickSave(w);
        // Three messages: the first No, the Yes, and this No. The kept number still clashes with
        // the first row, since the second was stored as 0, so it is asked about again.
        QCOMPARE(messages->seen.size(), 3);
        QCOMPARE(rows().count(), 2);
    }

    void leaveFormats_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        // Set before opening, so the dialog starts with these decimals; empty leaves the amount at
        // two places.
        QTest::addColumn<QString>("fraction"); // ReportCurrencyFraction before
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // A cheque number is padded to six digits; a word or an empty box becomes "0".
        QTest::newRow("number 12") << "frmAdj" << "txtCno" << "" << "12" << "000012" << "";
        QTest::newRow("number a word") << "frmAdj" << "txtCno" << "" << "twelve" << "0" << "";
        QTest::newRow("number empty") << "frmAdj" << "txtCno" << "" << "" << "0" << "";
        QTest::newRow("received number 7") << "frmRecieve" << "txtCno" << "" << "7" << "000007" << "";
        QTest::newRow("issued 12.5") << "frmAdj" << "Text1" << "100" << "12.5" << "12.50" << "";
        QTest::newRow("issued 12.5, fils") << "frmAdj" << "Text1" << "1000" << "12.5" << "12.500" << "";
        // 2.005 is held as a double slightly below 2.005, so rounding that double would give 2.00;
        // "2.01" shows the rounding goes half up on the typed decimal.
        QTest::newRow("issued half a cent up") << "frmAdj" << "Text1" << "100" << "2.005" << "2.01" << "";
        // The issued box shows a word as "0.00" at two places, even with fraction "1000".
        QTest::newRow("issued a word") << "frmAdj" << "Text1" << "1000" << "abc" << "0.00" << "";
        // The received box pads the whole part to two digits and shows two places, whatever the
        // fraction: 5 gives "05.00".
        QTest::newRow("received 5") << "frmRecieve" << "Text1" << "1000" << "5" << "05.00" << "";
        QTest::newRow("received 12.5") << "frmRecieve" << "Text1" << "" << "12.5" << "12.50" << "";
        // A mistyped amount stays as typed, for Save to refuse.
        QTest::newRow("received a word") << "frmRecieve" << "Text1" << "" << "abc" << "abc" << "";
        QTest::newRow("received a letter O for a zero") << "frmRecieve" << "Text1" << "" << "5O0" << "5O0" << "";
        // Zero in the received box is replaced with "1.00", and leaving says why.
        QTest::newRow("received 0") << "frmRecieve" << "Text1" << "" << "0" << "1.00" << "Cannot be Zero value";
        QTest::newRow("received negative") << "frmRecieve" << "Text1" << "" << "-3" << "-03.00" << "";
    }
    void leaveFormats()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(QString, fraction);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        // This is the shared currency fraction, which the dialog reads when it opens.
        ReportCurrencyFraction = fraction;
        QDialog *w = open(dialog.toLatin1().constData());
        auto *field = control<QLineEdit>(w, box.toLatin1().constData());
        TypeAndLeave(field, typed);
        QCOMPARE(field->text(), shown);
        // An empty `message` means no box at all may come up on leaving.
        QCOMPARE(messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Leaving the account box with a text that is no account of the company says so.
    void accountCheckOnLeaving()
    {
        for (const char *name : {"frmAdj", "frmRecieve"}) {
            // Cleared for each dialog, so the second dialog's messages are checked alone.
            messages->clear();
            QDialog *w = open(name);
            auto *acc = control<QComboBox>(w, "Combo2");
            TypeAndLeave(acc, QStringLiteral("A-1"));
            QVERIFY(messages->seen.isEmpty());
            acc->setFocus();
            // The text is no account of the company, so Tab out of the box must raise the account
            // message.
            acc->setEditText(QStringLiteral("No Such-1"));
            QTest::keyClick(acc, Qt::Key_Tab);
            const QString expected = QLatin1String(name) == QLatin1String("frmAdj")
                                         ? control<QLabel>(w, "lbl1")->text()
                                         : QStringLiteral("Enter a valid bank name");
            QCOMPARE(messages->texts(), QStringList{expected});
            // Focus stays in the account box; with an editable combo it may rest on the combo's
            // own line edit, hence the ancestor test.
            QCOMPARE(QApplication::focusWidget() == acc || acc->isAncestorOf(QApplication::focusWidget()), true);
        }
    }

    // Save stores the key of the account it checked; when the account
    // cannot be looked up it says so and stores nothing, never a row under
    // account 0, which no account's lists or sums would ever show.
    void accountLookupFailureSavesNothing()
    {
        for (const char *name : {"frmAdj", "frmRecieve"}) {
            messages->clear();
            QDialog *w = open(name);
            // Focus is moved off the account box, so clicking Save runs no leave check and Save
            // meets the failed lookup itself.
            control<QLineEdit>(w, "txtRef2")->setFocus();
            fill(w, QStringLiteral("A-1"), QStringLiteral("Payee"), QStringLiteral("4"), QStringLiteral("5"),
                 QStringLiteral("Issued"));
            // Renaming the accounts table makes the account lookup fail at Save, after the boxes
            // were checked.
            QVERIFY(RunSql(QStringLiteral("ALTER TABLE tblAccount RENAME TO tblAccountAway")).ok);
            clickSave(w);
            QCOMPARE(messages->seen.size(), 1);
            QVERIFY2(messages->seen.first().text.startsWith(
                         QLatin1String("The account could not be looked up; nothing was saved.")),
                     qPrintable(messages->seen.first().text));
            QCOMPARE(rows().count(), 0);
            QVERIFY(w->isVisible());

            // With the table back, the same filled dialog saves again, and the row must carry
            // `a1`'s key.
            QVERIFY(RunSql(QStringLiteral("ALTER TABLE tblAccountAway RENAME TO tblAccount")).ok);
            messages->clear();
            clickSave(w);
            QCOMPARE(messages->seen.size(), 0);
            QCOMPARE(rows().count(), 1);
            QCOMPARE(rows().first().value("AccAutokey").toInt(), a1);
            // Emptied so the next dialog's count starts at zero.
            QVERIFY(RunSql(QStringLiteral("DELETE FROM tblChequeDet")).ok);
        }
    }

    // Choosing the account takes its decimals: C-3 counts in thousandths.
    void accountChoiceSetsDecimals()
    {
        ReportCurrencyFraction = QStringLiteral("100");
        QDialog *w = open("frmAdj");
        auto *acc = control<QComboBox>(w, "Combo2");
        acc->setCurrentIndex(acc->findText(QStringLiteral("C-3")));
        // `setCurrentIndex` alone does not emit `activated`, which only user choices send, so it
        // is emitted by hand as a choice in the list would.
        emit acc->activated(acc->currentIndex());
        QCOMPARE(ReportCurrencyFraction, QStringLiteral("1000"));
        fill(w, QStringLiteral("C-3"), QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2.0005"),
             QStringLiteral("Issued"));
        clickSave(w);
        // The save rounds to the account's three places: 2.0005 is stored as 2.001.
        QCOMPARE(rows().first().value("amt").toDouble(), 2.001);
        // An account without options counts in hundredths.
        acc->setCurrentIndex(acc->findText(QStringLiteral("AB-2")));
        emit acc->activated(acc->currentIndex());
        QCOMPARE(ReportCurrencyFraction, QStringLiteral("100"));
    }

    // Security Cheque puts 01-01-2000 as the date and stores sec 1; another
    // date chosen afterwards is kept.
    void securityCheque()
    {
        QDialog *w = open("frmAdj");
        fill(w, QStringLiteral("A-1"), QStringLiteral("Payee"), QStringLiteral("5"), QStringLiteral("10"),
             QStringLiteral("Issued"));
        auto *sec = control<QCheckBox>(w, "chkSec");
        // Ticking sets the date box at once, before any save.
        QTest::mouseClick(sec, Qt::LeftButton, {}, QPoint(sec->width() - 8, sec->height() / 2));
        QVERIFY(sec->isChecked());
        QCOMPARE(control<QDateEdit>(w, "dts")->date(), QDate(2000, 1, 1));
        clickSave(w);
        QCOMPARE(rows().first().text("sec"), QStringLiteral("1"));
        QCOMPARE(rows().first().text("cdate"), QStringLiteral("2000-01-01"));

        // A date chosen after ticking is stored as chosen, while `sec` stays "1".
        control<QDateEdit>(w, "dts")->setDate(kChequeDate);
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("11"));
        clickSave(w);
        QCOMPARE(rows().rows.last().text("sec"), QStringLiteral("1"));
        QCOMPARE(rows().rows.last().text("cdate"), QStringLiteral("2026-05-20"));
        // Unticking leaves the date.
        QTest::mouseClick(sec, Qt::LeftButton, {}, QPoint(sec->width() - 8, sec->height() / 2));
        QVERIFY(!sec->isChecked());
        QCOMPARE(control<QDateEdit>(w, "dts")->date(), kChequeDate);
    }

    // An edit loads the row named in Label4 whenever the dialog becomes
    // active (dropping unsaved changes), Save rewrites it and closes.
    void issuedEdit()
    {
        // A security row whose stored cdate is 2026-02-03, with number 44 and amount 99.5.
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 44, 99.5, 0, 0, QStringLiteral("1"));
        // The dialog is opened over a shown window, which must become its parent.
        QWidget owner;
        owner.show();
        QWidget *hidden = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Hidden);
        control<QLabel>(hidden, "Label4")->setText(QString::number(key));
        QDialog *w = open("frmAdj", &owner);
        QCOMPARE(w, hidden);
        QCOMPARE(w->parentWidget(), &owner);
        QCOMPARE(control<QComboBox>(w, "Combo2")->currentText(), QStringLiteral("A-1"));
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("Stored Payee"));
        // The stored number is shown padded to six digits and 99.5 at two places.
        QCOMPARE(control<QLineEdit>(w, "txtCno")->text(), QStringLiteral("000044"));
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("99.50"));
        QCOMPARE(control<QComboBox>(w, "cmbStatus")->currentText(), QStringLiteral("Issued"));
        QCOMPARE(control<QLineEdit>(w, "txtRef2")->text(), QStringLiteral("Stored ref2"));
        // sec 1 shows the security date whatever the stored date.
        QVERIFY(control<QCheckBox>(w, "chkSec")->isChecked());
        QCOMPARE(control<QDateEdit>(w, "dts")->date(), QDate(2000, 1, 1));

        // Away and back: the typed change is gone.
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Not saved"));
        // Another window takes the activation, so coming back makes the dialog load its row again.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("Stored Payee"));

        // A refusal's message box takes the activation and gives it back:
        // what was typed stays.
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Typed Payee"));
        // An empty status makes Save refuse with the status message.
        control<QComboBox>(w, "cmbStatus")->setEditText(QString());
        QStringList shown;
        // The answerer shows a real window and waits until it is active, taking the activation
        // from the dialog as a real message box would.
        SetMessageAnswerer([&](const MessageRequest &r) {
            shown << r.text;
            QWidget box;
            box.show();
            box.activateWindow();
            QTest::qWaitForWindowActive(&box);
            return MessageAnswer{};
        });
        clickSave(w);
        // The answerer is cleared at once, so later messages go back to the recorder.
        SetMessageAnswerer({});
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(shown, QStringList{control<QLabel>(w, "lbl2")->text()});
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("Typed Payee"));
        control<QComboBox>(w, "cmbStatus")->setEditText(QStringLiteral("Issued"));

        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("New Payee"));
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("120"));
        // The account is changed by typing; Save looks it up and must store C-3's key and label.
        control<QComboBox>(w, "Combo2")->setEditText(QStringLiteral("C-3"));
        QPointer<QDialog> guard(w);
        // A successful save of an edit closes the dialog, which is gone once deletions are
        // flushed.
        clickSave(w);
        QVERIFY(messages->seen.isEmpty());
        flushDeletes();
        QVERIFY(!guard);
        const SqlRow row = rows().first();
        QCOMPARE(rows().count(), 1);
        QCOMPARE(row.text("party"), QStringLiteral("New Payee"));
        QCOMPARE(row.value("amt").toDouble(), 120.0);
        QCOMPARE(row.value("AccAutokey").toInt(), c3);
        QCOMPARE(row.text("bank"), QStringLiteral("C-3"));
        // An issued edit keeps the stored entry date, user and number; the received dialog renews
        // odate instead.
        QCOMPARE(row.text("odate"), QStringLiteral("2026-01-02"));
        QCOMPARE(row.value("userAutokey").toInt(), 3);
        QCOMPARE(row.value("cno").toInt(), 44);
    }

    // A received cheque: amt 0, the amount received, today's entry date, no
    // sec; the same number twice is stored twice; an edit renews odate.
    void received()
    {
        QDialog *w = open("frmRecieve");
        QCOMPARE(w->windowTitle(), QStringLiteral("Cheque Receive "));
        auto *status = control<QComboBox>(w, "cmbStatus");
        QStringList statuses;
        for (int i = 0; i < status->count(); ++i)
            statuses << status->itemText(i);
        // The status list starts with an empty entry, which is what the "no status" refusals
        // leave.
        QCOMPARE(statuses, (QStringList{"", "Received", "Cancelled", "Deposited", "Cleared"}));
        // The received dialog has neither Print Cheque nor the security mark.
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Command4")));
        QVERIFY(!w->findChild<QCheckBox *>(QStringLiteral("chkSec")));
        // The same number is entered twice: received cheques are not asked about duplicates, so
        // both rows are stored.
        for (int i = 0; i < 2; ++i) {
            fill(w, QStringLiteral("A-1"), QStringLiteral("Customer"), QStringLiteral("000031"),
                 QStringLiteral("250.75"), QStringLiteral("Received"));
            // Enter in the status box saves.
            status->setFocus();
            QTest::keyClick(status, Qt::Key_Return);
        }
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(control<QLabel>(w, "Label3")->text(), QStringLiteral("Last Added : 250.75"));
        const SqlResult r = rows();
        QCOMPARE(r.count(), 2);
        for (const SqlRow &row : r.rows) {
            QCOMPARE(row.value("amt").toDouble(), 0.0);
            QCOMPARE(row.value("amtRec").toDouble(), 250.75);
            QCOMPARE(row.value("cno").toInt(), 31);
            QCOMPARE(row.text("odate"), QDate::currentDate().toString(Qt::ISODate));
            // A received cheque leaves `sec` NULL, not "0".
            QVERIFY(row.value("sec").isNull());
            QCOMPARE(row.value("AccAutokey").toInt(), a1);
        }
        delete w;

        // The row is stored under account 0 with a label no account carries.
        const qint64 key = addRow(0, QStringLiteral("Gone-7"), 5, 0, 40);
        QWidget *hidden = OpenForm(QStringLiteral("frmRecieve"), nullptr, FormShow::Hidden);
        control<QLabel>(hidden, "Label4")->setText(QString::number(key));
        w = open("frmRecieve");
        // The stored label, though no account carries it.
        QCOMPARE(control<QComboBox>(w, "Combo2")->currentText(), QStringLiteral("Gone-7"));
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("40.00"));
        // Choosing A-1 on Save moves the row to that account's key.
        control<QComboBox>(w, "Combo2")->setEditText(QStringLiteral("A-1"));
        control<QComboBox>(w, "cmbStatus")->setEditText(QStringLiteral("Deposited"));
        clickSave(w);
        QVERIFY(messages->seen.isEmpty());
        const SqlRow edited = RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {key}).first();
        QCOMPARE(edited.text("odate"), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(edited.text("status"), QStringLiteral("Deposited"));
        QCOMPARE(edited.value("amtRec").toDouble(), 40.0);
        QCOMPARE(edited.value("AccAutokey").toInt(), a1);
        QCOMPARE(edited.value("compAutokey").toInt(), company);
        // The company is set to the session's, while the user who first stored the row stays 3.
        QCOMPARE(edited.value("userAutokey").toInt(), 3);
    }

    // While another program prints the row (its question still open), or
    // after it stopped with the row in doubt, neither dialog saves over it:
    // the user is told which computer prints it and the dialog keeps what
    // was typed.
    void saveOfAHeldRowIsRefused_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("inDoubt");
        QTest::newRow("issued, at work") << QStringLiteral("frmAdj") << false;
        QTest::newRow("issued, in doubt") << QStringLiteral("frmAdj") << true;
        QTest::newRow("received, at work") << QStringLiteral("frmRecieve") << false;
    }

    void saveOfAHeldRowIsRefused()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, inDoubt);
        const bool issued = dialog == QLatin1String("frmAdj");
        // Number 1001, so the messages show it padded as "Cheque 001001".
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 1001, issued ? 777.77 : 0, issued ? 0 : 777.77);
        QDialog *w = openEdit(qPrintable(dialog), key);
        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        // The other program holds the row as if printing it; `crash` stops it while it still holds
        // the row, leaving the row in doubt.
        QVERIFY2(other.holdRow(key, company), qPrintable(other.error()));
        if (inDoubt)
            other.crash();
        // Taken after the hold, so any write by the dialog shows up in the full column comparison
        // below.
        const SqlRow held = row(key);

        QPointer<QDialog> guard(w);
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("7.77"));
        control<QComboBox>(w, "cmbStatus")->setEditText(QStringLiteral("Prepared"));
        clickSave(w);
        const QString said = messages->texts().join('|');
        QCOMPARE(messages->seen.size(), 1);
        // The message names the cheque, the computer in quotes (here the same machine), its state,
        // and that nothing was saved.
        QVERIFY2(said.contains(QStringLiteral("Cheque 001001"))
                     && said.contains(QStringLiteral("\"%1\"").arg(QSysInfo::machineHostName()))
                     && said.contains(inDoubt ? QStringLiteral("in doubt") : QStringLiteral("being printed"))
                     && said.contains(QStringLiteral("Nothing was saved")),
                 qPrintable(said));
        QCOMPARE(row(key).values(), held.values());
        QVERIFY(guard && w->isVisible());
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("7.77"));
    }

    // A dialog opened before another program printed the row cannot write
    // the status and amount it loaded back over the printed cheque: nothing
    // is written and the user learns what the row is now.
    void dialogOpenedBeforeAPrintWritesNothing()
    {
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 1001, 1000, 0);
        // "Prepared" is the status the dialog loads and would write back.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = 'Prepared' WHERE CAutokey = ?"), {key}).ok);
        QDialog *w = openEdit("frmAdj", key);
        OtherProcess other(env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        // The other program prints the row after the dialog has loaded it, changing its status to
        // "Printed".
        QVERIFY2(other.printRow(key, company), qPrintable(other.error()));
        const SqlRow printed = row(key);
        QCOMPARE(printed.text("status"), QStringLiteral("Printed"));

        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("9000"));
        clickSave(w);
        QCOMPARE(messages->seen.size(), 1);
        // The user is told the row's status and amount as they are now, with the amount formatted
        // with separators and two places.
        QVERIFY2(messages->texts().first().startsWith(
                     QStringLiteral("Cheque 001001 was printed meanwhile: it is now \"Printed\", 1,000.00")),
                 qPrintable(messages->texts().first()));
        QCOMPARE(row(key).values(), printed.values());
        QVERIFY(w->isVisible());

        // Print Cheque does not print the row as the dialog showed it either.
        messages->clear();
        // Print also compares the row with what the dialog loaded, and refuses.
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->texts().first().contains(QStringLiteral("It was not printed")),
                 qPrintable(messages->texts().first()));
        QCOMPARE(row(key).values(), printed.values());
        QVERIFY(!PrintAtWork());
    }

    // Print Cheque on an edited row asks before printing whatever field the
    // paper or the register carries was changed and not saved; No saves
    // and prints nothing.
    void printAsksAboutEveryChangedField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("named");
        // One case per field that the paper or the register carries.
        for (const char *f : {"bank account", "cheque date", "payee", "cheque number", "reference", "amount", "status",
                              "Ref2", "security mark"})
            QTest::newRow(f) << QString::fromLatin1(f)
                             // Ticking the mark gives the security date too.
                             << (qstrcmp(f, "security mark") == 0 ? QStringLiteral("cheque date and security mark")
                                                                  : QString::fromLatin1(f));
    }

    void printAsksAboutEveryChangedField()
    {
        QFETCH(QString, field);
        QFETCH(QString, named);
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 42, 100, 0);
        const SqlRow before = row(key);
        QDialog *w = openEdit("frmAdj", key);
        // Each entry changes only its own field, so the question must name that field alone.
        const QHash<QString, std::function<void()>> change{
            {QStringLiteral("bank account"), [&] { control<QComboBox>(w, "Combo2")->setEditText(QStringLiteral("C-3")); }},
            {QStringLiteral("cheque date"), [&] { control<QDateEdit>(w, "dts")->setDate(kChequeDate); }},
            {QStringLiteral("payee"), [&] { control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Other")); }},
            {QStringLiteral("cheque number"), [&] { control<QLineEdit>(w, "txtCno")->setText(QStringLiteral("000043")); }},
            {QStringLiteral("reference"), [&] { control<QPlainTextEdit>(w, "txtRef")->setPlainText(QStringLiteral("New ref")); }},
            {QStringLiteral("amount"), [&] { control<QLineEdit>(w, "Text1")->setText(QStringLiteral("100.01")); }},
            {QStringLiteral("status"), [&] { control<QComboBox>(w, "cmbStatus")->setEditText(QStringLiteral("Cancelled")); }},
            {QStringLiteral("Ref2"), [&] { control<QLineEdit>(w, "txtRef2")->setText(QStringLiteral("Cust 2")); }},
            {QStringLiteral("security mark"), [&] { clickSecurity(w); }},
        };
        change.value(field)();
        // No must leave the row as stored and print nothing.
        messages->answerButton(QMessageBox::No);
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        const QString asked = messages->texts().first();
        // The question begins with the changed field's name and asks to save and print as saved.
        QVERIFY2(asked.startsWith(QStringLiteral("The %1 of this cheque").arg(named))
                     && asked.contains(QStringLiteral("Save the changes and print the cheque as saved?")),
                 qPrintable(asked));
        QCOMPARE(row(key).values(), before.values());
        QVERIFY(w->isVisible());
        QVERIFY(!PrintAtWork());
    }

    // Save with nothing typed writes nothing: a security cheque, shown with
    // 01-01-2000, keeps its own date, and an amount stored at three places
    // on a two-place account, shown rounded, keeps its third place.
    void saveWithNothingTypedKeepsTheRow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("sec");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("received");
        QTest::newRow("security cheque") << QStringLiteral("frmAdj") << QStringLiteral("1") << 250.0 << 0.0;
        QTest::newRow("three places") << QStringLiteral("frmAdj") << QStringLiteral("0") << 12.345 << 0.0;
        QTest::newRow("received, three places") << QStringLiteral("frmRecieve") << QStringLiteral("0") << 0.0 << 12.345;
    }

    void saveWithNothingTypedKeepsTheRow()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, sec);
        QFETCH(double, paid);
        QFETCH(double, received);
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 42, paid, received, 0, sec);
        // The stored CR LF line ends must survive a Save with nothing typed, since the whole row
        // is compared with `before` at the end.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET ref = ? WHERE CAutokey = ?"),
                       {QStringLiteral("Line one\r\nLine two"), key})
                    .ok);
        const SqlRow before = row(key);
        QDialog *w = openEdit(qPrintable(dialog), key);
        // A security row shows 2000-01-01 while its stored cdate stays 2026-02-03.
        if (sec == QLatin1String("1"))
            QCOMPARE(control<QDateEdit>(w, "dts")->date(), QDate(2000, 1, 1));
        // 12.345 is shown as "12.35" at two places, yet the stored third place must not be written
        // back.
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), paid == 12.345 || received == 12.345 ? QStringLiteral("12.35")
                                                                                                : QStringLiteral("250.00"));
        // Through every field with Tab, as a user looking the row over.
        for (int i = 0; i < 7 && QApplication::focusWidget(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QPointer<QDialog> guard(w);
        clickSave(w);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        flushDeletes();
        // A successful Save of an edit closes the dialog.
        QVERIFY(!guard);
        QCOMPARE(row(key).values(), before.values());
    }

    // Print Cheque on a new entry saves it as Save does, then hands the
    // cheque to the cheque screen on its own account and prints one copy
    // (the print records nothing more), leaving the switches cleared. A
    // refused save prints nothing and keeps what was typed.
    void printCheque()
    {
        // A layout is added for A-1 so a cheque on it can be printed.
        addLayout(a1);
        PdfCopies pdfs;
        const QStringList &copies = pdfs.files;
        // "Orintation" is the setting's key as the program reads it.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                     QStringLiteral("Landscape Center"));

        QDialog *w = open("frmAdj");
        QPointer<QDialog> guard(w);
        // Nothing to print: nothing happens.
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        QVERIFY(w->isVisible());
        // No status: Save's refusal, nothing printed, the entry kept.
        fill(w, QStringLiteral("A-1"), QStringLiteral("Printed Payee"), QStringLiteral("000077"),
             QStringLiteral("42.00"), QString());
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl2")->text()});
        QVERIFY(w->isVisible());
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("42.00"));
        QCOMPARE(copies.size(), 0);
        messages->clear();
        control<QComboBox>(w, "cmbStatus")->setEditText(QStringLiteral("Issued"));
        // With a status, Print saves, prints one copy and closes the dialog.
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!guard);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(rows().count(), 1);
        QCOMPARE(rows().first().text("party"), QStringLiteral("Printed Payee"));
        QCOMPARE(rows().first().value("AccAutokey").toInt(), a1);
        QCOMPARE(rows().first().value("cno").toInt(), 77);
        QVERIFY(!PrintAtWork());
        QVERIFY(!frmMain::existing()); // printed from stored values: the cheque screen is not opened for it
        // The payee "Printed Payee" must appear on the paper.
        QVERIFY(ReadPdfWords(copies.first()).find(QStringLiteral("Printed")));

        // An account only another company has is not printed on.
        const int theirs = addAccount(otherCompany, QStringLiteral("X-9"));
        // With a layout of its own, the refusal cannot come from a missing layout: it comes from
        // the account belonging to another company.
        addLayout(theirs);
        w = open("frmAdj");
        fill(w, QStringLiteral("X-9"), QStringLiteral("Printed Payee"), QStringLiteral("000078"),
             QStringLiteral("42.00"), QStringLiteral("Issued"));
        const QString noSuchAccount = control<QLabel>(w, "lbl1")->text();
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        // Leaving the account box for the button says so, then Save refuses it.
        QCOMPARE(messages->texts(), (QStringList{noSuchAccount, noSuchAccount}));
        QVERIFY(w->isVisible());
        // Neither a row nor a copy is added by the refused Print.
        QCOMPARE(rows().count(), 1);
        QCOMPARE(copies.size(), 1);
        QVERIFY(!frmMain::existing());
        QVERIFY(!PrintAtWork());
    }

    // Print Cheque whose Cheque Number box holds no number (left empty,
    // with text that is no number, or 0; an edited row stored without one)
    // is refused, naming the box: nothing is saved or printed.
    void printRefusesNoNumber_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::newRow("new, empty") << false << QString();
        QTest::newRow("new, no number") << false << QStringLiteral("abc");
        QTest::newRow("new, zero") << false << QStringLiteral("0");
        QTest::newRow("edit of a row without a number") << true << QStringLiteral("000000");
    }
    void printRefusesNoNumber()
    {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        addLayout(a1);
        PdfCopies pdfs;
        // The edited row is stored with no number, 0, which the box shows as "000000".
        const qint64 key = edit ? addRow(a1, QStringLiteral("A-1"), 0, 100, 0) : 0;
        const SqlResult before = rows();
        QDialog *w = edit ? openEdit("frmAdj", key) : open("frmAdj");
        if (!edit)
            fill(w, QStringLiteral("A-1"), QStringLiteral("Payee"), QString(), QStringLiteral("42.00"),
                 QStringLiteral("Issued"));
        // Typing and leaving runs the box's formatting before Print, so "abc" and "" reach Print
        // as whatever the box makes of them.
        TypeAndLeave(control<QLineEdit>(w, "txtCno"), typed);
        messages->clear();
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        // The message is exact and names the Cheque Number box.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("The Cheque Number box holds no cheque number: enter the "
                                                               "number of the cheque to print it. Nothing was printed "
                                                               "or saved.")});
        QCOMPARE(rows().count(), before.count());
        QVERIFY(pdfs.files.isEmpty());
        QVERIFY(w->isVisible());
        QVERIFY(!PrintAtWork());
    }

    // A message of the program coming up over an edited row (the spooler's
    // late answer to an earlier print) takes the activation and gives it
    // back: what was typed stays, as after the dialog's own messages.
    void programMessageKeepsWhatWasTyped()
    {
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 44, 99.5, 0);
        QDialog *w = openEdit("frmAdj", key);
        control<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("Typed Payee"));
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("120.00"));
        // The answerer takes the activation with a real window, as a program message box does.
        SetMessageAnswerer([](const MessageRequest &) {
            QWidget box;
            box.show();
            box.activateWindow();
            QTest::qWaitForWindowActive(&box);
            return MessageAnswer{};
        });
        // A message the program raises on its own, not one from the dialog.
        ShowMessage(QStringLiteral("Cheque 000043 to Fabrikam, 88.88: the printer's spooler took it after all."));
        SetMessageAnswerer({});
        // The dialog becomes active again and must not reload the row over the typed changes.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(control<QComboBox>(w, "Combo1")->currentText(), QStringLiteral("Typed Payee"));
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QStringLiteral("120.00"));
    }

    // The issued dialog's Print of a stored row: a row without a status
    // (NULL, as a status back-fill stopped half-way leaves it) prints as an
    // empty one and becomes "Printed"; a row whose amount carries more
    // decimals than its account is refused before any paper, naming both,
    // and keeps its status: the paper and the register carry one amount.
    void printStoredRow_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("prints");
        // An invalid QVariant writes NULL, while an empty QString writes an empty status.
        QTest::newRow("no status") << QVariant() << 12.34 << true;
        QTest::newRow("empty status") << QVariant(QString()) << 12.34 << true;
        QTest::newRow("Prepared") << QVariant(QStringLiteral("Prepared")) << 12.34 << true;
        QTest::newRow("three decimals on two") << QVariant(QStringLiteral("Prepared")) << 12.345 << false;
        // 0.005 is a three-place amount on a two-place account, with a NULL status.
        QTest::newRow("three decimals, no status") << QVariant() << 0.005 << false;
        // The row's status cannot be given back: the refusal says so too.
        QTest::newRow("three decimals, release refused") << QVariant(QStringLiteral("Prepared")) << 12.345 << false;
    }
    void printStoredRow()
    {
        QFETCH(QVariant, status);
        QFETCH(double, amount);
        QFETCH(bool, prints);
        // The case is chosen by its row name, since its data matches the "three decimals on two"
        // row.
        const bool releaseRefused = QByteArray(QTest::currentDataTag()).endsWith("release refused");
        addLayout(a1);
        PdfCopies pdfs;
        const QStringList &copies = pdfs.files;
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 44, amount, 0);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = ? WHERE CAutokey = ?"), {status, key}).ok);
        // The trigger refuses any update of a row whose status is 'Printing', so giving the row
        // back after the refusal fails and the row is left in doubt.
        if (releaseRefused)
            QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblChequeDet WHEN OLD.status = "
                                          "'Printing' BEGIN SELECT RAISE(ABORT, 'database is locked'); END"))
                        .ok);
        // The trigger is dropped whenever the case returns, including on a failed check.
        auto dropTrigger = qScopeGuard([] { RunSql(QStringLiteral("DROP TRIGGER IF EXISTS refuse")); });
        QDialog *w = openEdit("frmAdj", key);
        QVERIFY(w);
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!PrintAtWork());
        const QVariant now = RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar();
        if (prints) {
            QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
            QCOMPARE(copies.size(), 1);
            QCOMPARE(now.toString(), QStringLiteral("Printed"));
            const QString paper = ReadPdfWords(copies.first()).texts().join(' ');
            // The paper shows the stored 12.34, and not a rounded 12.35.
            QVERIFY2(paper.contains(QStringLiteral("12.34")) && !paper.contains(QStringLiteral("12.35")), qPrintable(paper));
            return;
        }
        // `QString::number` gives "12.345" or "0.005", as the refusal prints them.
        const QString refusal = QStringLiteral("Cheque 000044 of A-1 was not printed: the register holds its amount as %1, "
                                               "and the account carries 2 decimal places, so the cheque would show "
                                               "another amount. Correct the amount in the register first.")
                                    .arg(QString::number(amount));
        QCOMPARE(copies.size(), 0);
        if (releaseRefused) {
            // Two messages: the refusal, then that the row could not be given back and is in
            // doubt.
            QCOMPARE(messages->texts().size(), 2);
            QCOMPARE(messages->texts().first(), refusal);
            QVERIFY2(messages->texts().last().contains(QStringLiteral("could not be given back"))
                         && messages->texts().last().contains(QStringLiteral("(in doubt)")),
                     qPrintable(messages->texts().last()));
            return;
        }
        QCOMPARE(messages->texts(), QStringList{refusal});
        // The status is back as it was; a NULL and an empty status both compare as an empty string
        // here.
        QCOMPARE(now.toString(), status.toString());
        // No reservation is left in the reserve table after the refusal.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPrintReserve")).scalar().toInt(), 0);
    }

    // An edited row prints as the register holds it: changes not saved are
    // saved first when the user agrees (No prints and saves nothing), so the
    // paper and the register never tell two amounts or numbers.
    void printEditedRowAsksToSaveFirst()
    {
        addLayout(a1);
        PdfCopies pdfs;
        const QStringList &copies = pdfs.files;
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                     QStringLiteral("Landscape Center"));
        const qint64 key = addRow(a1, QStringLiteral("A-1"), 42, 100, 0);
        // Loaded hidden with Label4 set first, so the row is loaded when the dialog becomes
        // active.
        QWidget *hidden = OpenForm(QStringLiteral("frmAdj"), nullptr, FormShow::Hidden);
        control<QLabel>(hidden, "Label4")->setText(QString::number(key));
        QDialog *w = open("frmAdj");
        QPointer<QDialog> guard(w);
        control<QLineEdit>(w, "Text1")->setText(QStringLiteral("9000"));
        control<QLineEdit>(w, "txtCno")->setText(QStringLiteral("000043"));

        // No must print nothing and leave both the stored amount 100 and the stored number 42.
        messages->answerButton(QMessageBox::No);
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        QCOMPARE(copies.size(), 0);
        QVERIFY2(messages->texts().value(0).contains(QStringLiteral("changed and not saved")),
                 qPrintable(messages->texts().join('|')));
        QCOMPARE(rows().first().value("amt").toDouble(), 100.0);
        QCOMPARE(rows().first().value("cno").toInt(), 42);
        QVERIFY(guard && w->isVisible());

        messages->clear();
        // Yes saves the typed amount and number first, then prints what the register now holds.
        messages->answerButton(QMessageBox::Yes);
        QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        flushDeletes();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(rows().count(), 1);
        QCOMPARE(rows().first().value("amt").toDouble(), 9000.0);
        QCOMPARE(rows().first().value("cno").toInt(), 43);
        QCOMPARE(rows().first().text("status"), QStringLiteral("Issued")); // the user's status stays
        const QString paper = ReadPdfWords(copies.first()).texts().join(' ');
        // The paper shows 9000 formatted with separators and two places, the amount that was
        // saved.
        QVERIFY2(paper.contains(QStringLiteral("9,000.00")), qPrintable(paper));
        QVERIFY(!PrintAtWork());
    }
};

// `QTEST_MAIN` builds the application object and runs the private slots in the order they are
// declared, with `init` and `cleanup` around each case.
QTEST_MAIN(tst_ChequeDialogs)
#include "tst_chequedialogs.moc"
