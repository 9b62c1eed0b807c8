// Composing a cheque on the screen as a user does: typing the amount and
// pressing Words (figures and both words lines, for every words language,
// fraction and words mode, block, decimal point), the payee box (type-ahead,
// the new-payee question, two-line fitting), Save (one "Prepared" row,
// column by column), the cheque number box and the amount status line.
#include "chequescreen.h"

#include "cheque/composition.h"
#include "printing/frmPrevew.h"
#include "printing/jobprint.h"
#include "printing/placement.h"
#include "storage/payees.h"
#include "base/settings.h"
#include "base/textwrap.h"
#include "widgets/fonts.h"
#include "words/amountwords.h"
#include "base/session.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <limits>

using namespace fixture;

namespace {

const QString App = QStringLiteral("Vellumo");

// Converts the widget's pixel width to twips, at 1440 twips per inch. A 300-pixel box at 96
// logical dpi gives 300 * 1440 / 96 = 4500 twips. The tests compare this directly with textTwips
// and with twip margins such as 200 or 600.
double twipsWide(const QWidget *w)
{
    return w->width() * 1440.0 / w->logicalDpiX();
}

// The width of the text in the widget's own font, as FontTextMeasurer reports it. Every caller
// compares it with twipsWide or adds twip margins to it, so the tests take the result in twips.
double textTwips(const QWidget *w, const QString &text)
{
    return FontTextMeasurer(w->font(), w).textWidth(text);
}

// Builds the expected words for a row of wordsByLanguage from the same converters the screen uses.
// The caller adds the "Dollars" prefix, the row's suffix and the fill. Arabic is not handled here:
// the caller builds its text whole with AmountInWordsArabic.
QString wordsOf(const QString &language, const QString &fraction, const QString &mode, const QString &amount)
{
    // What the converters give for the whole units, for the expected texts.
    const QString whole = amount.section(u'.', 0, 0);
    // Only English with fraction 100 in mode A hands the full amount, fraction included, to the
    // Indian converter, which is why those rows expect an empty suffix or only "***". Every other
    // English row converts the whole units and leaves the cents to the suffix.
    if (language == QLatin1String("English"))
        return fraction == QLatin1String("100") && mode == QLatin1String("A") ? AmountInWordsIndian(amount).value()
                                                                               : GetFigures(whole);
    if (language == QLatin1String("French"))
        return AmountInWordsFrench(whole);
    if (language == QLatin1String("German"))
        return AmountInWordsGerman(whole);
    if (language == QLatin1String("Portuguese"))
        return AmountInWordsPortuguese(whole, QString(), QString());
    if (language == QLatin1String("Spanish"))
        return AmountInWordsSpanish(whole, QString());
    // Russian also receives the full amount with the rouble unit, so its rows with a fraction
    // carry no suffix.
    if (language == QLatin1String("Russian"))
        return AmountInWordsRussian(amount, QStringLiteral("руб"));
    // Any other language yields no words; only Arabic reaches wordsByLanguage without a case here,
    // and it never calls this function.
    return QString();
}

// Whether the box, painted with the caret at the end of its text as Words
// leaves it, scrolls the start of the text out of sight.
bool hidesTheStart(QLineEdit *box)
{
    // Parks the caret at the end and paints, so the view scrolls the way Words leaves it. Then it
    // reads where position 0 is drawn while that scroll still holds, paints again with the caret
    // at 0, and compares. If the text fits, nothing ever scrolls and both readings are equal. Any
    // difference means the earlier paint had moved the start out of sight.
    box->setCursorPosition(box->text().size());
    box->grab();
    box->setCursorPosition(0); // the view scrolls again only when painted
    const int shownStart = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    box->grab();
    return shownStart != box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
}

} // namespace

// Each test gets a fresh database, company, account, layout and options from init, and a newly
// opened screen in `w`. The helpers below drive that screen through key presses and clicks, so the
// same focus and key handlers run as for a user. cleanup closes the screens before dropping the
// recorder and the environment.
class tst_ChequeCompose : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Records each message box the screen raises and answers it, either with a default or with a
    // button set ahead. Tests clear it right before the action whose messages they count.
    std::unique_ptr<MessageRecorder> messages;
    // Key of the company made in init; SetSession and the saved register rows refer to it.
    int company = 0;
    // Key of the account init creates; option and layout updates target it, and register rows are
    // inserted under it.
    int account = 0;
    // The screen under test; helpers that close and reopen the screen reassign it.
    frmMain *w = nullptr;

    // Runs Form_Load before showing, then waits for the window to become active. Several tests
    // depend on focus: Enter moving on to the next box, and checks run when focus leaves the payee
    // or number box. A window that never activates only produces a warning, so those tests fail at
    // their own checks.
    frmMain *openScreen()
    {
        auto *s = new frmMain;
        ChequeScreenProbe::Form_Load(s);
        s->show();
        s->activateWindow();
        if (!QTest::qWaitForWindowActive(s))
            qWarning("cheque screen not active");
        return s;
    }

    // Changes the account's options and chooses the account again, which loads them
    // (Words itself reloads them only for languages other than Arabic).
    void setOptions(const SqlValues &values)
    {
        // Writes the options straight into the account's tblBankSettings row; the screen sees them
        // only once the account is chosen again.
        QVERIFY(UpdateRows(QStringLiteral("tblBankSettings"), values, QStringLiteral("AccAutokey = ?"), {account}).ok);
        // In these tests the account entries of the menu are counted from 2, and with init's
        // single account entry 2 is that account. The MBankauto check confirms that the right
        // account was loaded.
        w->SelectAccountByMenuIndex(2);
        QCOMPARE(w->MBankauto, account);
    }

    void typeAmount(const QString &amount)
    {
        // Focus first, so the keys reach the amount box. Selecting all and pressing Delete empties
        // it through key input rather than setText, so the box's key handlers see every change, as
        // statusText relies on.
        w->Text1()->setFocus();
        w->Text1()->selectAll();
        QTest::keyClick(w->Text1(), Qt::Key_Delete);
        // Typed key by key; refusedAmounts relies on the text staying exactly as typed, letters or
        // sign included.
        QTest::keyClicks(w->Text1(), amount);
    }

    // Command1 is the Words button, clicked with the mouse so its clicked handler runs as for a
    // user.
    void pressWords() { QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton); }

    // The edit text is emptied without keys, so only the typed letters drive type-ahead; typeAhead
    // checks the completion each letter produces.
    void typePayee(const QString &payee)
    {
        w->Combo1()->setFocus();
        w->Combo1()->setEditText(QString());
        QTest::keyClicks(w->Combo1(), payee);
    }

    // Reads the column from the first row tblChequeDet returns; callers use it only when the
    // register holds a single row.
    QVariant registerValue(const char *column)
    {
        return RunSql(QStringLiteral("SELECT %1 FROM tblChequeDet").arg(QString::fromLatin1(column))).scalar();
    }

    // The screen anew, its account's payee on two lines in a narrow box.
    void openWithTwoLinePayee()
    {
        // Closes the screen first because the two-line setting and the payee width are read when
        // the screen loads, as the final twoLinePayee check confirms after reopening.
        closeScreens();
        // The "line2" section takes the account key as its entry name, so the setting applies to
        // this account only.
        WriteSetting(App, QStringLiteral("line2"), QString::number(account), QStringLiteral("1"));
        // A payee box 3000 twips wide, so the long payee used by the two-line tests cannot fit on
        // one line.
        QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"), {{QStringLiteral("payWidth"), 3000}},
                           QStringLiteral("AccAutokey = ?"), {account}).ok);
        w = openScreen();
        QCOMPARE(qint16(ChequeScreenProbe::options(w).twoLinePayee), qint16(1));
    }

    // Counts every row of tblChequeDet, whatever its account, which is enough because each test
    // starts from an empty register.
    int registerRows() { return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(); }

