// The cheque screen's Print driven as a user drives it, and the printing
// that other screens do through it: the checks on the user's own request,
// the preview hand-over, copies and the record question, batch runs,
// reprints and the cheque-with-voucher print, each on real PDF output.
#include "chequescreen.h"

#include "cheque/storedprint.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "pdfwords.h"
#include "printing/composedcheque.h"
#include "printing/frmPrevew.h"
#include "printing/printerchoice.h"
#include "printing/printgate.h"
#include "printing/spooler.h"
#include "otherprocess.h"
#include "silentspooler.h"
#include "storage/database.h"
#include "base/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <signal.h>

using namespace fixture;

namespace {

const QString RecordQuestion = QStringLiteral("Do you want to Record this Details?      ");
const QString DesignModeText = QStringLiteral("The Form is in Design Mode.Cannot Continue");
const QDate ChequeDate(2027, 3, 5);

// Letter landscape, "Landscape Center": the cheque's corner on the page (twips).
const Layout DefaultLayout;
const QPointF LandscapeCenter(15840 - DefaultLayout.chequeWidth, (12240 - DefaultLayout.chequeHeight) / 2 - 100);

} // namespace

class tst_ChequePrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<QTemporaryDir> out;
    QStringList copies;
    int company = 0, otherCompany = 0, emptyCompany = 0;
    int a1 = 0, b2 = 0, noLayout = 0, otherA1 = 0;

    frmMain *openScreen()
    {
        auto *w = frmMain::instance();
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("cheque screen not exposed");
        return w;
    }

    static void compose(frmMain *w, const QString &payee = QStringLiteral("Harbour Supplies"))
    {
        w->Combo1()->setEditText(payee);
        w->dt()->setDate(ChequeDate);
        w->Text1()->setText(QStringLiteral("$1,234.50"));
        control<QLineEdit>(w, "Text2")->setText(QStringLiteral("Dollars One Thousand Two Hundred"));
        control<QPlainTextEdit>(w, "Text6")->setPlainText(QStringLiteral("Thirty Four and Cents Fifty Only"));
        w->Text3()->setPlainText(QStringLiteral("R-77"));
        w->txtCno()->setText(QStringLiteral("000123"));
    }

    // As a user composes: payee, date, amount, then Words.
    static void composeWithWords(frmMain *w, const QString &payee = QStringLiteral("Harbour Supplies"))
    {
        w->Combo1()->setEditText(payee);
        w->dt()->setDate(ChequeDate);
        w->Text3()->setPlainText(QStringLiteral("R-77"));
        w->Text1()->setText(QStringLiteral("1234.50"));
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
    }

    static void clickPrint(frmMain *w) { QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton); }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    SqlResult rows() { return RunSql(QStringLiteral("SELECT * FROM tblChequeDet ORDER BY CAutokey")); }

    ChequeToPrint batchCheque(const QString &payee, const QString &amount, const QString &number = QStringLiteral("000500"))
    {
        ChequeToPrint c;
        c.payee = payee;
        c.date = ChequeDate;
        c.amount = amount;
        c.reference = QStringLiteral("B-1");
        c.chequeNumber = number;
        return c;
    }
    // A batch row printed on the account the screen shows.
    StoredPrintResult printBatchRow(frmMain *w, ChequeToPrint c, bool record)
    {
        c.accountKey = w->Label6()->text().isEmpty() ? 0 : w->MBankauto;
        c.record = record;
        const StoredPrint printed = PrintStoredCheque(StoredPrintKind::Batch, c);
        SayStoredPrint(printed);
        return printed.result;
    }
    // A register row printed as a window prints it: what came of it said.
    static StoredPrint printRow(StoredPrintKind kind, qint64 key, const PrintPins &pins = {})
    {
        const StoredPrint printed = PrintRegisterRow(kind, key, pins);
        SayStoredPrint(printed);
        return printed;
    }

