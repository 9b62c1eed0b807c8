// The whole road of a new office: Admin logs in on a fresh database, makes an
// account through the account list and editor, enters design mode for it
// from the toolbar picking it in the account list, drags the payee, amount,
// words and date onto the scanned cheque, sets the words' font size, leaves
// with "000100", and prints a cheque whose fields land where they were dragged.
#include "chequescreen.h"
#include "wholeprogram.h"

#include "base/keyring.h"
#include "base/timers.h"
#include "pdfwords.h"
#include "designer/rulers.h"
#include "printing/frmPrevew.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace fixture;

class tst_DesignRoad : public QObject
{
    Q_OBJECT

    static void type(QWidget *w, const char *name, const QString &text)
    {
        auto *box = control<QLineEdit>(w, name);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }

private slots:
    void cleanup()
    {
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    void initTestCase()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        SetTimerInterval(ProgramTimer::SplashHandOver, 50);
        SetPasswordStore(PasswordStore{}); // a machine without a keyring
        InstallThrowingEndHandler();
        RegisterForms();
    }

    void cleanupTestCase() { ResetPasswordStore(); }

    void designThenPrint()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw")) > 0);
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("settings"), QStringLiteral("days"), 0);
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Cont"), 0);
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        // The shipped language file, as the program folder holds it.
        QVERIFY(env.copyShipped(QStringLiteral("LNG/English_lng.ini")));
        MessageRecorder messages;
        AccountPicker picker;
        QTemporaryDir out;
        QStringList copies;
        fixture::PrintIntoFolder(out.path(), &copies, QStringLiteral("cheque"));

        // ADMIN logs in to the new office.
        frmMain *w = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY2(w, qPrintable(messages.texts().join('|')));
        QVERIFY(CurrentSession().isAdmin());
        QWidget *toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(toolbar);

        // The account, from the cheque screen's "Create Bank Accounts": Add New, code and number, Save.
        w->menu()->item("createacc")->trigger();
        QPointer<QWidget> list = LoadedForm("frmAccList");
        QVERIFY(list && list->isVisible());
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        QWidget *editor = LoadedForm("frmAccount");
        QVERIFY(editor && editor->isVisible());
        auto *companies = control<QComboBox>(editor, "cmbComp");
        companies->setCurrentIndex(companies->findText(QStringLiteral("Default Company")));
        QVERIFY(companies->currentIndex() >= 0);
        type(editor, "txtBcode", QStringLiteral("gulf"));
        type(editor, "txtAccNo", QStringLiteral("5521"));
        QTest::mouseClick(control<QPushButton>(editor, "Command2"), Qt::LeftButton);
        QVERIFY2(messages.seen.isEmpty(), qPrintable(messages.texts().join('|')));
        const qint32 account = GetAccountKey(QStringLiteral("GULF-5521")).value();
        QVERIFY(account > 0);
        QTest::mouseClick(control<QPushButton>(list, "Command1"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!list);
        QVERIFY(!w->menu()->bankname(2)); // no layout yet: not on the Bank menu
        addImage(account, pngOf(QColor(230, 240, 250), QSize(687, 302))); // the scanned cheque
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), QStringLiteral("1"));

        // The toolbar's Design button: the account list asks which account; a double-click picks it.
        picker.pick = account;
        picker.byDoubleClick = true;
        QLabel *design = control<QLabel>(toolbar, "Image9");
        QTest::mouseClick(design, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(picker.modalShows, 1);
        QVERIFY(picker.rowFound);
        QVERIFY(w->menu()->designMenuOn());
        QCOMPARE(w->MBankauto, account);
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000000"));

        // Drag the four fields where the bank's form has them.
        const ChequeDesignSurface s = w->designSurface();
        struct Move { QWidget *box; QPoint to; };
        const QList<Move> moves{{s.payeeBox(), QPoint(90, 95)},
                                {w->Text1(), QPoint(470, 150)},
                                {control<QLineEdit>(w, "Text2"), QPoint(60, 130)},
                                {s.dateBox(), QPoint(500, 20)}};
        for (const Move &m : moves) {
            dragBoxTo(w, m.box, m.to);
            QCOMPARE(m.box->pos(), m.to);
        }
        // The words a little larger: a right press asks the size.
        const auto wordsSize14 = [w] {
            QTimer::singleShot(0, [] {
                QWidget *sizes = QApplication::activeModalWidget();
                QVERIFY(sizes && sizes->objectName() == QLatin1String("frmSize"));
                sizes->findChild<QComboBox *>(QStringLiteral("cmbSize"))->setCurrentText(QStringLiteral("14"));
                QTest::mouseClick(sizes->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
            });
            QTest::mousePress(control<QLineEdit>(w, "Text2"), Qt::RightButton, {}, QPoint(3, 3));
        };
        wordsSize14();
        QCOMPARE(messages.seen.size(), 1); // no layout row before the first save: said so
        messages.clear();

        // Leave with the starting number: the layout is stored and the account is on the Bank menu.
        w->txtCno()->selectAll();
        QTest::keyClicks(w->txtCno(), QStringLiteral("000100"));
        QTest::mouseClick(design, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY2(!w->menu()->designMenuOn(), qPrintable(messages.texts().join('|')));
        QVERIFY(w->menu()->bankname(2));

        // Now the size: right press once the row exists. This time the menu
        // item and the list's Select button.
        picker.byDoubleClick = false;
        w->menu()->item("newbank")->trigger();
        QCOMPARE(picker.modalShows, 2);
        QVERIFY(w->menu()->designMenuOn());
        wordsSize14();
        QTest::mouseClick(design, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!w->menu()->designMenuOn());
        QVERIFY(messages.seen.isEmpty());

        // Choose the account and write a cheque.
        w->menu()->bankname(2)->trigger();
        QCOMPARE(w->Label6()->text(), QStringLiteral("GULF-5521"));
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000100"));
        QCOMPARE(control<QLineEdit>(w, "Text2")->font().pointSizeF(), 14.0);
        for (const Move &m : moves) {
            QWidget *real = m.box == s.payeeBox() ? static_cast<QWidget *>(w->Combo1())
                            : m.box == s.dateBox() ? static_cast<QWidget *>(w->dt())
                                                   : m.box;
            QCOMPARE(real->pos(), m.to);
        }
        w->Combo1()->setEditText(QStringLiteral("Harbour Supplies"));
        w->dt()->setDate(QDate(2027, 3, 5));
        w->Text1()->setText(QStringLiteral("1234.50"));
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        const QString firstWord = control<QLineEdit>(w, "Text2")->text().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        QVERIFY(!firstWord.isEmpty());
        QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton);
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        messages.answerButton(QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(copies.size(), 1);

        // Where the fields were dragged is where they print: the cheque lies
        // centred on a Letter page, 100 twips higher.
        const PdfText pdf = ReadPdfWords(copies.first());
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        const QPointF corner(15840 - w->width() * 15.0, (12240 - w->height() * 15.0) / 2 - 100);
        const auto landsAt = [&](const PdfWord *word, const QPoint &dragged, bool checkLeft) {
            QVERIFY(word);
            const QPointF expected = (corner + QPointF(dragged) * 15.0) / 20.0;
            if (checkLeft)
                QVERIFY2(qAbs(word->box.left() - expected.x()) < 0.7,
                         qPrintable(QStringLiteral("%1 x %2, expected %3").arg(word->text).arg(word->box.left()).arg(expected.x())));
            QVERIFY2(qAbs(word->box.top() - expected.y()) < 0.7,
                     qPrintable(QStringLiteral("%1 y %2, expected %3").arg(word->text).arg(word->box.top()).arg(expected.y())));
        };
        landsAt(pdf.find(QStringLiteral("Harbour")), moves[0].to, true);
        landsAt(pdf.find(QStringLiteral("05-03-2027")), moves[3].to, true);
        const PdfWord *amount = nullptr;
        for (const PdfWord &word : pdf.words)
            if (word.text.contains(QStringLiteral("1,234")))
                amount = &word;
        landsAt(amount, moves[1].to, false);
        const PdfWord *words = pdf.find(firstWord);
        landsAt(words, moves[2].to, true);

        SetPrintTargetHook({});
        if (frmR1 *r = frmR1::existing())
            r->close();
        delete preview;
        closeScreens();
        flushDeletes();
    }
};

QTEST_MAIN(tst_DesignRoad)
#include "tst_designroad.moc"