private slots:
    // A new environment for each test keeps register rows, payees and settings from leaking
    // between tests.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Acme"));
        // User key 4 with the Admin role; saveStoresOneRow expects that 4 in the userAutokey
        // column of the saved row.
        SetSession({company, 4, {}, QStringLiteral("Admin")});
        // A global that several tests switch to other languages, so it is reset before each test
        // opens its screen.
        WordsLanguage = QStringLiteral("English");
        // Sets the printer setting to "PDF" before any screen opens.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        account = addAccount(company, QStringLiteral("NBD-1001"), QStringLiteral("National"), QStringLiteral("1001"));
        // Default layout apart from the words width. saveStoresOneRow expects the first proposed
        // cheque number to be 000042, which it attributes to the layout's stored number.
        Layout l;
        l.words[0] = 60000; // one words line unless a test narrows it
        addLayout(account, l);
        // With "#" as the currency symbol, figures are shown as "#1,234.50" and, in block mode,
        // end with another "#".
        addOptions(account, {{QStringLiteral("symbol"), QStringLiteral("#")}});
        // Created before the screen opens, so messages raised while the screen loads are recorded
        // too, as nextNumberShown needs.
        messages = std::make_unique<MessageRecorder>();
        w = openScreen();
        // Label6 shows the chosen account's name; the check fails early if init's account was not
        // loaded.
        QCOMPARE(w->Label6()->text(), QStringLiteral("NBD-1001"));
    }

    void cleanup()
    {
        // The screens close while the recorder and the database still exist, so anything they
        // raise or write on closing still has both.
        closeScreens();
        w = nullptr;
        messages.reset();
        env.reset();
        // Ends each test with a check that no window outlived it.
        VerifyNoWindowLeftOpen();
    }

    // Every words language, both fractions and both words modes.
    void wordsByLanguage_data()
    {
        // Words language as set in the global WordsLanguage.
        QTest::addColumn<QString>("language");
        // Fraction option "ar": 100 gives two decimals and 1000 gives three, as the figures column
        // shows.
        QTest::addColumn<QString>("fraction");
        // Words mode option "lng": "E", or "A", the mode that selects the Indian converter for
        // English with fraction 100.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("suffix"); // after the converter's words, before the fill

        // Each language is run in both modes. Only English with fraction 100 and the four European
        // languages with fraction 100 expect a different suffix between the modes.
        for (const char *mode : {"E", "A"}) {
            // In mode A with fraction 100, English words already cover the cents, and the European
            // languages expect no "-75/100" part.
            const bool indian = QByteArray(mode) == "A";
            // "1234.5" with fraction 100 shows as "#1,234.50". In mode E the cents follow the
            // words as "and  Fifty Cents Only ***", with the two blanks the screen writes after
            // "and".
            QTest::addRow("English %s 100", mode) << "English" << "100" << mode << "1234.5" << "#1,234.50"
                                                  << (indian ? "" : "and  Fifty Cents Only ***");
            QTest::addRow("English %s 100 whole", mode) << "English" << "100" << mode << "1234" << "#1,234.00"
                                                        << (indian ? "***" : "Only ***");
            // With fraction 1000 both modes use GetFigures, and the fraction is written in cents
            // of three digits, "Five Hundred", with no blank before the asterisks.
            QTest::addRow("English %s 1000", mode) << "English" << "1000" << mode << "1234.5" << "#1,234.500"
                                                   << "and  Five Hundred Cents Only***";
            // French, German, Portuguese and Spanish write the fraction as digits over the
            // fraction, "-75/100" or "-075/1000", padded to the fraction's digit count.
            for (const char *language : {"French", "German", "Portuguese", "Spanish"}) {
                QTest::addRow("%s %s 100", language, mode) << language << "100" << mode << "1234.75" << "#1,234.75"
                                                           << (indian ? "" : "-75/100 ***");
                QTest::addRow("%s %s 1000", language, mode) << language << "1000" << mode << "1234.075"
                                                            << "#1,234.075" << "-075/1000 ***";
            }
            // Russian with cents expects no suffix at all. The whole amount with fraction 1000
            // expects "***" before the fill and is shown with three zero decimals.
            QTest::addRow("Russian %s 100", mode) << "Russian" << "100" << mode << "1234.75" << "#1,234.75" << "";
            QTest::addRow("Russian %s 1000 whole", mode) << "Russian" << "1000" << mode << "1234" << "#1,234.000" << "***";
            // The Arabic rows have empty suffixes because the expected text is built whole by
            // AmountInWordsArabic.
            QTest::addRow("Arabic %s 100", mode) << "Arabic" << "100" << mode << "1234.75" << "#1,234.75" << "";
            QTest::addRow("Arabic %s 1000", mode) << "Arabic" << "1000" << mode << "1234.075" << "#1,234.075" << "";
        }
    }

    // Sets the language and options, types the amount and presses Words. It then compares the
    // figures box, the first words line and the empty second line with expected texts built from
    // the converters, and repeats Words to show the result is stable on its own output.
    void wordsByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, fraction);
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(QString, figures);
        QFETCH(QString, suffix);
        // Set before setOptions, so the account is reloaded after the language has changed.
        WordsLanguage = language;
        setOptions({{QStringLiteral("ar"), fraction}, {QStringLiteral("lng"), mode}});
        typeAmount(typed);
        pressWords();
        // Words must accept every row's amount; the recorded texts are joined into the failure
        // message.
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join(u'|')));
        QCOMPARE(w->Text1()->text(), figures);
        // The amount as CleanAmountText derives it from the formatted figures and the symbol. The
        // expected words are thus built from what the screen shows, not from what was typed.
        const QString amount = cheque::CleanAmountText(figures, QStringLiteral("#"));
        QString expected;
        if (language == QLatin1String("Arabic"))
            expected = AmountInWordsArabic(figures, fraction, {QStringLiteral("#"), QStringLiteral("dinar"), QStringLiteral("fils")});
        else
            expected = QStringLiteral("Dollars") + wordsOf(language, fraction, mode, amount) + suffix + QStringLiteral("****");
        QVERIFY(!expected.trimmed().isEmpty());
        // The words line carries one trailing blank after the expected text.
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), expected + u' ');
        // The default layout's words width of 60000 leaves the whole text on the first line, so
        // the second line stays empty.
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), QString());

        // Words a second time, on its own output: the same texts.
        pressWords();
        QCOMPARE(w->Text1()->text(), figures);
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), expected + u' ');
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), QString());
    }

    void figuresBlockAndSubunit_data()
    {
        // Typed amount, possibly already carrying the symbol and thousands separator.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fraction");
        // Block option: "1" closes the figures with the symbol, as "#1,234#".
        QTest::addColumn<QString>("block");
        // Sub-unit option; the expected words name it, and "Automatic" is expected to name Fils
        // here.
        QTest::addColumn<QString>("subunit");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("words");

        QTest::newRow("999.99") << "999.99" << "100" << "0" << "Cents" << "#999.99"
                                << "Dollars Nine Hundred Ninety Nine and  Ninety Nine Cents Only ******* ";
        // An amount typed with "#" and a comma must be read back and reformatted to two decimals.
        QTest::newRow("thousands") << "#1,000" << "100" << "0" << "Cents" << "#1,000.00"
                                   << "Dollars One Thousand Only ******* ";
        QTest::newRow("block whole") << "1234" << "100" << "1" << "Cents" << "#1,234#"
                                     << "Dollars One Thousand Two Hundred Thirty Four Only ******* ";
        // With fraction 1000 the suffix has no blank before the asterisks, as in the English 1000
        // row of wordsByLanguage.
        QTest::newRow("block fraction") << "1234.5" << "1000" << "1" << "Fils" << "#1,234.500#"
                                        << "Dollars One Thousand Two Hundred Thirty Four and  Five Hundred Fils Only******* ";
        // A zero whole part is still written as "Zero" before the sub-unit words.
        QTest::newRow("Automatic sub-unit") << "0.25" << "100" << "0" << "Automatic" << "#0.25"
                                            << "Dollars Zero and  Twenty Five Fils Only ******* ";
    }

    void figuresBlockAndSubunit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, fraction);
        QFETCH(QString, block);
        QFETCH(QString, subunit);
        QFETCH(QString, figures);
        QFETCH(QString, words);
        // All three options are written together, so a single reload of the account carries them.
        setOptions({{QStringLiteral("ar"), fraction}, {QStringLiteral("block"), block}, {QStringLiteral("subunit"), subunit}});
        typeAmount(typed);
        pressWords();
        QCOMPARE(w->Text1()->text(), figures);
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), words);
        // A second Words on the block-formatted figures, trailing "#" included, must reproduce the
        // same texts.
        pressWords();
        QCOMPARE(w->Text1()->text(), figures);
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), words);
    }

    void capitals()
    {
        // With the caps setting on, the expected words are entirely upper case, "AND" and the two
        // blanks included.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("caps"), 1);
        // Form_Activate is called so the screen takes up the caps setting just written.
        ChequeScreenProbe::Form_Activate(w);
        typeAmount(QStringLiteral("7.05"));
        pressWords();
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QStringLiteral("DOLLARS SEVEN AND  FIVE CENTS ONLY ******* "));
    }

    void decimalPointMode_data()
    {
        // Block option, as in figuresBlockAndSubunit.
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("typed");
        // The expected figures after the leading blanks are removed.
        QTest::addColumn<QString>("aligned"); // the text without the blanks in front
        // With right alignment and a fraction, blanks are also expected between the whole part and
        // the point and after it, as in "#1,234 .      50".
        QTest::newRow("point") << "0" << "1234.5" << "#1,234 .      50";
        QTest::newRow("block keeps the fraction") << "1" << "1234.5" << "#1,234 .      50#";
        // In block mode a whole amount drops ".00", and then no point is laid out at all.
        QTest::newRow("block drops .00: no point") << "1" << "1234" << "#1,234#";
    }

    // Checks the decimal-point layout of the figures and the lineSep frame drawn at the point. It
    // then repeats Words and expects both boxes unchanged.
    void decimalPointMode()
    {
        QFETCH(QString, block);
        QFETCH(QString, typed);
        QFETCH(QString, aligned);
        // Right alignment together with the block value of the row; both are read when setOptions
        // reloads the account.
        setOptions({{QStringLiteral("amountAlign"), QStringLiteral("Right")}, {QStringLiteral("block"), block}});
        typeAmount(typed);
        pressWords();
        const QString text = w->Text1()->text();
        const QString words = control<QLineEdit>(w, "Text2")->text();
        // Only the leading blanks are removed for the comparison, since their number depends on
        // the box width and the font.
        QCOMPARE(QString(text).remove(QRegularExpression(QStringLiteral("^ +"))), aligned);
        if (aligned.contains(u'.')) {
            // Pushed right until it ends 200 twips short of the box's edge.
            const double box = twipsWide(w->Text1());
            // The blank padding brings the text to within 200 twips of the box width, and one
            // character fewer falls short of it. The padding is therefore as long as that margin
            // allows.
            QVERIFY(textTwips(w->Text1(), text) + 200 >= box);
            QVERIFY(textTwips(w->Text1(), text.mid(1)) + 200 < box);
            QVERIFY(control<QFrame>(w, "lineSep")->isVisible());
            // The index just after the point; the separator's left edge should sit at the width of
            // the text up to and including it.
            const int point = text.indexOf(u'.') + 1;
            // The separator's offset from the box, in pixels, is compared with that text width
            // converted back at dpi/1440. At 96 dpi, 1440 twips of text put the separator 96
            // pixels right of the box, within one pixel.
            QVERIFY(std::abs(control<QFrame>(w, "lineSep")->x() - w->Text1()->x()
                             - textTwips(w->Text1(), text.left(point)) * w->logicalDpiX() / 1440.0) <= 1.0);
        } else {
            // Without a point the text is shown exactly as expected, with no leading blanks, and
            // the separator is hidden.
            QCOMPARE(text, aligned);
            QVERIFY(!control<QFrame>(w, "lineSep")->isVisible());
        }
        // A second Words must leave the aligned figures and the words exactly as they were.
        pressWords();
        QCOMPARE(w->Text1()->text(), text);
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), words);
    }

    // Narrows the words line so a long amount splits onto the second line. It checks that the
    // first line takes as many words as fit, that the lines join back to the full text, and that a
    // second Words keeps the split.
    void wordsOnTheSecondLine()
    {
        closeScreens();
        // A words width of 4500 twips, set before reopening so the screen loads it.
        QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"), {{QStringLiteral("wordsWidth"), 4500}},
                           QStringLiteral("AccAutokey = ?"), {account}).ok);
        w = openScreen();
        typeAmount(QStringLiteral("987654321.12"));
        pressWords();
        // The expected full text is used only after simplified(), so the blanks between its parts
        // do not matter.
        const QString full = QStringLiteral("Dollars") + GetFigures(QStringLiteral("987654321"))
                             + QStringLiteral("and  Twelve Cents Only *******");
        const QString first = control<QLineEdit>(w, "Text2")->text();
        const QString second = control<QPlainTextEdit>(w, "Text6")->toPlainText();
        // Each line of the split is expected to keep blanks at its edges: the first ends in one,
        // the second starts and ends with one.
        QVERIFY(first.endsWith(u' ') && second.startsWith(u' ') && second.endsWith(u' '));
        QVERIFY(!second.trimmed().isEmpty());
        // The first line holds as many words as fit the words line's width.
        const double width = twipsWide(control<QLineEdit>(w, "Text2"));
        QVERIFY(textTwips(control<QLineEdit>(w, "Text2"), first.trimmed()) <= width);
        // and the next word would push its start out of sight.
        auto *box = control<QLineEdit>(w, "Text2");
        // The first word of the second line: if it had fitted, Words should have put it on the
        // first line.
        const QString next = second.trimmed().section(u' ', 0, 0);
        // Adding that word must make the box scroll its start out of sight, which shows the first
        // line was filled to its limit.
        box->setText(first + next);
        QVERIFY(hidesTheStart(box));
        // The first line is put back, so the Words repeated below starts from the split it made.
        box->setText(first);
        // simplified() collapses the edge blanks and the double blanks after "and", so the two
        // lines must read as the full text.
        QCOMPARE(QString(first + second).simplified(), full.simplified());
        pressWords();
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), first);
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), second);
    }

    // At every width of the words line, the first line that Words writes is
    // shown whole (the box does not scroll its start away), and it prints
    // whole within the printed field.
    void firstLineShownWholeAtEveryWidth()
    {
        // Resizes the words box itself instead of changing the layout, so each width is tried on
        // the same open screen.
        auto *box = control<QLineEdit>(w, "Text2");
        typeAmount(QStringLiteral("987654321.12"));
        QStringList hidden;
        // Every pixel width from 150 to 450 is tried. A width where the start is hidden is
        // recorded instead of failing at once, so the failure reports every such width.
        for (int width = 150; width <= 450; ++width) {
            box->resize(width, box->height());
            pressWords();
            // The amount is long enough that every tried width needs a second line.
            QVERIFY(!control<QPlainTextEdit>(w, "Text6")->toPlainText().trimmed().isEmpty());
            // The trimmed first line must fit the box's width in twips at each width.
            QVERIFY(textTwips(box, box->text().trimmed()) <= twipsWide(box));
            if (hidesTheStart(box))
                hidden << QStringLiteral("%1 px: %2").arg(width).arg(box->text());
        }
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u'\n')));
    }

    void refusedAmounts_data()
    {
        // Each row should make Words refuse the amount with one message.
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "12a";
        QTest::newRow("negative") << "-5";
        QTest::newRow("zero") << "0.00";
        QTest::newRow("empty") << "";
        // Sixteen nines, expected to be beyond what Words accepts.
        QTest::newRow("too large") << "9999999999999999";
    }

    // A valid amount is composed first, so the refusal must also empty the words Words had
    // written.
    void refusedAmounts()
    {
        QFETCH(QString, typed);
        typeAmount(QStringLiteral("10"));
        pressWords();
        typeAmount(typed);
        // Cleared after typing, so only the messages of the Words press are counted.
        messages->clear();
        pressWords();
        QCOMPARE(messages->seen.size(), 1);
        // The refused text stays in the box as typed, unformatted.
        QCOMPARE(w->Text1()->text(), typed);
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), QString());

        // Enter refuses it the same way and leaves the user in the amount box.
        messages->clear();
        // Enter in the amount box leads to the same single refusal, and focus must stay in the
        // amount box.
        QTest::keyClick(w->Text1(), Qt::Key_Return);
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(QApplication::focusWidget(), w->Text1());
    }

    // Enter in the amount box formats the figures, writes the words, and moves focus to Command2.
    void enterInAmountRunsWords()
    {
        typeAmount(QStringLiteral("25"));
        QTest::keyClick(w->Text1(), Qt::Key_Return);
        QCOMPARE(w->Text1()->text(), QStringLiteral("#25.00"));
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QStringLiteral("Dollars Twenty Five Only ******* "));
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(w, "Command2"));
        // Coming back into the box from its start selects the whole amount.
        w->Text1()->setCursorPosition(0);
        w->Text1()->setFocus();
        // Lets the screen process the focus change before the selection is read.
        QCoreApplication::processEvents();
        QCOMPARE(w->Text1()->selectedText(), QStringLiteral("#25.00"));
    }

    // Type-ahead from two payees sharing the "Alp" prefix, then Backspace, Escape and Enter.
    // Finally Enter on an empty payee, which must show the screen's own message.
    void typeAhead()
    {
        for (const char *p : {"Alpha Traders", "Alpine Co"})
            QVERIFY(SavePayee(QString::fromLatin1(p), company).ok());
        // Refills the payee list so it holds the two names just saved.
        w->adcmb();
        QLineEdit *edit = w->Combo1()->lineEdit();
        typePayee(QStringLiteral("al"));
        // "al" completes to the first matching name in the stored case, with the remainder
        // selected so the next key replaces it.
        QCOMPARE(edit->text(), QStringLiteral("Alpha Traders"));
        QCOMPARE(edit->selectedText(), QStringLiteral("pha Traders"));
        // The typed keys replace the selection; "alpi" matches only "Alpine Co".
        QTest::keyClick(w->Combo1(), 'p');
        QTest::keyClick(w->Combo1(), 'i');
        QCOMPARE(edit->text(), QStringLiteral("Alpine Co"));
        QCOMPARE(edit->selectedText(), QStringLiteral("ne Co"));
        // Backspace removes the selected completion and leaves the prefix in the stored name's
        // case.
        QTest::keyClick(w->Combo1(), Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("Alpi"));
        // Escape must not undo the typed prefix.
        QTest::keyClick(w->Combo1(), Qt::Key_Escape);
        QCOMPARE(edit->text(), QStringLiteral("Alpi"));
        QTest::keyClick(w->Combo1(), 'n');
        QCOMPARE(edit->text(), QStringLiteral("Alpine Co"));
        // The list popup is closed first, so Enter reaches the box instead of the popup.
        w->Combo1()->hidePopup();
        QTest::keyClick(w->Combo1(), Qt::Key_Return);
        // Enter leaves the caret at the end of the completed name and moves focus to the date box.
        QCOMPARE(edit->cursorPosition(), edit->text().size());
        QCOMPARE(QApplication::focusWidget(), w->dt());
        QVERIFY(messages->seen.isEmpty()); // a known payee: no question

        // Enter on an empty payee: the screen's message, the focus stays.
        typePayee(QString());
        QTest::keyClick(w->Combo1(), Qt::Key_Return);
        // The empty-payee message text is the caption of the screen's hidden lbl1 label, compared
        // as the screen has it.
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl1")->text()});
    }

    // With a long payee list a key reads a few of its names and a font change
    // none, while the box keeps the height of its font.
    void longPayeeListIsNotReadWhole()
    {
        {
            // A single transaction around the inserts, committed once all 3001 rows are in.
            SqlTransaction tx;
            for (int i = 0; i < 3000; ++i)
                QVERIFY(AddPayee({0, company, QStringLiteral("Payee %1").arg(i, 4, 10, QLatin1Char('0')), true}).value() > 0);
            QVERIFY(AddPayee({0, company, QStringLiteral("Zulu Traders"), true}).value() > 0);
            QVERIFY(tx.commit().ok());
        }
        w->adcmb();
        QCOMPARE(w->Combo1()->count(), 3001);
        // Places a counting proxy between the box and its list.
        auto *counted = new TextReadCounter(w->Combo1());
        QAbstractItemModel *list = w->Combo1()->model();
        // The list is reparented to the proxy because QComboBox::setModel deletes the old model
        // when the box is its parent; this keeps it alive as the proxy's source.
        list->setParent(counted);
        counted->setSourceModel(list);
        w->Combo1()->setModel(counted);

        // Typing "zu" must find the last name without reading the whole list: fewer than 100 texts
        // out of 3001.
        typePayee(QStringLiteral("zu"));
        QCOMPARE(w->Combo1()->lineEdit()->text(), QStringLiteral("Zulu Traders"));
        QVERIFY2(counted->reads < 100, qPrintable(QString::number(counted->reads)));

        // Another account whose payee font is larger.
        const int other = addAccount(company, QStringLiteral("NBD-2002"), QStringLiteral("National"), QStringLiteral("2002"));
        Layout l;
        // A payee font of size 16 for the new account; after switching, the payee box is expected
        // to carry it.
        l.fonts[1] = 16;
        addLayout(other, l);
        addOptions(other);
        // Rebuilds the account menu so it lists the new account.
        w->admenu();
        QAction *item = nullptr;
        // Searches the menu entries from 2 for the one showing the new account's name.
        for (int i = 2; i <= w->menu()->banknameCount(); ++i)
            if (w->menu()->bankname(i) && w->menu()->bankname(i)->text() == QLatin1String("NBD-2002"))
                item = w->menu()->bankname(i);
        QVERIFY(item);
        // Only reads caused by the account switch and its font change are counted.
        counted->reads = 0;
        item->trigger();
        QCOMPARE(w->Combo1()->font().pointSizeF(), 16.0);
        QVERIFY2(counted->reads < 100, qPrintable(QString::number(counted->reads)));
        // After the switch the box takes the height its size hint gives.
        QCOMPARE(w->Combo1()->height(), w->Combo1()->sizeHint().height());

        // The height is the font's, as for a box of no items, down to small fonts.
        for (double size : {6.0, 16.0}) {
            QFont f = w->Combo1()->font();
            f.setPointSizeF(size);
            w->Combo1()->setFont(f);
            QComboBox plain;
            plain.setEditable(true);
            plain.setFont(f);
            QCOMPARE(w->Combo1()->sizeHint().height(), plain.sizeHint().height());
        }
    }

    // A new payee with an apostrophe and an ampersand: Yes stores it once, leaving the box again
    // asks nothing, and it is listed only after adcmb refills the list. Answering No to another
    // name stores nothing.
    void newPayeeWithApostropheIsSavedOnce()
    {
        // Sets Yes as the answer the recorder gives the save-payee question.
        messages->answerButton(QMessageBox::Yes);
        typePayee(QStringLiteral("O'Brien & Co"));
        w->Combo1()->hidePopup();
        // The question is asked when focus leaves the payee box for the date box.
        w->dt()->setFocus();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Do you want to save the Payee Name?")});
        // Leaving the box again asks nothing more: the payee is known now.
        w->Combo1()->setFocus();
        w->dt()->setFocus();
        QCOMPARE(messages->seen.size(), 1);
        // Bound as a parameter, so the query matches the apostrophe exactly.
        const SqlResult r = RunSql(QStringLiteral("SELECT compAutokey, active FROM tblPartyName WHERE partyname = ?"),
                                   {QStringLiteral("O'Brien & Co")});
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.first().at(0).toInt(), company);
        // The saved payee is stored as active, "1", under the session's company.
        QCOMPARE(r.first().text(1), QStringLiteral("1"));
        // Offered the next time the list is filled.
        QCOMPARE(w->Combo1()->findText(QStringLiteral("O'Brien & Co")), -1);
        w->adcmb();
        QVERIFY(w->Combo1()->findText(QStringLiteral("O'Brien & Co")) >= 0);

        // Answering No stores nothing.
        messages->clear();
        messages->answerButton(QMessageBox::No);
        typePayee(QStringLiteral("Nobody Ltd"));
        w->Combo1()->hidePopup();
        w->dt()->setFocus();
        QCOMPARE(messages->seen.size(), 1);
        // Only the "Nobody Ltd" row is counted; zero means the No answer stored nothing.
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName WHERE partyname = 'Nobody Ltd'")).scalar().toInt(), 0);
    }

    // A payee the company has is known whatever the letter case, in any
    // script, as the payee editor has it: nothing is offered, nothing stored twice.
    void knownPayeeInAnotherCaseIsNotOffered()
    {
        // Pairs of a stored name and the same name typed in another case: Latin, accented Latin,
        // Greek and Cyrillic.
        const struct {
            const char *stored, *typed;
        } cases[] = {{"Acme Traders", "ACME traders"}, {"Société Générale", "SOCIÉTÉ GÉNÉRALE"},
                     {"Ωμέγα Ναυτιλιακή", "ΩΜΈΓΑ ΝΑΥΤΙΛΙΑΚΉ"}, {"Завод Мир", "ЗАВОД МИР"}};
        // With Yes as the answer, a wrongly asked question would also store a second row, which
        // the count below detects.
        messages->answerButton(QMessageBox::Yes);
        for (const auto &c : cases) {
            // Both strings are decoded from UTF-8 literals, so the accented, Greek and Cyrillic
            // letters reach the box intact.
            const QString stored = QString::fromUtf8(c.stored), typed = QString::fromUtf8(c.typed);
            QVERIFY(SavePayee(stored, company).ok());
            messages->clear();
            w->Combo1()->setFocus();
            w->Combo1()->setEditText(QString());
            for (const QChar ch : typed) // key by key, by text: the test's key table is Latin-1 only
                QTest::sendKeyEvent(QTest::Click, w->Combo1(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
            // The typed text must reach the box unchanged, without completion altering its case.
            QCOMPARE(w->Combo1()->currentText(), typed);
            w->Combo1()->hidePopup();
            w->dt()->setFocus();
            // Leaving the box must ask nothing; the typed form is reported if it does.
            QVERIFY2(messages->seen.isEmpty(), c.typed);
            QVERIFY(SavePayee(typed, company).ok()); // the save road keeps the one rule too
            const QList<SqlRow> names = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ?"),
                                               {company}).rows;
            // Counts rows that compare equal to the stored name ignoring case; exactly one means
            // neither the box nor SavePayee added another case of it.
            QCOMPARE(std::count_if(names.cbegin(), names.cend(),
                                   [&](const SqlRow &row) { return row.text(0).compare(stored, Qt::CaseInsensitive) == 0; }),
                     1);
        }
    }

    // A long payee on a narrow box: Words splits it at a blank into the box and txtPay2, a second
    // Words keeps the split, and a short payee typed over it clears the second line. Save stores
    // the whole name.
    void twoLinePayeeSurvivesSecondWords()
    {
        openWithTwoLinePayee();
        // Answer No to any save-payee question, so no payee row is stored here.
        messages->defaultAnswer.button = QMessageBox::No;
        const QString payee = QStringLiteral("The Northern Star Shipping and Trading Company of Alexandria");
        w->Combo1()->setEditText(payee);
        typeAmount(QStringLiteral("10"));
        pressWords();
        const QString first = w->Combo1()->currentText();
        const QString rest = control<QLabel>(w, "txtPay2")->text();
        QVERIFY(!first.isEmpty() && !rest.isEmpty());
        // The two parts rejoin with a single blank into the original payee, so the split falls at
        // a blank and loses nothing.
        QCOMPARE(first + u' ' + rest, payee);
        // The first part must fit the payee box's width in twips.
        QVERIFY(textTwips(w->Combo1(), first) <= twipsWide(w->Combo1()));
        pressWords();
        // Words run on an already split payee must not split the first part again.
        QCOMPARE(w->Combo1()->currentText(), first);
        QCOMPARE(control<QLabel>(w, "txtPay2")->text(), rest);

        // A new payee typed over it is fitted on its own.
        w->Combo1()->setEditText(QStringLiteral("Short Name"));
        pressWords();
        // The new short payee fits on one line and the second line is cleared, not left from the
        // long payee.
        QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Short Name"));
        QCOMPARE(control<QLabel>(w, "txtPay2")->text(), QString());

        // Save keeps the whole payee in the register, not only the first line.
        w->Combo1()->setEditText(payee);
        pressWords();
        QVERIFY(!control<QLabel>(w, "txtPay2")->text().isEmpty());
        // Command5 is Save.
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        // The newest row by CAutokey holds the whole payee, not only the first line shown in the
        // box.
        QCOMPARE(RunSql(QStringLiteral("SELECT party FROM tblChequeDet ORDER BY CAutokey DESC")).scalar().toString(),
                 payee);
    }

    // After Words split the payee, leaving the payee box offers the whole
    // payee, never the first line alone; once known, nothing is offered.
    void splitPayeeIsOfferedWhole()
    {
        // After Words has split the payee, leaving the box must offer and save the whole name.
        // Once it is stored, leaving again asks nothing, and the box keeps the first line only.
        openWithTwoLinePayee();
        const QString payee = QStringLiteral("The Northern Star Shipping and Trading Company of Alexandria");
        w->Combo1()->setEditText(payee);
        typeAmount(QStringLiteral("10"));
        pressWords();
        const QString first = w->Combo1()->currentText();
        // The split must really have happened, or the checks below would prove nothing.
        QVERIFY(!control<QLabel>(w, "txtPay2")->text().isEmpty() && first != payee);

        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        w->Combo1()->setFocus();
        w->dt()->setFocus();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Do you want to save the Payee Name?")});
        const SqlResult saved = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName"));
        // Only one payee row exists, and it holds the whole name.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().text("partyname"), payee);

        w->Combo1()->setFocus();
        w->dt()->setFocus();
        QCOMPARE(messages->seen.size(), 1);
        // The box still shows only the first line after the payee was saved.
        QCOMPARE(w->Combo1()->currentText(), first);
    }

    // Saves a composed cheque and checks the single "Prepared" row column by column. It then
    // checks what the screen clears and keeps, and that the number box moves on at once.
    void saveStoresOneRow()
    {
        // No to the save-payee question, so the Save is the only stored change.
        messages->defaultAnswer.button = QMessageBox::No;
        w->Text3()->setPlainText(QStringLiteral("INV-7"));
        typePayee(QStringLiteral("O'Brien & Co"));
        w->Combo1()->hidePopup();
        // Ten days ahead keeps clear of the past-date question and well within dateWarnings'
        // 250-day bound.
        const QDate chequeDate = QDate::currentDate().addDays(10);
        w->dt()->setDate(chequeDate);
        typeAmount(QStringLiteral("1234.5"));
        pressWords();
        // No cheque issued yet: the cheque book starts at the layout's number.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000042"));
        messages->clear();
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
        QCOMPARE(registerRows(), 1);
        const SqlRow row = RunSql(QStringLiteral("SELECT * FROM tblChequeDet")).first();
        // The row carries the account, the company from the session and user 4 from init's
        // SetSession.
        QCOMPARE(row.value("AccAutokey").toInt(), account);
        QCOMPARE(row.value("compAutokey").toInt(), company);
        QCOMPARE(row.text("party"), QStringLiteral("O'Brien & Co"));
        // odate is today, the day of saving, while cdate is the date chosen in the date box.
        QCOMPARE(row.text("odate"), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(row.text("cdate"), chequeDate.toString(Qt::ISODate));
        // The value typed, not the formatted "#1,234.50", is stored as 1234.5.
        QCOMPARE(row.value("amt").toDouble(), 1234.5);
        QCOMPARE(row.text("bank"), QStringLiteral("NBD-1001"));
        QCOMPARE(row.text("ref"), QStringLiteral("INV-7"));
        QCOMPARE(row.value("amtRec").toDouble(), 0.0);
        QCOMPARE(row.value("cno").toInt(), 42);
        QCOMPARE(row.value("userAutokey").toInt(), 4);
        QCOMPARE(row.text("status"), QStringLiteral("Prepared"));
        // A normal cheque stores "0" here, unlike saveSecurityCheque's "1".
        QCOMPARE(row.text("sec"), QStringLiteral("0"));
        QCOMPARE(row.text("ref2"), QString());
        QCOMPARE(row.text("bankname"), QStringLiteral("-"));

        // Cleared for the next cheque; the reference stays and the number
        // box offers the next free number at once.
        QCOMPARE(w->Combo1()->currentText(), QString());
        QCOMPARE(w->Text1()->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), QString());
        // The date box goes back to today.
        QCOMPARE(w->dt()->date(), QDate::currentDate());
        QCOMPARE(w->Text3()->toPlainText(), QStringLiteral("INV-7"));
        // The next number is proposed at once, without a Words press.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000043"));
        typeAmount(QStringLiteral("5"));
        pressWords();
        // Words on the next cheque keeps the number that was proposed.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000043"));
    }

    // Save under a number the account issued meanwhile (a batch run printed
    // it) is refused, naming that cheque, with no question whose Yes would
    // store a row that can never print; the entries stay and the box offers
    // the next free number, under which the next Save stores the cheque.
    void saveRefusesAHeldNumber()
    {
        // No to the save-payee question for "Alpha".
        messages->defaultAnswer.button = QMessageBox::No;
        w->Combo1()->setEditText(QStringLiteral("Alpha"));
        typeAmount(QStringLiteral("10"));
        // The screen still shows 42 before the row below is written behind its back.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000042"));
        // A printed cheque 42 inserted straight into the register, as a batch run would have left
        // it, after the screen proposed that number.
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                           {QStringLiteral("compAutokey"), company},
                                                           {QStringLiteral("party"), QStringLiteral("Run Payee")},
                                                           {QStringLiteral("cdate"), QStringLiteral("2026-03-04")},
                                                           {QStringLiteral("amt"), 75.0},
                                                           {QStringLiteral("amtRec"), 0},
                                                           {QStringLiteral("cno"), 42},
                                                           {QStringLiteral("status"), QStringLiteral("Printed")}})
                    .ok);
        messages->clear();
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        // The refusal names the holding cheque's number, payee, amount and date, the date as
        // day-month-year, and proposes 43.
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("The cheque was not saved: the register of this account already holds cheque "
                                            "000042 to Run Payee, 75.00, dated 04-03-2026.\nThe next free number, 000043, "
                                            "is proposed: press Save again to save the cheque under it.")});
        // Only the inserted row is there; nothing was stored for "Alpha".
        QCOMPARE(registerRows(), 1);
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000043"));
        QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Alpha"));
        // The amount stays as typed, "10", because Words was never pressed.
        QCOMPARE(w->Text1()->text(), QStringLiteral("10"));
        messages->clear();
        // A second Save with no changes stores the cheque under the proposed 43.
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
        QCOMPARE(RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE party = ?"), {QStringLiteral("Alpha")})
                     .scalar()
                     .toLongLong(),
                 qint64(43));
    }

    // A security cheque, stored with cdate "2000-01-01" and sec "1", whatever the date box shows.
    // The tick is cleared after saving.
    void saveSecurityCheque()
    {
        w->Combo1()->setEditText(QStringLiteral("Alpha"));
        typeAmount(QStringLiteral("500"));
        // Ticking chSec alone makes the saved cheque a security cheque; Words is not pressed
        // first.
        control<QCheckBox>(w, "chSec")->setChecked(true);
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(registerRows(), 1);
        QCOMPARE(registerValue("cdate").toString(), QStringLiteral("2000-01-01"));
        QCOMPARE(registerValue("sec").toString(), QStringLiteral("1"));
        QVERIFY(!control<QCheckBox>(w, "chSec")->isChecked());
    }

    // Save with an empty payee, then with a non-numeric amount, then with one cent past the
    // largest amount the register holds to the cent. Each stores nothing; the largest amount
    // itself saves exactly.
    void saveRefusals()
    {
        // Empty payee: the message, and an empty amount box now shows 0.
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Please enter a party name ")});
        // With an empty amount box, the payee refusal also writes "0" into it.
        QCOMPARE(w->Text1()->text(), QStringLiteral("0"));
        messages->clear();
        w->Combo1()->setEditText(QStringLiteral("Alpha"));
        typeAmount(QStringLiteral("12a"));
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Amount should be numeric ")});
        QCOMPARE(registerRows(), 0);
        // The refusal keeps the payee typed.
        QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Alpha"));

        // A cent past what the register's REAL column holds exactly.
        messages->clear();
        typeAmount(QStringLiteral("70368744177664.01"));
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        // The message quotes the limit, formatted with commas and two decimals.
        QVERIFY2(messages->seen.first().text.contains(QStringLiteral("70,368,744,177,664.00")),
                 qPrintable(messages->seen.first().text));
        QCOMPARE(registerRows(), 0);
        // The largest amount it holds is stored to the cent.
        messages->clear();
        typeAmount(QStringLiteral("70368744177663.99"));
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
        // Read back with two decimals, the stored amount must match the typed one to the cent.
        QCOMPARE(QString::number(registerValue("amt").toDouble(), 'f', 2), QStringLiteral("70368744177663.99"));
    }

    // Empties the account table and clears the remembered account, so the screen opens with none
    // chosen. Save must then show lbl2's message and store nothing.
    void saveWithoutAccountIsRefused()
    {
        closeScreens();
        // Removes every account, so none can be chosen when the screen opens.
        QVERIFY(RunSql(QStringLiteral("DELETE FROM tblAccount")).ok);
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), QString());
        w = openScreen();
        // No account name is shown when none is chosen.
        QCOMPARE(w->Label6()->text(), QString());
        w->Combo1()->setEditText(QStringLiteral("Alpha"));
        typeAmount(QStringLiteral("10"));
        messages->clear();
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(w, "lbl2")->text()});
        QCOMPARE(registerRows(), 0);
    }

    // Dropping the register table makes the insert fail. The Critical message starts with "The
    // cheque could not be saved: " and the entries are kept for another try.
    void failedSaveKeepsFields()
    {
        QVERIFY(RunSql(QStringLiteral("DROP TABLE tblChequeDet")).ok);
        w->Combo1()->setEditText(QStringLiteral("Alpha"));
        typeAmount(QStringLiteral("10"));
        messages->clear();
        QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY(messages->seen.first().text.startsWith(QStringLiteral("The cheque could not be saved: ")));
        QCOMPARE(messages->seen.first().icon, QMessageBox::Critical);
        QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(w->Text1()->text(), QStringLiteral("10"));
    }

    // The number box: the next number after the issued ones, digit-only typing, a held number
    // replaced by the next free one with a warning, received cheques ignored, padding to six
    // digits, and numbers beyond six digits.
    void chequeNumberBox()
    {
        // An issued cheque 42 with no amount received, so the next number becomes 43.
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                           {QStringLiteral("cno"), 42},
                                                           {QStringLiteral("amtRec"), 0}}).ok);
        typeAmount(QStringLiteral("5"));
        pressWords();
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000043"));
        // GCno must agree with the box's text as a number.
        QCOMPARE(ChequeScreenProbe::GCno(w), 43);

        // Not a digit: refused, the digits typed stay; an emptied box stays
        // empty for the next number.
        w->txtCno()->setFocus();
        w->txtCno()->selectAll();
        // The "x" is refused while the digits before it stay.
        QTest::keyClicks(w->txtCno(), QStringLiteral("12x"));
        QCOMPARE(w->txtCno()->text(), QStringLiteral("12"));
        w->txtCno()->selectAll();
        QTest::keyClick(w->txtCno(), Qt::Key_Delete);
        // Deleting everything leaves the box empty rather than refilling it.
        QCOMPARE(w->txtCno()->text(), QString());

        // A number the account issued cannot be printed again: its holder is
        // named and the next free number takes its place, with no question
        // that would lead to a print the register refuses.
        messages->clear();
        w->txtCno()->selectAll();
        // 42 is held by the row inserted above; the check happens when focus leaves the box.
        QTest::keyClicks(w->txtCno(), QStringLiteral("42"));
        w->Text1()->setFocus();
        QCOMPARE(messages->seen.size(), 1);
        const QString said = messages->seen.first().text;
        // The warning starts with the held number and its holder and ends with the proposed number
        // after CR LF.
        QVERIFY2(said.startsWith(QStringLiteral("The given Cheque Number already Exists: cheque 000042 to "))
                     && said.endsWith(QStringLiteral("\r\nThe next free number 000043 is proposed.")),
                 qPrintable(said));
        QCOMPARE(messages->seen.first().icon, QMessageBox::Warning);
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000043"));
        // No print preview window may exist after the warning.
        QVERIFY(!frmPrevew::existing());

        // A received cheque (another bank's number) holds none of ours.
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                           {QStringLiteral("cno"), 55},
                                                           {QStringLiteral("amt"), 0},
                                                           {QStringLiteral("amtRec"), 300}}).ok);
        messages->clear();
        w->txtCno()->setFocus();
        w->txtCno()->selectAll();
        QTest::keyClicks(w->txtCno(), QStringLiteral("55"));
        w->Text1()->setFocus();
        QVERIFY(messages->seen.isEmpty());
        // The received cheque's number is accepted without a message, padded to six digits.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000055"));

        // A free number is only formatted.
        messages->clear();
        w->txtCno()->setFocus();
        w->txtCno()->selectAll();
        QTest::keyClicks(w->txtCno(), QStringLiteral("77"));
        w->Text1()->setFocus();
        QVERIFY(messages->seen.isEmpty());
        // A free number is padded with zeros to six digits.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000077"));

        // Past 999999 the proposed number keeps all its digits; typing still stops at six.
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                           {QStringLiteral("cno"), 999999},
                                                           {QStringLiteral("amtRec"), 0}}).ok);
        typeAmount(QStringLiteral("5"));
        pressWords();
        QCOMPARE(w->txtCno()->text(), QStringLiteral("1000000"));
        w->txtCno()->setFocus();
        w->txtCno()->selectAll();
        QTest::keyClicks(w->txtCno(), QStringLiteral("1234567"));
        // Typing still stops after six digits, so "1234567" leaves "123456".
        QCOMPARE(w->txtCno()->text(), QStringLiteral("123456"));
    }

    // The number box takes digits only: what else is typed or pasted
    // ("inf", "nan", "1e308", a sign) is refused with a message and the box
    // goes back to what it held.
    void chequeNumberTakesDigitsOnly_data()
    {
        QTest::addColumn<QString>("pasted");
        for (const char *text : {"inf", "nan", "1e308", "-5", "+7", "4.2", "12x"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    // Words first, so the box shows the proposed 000042. A refused paste must raise exactly one
    // message and put that number back, and leaving the box must not raise another.
    void chequeNumberTakesDigitsOnly()
    {
        QFETCH(QString, pasted);
        typeAmount(QStringLiteral("5"));
        pressWords();
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000042"));
        messages->clear();
        QGuiApplication::clipboard()->setText(pasted);
        w->txtCno()->setFocus();
        w->txtCno()->selectAll();
        // Ctrl+V pastes over the selected number.
        QTest::keyClick(w->txtCno(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("The cheque number takes digits only.")});
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000042"));
        // Focus leaves the box: the restored number must pass without a second message.
        w->Text1()->setFocus();
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000042"));
        QCOMPARE(messages->seen.size(), 1);
    }

    // The number the box offers at a fresh start and after Words: the
    // account's next free number over all 64 bits, never an issued one;
    // past the last number there is none, and that is said.
    void nextNumberShown_data()
    {
        // The largest qint64, the last number a cheque can carry according to the expected
        // message.
        constexpr qint64 last = std::numeric_limits<qint64>::max();
        QTest::addColumn<QList<qint64>>("issued"); // in the order recorded
        QTest::addColumn<QString>("typed");        // left in the box after Words; empty: nothing typed
        QTest::addColumn<QString>("shown");
        QTest::newRow("the layout's number issued") << QList<qint64>{42} << QString() << "000043";
        // 3000000000 is above any 32-bit signed value; the next number is expected without
        // truncation.
        QTest::newRow("past 32 bits") << QList<qint64>{3000000000} << QString() << "3000000001";
        // 71 is inserted before 70; the next number 72 follows the greater one. The typed 70 is
        // held, so it gives way to 72.
        QTest::newRow("71 recorded before 70") << QList<qint64>{71, 70} << "70" << "000072";
        // One below the last gives the largest value itself, shown with all its digits.
        QTest::newRow("one below the last") << QList<qint64>{last - 1} << QString() << "9223372036854775807";
        // The last number issued leaves nothing to propose.
        QTest::newRow("the last") << QList<qint64>{last} << QString() << "000042"; // the layout's number stays
    }
    // Inserts the issued rows as printed, reopens the screen, and checks the shown number and the
    // messages twice: after loading and after Words. When the row also types a held number, it
    // checks the replacement and its message.
    void nextNumberShown()
    {
        QFETCH(QList<qint64>, issued);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        for (const qint64 n : issued)
            QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                               {QStringLiteral("cno"), n},
                                                               {QStringLiteral("amtRec"), 0},
                                                               {QStringLiteral("status"), QStringLiteral("Printed")}})
                        .ok);
        // Only the "the last" row issues the largest number.
        const bool noneLeft = issued.last() == std::numeric_limits<qint64>::max();
        // True when every message is the no-number-left message and there is at least one message
        // exactly when none is left. With nothing left unissued and no messages, the loop passes
        // and isEmpty() true differs from false, giving true.
        const auto saidOnlyNoneLeft = [&] {
            for (const QString &text : messages->texts())
                if (!text.contains(QStringLiteral("9223372036854775807 is the last number a cheque can carry")))
                    return false;
            return messages->texts().isEmpty() != noneLeft;
        };
        // Reopened so the number is worked out as the screen loads, with the rows just inserted.
        closeScreens();
        messages->clear();
        w = openScreen();
        // Checks the number the freshly loaded screen shows.
        QCOMPARE(w->txtCno()->text(), shown);
        QVERIFY2(saidOnlyNoneLeft(), qPrintable(messages->texts().join(u'|')));
        messages->clear();
        typeAmount(QStringLiteral("5"));
        // Words works the number out again and must show the same value and the same messages.
        pressWords();
        QCOMPARE(w->txtCno()->text(), shown);
        QVERIFY2(saidOnlyNoneLeft(), qPrintable(messages->texts().join(u'|')));
        if (typed.isEmpty())
            return;
        // A held number typed gives way to the next free one, itself not held.
        messages->clear();
        w->txtCno()->setFocus();
        w->txtCno()->selectAll();
        // Typing a held number from the row's "typed" column.
        QTest::keyClicks(w->txtCno(), typed);
        w->Text1()->setFocus();
        QCOMPARE(w->txtCno()->text(), shown);
        QCOMPARE(messages->seen.size(), 1);
        // The message ends by proposing the same number the box shows.
        QVERIFY2(messages->texts().first().endsWith(QStringLiteral("The next free number %1 is proposed.").arg(shown)),
                 qPrintable(messages->texts().first()));
    }

    // A layout's stored number that is no whole number is not shown either:
    // the account's next free number is, counted from the first.
    void layoutNumberThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("1e308") << "1e308";
        QTest::newRow("inf") << "inf";
    }

    void layoutNumberThatIsNoNumber()
    {
        QFETCH(QString, stored);
        // Writes the non-number straight into the layout's cno column.
        QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"), {{QStringLiteral("cno"), stored}},
                           QStringLiteral("AccAutokey = ?"), {account}).ok);
        // Choosing the account again reloads its layout with that value.
        w->SelectAccountByMenuIndex(2);
        // With no issued cheques the proposal starts at 000001, and GCno agrees, without any
        // message.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000001"));
        QCOMPARE(ChequeScreenProbe::GCno(w), 1);
        QVERIFY(messages->seen.isEmpty());
    }

    // A new cheque book: the number typed when the layout was designed is the
    // first proposal; once a cheque is issued, the register counts on.
    void firstNumberFromTheLayout_data()
    {
        QTest::addColumn<QString>("start");     // the layout's stored number
        QTest::addColumn<QVariant>("issued");   // the account's last issued number; null: none
        QTest::addColumn<QString>("proposed");
        QTest::newRow("new book at 000100") << "000100" << QVariant() << "000100";
        // With 157 issued, the next is 158, not the layout's 000100.
        QTest::newRow("book in use") << "000100" << QVariant(157) << "000158";
        // A layout number of zero gives 000001.
        QTest::newRow("layout without a number") << "000000" << QVariant() << "000001";
        // A layout number that is not numeric, "abc", also gives 000001.
        QTest::newRow("layout number no number") << "abc" << QVariant() << "000001";
    }
    void firstNumberFromTheLayout()
    {
        QFETCH(QString, start);
        QFETCH(QVariant, issued);
        QFETCH(QString, proposed);
        QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"), {{QStringLiteral("cno"), start}},
                           QStringLiteral("AccAutokey = ?"), {account}).ok);
        // A null issued value means the register stays empty for this row.
        if (!issued.isNull())
            QVERIFY(InsertRow(QStringLiteral("tblChequeDet"),
                              {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("cno"), issued},
                               {QStringLiteral("amtRec"), 0}}).ok);
        // The account is chosen again so the updated layout number is loaded.
        w->SelectAccountByMenuIndex(2);
        typeAmount(QStringLiteral("5"));
        pressWords();
        QCOMPARE(w->txtCno()->text(), proposed);
    }

    // The proposal skips the newest cheques recorded without a number, and a
    // register that cannot be read is reported, not taken for an empty one.
    void nextNumberFromNumberedChequesOrReported()
    {
        // Inserted in the order 42, 0, null, so the two newest rows have no usable number.
        for (const QVariant &cno : {QVariant(42), QVariant(0), QVariant()})
            QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                               {QStringLiteral("cno"), cno},
                                                               {QStringLiteral("amtRec"), 0}}).ok);
        typeAmount(QStringLiteral("5"));
        pressWords();
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000043"));

        // Another program holds the file locked past the wait for it: with
        // the rollback journal (a file on a network share), where a writer
        // holds off the readers.
        QVERIFY(ApplyJournalMode(MainConnection(), JournalMode::Rollback));
        // A 50-millisecond busy timeout, so the blocked read fails quickly instead of waiting
        // long.
        QVERIFY(RunSql(QStringLiteral("PRAGMA busy_timeout = 50")).ok);
        {
            // A second connection to the same database file, which can hold a lock the screen's
            // connection has to wait for.
            OtherConnection locker(QStringLiteral("locker"), QString(), env->path(QStringLiteral("Vellumo.mdb")));
            QVERIFY(locker.isOpen());
            // The exclusive transaction, under the rollback journal set above, keeps the screen
            // from reading until it ends.
            QVERIFY(locker.db().exec(QStringLiteral("BEGIN EXCLUSIVE")).lastError().type() == QSqlError::NoError);
            messages->clear();
            typeAmount(QStringLiteral("6"));
            // Words runs while the lock is held, so its read of the next number fails.
            pressWords();
            // The lock is released before the checks, so it does not outlast the test.
            locker.db().rollback();
        }
        QStringList numberMessages;
        // Only messages about the number are counted; other messages Words raises while the file
        // is locked are ignored here.
        for (const MessageRequest &m : std::as_const(messages->seen))
            if (m.text.startsWith(QStringLiteral("The next cheque number could not be read: "))) {
                numberMessages << m.text;
                QCOMPARE(m.icon, QMessageBox::Critical);
            }
        QCOMPARE(numberMessages.size(), 1);
        // The box keeps 000043 from before the lock, not 000001 as an empty register would give.
        QCOMPARE(w->txtCno()->text(), QStringLiteral("000043"));
        QCOMPARE(ChequeScreenProbe::GCno(w), 43);
    }

    // The totals line on the foil window and Label8 on the screen: first today's issued cheques
    // plus the amount being typed, then, with the balance setting on, a running balance.
    void statusText()
    {
        const QDate today = QDate::currentDate();
        // Inserts a register row for the account with a cheque date, an amount issued and an
        // amount received.
        auto addRow = [this](const QDate &d, double amt, double amtRec) {
            QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                               {QStringLiteral("cdate"), d.toString(Qt::ISODate)},
                                                               {QStringLiteral("amt"), amt},
                                                               {QStringLiteral("amtRec"), amtRec}}).ok);
        };
        // 100 issued today, 40 issued three days ago, and 2000 received five days ago.
        addRow(today, 100, 0);
        addRow(today.addDays(-3), 40, 0);
        addRow(today.addDays(-5), 0, 2000);
        frmFoil *foil = frmFoil::existing();
        QVERIFY(foil);
        // The date in the totals line uses the system locale's short format.
        const QString prefix = QStringLiteral("Total Amount On ") + QLocale::system().toString(today, QLocale::ShortFormat) + u' ';
        typeAmount(QStringLiteral("1,500.00"));
        // Today's 100 plus the 1500 being typed gives 1600.00; the 40 from three days ago is left
        // out. Typing alone updates the line, without Words.
        QCOMPARE(control<QLabel>(foil, "lblTot")->text(), prefix + QStringLiteral("1600.00"));
        // Label8 repeats the foil's totals line word for word.
        QCOMPARE(control<QLabel>(w, "Label8")->text(), control<QLabel>(foil, "lblTot")->text());
        pressWords();
        QCOMPARE(control<QLabel>(foil, "lblTot")->text(), prefix + QStringLiteral("1600.00"));

        // The balance setting, taken up by the Form_Activate call that follows.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("balance"), QStringLiteral("1"));
        ChequeScreenProbe::Form_Activate(w);
        typeAmount(QStringLiteral("500"));
        // 2000 received less 100 and 40 issued less the 500 typed gives 1360.00.
        QCOMPARE(control<QLabel>(foil, "lblTot")->text(), prefix + QStringLiteral("1360.00"));
    }

    // The totals line is the shown account's day: choosing another account
    // and coming back shows each one's own figure, not the last one reckoned.
    void totalsFollowTheAccountShown()
    {
        const int other = addAccount(company, QStringLiteral("ZZ-2"), QStringLiteral("Zulu"), QStringLiteral("2"));
        addLayout(other);
        addOptions(other, {{QStringLiteral("symbol"), QStringLiteral("#")}});
        const QDate today = QDate::currentDate();
        // 100 for init's account and 7 for the new one, both dated today.
        for (const auto &[key, amt] : {std::pair{account, 100}, std::pair{other, 7}})
            QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), key},
                                                               {QStringLiteral("cdate"), today.toString(Qt::ISODate)},
                                                               {QStringLiteral("amt"), amt},
                                                               {QStringLiteral("amtRec"), 0}})
                            .ok);
        // Rebuilds the menu so it lists the new account.
        w->admenu();
        // Finds the menu entry by account label, searching from 2; -1 if none matches.
        const auto menuIndex = [this](const QString &label) {
            for (int i = 2; i <= w->menu()->banknameCount(); ++i)
                if (w->menu()->bankname(i) && ChequeMenu::AccountLabel(w->menu()->bankname(i)) == label)
                    return i;
            return -1;
        };
        const QString prefix = QStringLiteral("Total Amount On ") + QLocale::system().toString(today, QLocale::ShortFormat) + u' ';
        auto *totals = control<QLabel>(frmFoil::existing(), "lblTot");
        // ZZ-2, then NBD-1001, then ZZ-2 again, so a stale total from the previous account would
        // show on the third step.
        for (const auto &[label, figure] : {std::pair{"ZZ-2", "7.00"}, std::pair{"NBD-1001", "100.00"}, std::pair{"ZZ-2", "7.00"}}) {
            const int index = menuIndex(QString::fromLatin1(label));
            QVERIFY2(index > 0, label);
            w->SelectAccountByMenuIndex(index);
            QCOMPARE(w->Label6()->text(), QString::fromLatin1(label));
            // Each account's total is formatted with two decimals after the date.
            QCOMPARE(totals->text(), prefix + QString::fromLatin1(figure));
        }
    }

    // `printed` carries what `shown` shows: texts, places and fonts, and on
    // paper on every feed the same words in the same places and fonts.
    static void sameAsShown(const char *road, const ComposedCheque &p, const ComposedCheque &own)
    {
        const QString roadName = QString::fromLatin1(road) + QStringLiteral(": ");
        // Pairs each named field of the two cheques, so a failure names the print road and the
        // field.
        const QList<std::pair<const char *, std::pair<const ChequeField *, const ChequeField *>>> fields{
            {"payee", {&p.payee, &own.payee}},           {"payee line 2", {&p.payeeLine2, &own.payeeLine2}},
            {"words", {&p.wordsLine1, &own.wordsLine1}}, {"words line 2", {&p.wordsLine2, &own.wordsLine2}},
            {"amount", {&p.amount, &own.amount}},        {"reference", {&p.reference, &own.reference}},
            {"date", {&p.date, &own.date}}};
        for (const auto &[name, pair] : fields) {
            const auto &[a, b] = pair;
            const QString where = roadName + QLatin1String(name);
            QVERIFY2(a->text == b->text, qPrintable(QStringLiteral("%1: \"%2\" / \"%3\"").arg(where, a->text, b->text)));
            QVERIFY2(a->rect == b->rect, qPrintable(where));
            QVERIFY2(a->font.name == b->font.name && a->font.size == b->font.size && a->font.bold == b->font.bold
                         && a->font.italic == b->font.italic,
                     qPrintable(where));
            QVERIFY2(a->alignment == b->alignment, qPrintable(where));
        }
        // The values that go into the register must also agree, not only the printed texts.
        QVERIFY2(p.payeeForRecord == own.payeeForRecord, road);
        QVERIFY2(p.chequeDate == own.chequeDate, road);
        QVERIFY2(p.chequeNumber == own.chequeNumber, road);
        // Every paper feed the placement accepts by name, each given as text to PaperFeedFromText.
        for (const QString feed : {"Portrait", "Landscape Center", "Landscape", "Vista Landscape", "Ex-Landscape Center",
                                   "Ex-Landscape"}) {
            // A letter page of 8.5 by 11 inches in twips, swapped for landscape feeds.
            const QSizeF page = FeedOrientation(PaperFeedFromText(feed)) == QPageLayout::Portrait ? QSizeF(12240, 15840)
                                                                                                 : QSizeF(15840, 12240);
            for (const bool reference : {false, true}) {
                // Both cheques are placed with the same feed, page and reference choice.
                const ChequePlacement a = PlaceCheque(p, feed, page, reference);
                const ChequePlacement b = PlaceCheque(own, feed, page, reference);
                QVERIFY2(a.items.size() == b.items.size(), road);
                for (qsizetype i = 0; i < a.items.size(); ++i) {
                    const PlacedItem &x = a.items[i], &y = b.items[i];
                    const QString where = roadName + feed + u' ' + x.name;
                    QVERIFY2(x.name == y.name && x.text == y.text && x.rect == y.rect && x.boxed == y.boxed
                                 && x.alignment == y.alignment,
                             qPrintable(where));
                    QVERIFY2(x.font.name == y.font.name && x.font.size == y.font.size && x.font.bold == y.font.bold
                                 && x.font.italic == y.font.italic,
                             qPrintable(where));
                    // Pictures are compared by size only.
                    QVERIFY2(x.picture.size() == y.picture.size(), qPrintable(where));
                }
            }
        }
    }

    // A cheque another window prints through the screen is composed as the
    // user's own cheque of the same values would be by Words and Print:
    // payee lines, words, figures, padding, reference and date alike.
    void printedThroughTheScreenAsComposedOnIt_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reference");
        const QString longPayee = QStringLiteral("The Northern Star Shipping and Trading Company of Alexandria");
        QTest::newRow("plain") << "" << "Harbour Supplies" << "1234.5" << "R-77";
        QTest::newRow("payee on two lines") << "two lines" << longPayee << "10" << "";
        QTest::newRow("words on two lines") << "narrow words" << "Acme" << "987654321.12" << "";
        QTest::newRow("decimal point") << "point" << "Acme" << "1234.5" << "";
        QTest::newRow("payee moved right") << "move right" << "Alpha" << "12" << "";
        QTest::newRow("Arabic words") << "Arabic" << "Alpha" << "12" << "";
        // A reference with CR LF, a no-break space and a lone CR, all of which must compose alike
        // on both roads.
        QTest::newRow("reference lines") << "" << "Acme" << "5" << QStringLiteral("A\r\nB\u00a0C\rD");
        QTest::newRow("font and style of the options") << "fonts" << "Harbour Supplies" << "1234.5" << "R-9";
        QTest::newRow("words in capitals, Indian mode") << "capitals" << "Acme" << "1234567.25" << "";
        QTest::newRow("layout without font sizes") << "no sizes" << "Harbour Supplies" << "1234.5" << "R-9";
    }

    // Applies the row's setup, prints a cheque through PrintStoredCheque while the screen holds
    // other values, and checks the screen was left untouched. It then composes the same values on
    // the screen with Words and changeAlign, and compares both print roads with what the screen
    // shows.
    void printedThroughTheScreenAsComposedOnIt()
    {
        QFETCH(QString, setup);
        QFETCH(QString, payee);
        QFETCH(QString, amount);
        QFETCH(QString, reference);
        if (setup == QLatin1String("two lines")) {
            openWithTwoLinePayee();
        } else if (setup == QLatin1String("narrow words")) {
            closeScreens();
            QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"), {{QStringLiteral("wordsWidth"), 4500}},
                               QStringLiteral("AccAutokey = ?"), {account}).ok);
            w = openScreen();
        } else if (setup == QLatin1String("point")) {
            setOptions({{QStringLiteral("amountAlign"), QStringLiteral("Right")}, {QStringLiteral("block"), QStringLiteral("0")}});
        } else if (setup == QLatin1String("move right")) {
            // chkArab on the foil window is the Move Payee Right box, as fillBeforePrinting shows.
            control<QCheckBox>(frmFoil::existing(), "chkArab")->setChecked(true);
        } else if (setup == QLatin1String("Arabic")) {
            WordsLanguage = QStringLiteral("Arabic");
        } else if (setup == QLatin1String("fonts")) {
            setOptions({{QStringLiteral("fontName"), QStringLiteral("Times New Roman")},
                        {QStringLiteral("fontStyle"), QStringLiteral("Bold Italic")}});
        } else if (setup == QLatin1String("no sizes")) {
            closeScreens();
            QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"),
                               {{QStringLiteral("fontDate"), QVariant()}, {QStringLiteral("fontPay"), QVariant()},
                                {QStringLiteral("fontfigurs"), QVariant()}, {QStringLiteral("fontAmount"), QVariant()},
                                {QStringLiteral("fontRef"), QVariant()}},
                               QStringLiteral("AccAutokey = ?"), {account})
                        .ok);
            w = openScreen();
        } else if (setup == QLatin1String("capitals")) {
            // Capitals are enabled, and the Form_Activate call that follows takes them up before
            // the Indian words mode is set.
            WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("caps"), 1);
            ChequeScreenProbe::Form_Activate(w);
            setOptions({{QStringLiteral("lng"), QStringLiteral("A")}});
        }
        // What the user types on the screen is no channel of another window's print.
        w->Combo1()->setEditText(QStringLiteral("Typed By Hand"));
        w->Text1()->setText(QStringLiteral("55"));
        messages->defaultAnswer.button = QMessageBox::No;
        // The feed setting is stored under the key spelled "Orintation".
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        QTemporaryDir out;
        QStringList copies;
        // Sets printing into the temporary folder, with the output files collected in `copies`.
        PrintIntoFolder(out.path(), &copies);
        const QDate date(2027, 3, 5);

        ChequeToPrint through;
        through.accountKey = account;
        through.payee = payee;
        through.date = date;
        through.amount = amount;
        through.reference = reference;
        through.chequeNumber = QStringLiteral("000321");
        // Prints the stored cheque as a batch job; the job's composed cheque is kept for the
        // comparison.
        const StoredPrint printed = PrintStoredCheque(StoredPrintKind::Batch, through);
        // The print target hook is emptied right after the print.
        SetPrintTargetHook({});
        QCOMPARE(printed.result, StoredPrintResult::Printed);
        QVERIFY(printed.job);
        const ComposedCheque &p = printed.job->cheque;
        // Exactly one output was produced.
        QCOMPARE(copies.size(), 1);
        // The screen is left as it was: nothing of the printed cheque reached it.
        QCOMPARE(w->Combo1()->currentText(), QStringLiteral("Typed By Hand"));
        QCOMPARE(w->Text1()->text(), QStringLiteral("55"));

        // The same values entered on the screen, so Words and changeAlign compose what the other
        // window printed.
        w->Combo1()->setEditText(payee);
        w->dt()->setDate(date);
        w->Text3()->setPlainText(reference);
        typeAmount(amount);
        pressWords();
        ChequeScreenProbe::changeAlign(w); // as Print does
        // The number is set directly so both cheques carry 000321.
        w->txtCno()->setText(QStringLiteral("000321"));
        // The cheque as the screen shows it; the screen's own Print and the
        // other window's print both compose the same, item by item.
        const ComposedCheque shown = ChequeScreenProbe::ShownCheque(w);
        const ComposedCheque own = ChequeScreenProbe::BuildComposedCheque(w);
        // Reset after composing, because the Arabic setup changed this global.
        WordsLanguage = QStringLiteral("English");
        QVERIFY(!p.wordsLine1.text.isEmpty());
        QCOMPARE(p.payeeForRecord, payee);
        for (const auto &[road, printedCheque] :
             {std::pair<const char *, const ComposedCheque *>{"other window", &p}, {"screen's Print", &own}})
            sameAsShown(road, *printedCheque, shown);
        // Capitals off again after the comparisons.
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("caps"), 0);
        // For the two-line setups, the printed cheque must really use its second line, so those
        // cases are not passing on one line.
        if (setup == QLatin1String("two lines") || setup == QLatin1String("narrow words"))
            QVERIFY(!(setup == QLatin1String("two lines") ? p.payeeLine2 : p.wordsLine2).text.trimmed().isEmpty());
    }

    // What changeAlign, which runs before printing, adds to the payee and the words, and that
    // running it twice adds nothing more.
    void fillBeforePrinting()
    {
        // Move Payee Right: blanks before the payee until it ends 600 twips short of the box.
        control<QCheckBox>(frmFoil::existing(), "chkArab")->setChecked(true);
        w->Combo1()->setEditText(QStringLiteral("Alpha"));
        ChequeScreenProbe::changeAlign(w);
        const QString moved = w->Combo1()->currentText();
        // The payee now ends the moved text, with blanks before it and nothing else.
        QVERIFY(moved.endsWith(QStringLiteral(" Alpha")));
        QCOMPARE(moved.trimmed(), QStringLiteral("Alpha"));
        const double box = twipsWide(w->Combo1());
        // The blanks take the payee to within 600 twips of the box width; one character fewer
        // falls short of that margin.
        QVERIFY(textTwips(w->Combo1(), moved) + 600 >= box);
        QVERIFY(textTwips(w->Combo1(), moved.mid(1)) + 600 < box);
        ChequeScreenProbe::changeAlign(w); // a second Print adds nothing
        QCOMPARE(w->Combo1()->currentText(), moved);
        // Move Payee Right is switched off again, so only the words fill is checked next.
        control<QCheckBox>(frmFoil::existing(), "chkArab")->setChecked(false);

        // Arabic words: asterisks before each non-empty words line; an empty one stays empty.
        WordsLanguage = QStringLiteral("Arabic");
        typeAmount(QStringLiteral("12"));
        pressWords();
        const QString words = control<QLineEdit>(w, "Text2")->text();
        ChequeScreenProbe::changeAlign(w);
        const QString filled = control<QLineEdit>(w, "Text2")->text();
        // The fill only adds characters in front; the words themselves stay at the end.
        QVERIFY(filled.endsWith(words) && filled.size() > words.size());
        // All the added characters are asterisks.
        QCOMPARE(QString(filled.left(filled.size() - words.size())), QString(filled.size() - words.size(), u'*'));
        // The asterisks reach to within 400 twips of the words box width.
        QVERIFY(textTwips(control<QLineEdit>(w, "Text2"), filled) + 400 >= twipsWide(control<QLineEdit>(w, "Text2")));
        // The empty second words line gets no asterisks.
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), QString());
        ChequeScreenProbe::changeAlign(w);
        // A second changeAlign leaves the filled line as it is.
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), filled);
    }

    // Enter in the date box moves to the amount box. A date 250 days ahead is accepted silently,
    // 251 days ahead raises a warning, and yesterday asks for confirmation as a past date.
    void dateWarnings()
    {
        w->dt()->setFocus();
        QTest::keyClick(w->dt(), Qt::Key_Return); // Enter moves on to the amount
        QCOMPARE(QApplication::focusWidget(), w->Text1());
        w->dt()->setFocus();
        // Up to 250 days ahead no message is raised when leaving the box.
        w->dt()->setDate(QDate::currentDate().addDays(250));
        w->Text1()->setFocus();
        QVERIFY(messages->seen.isEmpty());
        w->dt()->setFocus();
        w->dt()->setDate(QDate::currentDate().addDays(251));
        // Leaving for the payee box with a date 251 days ahead: after the warning, focus is
        // expected in the amount box, not the payee box.
        w->Combo1()->setFocus();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("The entered date shows large difference with current date ")});
        QCOMPARE(QApplication::focusWidget(), w->Text1());
        messages->clear();
        w->dt()->setFocus();
        w->dt()->setDate(QDate::currentDate().addDays(-1));
        w->Text1()->setFocus();
        // A past date raises an Information message titled "Past Date" asking to confirm it.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Please confirm the given date ")});
        QCOMPARE(messages->seen.first().title, QStringLiteral("Past Date"));
        QCOMPARE(messages->seen.first().icon, QMessageBox::Information);
    }

    // The Clear menu item empties the cheque but keeps the reference; clr1, which runs after
    // printing, clears the reference too.
    void clearing()
    {
        // No to any save-payee question raised while filling.
        messages->defaultAnswer.button = QMessageBox::No;
        // Fills every field Clear touches: payee, reference, amount and words, the second payee
        // line, a date in three days, and the security tick.
        auto fill = [this] {
            w->Combo1()->setEditText(QStringLiteral("Alpha"));
            w->Text3()->setPlainText(QStringLiteral("R1"));
            typeAmount(QStringLiteral("10"));
            pressWords();
            control<QLabel>(w, "txtPay2")->setText(QStringLiteral("more"));
            w->dt()->setDate(QDate::currentDate().addDays(3));
            control<QCheckBox>(w, "chSec")->setChecked(true);
        };
        fill();
        // The menu item "ren" is Clear.
        w->menu()->item("ren")->trigger(); // Clear keeps the reference
        QCOMPARE(w->Combo1()->currentText(), QString());
        QCOMPARE(w->Text1()->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "Text2")->text(), QString());
        QCOMPARE(control<QLabel>(w, "txtPay2")->text(), QString());
        QCOMPARE(w->Text3()->toPlainText(), QStringLiteral("R1"));
        QCOMPARE(w->dt()->date(), QDate::currentDate());
        QVERIFY(!control<QCheckBox>(w, "chSec")->isChecked());
        fill();
        // clr1 also empties the second words line.
        w->clr1(); // after printing: the reference goes too
        QCOMPARE(w->Text3()->toPlainText(), QString());
        QCOMPARE(w->Combo1()->currentText(), QString());
        QCOMPARE(control<QPlainTextEdit>(w, "Text6")->toPlainText(), QString());
    }
};

// Generates main() with a QApplication, since the tests need real widgets and focus.
QTEST_MAIN(tst_ChequeCompose)
#include "tst_chequecompose.moc"
