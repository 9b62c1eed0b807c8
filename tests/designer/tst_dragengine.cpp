// The drag and size engine with the field boxes' own handlers, driven by
// synthetic mouse and key events: moving by whole pixels, sizing by each of
// the eight handles (also inside out), the rulers fed, deselecting, nudging,
// the font-size picker and the held-back edit menus.
#include "chequescreen.h"
#include "designwindows.h"

#include "designer/designmode.h"
#include "designer/dragengine.h"
#include "designer/fontsize.h"
#include "designer/rulers.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRubberBand>
#include <QSizeGrip>
#include <QTimer>

using namespace fixture;

class tst_DragEngine : public QObject, DesignScreen
{
    Q_OBJECT

    DragEngine *engine = nullptr;

    void enterDesign()
    {
        picker->pick = account;
        w->menu()->item("newbank")->trigger();
        QVERIFY(w->menu()->designMenuOn());
        // The list gone, the screen takes the keys again.
        QVERIFY(QTest::qWaitForWindowActive(w));
        engine = DragEngine::of(*w);
    }
    void leaveDesign(const QString &number = QStringLiteral("000100"))
    {
        w->txtCno()->setText(number);
        w->menu()->item("newbank")->trigger();
        QVERIFY(!w->menu()->designMenuOn());
        flushDeletes();
    }
    // Runs `open`, answering the modal font-size picker (if one shows) with `choose`.
    QString answerPicker(const std::function<void()> &open, const QString &choose, bool close = false)
    {
        QString seen;
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
            auto *sizes = modal->findChild<QComboBox *>(QStringLiteral("cmbSize"));
            seen += QLatin1Char('|') + QString::number(sizes->count());
            if (close) {
                modal->close();
                return;
            }
            if (!choose.isEmpty())
                sizes->setCurrentText(choose);
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        });
        open();
        QCoreApplication::processEvents();
        return seen;
    }
    double storedFont(const char *column)
    {
        return RunSql(QStringLiteral("SELECT %1 FROM tblBankDetails WHERE AccAutokey = ?").arg(QLatin1String(column)), {account})
            .scalar()
            .toDouble();
    }

