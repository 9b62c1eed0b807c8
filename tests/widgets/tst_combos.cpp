#include "widgets/combos.h"
#include "widgets/flexgrid.h"
#include "base/settings.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

class tst_Combos : public QObject
{
    Q_OBJECT

    struct Box
    {
        QComboBox combo;
        int enters = 0;
        Box(const QStringList &items)
        {
            combo.setEditable(true);
            combo.addItems(items);
            combo.setCurrentIndex(-1);
            combo.lineEdit()->clear();
            new ComboTypeAheadFilter(&combo, [this] { ++enters; });
            combo.show();
            combo.setFocus();
        }
        QLineEdit *edit() { return combo.lineEdit(); }
    };

private slots:
    void completesAndHighlights()
    {
        Box b({QStringLiteral("Alpha Traders"), QStringLiteral("Alpine Co")});
        QTest::keyClick(&b.combo, 'a');
        QCOMPARE(b.edit()->text(), QStringLiteral("Alpha Traders"));
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("lpha Traders"));
        QTest::keyClick(&b.combo, 'l');
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("pha Traders"));
        QTest::keyClick(&b.combo, 'p');
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("ha Traders"));
        QTest::keyClick(&b.combo, 'i');
        QCOMPARE(b.edit()->text(), QStringLiteral("Alpine Co"));
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("ne Co"));
    }

    void noMatchKeepsTypedText()
    {
        Box b({QStringLiteral("Alpha Traders")});
        QTest::keyClicks(&b.combo, QStringLiteral("Az"));
        QCOMPARE(b.edit()->text(), QStringLiteral("Az"));
        QVERIFY(!b.edit()->hasSelectedText());
        QCOMPARE(b.edit()->cursorPosition(), 2);
    }

    void caseBlindMatch()
    {
        Box b({QStringLiteral("alpha")});
        QTest::keyClick(&b.combo, 'A', Qt::ShiftModifier);
        QCOMPARE(b.edit()->text(), QStringLiteral("alpha"));
    }

    void backspaceEnterEscape()
    {
        Box b({QStringLiteral("Alpha Traders")});
        QTest::keyClick(&b.combo, Qt::Key_Backspace); // empty box: nothing happens
        QCOMPARE(b.edit()->text(), QString());
        QTest::keyClicks(&b.combo, QStringLiteral("al"));
        QTest::keyClick(&b.combo, Qt::Key_Backspace); // the completion goes
        QCOMPARE(b.edit()->text(), QStringLiteral("Al"));
        QTest::keyClick(&b.combo, Qt::Key_Backspace); // then the last typed character
        QCOMPARE(b.edit()->text(), QStringLiteral("A"));
        QTest::keyClick(&b.combo, Qt::Key_Escape);
        QCOMPARE(b.edit()->text(), QStringLiteral("A"));
        QTest::keyClick(&b.combo, 'l');
        QTest::keyClick(&b.combo, Qt::Key_Return);
        QCOMPARE(b.enters, 1);
        QCOMPARE(b.edit()->text(), QStringLiteral("Alpha Traders"));
        QCOMPARE(b.edit()->cursorPosition(), b.edit()->text().size());
        QCOMPARE(ComboTypeAhead(&b.combo, 13), 13);
        QCOMPARE(ComboTypeAhead(&b.combo, 27), 0);
    }

    void gridWidths()
    {
        TestEnvironment env;
        FlexGrid g;
        g.setCols(6);
        for (int c = 0; c < 6; ++c)
            g.setColWidthTwips(c, 600 + 150 * c);
        SaveGridColumnWidths(&g, QStringLiteral("frmPV"));
        QCOMPARE(ReadSetting(QStringLiteral("SaveFlexWidths"), QStringLiteral("frmPV"), QStringLiteral("Col5"), 0),
                 QString::number(g.colWidthTwips(5)));
        WriteSetting(QStringLiteral("SaveFlexWidths"), QStringLiteral("frmRV"), QStringLiteral("Col1"), 3000);
        FlexGrid h;
        h.setCols(3);
        h.setColWidthTwips(0, 900);
        LoadGridColumnWidths(&h, QStringLiteral("frmRV"));
        QCOMPARE(h.colWidthTwips(1), 3000);
        QCOMPARE(h.colWidthTwips(0), 900); // no stored width: kept
    }

    void contextMenuBlocker()
    {
        QLineEdit a, b;
        RestoreFieldContextMenus({&a, &b}); // never blocked: harmless
        QCOMPARE(a.contextMenuPolicy(), Qt::DefaultContextMenu);
        BlockFieldContextMenus({&a, &b});
        QCOMPARE(b.contextMenuPolicy(), Qt::NoContextMenu);
        RestoreFieldContextMenus({&a, &b});
        QCOMPARE(a.contextMenuPolicy(), Qt::DefaultContextMenu);
    }
};

QTEST_MAIN(tst_Combos)
#include "tst_combos.moc"
