// Tab and Shift+Tab leave a date picker for the next and previous field;
// the arrow keys still step the section they are on.
#include "widgets/datebox.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

class tst_DateBox : public QObject
{
    Q_OBJECT
private slots:
    void tabLeavesSectionsStay()
    {
        QWidget form;
        auto *before = new QLineEdit(&form);
        auto *date = new DateBox(&form);
        auto *after = new QLineEdit(&form);
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *w : std::initializer_list<QWidget *>{before, date, after})
            layout->addWidget(w);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setDate(QDate(2026, 3, 14));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Tab from the day section, where a plain picker would go on to the month.
        date->setFocus(Qt::TabFocusReason);
        date->setCurrentSectionIndex(0);
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        date->setFocus(Qt::TabFocusReason);
        date->setCurrentSectionIndex(0);
        QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);

        // The arrow keys still work on the section: Up steps the day.
        date->setFocus(Qt::OtherFocusReason);
        date->setCurrentSectionIndex(0);
        QTest::keyClick(date, Qt::Key_Up);
        QCOMPARE(date->date(), QDate(2026, 3, 15));
        QCOMPARE(QApplication::focusWidget(), date);
    }
};

QTEST_MAIN(tst_DateBox)
#include "tst_datebox.moc"