private slots:
    void init()
    {
        RegisterDesignModeWindows(); // anew: close() takes the design mode away
        open();
        enterDesign();
    }

    void cleanup()
    {
        engine = nullptr;
        close();
        VerifyNoWindowLeftOpen();
    }

    // The outline follows the pointer with the box's size; the box moves
    // once, on release, by whole pixels, and the handles stand round it.
    void moveByWholePixels()
    {
        QLineEdit *amount = w->Text1();
        const QRect before = amount->geometry();
        QTest::mousePress(amount, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(engine->dragState(), int(DragEngine::Moving));
        QCOMPARE(engine->selectedControl(), amount);
        QCOMPARE(QWidget::mouseGrabber(), w);
        QTest::mouseMove(w, before.topLeft() + QPoint(4 - 30, 4 + 12));
        QVERIFY(engine->outline()->isVisible());
        QCOMPARE(engine->outline()->geometry(), before.translated(-30, 12));
        QCOMPARE(amount->geometry(), before); // the box waits for the release
        QTest::mouseRelease(w, Qt::LeftButton, {}, before.topLeft() + QPoint(4 - 30, 4 + 12));
        QCOMPARE(amount->geometry(), before.translated(-30, 12));
        QVERIFY(!engine->outline()->isVisible());
        QCOMPARE(engine->dragState(), int(DragEngine::Idle));
        QVERIFY(!QWidget::mouseGrabber());
        // Handles half a pixel inside the corners and on the edges' middles.
        const QList<QLabel *> handles = w->designSurface().sizingHandles();
        QCOMPARE(handles.size(), 8);
        for (QLabel *h : handles)
            QVERIFY(h->isVisible());
        const QRect r = amount->geometry();
        QCOMPARE(handles[0]->pos(), r.topLeft() - QPoint(2, 2));
        QCOMPARE(handles[4]->pos(), QPoint(r.x() + r.width() - 3, r.y() + r.height() - 3));

        // The stamp box, 1935 twips (129 pixels) wide, keeps its width.
        QLabel *stamp = w->designSurface().stampBox();
        dragBoxTo(w, stamp, stamp->pos() + QPoint(7, 9));
        QCOMPARE(w->designSurface().geometryTwips(stamp).width(), 1935.0);
    }

    void sizeByHandle_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("to"); // the pointer's last place, screen client pixels
        QTest::addColumn<QRect>("expected");
        // The box starts at 100, 60, 80 x 20: edges 100, 60, 180, 80.
        QTest::newRow("0 top-left") << 0 << QPoint(120, 70) << QRect(120, 70, 60, 10);
        QTest::newRow("1 top") << 1 << QPoint(150, 50) << QRect(100, 50, 80, 30);
        QTest::newRow("2 top-right") << 2 << QPoint(200, 65) << QRect(100, 65, 100, 15);
        QTest::newRow("3 right") << 3 << QPoint(150, 90) << QRect(100, 60, 50, 20);
        QTest::newRow("4 bottom-right") << 4 << QPoint(190, 95) << QRect(100, 60, 90, 35);
        QTest::newRow("5 bottom") << 5 << QPoint(10, 100) << QRect(100, 60, 80, 40);
        QTest::newRow("6 bottom-left") << 6 << QPoint(90, 70) << QRect(90, 60, 90, 10);
        QTest::newRow("7 left") << 7 << QPoint(110, 5) << QRect(110, 60, 70, 20);
        QTest::newRow("0 dragged inside out") << 0 << QPoint(200, 90) << QRect(180, 80, 20, 10);
        QTest::newRow("4 dragged inside out") << 4 << QPoint(70, 40) << QRect(70, 40, 30, 20);
    }
    void sizeByHandle()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, to);
        QFETCH(QRect, expected);
        QLineEdit *box = control<QLineEdit>(w, "Text2");
        box->setGeometry(100, 60, 80, 20);
        // A click selects it where it stands.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(box->geometry(), QRect(100, 60, 80, 20));
        QLabel *h = w->designSurface().sizingHandles().at(handle);
        QVERIFY(h->isVisible());
        QTest::mousePress(h, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(engine->dragState(), int(DragEngine::Sizing));
        QVERIFY(!h->isVisible());
        QTest::mouseMove(w, to);
        QCOMPARE(box->geometry(), QRect(100, 60, 80, 20));
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        QCOMPARE(box->geometry(), expected);
        QVERIFY(h->isVisible());
        QCOMPARE(engine->dragState(), int(DragEngine::Idle));
    }

    // A box dragged or sized past the cheque's edges stops at them, and a
    // box sized to nothing keeps a size the pointer can take hold of.
    // Sizes in screen pixels; W and H stand for the cheque's width and height.
    void fieldsStayOnCheque_data()
    {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<int>("handle"); // -1: the box itself is dragged
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("expected");
        const int W = TwipsToPixelsX(10305), H = TwipsToPixelsY(4530), m = TwipsToPixelsX(120);
        const QRect box(100, 60, 80, 20);
        QTest::newRow("moved past the top-left") << box << -1 << QPoint(-60, -40) << QRect(0, 0, 80, 20);
        QTest::newRow("moved past the bottom-right") << box << -1 << QPoint(W + 90, H + 90) << QRect(W - 80, H - 20, 80, 20);
        QTest::newRow("moved far off the right") << box << -1 << QPoint(5 * W, 70) << QRect(W - 80, 70, 80, 20);
        QTest::newRow("handle 0 past the top-left") << box << 0 << QPoint(-30, -30) << QRect(0, 0, 180, 80);
        QTest::newRow("handle 4 past the bottom-right") << box << 4 << QPoint(W + 50, H + 50) << QRect(100, 60, W - 100, H - 60);
        QTest::newRow("handle 3 inside out past the left") << box << 3 << QPoint(-20, 70) << QRect(0, 60, 100, 20);
        QTest::newRow("handle 4 onto the opposite corner") << box << 4 << QPoint(100, 60) << QRect(100, 60, m, m);
        QTest::newRow("handle 1 onto the bottom edge") << box << 1 << QPoint(150, 80) << QRect(100, 80, 80, m);
        QTest::newRow("sized to nothing in the corner") << QRect(W - 80, H - 20, 80, 20) << 0 << QPoint(W + 10, H + 10)
                                                        << QRect(W - m, H - m, m, m);
    }
    void fieldsStayOnCheque()
    {
        QFETCH(QRect, start);
        QFETCH(int, handle);
        QFETCH(QPoint, to);
        QFETCH(QRect, expected);
        QCOMPARE(w->size(), QSize(TwipsToPixelsX(10305), TwipsToPixelsY(4530)));
        QLineEdit *box = control<QLineEdit>(w, "Text2");
        box->setGeometry(start);
        if (handle < 0) {
            drag(w, box, QPoint(4, 4), to + QPoint(4, 4));
        } else {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mousePress(w->designSurface().sizingHandles().at(handle), Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseMove(w, to);
            // The outline shows where the box will land.
            QCOMPARE(engine->outline()->geometry(), expected);
            QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        }
        QCOMPARE(box->geometry(), expected);
        QCOMPARE(engine->dragState(), int(DragEngine::Idle));
        // Where it landed, a press takes hold of it again.
        QTest::mouseClick(w, Qt::LeftButton, {}, expected.center());
        QCOMPARE(engine->selectedControl(), box);
    }

    // The road of the fault: the amount and words dragged off the cheque,
    // one of them sized to nothing, and the design saved. The stored layout
    // keeps every field whole on the cheque, with a size to take hold of.
    void savedLayoutKeepsFieldsOnCheque()
    {
        drag(w, w->Text1(), QPoint(4, 4), QPoint(w->width() + 200, w->height() + 200));
        drag(w, control<QLineEdit>(w, "Text2"), QPoint(4, 4), QPoint(-300, -100));
        QTest::mouseClick(control<QLineEdit>(w, "Text2"), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mousePress(w->designSurface().sizingHandles().at(4), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(-50, -50));
        leaveDesign();
        const SqlResult row = RunSql(QStringLiteral("SELECT chequeWidth, chequeHeight, amountLeft, amountTop, amountWidth, "
                                                    "amountHeight, wordsLeft, wordsTop, wordsWidth, wordsHeight "
                                                    "FROM tblBankDetails WHERE AccAutokey = ?"),
                                     {account});
        QCOMPARE(row.count(), 1);
        const auto at = [&row](int i) { return row.first().at(i).toDouble(); };
        for (const int field : {2, 6}) {
            const QRectF placed(at(field), at(field + 1), at(field + 2), at(field + 3));
            QVERIFY(QRectF(0, 0, at(0), at(1)).contains(placed));
            QVERIFY(placed.width() >= 120 && placed.height() >= 120);
        }
    }

    // While designing, the corner grip cannot make the cheque smaller than
    // its fields; once design mode ends the screen sizes freely again.
    void sizeGripKeepsFieldsOnCheque()
    {
        QLineEdit *amount = w->Text1();
        const QRect far(w->width() - 120, w->height() - 40, 100, 25);
        amount->setGeometry(far);
        dragBoxTo(w, amount, far.topLeft() - QPoint(10, 10)); // dropped: the screen takes note
        const QRect placed = amount->geometry();
        auto *grip = w->findChild<QSizeGrip *>(QStringLiteral("designSizeGrip"));
        QVERIFY(grip && grip->isVisible());
        QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(grip, QPoint(2, 2) - QPoint(w->width() / 2, w->height() / 2));
        QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(2, 2) - QPoint(w->width() / 2, w->height() / 2));
        w->resize(100, 50); // as a window manager would ask
        QVERIFY(w->width() >= placed.right() + 1);
        QVERIFY(w->height() >= placed.bottom() + 1);
        QVERIFY(w->rect().contains(placed));

        leaveDesign();
        w->resize(200, 100);
        QCOMPARE(w->size(), QSize(200, 100));
    }

    // The rulers mark the mouse on every move of the screen while designing,
    // dragging or not; none once design mode has ended.
    void rulersFollowTheMouse()
    {
        Ruler *h = frmR1::existing()->HRuler();
        Ruler *v = frmR1::existing()->partner()->Vruler();
        QTest::mouseMove(w, QPoint(150, 40));
        QCOMPARE(h->mousePosition(), 2250.0);
        QCOMPARE(v->mousePosition(), 600.0);
        const int marks = h->marksShown();
        dragBoxTo(w, w->Text1(), QPoint(200, 100));
        QVERIFY(h->marksShown() >= marks + 2);
        QCOMPARE(v->mousePosition(), (100 + 4) * 15.0);
        leaveDesign();
        QVERIFY(!frmR1::existing() && !frmR2::existing());
        QVERIFY(!w->hasMouseTracking());
        QTest::mouseMove(w, QPoint(20, 20)); // nothing left to feed
    }

    // A press on empty screen deselects; outside design mode a press on a box drags nothing.
    void emptyAreaDeselectsAndNormalModeDoesNotDrag()
    {
        QTest::mouseClick(w->Text1(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(engine->selectedControl());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 60));
        QVERIFY(!engine->selectedControl());
        for (QLabel *h : w->designSurface().sizingHandles())
            QVERIFY(!h->isVisible());

        leaveDesign();
        const QRect before = w->Text1()->geometry();
        drag(w, w->Text1(), QPoint(4, 4), before.topLeft() + QPoint(50, 20));
        QCOMPARE(w->Text1()->geometry(), before);
        QCOMPARE(engine->dragState(), int(DragEngine::Idle));
        QVERIFY(!QWidget::mouseGrabber());
    }

    // The arrow keys move the focused box 20 twips, Shift or not, up to the
    // cheque's edges, and only in design mode.
    void arrowsNudge()
    {
        const ChequeDesignSurface s = w->designSurface();
        QLabel *logo = s.logoBox();
        s.setGeometryTwips(logo, QRectF(2160, 0, 615, 405));
        QTest::mouseClick(logo, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::focusWidget(), logo);
        QTest::keyClick(logo, Qt::Key_Up);
        QCOMPARE(s.geometryTwips(logo), QRectF(2160, 0, 615, 405)); // the top edge holds it
        QTest::keyClick(logo, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(logo, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(logo, Qt::Key_Down);
        QTest::keyClick(logo, Qt::Key_Left);
        QTest::keyClick(logo, Qt::Key_A);
        QCOMPARE(s.geometryTwips(logo), QRectF(2180, 20, 615, 405));
        // At the right and bottom edges the box stops whole on the cheque.
        const double chequeWidth = PixelsToTwipsX(w->width(), w), chequeHeight = PixelsToTwipsY(w->height(), w);
        s.setGeometryTwips(logo, QRectF(chequeWidth - 625, chequeHeight - 415, 615, 405));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(logo, Qt::Key_Right);
            QTest::keyClick(logo, Qt::Key_Down);
        }
        QCOMPARE(s.geometryTwips(logo), QRectF(chequeWidth - 615, chequeHeight - 405, 615, 405));

        leaveDesign();
        const QRectF amount = s.geometryTwips(w->Text1());
        w->Text1()->setFocus();
        QTest::keyClick(w->Text1(), Qt::Key_Left);
        QCOMPARE(s.geometryTwips(w->Text1()), amount);
    }

    // A right press on a text field asks its font size and stores it at once;
    // the other boxes ask nothing; no choice stores nothing; before the first
    // save there is no row to store in, which is said.
    void fontSizes()
    {
        QLineEdit *words = control<QLineEdit>(w, "Text2");
        const auto rightPress = [](QWidget *box) {
            return [box] { QTest::mousePress(box, Qt::RightButton, {}, QPoint(3, 3)); };
        };
        QCOMPARE(answerPicker(rightPress(words), QStringLiteral("14")), QStringLiteral("frmSize|Select Font Size|19"));
        QCOMPARE(messages->seen.size(), 1); // no layout row yet
        QCOMPARE(FieldFontSizeChoice, QStringLiteral("14"));

        leaveDesign();
        enterDesign();
        messages->clear();
        QCOMPARE(answerPicker(rightPress(words), QStringLiteral("14")), QStringLiteral("frmSize|Select Font Size|19"));
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(storedFont("fontfigurs"), 14.0);
        QCOMPARE(answerPicker(rightPress(w->designSurface().payeeBox()), QStringLiteral("9")).section('|', 0, 0), QStringLiteral("frmSize"));
        QCOMPARE(storedFont("fontPay"), 9.0);
        // Ok with nothing chosen, or the close box: nothing stored.
        answerPicker(rightPress(w->Text1()), QString());
        answerPicker(rightPress(w->Text1()), QStringLiteral("20"), true);
        QCOMPARE(storedFont("fontAmount"), 12.0);
        // The second words line, the stamp and the logo have no size of their own.
        QPlainTextEdit *line2 = control<QPlainTextEdit>(w, "Text6");
        for (QWidget *box : {static_cast<QWidget *>(line2->viewport()), static_cast<QWidget *>(w->designSurface().stampBox()),
                             static_cast<QWidget *>(w->designSurface().logoBox())})
            QVERIFY(answerPicker(rightPress(box), QStringLiteral("8")).isEmpty());
        QVERIFY(messages->seen.isEmpty());

        // The stored sizes take effect when the layout is next applied.
        leaveDesign();
        w->SelectAccountByMenuIndex(2);
        QCOMPARE(words->font().pointSizeF(), 14.0);
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->font().pointSizeF(), 14.0);
        QCOMPARE(w->Combo1()->font().pointSizeF(), 9.0);
    }

    // Enter in the reference moves on to the payee, but not while designing.
    void enterInReferenceMovesOn()
    {
        QPlainTextEdit *ref = w->Text3();
        ref->show();
        ref->setFocus();
        QTest::keyClick(ref, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ref);
        leaveDesign();
        ref->show();
        ref->setFocus();
        QTest::keyClick(ref, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->Combo1());
    }

    // While designing, the text fields' edit menus are held back (a right
    // press asks the size instead); they come back when design mode ends.
    void editMenusHeldBack()
    {
        const auto contextMenu = [this](QWidget *box) {
            return catchPopup([box] {
                QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(3, 3), box->mapToGlobal(QPoint(3, 3)));
                QApplication::sendEvent(box, &e);
            });
        };
        QVERIFY(!contextMenu(w->Text1()));
        QVERIFY(!contextMenu(w->designSurface().payeeBox()));
        leaveDesign();
        QVERIFY(contextMenu(w->Text1()));
    }
};

QTEST_MAIN(tst_DragEngine)
#include "tst_dragengine.moc"
