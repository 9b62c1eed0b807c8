/*
 * Checks WrapTextToWidth, which splits a string into lines that fit a width as reported by a
 * TextMeasurer, and the font-based FontTextMeasurer. The wrap cases use FixedWidth, so each
 * expected line can be worked out by hand at ten units a character. The font test only checks that
 * real measuring grows with the text and gives zero for empty text.
 */
#include "base/textwrap.h"
#include "widgets/fonts.h"

#include <QFont>
#include <QtTest>

namespace {
// Every character is 10 units wide, so widths are easy to reckon.
class FixedWidth : public TextMeasurer
{
public:
    // With this measurer "ab cd" is 50 units, so a width of 50 holds exactly five characters.
    double textWidth(const QString &text) const override { return 10.0 * double(text.size()); }
};
} // namespace

class tst_TextWrap : public QObject
{
    Q_OBJECT
private slots:
    void wrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        // Nine characters make 90 units, exactly the width, so text that fits comes back whole,
        // blanks included.
        QTest::newRow("fits untouched") << QStringLiteral("  ab cd  ") << 90.0 << QStringList{QStringLiteral("  ab cd  ")};
        QTest::newRow("empty") << QString() << 50.0 << QStringList{QString()};
        QTest::newRow("twice as wide") << QStringLiteral("aaa bbb ccc ddd") << 80.0
                                       << QStringList{QStringLiteral("aaa bbb"), QStringLiteral("ccc ddd")};
        QTest::newRow("many lines") << QStringLiteral("aa bb cc dd ee") << 50.0
                                    << QStringList{QStringLiteral("aa bb"), QStringLiteral("cc dd"), QStringLiteral("ee")};
        // The 110-unit word cannot fit in 50 units, so the expected result opens with an empty
        // line and the word then stands alone on its own over-wide line.
        QTest::newRow("first word too wide") << QStringLiteral("abcdefghijk xy") << 50.0
                                             << QStringList{QString(), QStringLiteral("abcdefghijk"), QStringLiteral("xy")};
        QTest::newRow("crlf ends line") << QStringLiteral("ab\r\ncd") << 100.0
                                        << QStringList{QStringLiteral("ab"), QStringLiteral("cd")};
        // A bare LF does not end a line: when the text must wrap it vanishes and joins ab and cd
        // into 40 units, and when the whole text fits (next row) it is kept.
        QTest::newRow("lone lf joins") << QStringLiteral("ab\ncd") << 45.0 << QStringList{QStringLiteral("abcd")};
        QTest::newRow("lone lf that fits stays") << QStringLiteral("ab\ncd") << 100.0 << QStringList{QStringLiteral("ab\ncd")};
        QTest::newRow("two crlf leave empty line") << QStringLiteral("ab\r\n\r\ncd") << 100.0
                                                   << QStringList{QStringLiteral("ab"), QString(), QStringLiteral("cd")};
        QTest::newRow("tab is one blank") << QStringLiteral("ab\tcd ef") << 55.0
                                          << QStringList{QStringLiteral("ab cd"), QStringLiteral("ef")};
        QTest::newRow("exact width stays") << QStringLiteral("aaa bbb\r\nc") << 70.0
                                           << QStringList{QStringLiteral("aaa bbb"), QStringLiteral("c")};
        QTest::newRow("exact width whole text") << QStringLiteral("aaa bbb") << 70.0 << QStringList{QStringLiteral("aaa bbb")};
        // The control character is removed and not counted, so abcd is 40 units and fits in 45.
        QTest::newRow("control char dropped") << QStringLiteral("ab\x01" "cd ef") << 45.0
                                              << QStringList{QStringLiteral("abcd"), QStringLiteral("ef")};
        // A hyphen gives no break point, so well-known (100 units) is one over-wide word, handled
        // like the first-word case above.
        QTest::newRow("hyphen is no break") << QStringLiteral("well-known x") << 60.0
                                            << QStringList{QString(), QStringLiteral("well-known"), QStringLiteral("x")};
        // Leading blanks take room on the first line, then are trimmed away.
        QTest::newRow("leading blanks count then trimmed") << QStringLiteral("   ab cd ef") << 60.0
                                                           << QStringList{QStringLiteral("ab"), QStringLiteral("cd ef")};
    }
    void wrap()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        QCOMPARE(WrapTextToWidth(text, FixedWidth(), width), lines);
    }

    void fontMeasurerGrowsWithText()
    {
        const FontTextMeasurer m(QFont(QStringLiteral("DejaVu Sans"), 12));
        const double one = m.textWidth(QStringLiteral("W"));
        QVERIFY(one > 0);
        // Only more than three times one W is required, which leaves room for kerning or rounding
        // between letters.
        QVERIFY(m.textWidth(QStringLiteral("WWWW")) > 3 * one);
        QCOMPARE(m.textWidth(QString()), 0.0);
    }
};

QTEST_MAIN(tst_TextWrap)
#include "tst_textwrap.moc"