private slots:
    void initTestCase()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        otherCompany = env->addCompany(QStringLiteral("Other"));
        company = env->addCompany(QStringLiteral("Acme"));
        emptyCompany = env->addCompany(QStringLiteral("Empty"));
        SetSession({company, 7, {}, QStringLiteral("Admin")});
        // Another company's account has the same label and the lower key:
        // the record must name the account the cheque was printed on.
        otherA1 = addAccount(otherCompany, QStringLiteral("A-1"));
        addLayout(otherA1);
        a1 = addAccount(company, QStringLiteral("A-1"), QStringLiteral("Able"), QStringLiteral("1"));
        b2 = addAccount(company, QStringLiteral("B-2"), QStringLiteral("Bravo"), QStringLiteral("2"));
        noLayout = addAccount(company, QStringLiteral("D-4"));
        addLayout(a1);
        Layout other;
        other.chequeWidth = 10000;
        other.pay[2] = 2400; // payee left
        addLayout(b2, other);
        for (int k : {a1, b2})
            addOptions(k);
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("bankname"), QStringLiteral("A-1"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("B")); // Account Payee stamp

        messages = std::make_unique<MessageRecorder>();
        out = std::make_unique<QTemporaryDir>();
        copies.clear();
        fixture::PrintIntoFolder(out->path(), &copies);
    }

    void cleanup()
    {
        if (frmPrevew *p = frmPrevew::existing())
            p->close();
        flushDeletes();
        SetPrintTargetHook({});
        closeScreens();
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // Everything the preview shows and the print places comes from the
    // screen: the layout's own twips, the fonts, the date in the cheque's format.
    void composedChequeFollowsTheScreen()
    {
        frmMain *w = openScreen();
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1"));
        compose(w);
        const Layout &l = DefaultLayout;
        ComposedCheque c = ChequeScreenProbe::BuildComposedCheque(w);
        QCOMPARE(c.width, l.chequeWidth);
        QCOMPARE(c.height, l.chequeHeight);
        QCOMPARE(c.reference.rect, QRectF(l.ref[2], l.ref[3], l.ref[0], l.ref[1]));
        QCOMPARE(c.reference.text, QStringLiteral("R-77"));
        QCOMPARE(c.date.rect.topLeft(), QPointF(l.date[2], l.date[3]));
        QCOMPARE(c.date.text, QStringLiteral("05/03/2027")); // the account's dd/MM/yyyy
        QCOMPARE(c.payee.rect.topLeft(), QPointF(l.pay[2], l.pay[3]));
        QCOMPARE(c.payee.rect.width(), l.pay[0]);
        QCOMPARE(c.payee.text, QStringLiteral("Harbour Supplies"));
        QCOMPARE(c.payeeForRecord, QStringLiteral("Harbour Supplies"));
        QCOMPARE(c.wordsLine1.rect, QRectF(l.words[2], l.words[3], l.words[0], l.words[1]));
        QCOMPARE(c.wordsLine2.rect, QRectF(l.words2[2], l.words2[3], l.words2[0], l.words2[1]));
        QCOMPARE(c.wordsLine2.text, QStringLiteral("Thirty Four and Cents Fifty Only"));
        QCOMPARE(c.amount.rect.topLeft(), QPointF(l.amount[2], l.amount[3]));
        QCOMPARE(c.amount.text, QStringLiteral("$1,234.50"));
        QCOMPARE(c.stampPos, QPointF(l.apl, l.apt));
        QVERIFY(!c.stamp.isNull());
        QCOMPARE(c.logoRect, QRectF(l.logo[0], l.logo[1], l.logo[2], l.logo[3]));
        // Font sizes: date, payee, words (both lines), amount, reference.
        QCOMPARE(c.date.font.size, l.fonts[0]);
        QCOMPARE(c.payee.font.size, l.fonts[1]);
        QCOMPARE(c.wordsLine1.font.size, l.fonts[2]);
        QCOMPARE(c.wordsLine2.font.size, l.fonts[2]);
        QCOMPARE(c.amount.font.size, l.fonts[3]);
        QCOMPARE(c.reference.font.size, l.fonts[4]);
        QCOMPARE(c.payee.font.name, QStringLiteral("Arial"));
        // Captions sit raised above their fields' captions on the screen.
        QCOMPARE(c.payeeCaption.text, QStringLiteral("Pay Against  "));
        QVERIFY(qAbs(c.payeeCaption.pos.y() - (control<QLabel>(w, "Label2")->y() * 15.0 - 52)) < 0.01);
        QVERIFY(qAbs(c.wordsCaption.pos.y() - (control<QLabel>(w, "Label3")->y() * 15.0 - 50)) < 0.01);
        QCOMPARE(c.dateCaption.height, 0.0);
        QCOMPARE(c.accountKey, a1);
        QCOMPARE(c.accountLabel, QStringLiteral("A-1"));
        QCOMPARE(c.chequeNumber, QStringLiteral("000123"));
        QCOMPARE(c.chequeDate, ChequeDate);
        QVERIFY(!c.securityCheque);

        // A security cheque, or 1 January 2000 typed without the box, prints no date.
        control<QCheckBox>(w, "chSec")->setChecked(true);
        c = ChequeScreenProbe::BuildComposedCheque(w);
        QVERIFY(c.securityCheque);
        QVERIFY(c.date.text.isEmpty());
        control<QCheckBox>(w, "chSec")->setChecked(false);
        w->dt()->setDate(QDate(2000, 1, 1));
        c = ChequeScreenProbe::BuildComposedCheque(w);
        QVERIFY(!c.securityCheque);
        QVERIFY(c.date.text.isEmpty());
    }

    // The road of one cheque: compose, Print, Enter with two copies.
    void ownPrintRoad_data()
    {
        QTest::addColumn<bool>("record");
        QTest::newRow("Yes records") << true;
        QTest::newRow("No records nothing") << false;
    }

    void ownPrintRoad()
    {
        QFETCH(bool, record);
        frmMain *w = openScreen();
        control<QLineEdit>(frmFoil::existing(), "txtNo")->setText(QStringLiteral("2"));
        QCOMPARE(qint16(frmFoil::existing()->copiesPerPrint()), qint16(2));
        composeWithWords(w);
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(w->Text1()->text(), QStringLiteral("$1,234.50"));
        QVERIFY(control<QLineEdit>(w, "Text2")->text().contains(QStringLiteral("Thousand")));
        const QString number = w->txtCno()->text();

        clickPrint(w);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl3")->text()});
        QCOMPARE(messages->seen.first().icon, QMessageBox::Information);
        QCOMPARE(ChequeScreenProbe::lastPrintResult(w), StoredPrintResult::Previewed);
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        QVERIFY(copies.isEmpty()); // the preview waits for Enter
        QCOMPARE(preview->findChild<QLineEdit *>(QStringLiteral("label8"))->text(), QStringLiteral("Harbour Supplies"));

        messages->answerButton(record ? QMessageBox::Yes : QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);

        QCOMPARE(copies.size(), 2);
        QCOMPARE(messages->texts(), (QStringList{control<QLabel>(w, "lbl3")->text(), RecordQuestion}));
        for (const QString &file : copies) {
            const PdfText pdf = ReadPdfWords(file);
            QCOMPARE(pdf.pages.size(), 1);
            // The payee lands where the account's layout puts it on the page.
            const PdfWord *payee = pdf.find(QStringLiteral("Harbour"));
            QVERIFY(payee);
            const QPointF expected = (LandscapeCenter + QPointF(DefaultLayout.pay[2], DefaultLayout.pay[3])) / 20.0;
            QVERIFY2(qAbs(payee->box.left() - expected.x()) < 0.7 && qAbs(payee->box.top() - expected.y()) < 0.7,
                     qPrintable(QStringLiteral("payee at %1,%2").arg(payee->box.left()).arg(payee->box.top())));
            QVERIFY(pdf.find(QStringLiteral("05/03/2027")));
            QVERIFY(pdf.find(QStringLiteral("Thousand")));
        }
        QVERIFY(!frmPrevew::existing());
        // The screen is ready for the next cheque.
        QVERIFY(w->Combo1()->currentText().isEmpty());
        QVERIFY(w->Text1()->text().isEmpty());
        QVERIFY(control<QLineEdit>(w, "Text2")->text().isEmpty());
        QCOMPARE(w->dt()->date(), QDate::currentDate());
        // Under the next free number: the one printed is taken once recorded.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("%1").arg(number.toInt() + (record ? 1 : 0), 6, 10, QLatin1Char('0')));

        const SqlResult r = rows();
        QCOMPARE(r.count(), record ? 1 : 0);
        if (!record)
            return;
        const SqlRow row = r.first();
        QCOMPARE(row.text("status"), QStringLiteral("Printed"));
        QCOMPARE(row.value("AccAutokey").toInt(), a1);
        QCOMPARE(row.text("bank"), QStringLiteral("A-1"));
        QCOMPARE(row.value("amt").toDouble(), 1234.5);
        QCOMPARE(row.text("cdate"), QStringLiteral("2027-03-05"));
        QCOMPARE(row.text("party"), QStringLiteral("Harbour Supplies"));
        QCOMPARE(row.text("ref"), QStringLiteral("R-77"));
        QCOMPARE(row.value("cno").toInt(), number.toInt());
        QCOMPARE(row.text("sec"), QStringLiteral("0"));
    }

    // The screen's Print composes the cheque from the account's layout like
    // every other print, but with the texts the screen shows: words the user
    // corrected by hand after Words print as corrected, and the place and
    // fonts are the layout's.
    void handCorrectedWordsPrintAsShown()
    {
        frmMain *w = openScreen();
        composeWithWords(w);
        QLineEdit *words = control<QLineEdit>(w, "Text2");
        words->selectAll();
        QTest::keyClicks(words, QStringLiteral("Dollars Corrected By Hand"));
        clickPrint(w);
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        messages->answerButton(QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(copies.size(), 1);
        const PdfText pdf = ReadPdfWords(copies.first());
        const PdfWord *corrected = pdf.find(QStringLiteral("Corrected"));
        QVERIFY(corrected);
        QVERIFY(!pdf.find(QStringLiteral("Thousand")));
        const QPointF expected = (LandscapeCenter + QPointF(DefaultLayout.words[2], DefaultLayout.words[3])) / 20.0;
        QVERIFY2(qAbs(corrected->box.top() - expected.y()) < 2.0,
                 qPrintable(QStringLiteral("words at %1").arg(corrected->box.top())));
    }

    // The checks on the user's own request stop before any preview.
    void ownPrintChecks_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("message"); // hidden label whose text is shown
        QTest::addColumn<int>("result");
        QTest::newRow("no account") << false << "Harbour Supplies" << "lbl2" << int(StoredPrintResult::NoAccount);
        QTest::newRow("no account, no payee") << false << "" << "lbl2" << int(StoredPrintResult::NoAccount);
        QTest::newRow("no payee") << true << "" << "lbl1" << int(StoredPrintResult::NoPayee);
        QTest::newRow("payee of blanks") << true << "    " << "lbl1" << int(StoredPrintResult::NoPayee);
    }

    void ownPrintChecks()
    {
        QFETCH(bool, account);
        QFETCH(QString, payee);
        QFETCH(QString, message);
        QFETCH(int, result);
        if (!account)
            SetSession(CurrentSession().withCompany(emptyCompany));
        frmMain *w = openScreen();
        QCOMPARE(w->Label6()->text().isEmpty(), !account);
        compose(w, payee);
        clickPrint(w);
        QCOMPARE(messages->texts(), QStringList{w->findChild<QLabel *>(message)->text()});
        QCOMPARE(messages->seen.first().icon, QMessageBox::Critical);
        QCOMPARE(int(ChequeScreenProbe::lastPrintResult(w)), result);
        QVERIFY(!frmPrevew::existing());
        QVERIFY(copies.isEmpty());
        QCOMPARE(rows().count(), 0);
        QCOMPARE(w->Combo1()->currentText(), payee); // the screen keeps the entry
    }

    // Print without Words checks the amount box as Words and Save do: no
    // preview, no print, no record for an amount no cheque can carry.
    void ownPrintChecksTheAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("said"); // part of the message
        QTest::newRow("negative") << "-500" << "negative";
        QTest::newRow("negative after Words' figures") << "$-1,234.50" << "negative";
        QTest::newRow("empty") << "" << "not a number";
        QTest::newRow("zero") << "0" << "more than zero";
        QTest::newRow("rounds to zero") << "0.004" << "more than zero";
        QTest::newRow("1e23") << "1e23" << "not a number";
        QTest::newRow("23 digits") << "100000000000000000000000" << "70,368,744,177,664.00";
        QTest::newRow("a cent past the register") << "70368744177664.01" << "70,368,744,177,664.00";
    }

    void ownPrintChecksTheAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, said);
        frmMain *w = openScreen();
        compose(w);
        w->Text1()->setText(amount);
        clickPrint(w);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen.first().text.contains(said), qPrintable(messages->seen.first().text));
        QCOMPARE(ChequeScreenProbe::lastPrintResult(w), StoredPrintResult::AmountRefused);
        QCOMPARE(w->focusWidget(), w->Text1());
        QVERIFY(!frmPrevew::existing());
        QVERIFY(copies.isEmpty());
        QCOMPARE(rows().count(), 0);
        QCOMPARE(w->Text1()->text(), amount); // kept, to be corrected

        // Corrected, the same cheque goes to the preview without Words.
        messages->clear();
        w->Text1()->setText(QStringLiteral("500"));
        clickPrint(w);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl3")->text()});
        QVERIFY(frmPrevew::existing());
    }

    // Print without Words prints, previews and records the amount rounded
    // half away from zero to the account's decimals, in Words' figures, never
    // the extra decimals as typed.
    void ownPrintRoundsTheAmount_data()
    {
        QTest::addColumn<QString>("fraction"); // the account's "ar"
        QTest::addColumn<QString>("block");    // "1": the symbol after the figures too
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<double>("recorded");
        QTest::newRow("two decimals") << "100" << "0" << "12.345" << "$12.35" << 12.35;
        QTest::newRow("three decimals") << "1000" << "0" << "12.3455" << "$12.346" << 12.346;
        QTest::newRow("thousands") << "100" << "0" << "1234.565" << "$1,234.57" << 1234.57;
        QTest::newRow("symbol after too") << "100" << "1" << "12.345" << "$12.35$" << 12.35;
    }

    void ownPrintRoundsTheAmount()
    {
        QFETCH(QString, fraction);
        QFETCH(QString, block);
        QFETCH(QString, typed);
        QFETCH(QString, figures);
        QFETCH(double, recorded);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblBankSettings SET ar = ?, block = ? WHERE AccAutokey = ?"),
                       {fraction, block, a1})
                    .ok);
        frmMain *w = openScreen();
        compose(w);
        w->Text1()->setText(typed);
        clickPrint(w);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl3")->text()});
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        QCOMPARE(w->Text1()->text(), figures);
        QCOMPARE(preview->findChild<QLineEdit *>(QStringLiteral("label10"))->text(), figures);

        messages->answerButton(QMessageBox::Yes);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(copies.size(), 1);
        const PdfText pdf = ReadPdfWords(copies.first());
        QVERIFY2(pdf.find(figures), qPrintable(pdf.texts().join(u' ')));
        QVERIFY(!pdf.find(typed) && !pdf.find(u'$' + typed));
        const SqlResult r = rows();
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.first().value("amt").toDouble(), recorded);
    }

    // Figures are never cut: a trillion in the layout's figures ends past the
    // cheque's right edge and is refused before any preview or number, naming
    // the field; with the field moved left the same amount prints whole, with
    // its three places, and the register keeps the same amount.
    void figuresPastTheChequeEdge()
    {
        QVERIFY(RunSql(QStringLiteral("UPDATE tblBankSettings SET ar = '1000' WHERE AccAutokey = ?"), {a1}).ok);
        frmMain *w = openScreen();
        composeWithWords(w);
        w->Text1()->setText(QStringLiteral("1234567890123.456"));
        clickPrint(w);
        QCOMPARE(messages->seen.size(), 1);
        const QString said = messages->seen.first().text;
        QVERIFY2(said.startsWith(QLatin1String("The figures of the \"Amount\" field, $1,234,567,890,123.456, would run "
                                               "past the right edge of the cheque")),
                 qPrintable(said));
        QVERIFY(!frmPrevew::existing());
        QVERIFY(copies.isEmpty());
        QCOMPARE(rows().count(), 0);
        QCOMPARE(w->Text1()->text(), QStringLiteral("$1,234,567,890,123.456")); // kept for another try

        closeScreens();
        QVERIFY(RunSql(QStringLiteral("UPDATE tblBankDetails SET amountLeft = 6000 WHERE AccAutokey = ?"), {a1}).ok);
        messages->clear();
        w = openScreen();
        composeWithWords(w);
        w->Text1()->setText(QStringLiteral("1234567890123.456"));
        clickPrint(w);
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY2(preview, qPrintable(messages->texts().join(u'|')));
        messages->answerButton(QMessageBox::Yes);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(copies.size(), 1);
        const PdfText pdf = ReadPdfWords(copies.first());
        const PdfWord *figures = pdf.find(QStringLiteral("$1,234,567,890,123.456"));
        QVERIFY2(figures, qPrintable(pdf.texts().join(u' ')));
        QVERIFY(figures->box.right() <= pdf.pages.first().width());
        QVERIFY(pdf.find(QStringLiteral("Fifty"))); // the words say the same amount: ... and Four Hundred Fifty Six
        QCOMPARE(RunSql(QStringLiteral("SELECT amt FROM tblChequeDet")).scalar().toDouble(), 1234567890123.456);
    }

    // Words, then another amount typed, then Print: the words are composed
    // again for the amount printed, never left saying the earlier one. Print
    // on words lines left empty keeps them empty.
    void ownPrintWordsFollowTheAmount_data()
    {
        QTest::addColumn<bool>("words"); // Words pressed on the first amount
        QTest::newRow("words of an earlier amount") << true;
        QTest::newRow("no words") << false;
    }

    void ownPrintWordsFollowTheAmount()
    {
        QFETCH(bool, words);
        frmMain *w = openScreen();
        w->Combo1()->setEditText(QStringLiteral("Harbour Supplies"));
        w->dt()->setDate(ChequeDate);
        QTest::keyClicks(w->Text1(), QStringLiteral("100"));
        if (words) {
            QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
            QVERIFY(control<QLineEdit>(w, "Text2")->text().contains(QStringLiteral("One Hundred")));
            w->Text1()->clear();
            QTest::keyClicks(w->Text1(), QStringLiteral("250"));
        }
        clickPrint(w);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl3")->text()});
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        const QString shown = preview->findChild<QLineEdit *>(QStringLiteral("label9"))->text() + u' ' +
                              preview->findChild<QLineEdit *>(QStringLiteral("Label12"))->text();
        QCOMPARE(preview->findChild<QLineEdit *>(QStringLiteral("label10"))->text(),
                 words ? QStringLiteral("$250.00") : QStringLiteral("$100.00"));
        if (words) {
            QVERIFY2(shown.contains(QStringLiteral("Two Hundred Fifty")), qPrintable(shown));
            QVERIFY2(!shown.contains(QStringLiteral("One")), qPrintable(shown));
        } else {
            QVERIFY2(shown.trimmed().isEmpty(), qPrintable(shown));
            QVERIFY(control<QLineEdit>(w, "Text2")->text().isEmpty());
            QVERIFY(control<QPlainTextEdit>(w, "Text6")->toPlainText().isEmpty());
        }

        messages->answerButton(QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(copies.size(), 1);
        const PdfText pdf = ReadPdfWords(copies.first());
        const QString text = pdf.texts().join(u' ');
        QCOMPARE(bool(pdf.find(QStringLiteral("Fifty"))), words);
        QVERIFY2(!pdf.find(QStringLiteral("One")), qPrintable(text));
        QCOMPARE(bool(pdf.find(QStringLiteral("Hundred"))), words);
    }

    // A cash cheque carries no crossing stamp, in any letter case and with
    // the blanks "Move Payee Right" puts before it.
    void cashChequeHasNoStamp_data()
    {
        QTest::addColumn<QString>("payee");
        QTest::addColumn<bool>("moveRight");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("CASH") << "CASH" << false << false;
        QTest::newRow("cash") << "cash" << false << false;
        QTest::newRow("Cash moved right") << "Cash" << true << false;
        QTest::newRow("Cashmere") << "Cashmere Traders" << false << true;
        QTest::newRow("Cashmere moved right") << "Cashmere Traders" << true << true;
    }

    void cashChequeHasNoStamp()
    {
        QFETCH(QString, payee);
        QFETCH(bool, moveRight);
        QFETCH(bool, stamp);
        frmMain *w = openScreen();
        QVERIFY(!control<PictureLabel>(w, "Image3")->pixmap().isNull());
        control<QCheckBox>(frmFoil::existing(), "chkArab")->setChecked(moveRight);
        composeWithWords(w, payee);
        clickPrint(w);
        frmPrevew *preview = frmPrevew::existing();
        QVERIFY(preview);
        // Moved right, the payee prints after blanks, and is recorded without them.
        QCOMPARE(preview->cheque().payee.text.startsWith(QLatin1Char(' ')), moveRight);
        QCOMPARE(preview->cheque().payeeForRecord, payee);
        QCOMPARE(!preview->cheque().stamp.isNull(), stamp);
        QCOMPARE(!preview->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull(), stamp);
        messages->answerButton(QMessageBox::Ok);
        messages->answerButton(QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(PdfImageCount(copies.first()), stamp ? 1 : 0); // the account has no logo
        QVERIFY(!control<PictureLabel>(w, "Image3")->pixmap().isNull()); // the next cheque keeps its stamp
    }

    // A batch prints at once, one copy a cheque, and records only with "Add to Report".
    void batchRun_data()
    {
        QTest::addColumn<bool>("addToReport");
        QTest::newRow("Add to Report") << true;
        QTest::newRow("without") << false;
    }

    void batchRun()
    {
        QFETCH(bool, addToReport);
        frmMain *w = openScreen();
        control<QLineEdit>(frmFoil::existing(), "txtNo")->setText(QStringLiteral("3"));
        QCOMPARE(printBatchRow(w, batchCheque(QStringLiteral("First Payee"), QStringLiteral("100.00")), addToReport),
                 StoredPrintResult::Printed);
        QCOMPARE(printBatchRow(w, batchCheque(QString(), QStringLiteral("250.50"), QStringLiteral("000501")), addToReport),
                 StoredPrintResult::Printed);
        QVERIFY(!PrintAtWork());
        QCOMPARE(copies.size(), 2);
        QVERIFY(messages->seen.isEmpty()); // an empty payee is printed unchecked
        // Words keeps the row's number: the second row is recorded under its own.
        const SqlResult r = rows();
        QCOMPARE(r.count(), addToReport ? 2 : 0);
        if (addToReport) {
            QCOMPARE(r.rows[0].text("party"), QStringLiteral("First Payee"));
            QCOMPARE(r.rows[0].value("AccAutokey").toInt(), a1);
            QCOMPARE(r.rows[0].text("status"), QStringLiteral("Printed"));
            QCOMPARE(r.rows[0].text("cdate"), QStringLiteral("2027-03-05"));
            QCOMPARE(r.rows[0].value("cno").toInt(), 500);
            QCOMPARE(r.rows[1].value("cno").toInt(), 501);
            QCOMPARE(r.rows[1].value("amt").toDouble(), 250.5);
        }
        // An amount Words refuses is not printed; the run goes on.
        QCOMPARE(printBatchRow(w, batchCheque(QStringLiteral("Zero"), QStringLiteral("0"), QStringLiteral("000502")), addToReport),
                 StoredPrintResult::AmountRefused);
        QCOMPARE(messages->seen.first().text, QStringLiteral("The amount should be more than zero."));
        QCOMPARE(printBatchRow(w, batchCheque(QStringLiteral("Next"), QStringLiteral("12"), QStringLiteral("000502")), addToReport),
                 StoredPrintResult::Printed);
        QCOMPARE(copies.size(), 3);
        QCOMPARE(rows().count(), addToReport ? 3 : 0);
        // With no account shown a batch prints and records nothing.
        if (frmPrevew *p = frmPrevew::existing())
            p->close();
        closeScreens();
        SetSession(CurrentSession().withCompany(emptyCompany));
        w = openScreen();
        messages->clear();
        QCOMPARE(printBatchRow(w, batchCheque(QStringLiteral("Third"), QStringLiteral("5")), true), StoredPrintResult::NoAccount);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl2")->text()});
        QCOMPARE(copies.size(), 3);
        QCOMPARE(rows().count(), addToReport ? 3 : 0);
    }

    // A register row of the company, as the register or a voucher stores it.
    qint64 storedRow(qint32 account, const QString &label, const QString &payee, const QString &amount,
                     qint32 onCompany = 0)
    {
        ChequeRecord r;
        r.accountKey = account;
        r.companyKey = onCompany ? onCompany : company;
        r.party = payee;
        r.entered = ChequeDate;
        r.chequeDate = ChequeDate;
        r.amount = *Amount::fromText(amount, 2);
        r.accountLabel = label;
        r.reference = QStringLiteral("B-1");
        r.chequeNumber = 500;
        r.userKey = 7;
        r.status = QStringLiteral("Prepared");
        return AppendCheque(r).valueOr(0);
    }
    QString statusOf(qint64 key)
    {
        return RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString();
    }

    // A reprint prints one copy of the row on its own account, adds no row
    // and marks it "Printed", and leaves the screen on the account the user
    // chose; the user's own Print afterwards takes its usual path.
    void reprint()
    {
        frmMain *w = openScreen();
        control<QLineEdit>(frmFoil::existing(), "txtNo")->setText(QStringLiteral("3"));
        const qint64 key = storedRow(b2, QStringLiteral("B-2"), QStringLiteral("Old Payee"), QStringLiteral("75.00"));
        QVERIFY(key > 0);
        QCOMPARE(printRow(StoredPrintKind::Reprint, key).result, StoredPrintResult::Printed);
        QVERIFY(!PrintAtWork());
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1"));
        QCOMPARE(w->MBankauto, a1);
        QCOMPARE(copies.size(), 1);
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(rows().count(), 1);
        QCOMPARE(statusOf(key), QStringLiteral("Printed"));
        QVERIFY(!frmPrevew::existing());
        // Printed on B-2's layout: its payee stands further right.
        const PdfText pdf = ReadPdfWords(copies.first());
        const PdfWord *payee = pdf.find(QStringLiteral("Old"));
        QVERIFY(payee);
        QVERIFY(qAbs(payee->box.left() - (15840 - 10000 + 2400) / 20.0) < 0.7);

        composeWithWords(w);
        clickPrint(w);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl3")->text()});
        QVERIFY(frmPrevew::existing());
        QCOMPARE(copies.size(), 1);
    }

    // A row on an account without a layout, or of another company, is not
    // printed, and keeps its status.
    void reprintOnAnotherAccountIsRefused()
    {
        frmMain *w = openScreen();
        const qint64 key = storedRow(noLayout, QStringLiteral("D-4"), QStringLiteral("Old Payee"), QStringLiteral("75.00"));
        QCOMPARE(printRow(StoredPrintKind::Reprint, key).result, StoredPrintResult::NoAccount);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl2")->text()});
        QCOMPARE(messages->seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(statusOf(key), QStringLiteral("Prepared"));
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1"));
        QCOMPARE(w->MBankauto, a1);
        QVERIFY(copies.isEmpty());
        QVERIFY(!frmPrevew::existing());

        messages->clear();
        const qint64 others = storedRow(otherA1, QStringLiteral("A-1"), QStringLiteral("Old Payee"), QStringLiteral("75.00"),
                                        otherCompany);
        QCOMPARE(printRow(StoredPrintKind::Reprint, others).result, StoredPrintResult::RowGone);
        QCOMPARE(statusOf(others), QStringLiteral("Prepared"));
        QVERIFY(copies.isEmpty());

        // Its hold cannot be given back (the disk refuses the write): the
        // refusal says the row stays in doubt, in the result too.
        messages->clear();
        QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER fullDisk BEFORE UPDATE OF status ON tblChequeDet "
                                      "WHEN OLD.status = 'Printing' BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"))
                    .ok);
        const StoredPrint stuck = PrintRegisterRow(StoredPrintKind::Reprint, key);
        QVERIFY(RunSql(QStringLiteral("DROP TRIGGER fullDisk")).ok);
        QCOMPARE(stuck.result, StoredPrintResult::NoAccount);
        QCOMPARE(statusOf(key), PrintingStatus());
        // The print itself tells nothing; its window says both, in order.
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        SayStoredPrint(stuck);
        QCOMPARE(messages->seen.size(), 2);
        QCOMPARE(messages->texts().first(), control<QLabel>(frmMain::existing(), "lbl2")->text());
        QVERIFY2(messages->texts().last().contains(QStringLiteral("could not be given back"))
                     && messages->texts().last().contains(QStringLiteral("in doubt")),
                 qPrintable(messages->texts().join('|')));
        QVERIFY2(stuck.error.contains(QStringLiteral("in doubt")), qPrintable(stuck.error));
    }

    // A row's print asks the spooler for its printer once, while the row is
    // held; a spooler silent from that question on is waited for with Stop,
    // and the row stopped so gets its status back, nothing printed.
    void rowAsksThePrinterOnceAhead()
    {
        const pid_t cupsd = pid_t(qEnvironmentVariableIntValue("VELLUMO_CUPS_PID"));
        const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
        if (cupsd <= 0 || queue.isEmpty())
            QSKIP("no private spooler (scripts/private-cups.sh)");
        openScreen();
        SetPrintTargetHook({});
        const int waitShown = TimerInterval(ProgramTimer::SpoolerWaitShown);
        SetTimerInterval(ProgramTimer::SpoolerWaitShown, 50);
        QStringList asked;
        auto resume = qScopeGuard([cupsd, waitShown] {
            SetSpoolerQuestionHook({});
            SetTimerInterval(ProgramTimer::SpoolerWaitShown, waitShown);
            ::kill(cupsd, SIGCONT);
        });
        QString shown;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&shown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("SpoolerWait") && w->isVisible())
                    if (auto *stop = w->findChild<QPushButton *>()) {
                        shown = w->findChild<QLabel *>() ? w->findChild<QLabel *>()->text() : QStringLiteral("?");
                        stop->click();
                    }
        });
        stopper.start(20);
        PrintPins pins;
        pins.settings = PrintSettings{queue, QStringLiteral("Landscape"), false, false, QString()};
        for (const bool silent : {false, true}) {
            asked.clear();
            shown.clear();
            SetSpoolerQuestionHook([&asked, cupsd, silent](const QString &named) {
                asked << named;
                if (silent)
                    ::kill(cupsd, SIGSTOP);
            });
            const qint64 key = storedRow(b2, QStringLiteral("B-2"), QStringLiteral("Ahead Payee"), QStringLiteral("20.00"));
            const StoredPrint p = printRow(StoredPrintKind::Reprint, key, pins);
            ::kill(cupsd, SIGCONT);
            QVERIFY2(p.result == (silent ? StoredPrintResult::NotPrinted : StoredPrintResult::Printed),
                     qPrintable(p.error));
            QCOMPARE(shown.contains(queue), silent);
            QCOMPARE(asked, QStringList{queue});
            QCOMPARE(statusOf(key), silent ? QStringLiteral("Prepared") : QStringLiteral("Printed"));
            QVERIFY(!PrintAtWork());
            pins.settings->printerFound = NewPrinterFound();
            RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ?"), {key});
        }
    }

    // The voucher's cheque prints its own row on its account, which becomes
    // "Printed"; the screen shows its own account again.
    void chequeWithVoucher()
    {
        frmMain *w = openScreen();
        const qint64 key = storedRow(b2, QStringLiteral("B-2"), QStringLiteral("Voucher Payee"), QStringLiteral("20.00"));
        QCOMPARE(printRow(StoredPrintKind::ChequeWithVoucher, key).result, StoredPrintResult::Printed);
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1"));
        QCOMPARE(copies.size(), 1);
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(rows().count(), 1);
        QCOMPARE(statusOf(key), QStringLiteral("Printed"));
        QVERIFY(!frmPrevew::existing());
        QVERIFY(!PrintAtWork());
    }

    // The user's own cheque went to a spooler that fell silent (the wait
    // stopped, its hold waiting on the spooler's answer), and the spooler
    // answers late. Exit meanwhile names the cheque that waits; the record
    // question says the cheque is on paper; after Yes or No the screen
    // starts the next cheque as after a print, past the number on paper,
    // unless another was typed meanwhile. No names the paper to be voided.
    void lateAnswerToOwnPrint_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("typedMeanwhile");
        QTest::newRow("Yes records, the screen is cleared") << true << false;
        QTest::newRow("No records nothing, the screen is cleared") << false << false;
        QTest::newRow("another cheque typed meanwhile stays") << true << true;
    }
    void lateAnswerToOwnPrint()
    {
        QFETCH(bool, record);
        QFETCH(bool, typedMeanwhile);
        frmMain *w = openScreen();
        composeWithWords(w);
        const QString numberText = w->txtCno()->text();
        const qint64 number = numberText.toLongLong();
        ChequeRecord c;
        c.accountKey = a1;
        c.companyKey = company;
        c.party = QStringLiteral("Harbour Supplies");
        c.entered = QDate::currentDate();
        c.chequeDate = ChequeDate;
        c.amount = *Amount::fromText(QStringLiteral("1234.50"), 2);
        c.accountLabel = QStringLiteral("A-1");
        c.chequeNumber = number;
        c.userKey = 7;
        c.status = QStringLiteral("Printed");
        const std::optional<SilentSpoolerPrint> waiting = PrintToSilentSpooler(c, true);
        QVERIFY(waiting);

        // Exit names the cheque that waits; the user may stay (or go).
        messages->answerButton(QMessageBox::No);
        w->menu()->ConfirmAndExit();
        QCOMPARE(messages->seen.size(), 1);
        const QString exit = messages->seen.first().text;
        QVERIFY2(exit.contains(QStringLiteral("Cheque %1 to Harbour Supplies").arg(numberText))
                     && exit.contains(QStringLiteral("other workstations"))
                     && exit.endsWith(control<QLabel>(w, "lblExit")->text()),
                 qPrintable(exit));
        QCOMPARE(messages->seen.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(MainConnection().isOpen());

        if (typedMeanwhile)
            w->Combo1()->setEditText(QStringLiteral("Another Payee"));
        messages->clear();
        messages->answerButton(record ? QMessageBox::Yes : QMessageBox::No);
        SpoolAnswer answer;
        answer.jobId = 12;
        waiting->answer(answer);
        QVERIFY(LiveHoldsWaiting().isEmpty());
        QVERIFY(!messages->seen.isEmpty());
        const QString asked = messages->seen.first().text;
        QVERIFY2(asked.contains(QStringLiteral("job 12")) && asked.contains(QStringLiteral("on paper"))
                     && asked.indexOf(QStringLiteral("on paper")) < asked.indexOf(QStringLiteral("Record this Details")),
                 qPrintable(asked));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = ? AND status = 'Printed'"), {number})
                     .scalar(0)
                     .toInt(),
                 record ? 1 : 0);
        QCOMPARE(rows().count(), record ? 1 : 0);
        if (typedMeanwhile) {
            QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Another Payee"));
            QCOMPARE(w->Text1()->text(), QStringLiteral("$1,234.50"));
            return;
        }
        QVERIFY(w->Combo1()->currentText().isEmpty());
        QVERIFY(w->Text1()->text().isEmpty());
        QVERIFY(control<QLineEdit>(w, "Text2")->text().isEmpty());
        QCOMPARE(w->dt()->date(), QDate::currentDate());
        // Recorded or not, the number is on paper: the next cheque takes the one after it.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("%1").arg(number + 1, 6, 10, QLatin1Char('0')));
        if (!record) {
            const QString said = messages->texts().join('|');
            QVERIFY2(said.contains(QStringLiteral("Cheque %1 to Harbour Supplies, 1234.50").arg(numberText))
                         && said.contains(QStringLiteral("job 12")) && said.contains(QStringLiteral("void that paper")),
                     qPrintable(said));
            QCOMPARE(NextChequeNumber(a1).valueOr(0), number + 1);
            // Another workstation never gives out the number on that paper either.
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            const std::optional<SavedCheque> saved = other.saveCheque(a1, company);
            QVERIFY2(saved, qPrintable(other.error()));
            QCOMPARE(saved->number, number + 1);
        }
    }

    void designModeRefuses()
    {
        frmMain *w = openScreen();
        DesignModeFlag = -1; // as the designer sets it while a layout is being designed
        auto designed = qScopeGuard([] { DesignModeFlag = 0; });
        QCOMPARE(printBatchRow(w, batchCheque(QStringLiteral("Skipped"), QStringLiteral("9")), true), StoredPrintResult::DesignMode);
        QCOMPARE(messages->texts(), QStringList{DesignModeText});
        QVERIFY(copies.isEmpty());
        QCOMPARE(rows().count(), 0);
        QVERIFY(w->Combo1()->currentText().isEmpty()); // nothing filled
    }
};

QTEST_MAIN(tst_ChequePrint)
#include "tst_chequeprint.moc"
