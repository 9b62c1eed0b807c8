// Design mode of the cheque screen driven as an administrator drives it:
// picking the account, the design boxes and rulers, leaving with the starting
// cheque number, the layout stored (first and later saves), a refused save,
// and the refusal for a user who is not Admin.
#include "chequescreen.h"
#include "designwindows.h"

#include "designer/designmode.h"
#include "designer/dragengine.h"
#include "designer/rulers.h"
#include "storage/accounts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace fixture;

namespace {
const QString NumberMessage = QStringLiteral("Enter the starting cheque no\r\nThe number should be 6 digits");
}

class tst_DesignMode : public QObject, DesignScreen
{
    Q_OBJECT

    void clickDesign() { w->menu()->item("newbank")->trigger(); }
    bool designing() const { return w->menu()->designMenuOn(); }
    SqlResult layoutRows(int key)
    {
        return RunSql(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {key});
    }

private slots:
    void init()
    {
        RegisterDesignModeWindows(); // anew: close() takes the design mode away
        open();
    }

    void cleanup()
    {
        close();
        VerifyNoWindowLeftOpen();
    }

    void cancelledPickChangesNothing()
    {
        const QString caption = w->menu()->item("newbank")->text();
        w->Text1()->setText(QStringLiteral("12"));
        picker->pick = 0;
        clickDesign();
        QCOMPARE(picker->modalShows, 1);
        QCOMPARE(picker->titleWhenShown, QStringLiteral("Account List- Select a Bank"));
        QVERIFY(!picker->editEnabledWhenShown && !picker->addEnabledWhenShown);
        QCOMPARE(w->menu()->item("newbank")->text(), caption);
        QVERIFY(!frmR1::existing());
        QCOMPARE(DesignModeFlag, Flag(0));
        QVERIFY(control<QPushButton>(w, "Command2")->isEnabled());
        QVERIFY(!w->Text4()->isVisible());
        QCOMPARE(w->Text1()->text(), QStringLiteral("12"));
        // Picked again, the list's caption is not made longer.
        clickDesign();
        QCOMPARE(picker->titleWhenShown, QStringLiteral("Account List- Select a Bank"));
    }

