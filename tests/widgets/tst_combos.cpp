/*
 * Checks the typing helpers for combo boxes and the grid and field helpers declared beside them,
 * with each test building its own widgets and checking what the user would see. Box wraps an
 * editable combo with a ComboTypeAheadFilter installed and counts the filter's Enter callback, and
 * the completion tests drive it with simulated key clicks. The halving test wraps a string list in
 * a TextReadCounter to bound how many item texts a sorted search reads, and compares the answer
 * with an in-order search. The other tests cover bulk list filling, column widths saved through
 * settings, batched cell colouring and context-menu blocking.
 */
#include "widgets/combos.h"
#include "widgets/flexgrid.h"
#include "base/settings.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

class tst_Combos : public QObject
{
    Q_OBJECT

    struct Box
    {
        QComboBox combo;
        // Bumped by the filter's Enter callback; backspaceEnterEscape expects exactly one call
        // after a single Return.
        int enters = 0;
        Box(const QStringList &items)
        {
            combo.setEditable(true);
            combo.addItems(items);
            // Adding items to an empty box selects the first one, so the index is reset and the
            // edit cleared to start each test empty; the first key typed is then the whole prefix.
            combo.setCurrentIndex(-1);
            combo.lineEdit()->clear();
            // The callback captures this Box, so the Box must outlive the filter's use of it,
            // which holds because the filter is built on the Box's own combo.
            new ComboTypeAheadFilter(&combo, [this] { ++enters; });
            // Shown and focused so the simulated keys are handled as they would be for a visible
            // field the user is typing in.
            combo.show();
            combo.setFocus();
        }
        QLineEdit *edit() { return combo.lineEdit(); }
    };

private slots:
    // Box shows its combo, so each Box has to be gone by the end of its test for this check to
    // pass.
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void completesAndHighlights()
    {
        Box b({QStringLiteral("Alpha Traders"), QStringLiteral("Alpine Co")});
        // One key is enough to complete: "a" matches "Alpha Traders", the first item, and the
        // untyped tail is selected so the next key replaces it.
        QTest::keyClick(&b.combo, 'a');
        QCOMPARE(b.edit()->text(), QStringLiteral("Alpha Traders"));
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("lpha Traders"));
        QTest::keyClick(&b.combo, 'l');
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("pha Traders"));
        QTest::keyClick(&b.combo, 'p');
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("ha Traders"));
        // "alpi" no longer matches "Alpha Traders", so the text jumps to the next item that does,
        // and the selection again covers only what was not typed.
        QTest::keyClick(&b.combo, 'i');
        QCOMPARE(b.edit()->text(), QStringLiteral("Alpine Co"));
        QCOMPARE(b.edit()->selectedText(), QStringLiteral("ne Co"));
    }

    void noMatchKeepsTypedText()
    {
        Box b({QStringLiteral("Alpha Traders")});
        // No item starts with "Az", so the typed text stays as typed, with nothing selected and
        // the cursor after its 2 characters.
        QTest::keyClicks(&b.combo, QStringLiteral("Az"));
        QCOMPARE(b.edit()->text(), QStringLiteral("Az"));
        QVERIFY(!b.edit()->hasSelectedText());
        QCOMPARE(b.edit()->cursorPosition(), 2);
    }

    void caseBlindMatch()
    {
        Box b({QStringLiteral("alpha")});
        // A typed capital against a lowercase item still matches, and the edit takes the item's
        // own case.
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
        // Escape does not undo the typing; "A" is kept.
        QTest::keyClick(&b.combo, Qt::Key_Escape);
        QCOMPARE(b.edit()->text(), QStringLiteral("A"));
        QTest::keyClick(&b.combo, 'l');
        // Return after "Al" accepts the shown completion, runs the callback once and puts the
        // cursor at the end of the 13-character text.
        QTest::keyClick(&b.combo, Qt::Key_Return);
        QCOMPARE(b.enters, 1);
        QCOMPARE(b.edit()->text(), QStringLiteral("Alpha Traders"));
        QCOMPARE(b.edit()->cursorPosition(), b.edit()->text().size());
        // Called directly, ComboTypeAhead hands 13 back unchanged and turns 27 into 0.
        QCOMPARE(ComboTypeAhead(&b.combo, 13), 13);
        QCOMPARE(ComboTypeAhead(&b.combo, 27), 0);
    }

    // A list sorted case-blind is searched by halving: the same first match
    // as reading it in turn, from a handful of the items.
    void sortedListSearchedByHalving()
    {
        // The fixed names put case variants of one prefix next to each other and include accented
        // capitals and lowercase letters, so the case-blind order is tested beyond plain ASCII.
        QStringList names = {QStringLiteral("alpha"), QStringLiteral("Alpha Traders"), QStringLiteral("ALPHA traders"),
                             QStringLiteral("alphabet"), QStringLiteral("Alpine"), QStringLiteral("Beta"),
                             QStringLiteral("beta two"), QStringLiteral("\u00c9mile"), QStringLiteral("emile"),
                             QStringLiteral("\u00e9mile Fils"), QStringLiteral("O'Brien & Co"), QStringLiteral("zulu")};
        // A fixed seed makes the random names and probes the same on each run.
        QRandomGenerator rng(5);
        for (int i = 0; i < 4000; ++i) {
            QString n;
            for (int k = 0; k < 6; ++k)
                n += QChar(u'a' + int(rng.bounded(26)));
            // 4,000 six-letter names, a third of them (those with i divisible by 3) in capitals,
            // bring the list to 4,012 items.
            names << (i % 3 ? n : n.toUpper());
        }
        // A stable sort keeps names that compare equal case-blind, such as "Alpha Traders" and
        // "ALPHA traders", in their listed order, so the halving search has to land on the first
        // of a run of equals to match the in-order search.
        std::stable_sort(names.begin(), names.end(),
                         [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        QStringListModel list(names);
        TextReadCounter counted;
        counted.setSourceModel(&list);
        QComboBox combo;
        combo.setModel(&counted);

        // The probes include prefixes before and after all items ("0", "~"), ones longer than any
        // match ("zulu!", "zz") and accented ones in either case.
        QStringList probes = {QStringLiteral("a"), QStringLiteral("ALPHA"), QStringLiteral("alpha "), QStringLiteral("alphab"),
                              QStringLiteral("alpine x"), QStringLiteral("b"), QStringLiteral("BETA T"), QStringLiteral("\u00e9"),
                              QStringLiteral("\u00c9MILE F"), QStringLiteral("e"), QStringLiteral("o'b"), QStringLiteral("z"),
                              QStringLiteral("zz"), QStringLiteral("zulu!"), QStringLiteral("0"), QStringLiteral("~")};
        for (int i = 0; i < 200; ++i)
            probes << names[int(rng.bounded(quint32(names.size())))].left(1 + int(rng.bounded(6))).toLower();
        for (const QString &typed : std::as_const(probes)) {
            // Reset before each probe so the bound below applies to one search at a time.
            counted.reads = 0;
            const int halved = FirstComboItemStartingWith(&combo, typed, ComboOrder::SortedCaseBlind);
            QVERIFY2(counted.reads <= 16, qPrintable(typed)); // 2 + log2 of 4,012 items
            // The AsListed search reads the items in turn and gives the reference answer,
            // including for a probe that matches nothing.
            QCOMPARE(halved, FirstComboItemStartingWith(&combo, typed, ComboOrder::AsListed));
        }
    }

    // A long list fills in one step and behaves as addItems does on a plain box.
    void longListFillsAsAddItems()
    {
        QComboBox plain, longList;
        // Only this box is switched to the long-list form; the loop below holds both boxes to the
        // same results.
        UseLongList(&longList);
        for (QComboBox *box : {&plain, &longList}) {
            box->setEditable(true);
            AppendComboItems(box, {"Acme", "Blue Sky"});
            QCOMPARE(box->currentIndex(), 0); // the first item of an empty list is chosen
            QCOMPARE(box->currentText(), QStringLiteral("Acme"));
            box->setCurrentIndex(1);
            box->setEditText(QStringLiteral("Blu"));
            // Appending to a list that already has items must leave the current index at 1 and the
            // typed "Blu" alone.
            AppendComboItems(box, {"Cedar"});
            QCOMPARE(box->currentIndex(), 1); // appending keeps the choice and the typed text
            QCOMPARE(box->currentText(), QStringLiteral("Blu"));
            QCOMPARE(ComboItems(box), (QStringList{"Acme", "Blue Sky", "Cedar"}));
            box->clear();
            QCOMPARE(box->count(), 0);
        }
        // After UseLongList, the box's model is a QStringListModel.
        QVERIFY(qobject_cast<QStringListModel *>(longList.model()));
    }

    void gridWidths()
    {
        TestEnvironment env;
        FlexGrid g;
        g.setCols(6);
        for (int c = 0; c < 6; ++c)
            g.setColWidthTwips(c, 600 + 150 * c);
        // The widths go under the SaveFlexWidths section and the form's name, one key per column;
        // column 5 was set to 600 + 150 × 5 = 1350 and is compared with what the grid reports.
        SaveGridColumnWidths(&g, QStringLiteral("frmPV"));
        QCOMPARE(ReadSetting(QStringLiteral("SaveFlexWidths"), QStringLiteral("frmPV"), QStringLiteral("Col5"), 0),
                 QString::number(g.colWidthTwips(5)));
        // A width stored for column 1 of another form only, so loading can be seen to apply it and
        // to skip column 0.
        WriteSetting(QStringLiteral("SaveFlexWidths"), QStringLiteral("frmRV"), QStringLiteral("Col1"), 3000);
        FlexGrid h;
        h.setCols(3);
        h.setColWidthTwips(0, 900);
        LoadGridColumnWidths(&h, QStringLiteral("frmRV"));
        QCOMPARE(h.colWidthTwips(1), 3000);
        QCOMPARE(h.colWidthTwips(0), 900); // no stored width: kept
    }

    // Many cells coloured in one step: the heading row and rows past the end
    // are left alone, the cells' other looks stay, and a view hears of it once.
    void backColoursInOneStep()
    {
        FlexGrid g;
        g.setCols(3);
        g.setRows(6); // the heading and five rows
        g.setCellForeColor(2, 1, Qt::red);
        QSignalSpy changes(g.model(), &QAbstractItemModel::dataChanged);
        // Grid row 0 is the heading and rows 6 and 99 are past the last row (5), so only grid rows
        // 2 and 4 are coloured.
        g.setCellBackColors({0, 4, 2, 6, 99}, 1, Qt::blue);
        QCOMPARE(changes.size(), 1);
        // The one signal spans model rows 1 to 3 in column 1: grid rows 2 and 4, one less each
        // because the heading is not a model row, from the lower to the higher.
        QCOMPARE(changes[0][0].toModelIndex(), g.model()->index(1, 1));
        QCOMPARE(changes[0][1].toModelIndex(), g.model()->index(3, 1));
        for (int r = 1; r < 6; ++r)
            QCOMPARE(g.cellBackColor(r, 1), r == 2 || r == 4 ? QColor(Qt::blue) : QColor());
        QCOMPARE(g.cellBackColor(2, 0), QColor());
        // The foreground set before the batch survives, so the batch changes only the background.
        QCOMPARE(qvariant_cast<QBrush>(g.cellData(2, 1, Qt::ForegroundRole)).color(), QColor(Qt::red));
        g.setCellBackColors({0, 6}, 1, Qt::white); // no row of the grid: nothing to tell
        QCOMPARE(changes.size(), 1);
    }

    void contextMenuBlocker()
    {
        QLineEdit a, b;
        // Restoring fields that were never blocked leaves their default policy.
        RestoreFieldContextMenus({&a, &b}); // never blocked: harmless
        QCOMPARE(a.contextMenuPolicy(), Qt::DefaultContextMenu);
        // Blocking sets NoContextMenu on each field given, and restoring brings back
        // DefaultContextMenu.
        BlockFieldContextMenus({&a, &b});
        QCOMPARE(b.contextMenuPolicy(), Qt::NoContextMenu);
        RestoreFieldContextMenus({&a, &b});
        QCOMPARE(a.contextMenuPolicy(), Qt::DefaultContextMenu);
    }
};

QTEST_MAIN(tst_Combos)
#include "tst_combos.moc"
