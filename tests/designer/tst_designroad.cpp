// The whole road of a new office: Admin logs in on a fresh database, makes an
// account through the account list and editor, enters design mode for it
// from the toolbar picking it in the account list, drags the payee, amount,
// words and date onto the scanned cheque, sets the words' font size, leaves
// with "000100", and prints a cheque whose fields land where they were dragged.
// The office's very first cheque, printed straight after the first design,
// carries its whole amount in words on every paper feed.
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
#include <QPlainTextEdit>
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

    // A fresh office printing into a folder on a paper feed, and its ADMIN
    // logged in through the login window.
    struct NewOffice
    {
        TestEnvironment env;
        MessageRecorder messages;
        AccountPicker picker;
        QTemporaryDir out;
        QStringList copies;
        frmMain *w = nullptr;
    };
    static void logInToNewOffice(NewOffice &o, const QString &feed)
    {
        QVERIFY(MakeFreshOffice(o.env) > 0);
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), feed);
        fixture::PrintIntoFolder(o.out.path(), &o.copies, QStringLiteral("cheque"));
        o.w = LogInThroughWindow(QStringLiteral("Default Company"), QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY2(o.w, qPrintable(o.messages.texts().join('|')));
    }

    // What a road leaves open, closed while its office still stands.
    static void closeRoad(frmPrevew *preview)
    {
        SetPrintTargetHook({});
        if (frmR1 *r = frmR1::existing())
            r->close();
        delete preview;
        closeScreens();
        flushDeletes();
    }

    // The account, from the cheque screen's "Create Bank Accounts": Add New,
    // code and number, Save, Close. Its key; 0 when it was not made.
    static qint32 createAccount(frmMain *w, const MessageRecorder &messages)
    {
        w->menu()->item("createacc")->trigger();
        QPointer<QWidget> list = LoadedForm("frmAccList");
        if (!list || !list->isVisible())
            return 0;
        list->activateWindow();
        if (!QTest::qWaitForWindowActive(list))
            return 0;
        QTest::mouseClick(control<QPushButton>(list, "Command3"), Qt::LeftButton);
        QWidget *editor = LoadedForm("frmAccount");
        if (!editor || !editor->isVisible())
            return 0;
        auto *companies = control<QComboBox>(editor, "cmbComp");
        companies->setCurrentIndex(companies->findText(QStringLiteral("Default Company")));
        type(editor, "txtBcode", QStringLiteral("gulf"));
        type(editor, "txtAccNo", QStringLiteral("5521"));
        QTest::mouseClick(control<QPushButton>(editor, "Command2"), Qt::LeftButton);
        if (!messages.seen.isEmpty())
            return 0;
        QTest::mouseClick(control<QPushButton>(list, "Command1"), Qt::LeftButton);
        flushDeletes();
        return list ? 0 : GetAccountKey(QStringLiteral("GULF-5521")).valueOr(0);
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
        NewOffice office;
        logInToNewOffice(office, QStringLiteral("Landscape Center"));
        if (QTest::currentTestFailed())
            return;
        MessageRecorder &messages = office.messages;
        AccountPicker &picker = office.picker;
        const QStringList &copies = office.copies;
        frmMain *w = office.w;
        QVERIFY(CurrentSession().isAdmin());
        QWidget *toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Hidden);
        QVERIFY(toolbar);

        const qint32 account = createAccount(w, messages);
        QVERIFY2(account > 0, qPrintable(messages.texts().join('|')));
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

        closeRoad(preview);
    }

    // A new office's first cheque, printed straight after the account's
    // first design (its layout's fonts are 12 points, larger than the
    // screen's own): the words are split in the layout's fonts, so the
    // paper carries every word, inside the page, on both lines, and the
    // lines are those the account gives when it is chosen again.
    void firstChequeOfNewOffice_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::newRow("portrait") << QStringLiteral("Portrait");
        QTest::newRow("landscape centre") << QStringLiteral("Landscape Center");
    }
    void firstChequeOfNewOffice()
    {
        QFETCH(QString, feed);
        NewOffice o;
        logInToNewOffice(o, feed);
        if (QTest::currentTestFailed())
            return;
        frmMain *w = o.w;
        const QFont startUp = control<QLineEdit>(w, "Text2")->font();
        const qint32 account = createAccount(w, o.messages);
        QVERIFY2(account > 0, qPrintable(o.messages.texts().join('|')));
        // Its first layout: design mode from the menu, left at once with "000100".
        o.picker.pick = account;
        w->menu()->item("newbank")->trigger();
        QVERIFY(w->menu()->designMenuOn());
        w->txtCno()->selectAll();
        QTest::keyClicks(w->txtCno(), QStringLiteral("000100"));
        w->menu()->item("newbank")->trigger();
        QVERIFY2(!w->menu()->designMenuOn(), qPrintable(o.messages.texts().join('|')));
        QVERIFY(startUp.pointSizeF() < 12); // else this road shows nothing
        QCOMPARE(control<QLineEdit>(w, "Text2")->font().pointSizeF(), 12.0);

        const auto writeCheque = [&] {
            w->Combo1()->setEditText(QStringLiteral("Harbour Supplies"));
            w->Text1()->setText(QStringLiteral("987654.32"));
            QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
            return std::pair{control<QLineEdit>(w, "Text2")->text().simplified(),
                             control<QPlainTextEdit>(w, "Text6")->toPlainText().simplified()};
        };
        const auto [line1, line2] = writeCheque();
        // Too long for one line in the layout's font: words, not only the closing stars, go on.
        QVERIFY2(std::any_of(line2.cbegin(), line2.cend(), [](QChar c) { return c.isLetter(); }),
                 qPrintable(line1 + QStringLiteral(" | ") + line2));
        o.messages.clear();
        QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton);
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY2(preview, qPrintable(o.messages.texts().join('|')));
        o.messages.answerButton(QMessageBox::Yes);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(o.copies.size(), 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE cno = 100")).scalar(0).toString(),
                 QStringLiteral("Printed"));

        // On paper: every word of both lines, each line on one row, all of it on the page.
        const PdfText pdf = ReadPdfWords(o.copies.first());
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        const QString all = pdf.texts().join(QLatin1Char(' '));
        QVERIFY2(all.contains(line1) && all.contains(line2), qPrintable(all));
        const QStringList words1 = line1.split(QLatin1Char(' '));
        const qsizetype start = pdf.texts().indexOf(words1.first());
        QVERIFY(start >= 0 && start + words1.size() <= pdf.words.size());
        for (qsizetype i = 0; i < words1.size(); ++i) {
            const PdfWord &word = pdf.words[start + i];
            QCOMPARE(word.text, words1[i]);
            QVERIFY2(qAbs(word.box.top() - pdf.words[start].box.top()) < 1,
                     qPrintable(QStringLiteral("%1 is off the first words line").arg(word.text)));
        }
        const PdfWord *last = pdf.find(line2.section(QLatin1Char(' '), -1));
        QVERIFY(last);
        QVERIFY2(last->box.top() > pdf.words[start].box.bottom(), "the end of the words is on the second line");
        for (const PdfWord &word : pdf.words)
            QVERIFY2(word.box.right() <= pdf.pages.first().width() && word.box.bottom() <= pdf.pages.first().height(),
                     qPrintable(QStringLiteral("%1 ends at %2").arg(word.text).arg(word.box.right())));

        // Chosen again, the account splits the same amount the same way.
        w->menu()->bankname(2)->trigger();
        const auto [again1, again2] = writeCheque();
        QCOMPARE(again1, line1);
        QCOMPARE(again2, line2);

        closeRoad(preview);
    }
};

QTEST_MAIN(tst_DesignRoad)
#include "tst_designroad.moc"