    // The starting number is typed as a user types it: the box keeps what
    // was typed (an emptied box stays empty), refuses a seventh digit and
    // pads a shorter number on leaving.
    void startingNumberKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("whileTyping");
        QTest::addColumn<QString>("afterLeaving");
        QTest::newRow("cleared, then six digits") << "000100" << "000100" << "000100";
        QTest::newRow("short number") << "100" << "100" << "000100";
        QTest::newRow("seven digits") << "1234567" << "123456" << "123456";
        QTest::newRow("cleared only") << "" << "" << "";
    }
    void startingNumberKeepsWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, whileTyping);
        QFETCH(QString, afterLeaving);
        picker->pick = account;
        clickDesign();
        QVERIFY(designing());
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000000"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txtCno()->setFocus();
        QTest::keyClick(w->txtCno(), Qt::Key_End);
        QTest::keyClick(w->txtCno(), Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(w->txtCno(), Qt::Key_Backspace);
        QCOMPARE(w->txtCno()->text(), QString());
        QTest::keyClicks(w->txtCno(), typed);
        QCOMPARE(w->txtCno()->text(), whileTyping);
        w->Text1()->setFocus();
        QCOMPARE(w->txtCno()->text(), afterLeaving);
        QVERIFY(messages->seen.isEmpty());
    }

    // First design of an account without a layout: the screen as it stands,
    // "000000", placeholders; leaving with a wrong number keeps everything;
    // "000100" stores one row with the defaults and an options row.
    void firstDesignStoresLayoutAndOptions()
    {
        const ChequeDesignSurface s = w->designSurface();
        w->Combo1()->setEditText(QStringLiteral("Kept Payee"));
        w->Text1()->setText(QStringLiteral("99"));
        const QRect payeePlace = w->Combo1()->geometry();
        const QRect datePlace = w->dt()->geometry();
        picker->pick = account;
        clickDesign();

        QVERIFY(designing());
        QCOMPARE(DesignModeFlag, Flag(-1));
        QCOMPARE(w->MBankauto, account);
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000000"));
        QCOMPARE(w->Label6()->text(), QStringLiteral("ABLE-778"));
        QVERIFY(!w->Combo1()->isVisible() && !w->dt()->isVisible());
        QVERIFY(s.payeeBox()->isVisible() && s.dateBox()->isVisible() && s.stampBox()->isVisible() && s.logoBox()->isVisible());
        QCOMPARE(s.payeeBox()->geometry(), payeePlace);
        QCOMPARE(s.dateBox()->geometry(), datePlace);
        QCOMPARE(w->Text1()->text(), QStringLiteral("Amount in Digit"));
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QStringLiteral("Line1"));
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), QStringLiteral("Line2"));
        QCOMPARE(w->Text3()->toPlainText(), QStringLiteral("Ref"));
        QCOMPARE(s.payeeBox()->text(), QStringLiteral("Pay Against"));
        QCOMPARE(s.dateBox()->text(), QStringLiteral("Date"));
        for (const char *b : {"Command1", "Command2", "Command3", "Command5"})
            QVERIFY2(!control<QPushButton>(w, b)->isEnabled(), b);
        QVERIFY(!frmFoil::existing() || !frmFoil::existing()->isVisible());
        // The rulers: 400 twips (27 pixels) above and left of the screen, as long as it.
        frmR1 *r1 = frmR1::existing();
        QVERIFY(r1 && r1->partner());
        const int off = TwipsToPixelsX(400, w);
        QCOMPARE(r1->pos(), w->pos() - QPoint(off, off));
        QCOMPARE(r1->partner()->pos(), w->pos() - QPoint(off, off));
        QCOMPARE(r1->width(), w->width() + off);
        QCOMPARE(r1->partner()->height(), w->height() + off);
        QCOMPARE(r1->HRuler()->width(), r1->width() - TwipsToPixelsX(420, w));

        // Wrong numbers keep design mode and store nothing.
        for (const QString &number : {QStringLiteral("12345"), QStringLiteral("1234567")}) {
            messages->clear();
            w->txtCno()->setText(number);
            clickDesign();
            QCOMPARE(messages->texts(), QStringList{NumberMessage});
            QCOMPARE(messages->seen.first().icon, QMessageBox::NoIcon);
            QVERIFY(designing());
            QVERIFY(frmR1::existing());
            QCOMPARE(layoutRows(account).count(), 0);
        }

        messages->clear();
        w->txtCno()->setText(QStringLiteral("000100"));
        const QRect dateBox = s.dateBox()->geometry();
        const QRect payeeBox = s.payeeBox()->geometry();
        const int payeeHeight = w->Combo1()->height();
        clickDesign();
        QVERIFY(messages->seen.isEmpty());
        QVERIFY(!designing());
        QCOMPARE(DesignModeFlag, Flag(0));
        flushDeletes();
        QVERIFY(!frmR1::existing() && !frmR2::existing());
        QVERIFY(w->Combo1()->isVisible() && w->dt()->isVisible());
        QVERIFY(!s.payeeBox()->isVisible() && !s.dateBox()->isVisible() && !s.stampBox()->isVisible() && !s.logoBox()->isVisible());
        QCOMPARE(w->dt()->geometry(), dateBox);
        QCOMPARE(w->Combo1()->pos(), payeeBox.topLeft());
        QCOMPARE(w->Combo1()->width(), payeeBox.width());
        QCOMPARE(w->Combo1()->height(), w->Combo1()->sizeHint().height());
        // The boxes show the fonts the layout was stored with, as choosing the account gives them.
        for (QWidget *box : std::initializer_list<QWidget *>{w->Combo1(), w->Text1(), w->Text3(), w->dt()})
            QCOMPARE(box->font().pointSizeF(), 12.0);
        QVERIFY(w->Text1()->text().isEmpty() && w->Text3()->toPlainText().isEmpty() && s.payeeBox()->text().isEmpty());
        QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Kept Payee"));
        for (const char *b : {"Command1", "Command2", "Command3", "Command5"})
            QVERIFY2(control<QPushButton>(w, b)->isEnabled(), b);
        // The captions stand at their fields' left, 100 twips lower.
        QLabel *dateCaption = control<QLabel>(w, "Label5");
        QCOMPARE(dateCaption->x() + dateCaption->width(), w->dt()->x());
        QCOMPARE(dateCaption->y(), w->dt()->y() + TwipsToPixelsY(100, w));

        const SqlResult rows = layoutRows(account);
        QCOMPARE(rows.count(), 1);
        const SqlRow &row = rows.first();
        for (const char *font : {"fontDate", "fontPay", "fontfigurs", "fontAmount", "fontRef"})
            QCOMPARE(row.value(QLatin1String(font)).toDouble(), 12.0);
        QCOMPARE(row.text("picture"), QString());
        QCOMPARE(row.text("bname"), QString());
        QCOMPARE(row.text("cno"), QStringLiteral("000100"));
        QCOMPARE(row.value("chequeWidth").toDouble(), w->width() * 15.0);
        QCOMPARE(row.value("dateLeft").toDouble(), dateBox.x() * 15.0);
        QCOMPARE(row.value("payWidth").toDouble(), payeeBox.width() * 15.0);
        QCOMPARE(row.value("payHeight").toDouble(), payeeHeight * 15.0);
        const SqlResult options = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {account});
        QCOMPARE(options.count(), 1);
        QCOMPARE(options.first().text("orient"), QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(options.first().text("symbol"), QStringLiteral("#"));
        QCOMPARE(options.first().text("lng"), QStringLiteral("E"));
        // The account is on the Bank menu now.
        QVERIFY(w->menu()->bankname(2));
        QCOMPARE(w->menu()->bankname(2)->text(), QStringLiteral("ABLE-778"));
    }

    // A later design loads the stored layout, updates the geometry and the
    // number, keeps the font sizes chosen meanwhile and adds no options row.
    void laterDesignUpdatesGeometryKeepsFonts()
    {
        picker->pick = account;
        clickDesign();
        w->txtCno()->setText(QStringLiteral("000100"));
        clickDesign();
        QVERIFY(!designing());
        QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"), {{QStringLiteral("fontfigurs"), 14}, {QStringLiteral("picture"), QStringLiteral("x.jpg")}},
                           QStringLiteral("AccAutokey = ?"), {account})
                    .ok);
        const double amountLeft = layoutRows(account).first().value("amountLeft").toDouble();

        closeScreens();
        showScreen();
        w->resize(w->width() + 30, w->height());
        clickDesign();
        QVERIFY(designing());
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000100"));
        const ChequeDesignSurface s = w->designSurface();
        // The stored cheque size came back and the rulers followed it.
        QCOMPARE(w->width() * 15.0, layoutRows(account).first().value("chequeWidth").toDouble());
        w->Text1()->setFocus();
        QTest::keyClick(w->Text1(), Qt::Key_Right);
        QCOMPARE(s.geometryTwips(w->Text1()).left(), amountLeft + 20);
        w->txtCno()->setText(QStringLiteral("000250"));
        clickDesign();
        QVERIFY(!designing());

        const SqlResult rows = layoutRows(account);
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.first().value("amountLeft").toDouble(), amountLeft + 20);
        QCOMPARE(rows.first().value("fontfigurs").toDouble(), 14.0);
        QCOMPARE(rows.first().value("fontDate").toDouble(), 12.0);
        QCOMPARE(rows.first().text("cno"), QStringLiteral("000250"));
        QCOMPARE(rows.first().text("picture"), QString());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?"), {account}).scalar().toInt(), 1);
    }

    // Into design mode and out again without touching anything: the stored
    // layout keeps its twips exactly, values that fall between pixels and
    // the payee's height (the payee box takes its font's height) included.
    // While designing, every design box can be grabbed (none lies under the
    // Menu button) and the field captions do not stand over moved boxes.
    void resavedUnchangedKeepsTwips()
    {
        picker->pick = account;
        clickDesign();
        w->txtCno()->setText(QStringLiteral("000100"));
        clickDesign();
        QVERIFY(!designing());
        QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"),
                           {{QStringLiteral("amountTop"), 2740}, {QStringLiteral("amountLeft"), 9155},
                            {QStringLiteral("payHeight"), 330}, {QStringLiteral("payLeft"), 1655},
                            {QStringLiteral("payTop"), 1237}, {QStringLiteral("wordsTop"), 1865},
                            {QStringLiteral("dateLeft"), 9007}, {QStringLiteral("apl"), 300}, {QStringLiteral("apt"), 150}},
                           QStringLiteral("AccAutokey = ?"), {account})
                    .ok);
        const SqlRow before = layoutRows(account).first();

        closeScreens();
        showScreen();
        clickDesign();
        QVERIFY(designing());
        const ChequeDesignSurface s = w->designSurface();
        // The stamp's box lies where the Menu button is: the box is on top.
        QWidget *menuButton = control<QPushButton>(w, "Cmmand5");
        const QRect overlap = menuButton->geometry() & s.stampBox()->geometry();
        QVERIFY(!overlap.isEmpty());
        QCOMPARE(w->childAt(overlap.center()), s.stampBox());
        for (const char *caption : {"Label2", "Label3", "Label4", "Label5"})
            QVERIFY2(!control<QLabel>(w, caption)->isVisible(), caption);
        clickDesign();
        QVERIFY(!designing());
        QVERIFY(control<QLabel>(w, "Label4")->isVisible());

        const SqlRow after = layoutRows(account).first();
        for (const char *column : {"amountTop", "amountLeft", "amountWidth", "amountHeight", "payHeight", "payLeft",
                                   "payTop", "payWidth", "wordsTop", "wordsLeft", "dateLeft", "dateTop", "refLeft",
                                   "refTop", "words2Top", "apl", "apt", "chequeWidth", "chequeHeight", "cno"})
            QVERIFY2(after.value(column) == before.value(column),
                     qPrintable(QStringLiteral("%1: %2 -> %3").arg(QLatin1String(column), before.text(column), after.text(column))));
    }

    // The cheque is sized by the screen's corner while designing; the rulers
    // keep its length and the stored layout takes the new size.
    void resizingLengthensRulers()
    {
        picker->pick = account;
        clickDesign();
        frmR1 *r1 = frmR1::existing();
        const int rulerWidth = r1->width(), rulerHeight = r1->partner()->height(), ruleLength = r1->HRuler()->width();
        QWidget *grip = w->findChild<QWidget *>(QStringLiteral("designSizeGrip"));
        QVERIFY(grip && grip->isVisible());
        w->resize(w->width() + 60, w->height() + 30);
        QCOMPARE(r1->width(), rulerWidth + 60);
        QCOMPARE(r1->HRuler()->width(), ruleLength + 60);
        QCOMPARE(r1->partner()->height(), rulerHeight + 30);
        QCOMPARE(grip->geometry().bottomRight(), w->rect().bottomRight());
        w->txtCno()->setText(QStringLiteral("000001"));
        clickDesign();
        QVERIFY(!grip->isVisible());
        QCOMPARE(layoutRows(account).first().value("chequeWidth").toDouble(), w->width() * 15.0);
    }

    // An account chosen from the Bank menu while designing ends the drag
    // flags but not the design: the rulers still follow the mouse, and the
    // next click stores the screen for the account chosen.
    void bankChoiceWhileDesigning()
    {
        const int other = addEditedAccount(company, QStringLiteral("Bravo"), QStringLiteral("9"), true, QStringLiteral("Bravo"));
        for (int key : {account, other}) {
            picker->pick = key;
            clickDesign();
            w->txtCno()->setText(QStringLiteral("000010"));
            clickDesign();
        }
        QCOMPARE(w->menu()->banknameCount(), 3); // Bank Names and the two accounts
        picker->pick = account;
        clickDesign();
        int bravo = 0;
        for (int i = 2; i <= 3; ++i)
            if (w->menu()->bankname(i)->text() == QStringLiteral("BRAVO-9"))
                bravo = i;
        w->menu()->bankname(bravo)->trigger();
        QVERIFY(designing());
        QCOMPARE(DesignModeFlag, Flag(0));
        QVERIFY(w->Text4()->isVisible() && frmR1::existing());
        QTest::mouseMove(w, QPoint(5, 60));
        QCOMPARE(frmR1::existing()->HRuler()->mousePosition(), 75.0);
        const QRect before = w->Text1()->geometry();
        dragBoxTo(w, w->Text1(), before.topLeft() + QPoint(20, 0));
        QCOMPARE(w->Text1()->geometry(), before); // no drag without the design flag
        w->designSurface().setGeometryTwips(w->Text1(), QRectF(3000, 1500, 1800, 300));
        w->txtCno()->setText(QStringLiteral("000077"));
        clickDesign();
        QVERIFY(!designing());
        QCOMPARE(layoutRows(other).first().value("amountLeft").toDouble(), 3000.0);
        QCOMPARE(layoutRows(other).first().text("cno"), QStringLiteral("000077"));
        QCOMPARE(layoutRows(account).first().text("cno"), QStringLiteral("000010"));
    }

    // Two accounts may carry one label: the layout goes to the one picked.
    void storedForThePickedAccount()
    {
        const int twin = addEditedAccount(company, QStringLiteral("Able"), QStringLiteral("778"), true, QStringLiteral("Able"));
        picker->pick = twin;
        clickDesign();
        w->txtCno()->setText(QStringLiteral("000005"));
        clickDesign();
        QCOMPARE(layoutRows(twin).count(), 1);
        QCOMPARE(layoutRows(account).count(), 0);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?"), {twin}).scalar().toInt(), 1);
    }

    void startingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("000100") << QStringLiteral("000100") << true;
        QTest::newRow("000000") << QStringLiteral("000000") << true;
        QTest::newRow("five digits") << QStringLiteral("12345") << false;
        QTest::newRow("seven digits") << QStringLiteral("1234567") << false;
        QTest::newRow("decimal") << QStringLiteral("1.2345") << false;
        QTest::newRow("negative") << QStringLiteral("-12345") << false;
        QTest::newRow("exponent") << QStringLiteral("1E+005") << false;
        QTest::newRow("blanks") << QStringLiteral(" 12345") << false;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٢٣٤٥٦") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void startingNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(IsStartingChequeNumber(text), accepted);
    }

    // A save the database refuses is told and leaves design mode on, with
    // every box where the user put it; the next leave stores it.
    void refusedSaveKeepsDesignMode()
    {
        picker->pick = account;
        clickDesign();
        w->txtCno()->setText(QStringLiteral("000100"));
        const QRect amount = w->Text1()->geometry();
        QVERIFY(RunSql(QStringLiteral("PRAGMA query_only = ON")).ok);
        clickDesign();
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY(messages->texts().first().startsWith(QStringLiteral("The cheque design could not be saved")));
        QVERIFY(designing());
        QVERIFY(frmR1::existing());
        QCOMPARE(w->Text1()->geometry(), amount);
        QCOMPARE(w->Text1()->text(), QStringLiteral("Amount in Digit"));
        QVERIFY(!control<QPushButton>(w, "Command2")->isEnabled());
        QVERIFY(RunSql(QStringLiteral("PRAGMA query_only = OFF")).ok);
        QCOMPARE(layoutRows(account).count(), 0);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?"), {account}).scalar().toInt(), 0);
        clickDesign();
        QVERIFY(!designing());
        QCOMPARE(layoutRows(account).count(), 1);
    }

    // Design mode is for Admin only, whichever road leads to it.
    void userIsDenied()
    {
        SetSession({company, 2, QStringLiteral("CLERK"), QStringLiteral("User")});
        picker->pick = account;
        w->menu()->newbank_Click();
        SwitchChequeDesignMode(*w);
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Access denied  "), QStringLiteral("Access denied  ")}));
        QCOMPARE(picker->modalShows, 0);
        QVERIFY(!designing());
        QCOMPARE(DesignModeFlag, Flag(0));
        QVERIFY(!frmR1::existing());
    }
};

QTEST_MAIN(tst_DesignMode)
#include "tst_designmode.moc"
