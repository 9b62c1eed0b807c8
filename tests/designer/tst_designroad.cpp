// The whole road of a new office: Admin on a fresh database makes an account,
// enters design mode for it from the toolbar, drags the payee, amount, words
// and date onto the scanned cheque, sets the words' font size, leaves with
// "000100", and prints a cheque whose fields land where they were dragged.
#include "designfixture.h"

#include "pdfwords.h"
#include "printing/frmPrevew.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

using namespace fixture;
using namespace design;

class tst_DesignRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        RegisterForms();
    }

    void designThenPrint()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Default Company"));
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        const QString app = QStringLiteral("Vellumo");
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        MessageRecorder messages;
        PickerStandIn picker;
        picker.install();
        QTemporaryDir out;
        QStringList copies;
        SetPrintTargetHook([&](QPrinter &printer) {
            copies << out.filePath(QStringLiteral("cheque%1.pdf").arg(copies.size() + 1));
            printer.setOutputFileName(copies.last());
            printer.setPageSize(QPageSize(QPageSize::Letter));
        });

        const int account = createAccount(company, QStringLiteral("Gulf"), QStringLiteral("5521"));
        addImage(account, pngOf(QColor(230, 240, 250), QSize(687, 302))); // the scanned cheque
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), QStringLiteral("1"));

        QWidget *toolbar = OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Modeless);
        QVERIFY(toolbar);
        auto *w = qobject_cast<frmMain *>(OpenForm(QStringLiteral("frmMain"), toolbar, FormShow::Modeless));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));

        // The toolbar's Design button: pick the account.
        picker.pick = account;
        QLabel *design = toolbar->findChild<QLabel *>(QStringLiteral("Image9"));
        QVERIFY(design);
        QTest::mouseClick(design, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(w->menu()->designMenuOn());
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

        // Now the size: right press once the row exists.
        picker.pick = account;
        QTest::mouseClick(design, Qt::LeftButton, {}, QPoint(2, 2));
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
