// A real message box, answered by a timer as a user would: a short message
// still leaves room for the whole title beside the title bar's buttons.
#include "widgets/messages.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class tst_Messages : public QObject
{
    Q_OBJECT
private slots:
    void shortMessageKeepsItsTitleWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("program's title") << QStringLiteral("Access denied  ") << QString();
        QTest::newRow("own title") << QStringLiteral("Ok") << QStringLiteral("Enter Voucher Number to find");
    }
    void shortMessageKeepsItsTitleWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QString shownTitle;
        int width = 0;
        int titleWidth = 0;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownTitle = box->windowTitle();
            width = box->width();
            QFont bold = box->font();
            bold.setBold(true);
            titleWidth = QFontMetrics(bold).horizontalAdvance(shownTitle);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(ShowMessage(text, QMessageBox::Ok, title), QMessageBox::Ok);
        QCOMPARE(shownTitle, title.isEmpty() ? ApplicationTitle() : title);
        // Room for the title and, beside it, a title bar's icon and three buttons.
        QVERIFY2(width >= titleWidth + 6 * QFontMetrics(QApplication::font()).height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(width).arg(titleWidth)));
    }

    // A question that loses typed entries: Enter answers No, Yes needs its own key.
    void enterAnswersNoWhereEntriesWouldBeLost()
    {
        for (const bool enter : {true, false}) {
            QTimer::singleShot(0, [enter] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                if (enter)
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    box->button(QMessageBox::Yes)->click();
            });
            QCOMPARE(AskYesNoDefaultNo(QStringLiteral("Close and lose the entries?")), !enter);
        }
    }
};

QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
