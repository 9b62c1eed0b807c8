/*
 * Tests ApplyTheme and its helpers, which colour a window and its bottom bar from a named theme
 * and choose rules by each control's object name. ThemedForm builds one window with a control for
 * each rule plus names that differ only slightly, and records the button colour before any theme.
 * Each test builds its own ThemedForm, so no theme state carries over between tests. Tests set the
 * globals LanguageName and ThemeName only around their own checks and clear them afterwards, and
 * cleanup checks that no window outlived a test. Colours are checked through palettes, through
 * ContrastRatio and, where painting matters, through pixels grabbed from a shown window.
 */
#include "widgets/flexgrid.h"
#include "base/state.h"
#include "widgets/theme.h"
#include "widgets/window.h"
#include "widgets/pixels.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// A window with a control for each naming rule, and a few that match none.
struct ThemedForm
{
    // The window under test; it is the parent of every control made by add, so all of them are
    // destroyed with the struct.
    QWidget form;
    // Stands for the bottom bar that ApplyTheme fills with the accent; it covers the form's last
    // 40 pixel rows, so grabbed pixels at y 295 fall inside it.
    QWidget *bar;
    // Every control keyed by object name, which is what ApplyTheme's rules go by; looking up a
    // name that was never added gives a null pointer.
    QHash<QString, QWidget *> c;
    // Created with 4 rows whose heights are set below the theme's minimum, so the theme tests can
    // see them raised.
    FlexGrid *grid;
    // The button colour before any theme, read from a control whose name matches no rule, so it
    // shows that untouched buttons keep their own colour.
    QColor designedButton;

    // The window name selects per-window rules, such as the accent on frmMain's Label17 and the
    // white background of frmPrevew.
    explicit ThemedForm(const QString &name = QStringLiteral("frmTest"))
    {
        form.setObjectName(name);
        form.resize(400, 300);
        bar = add<QWidget>("Picture1");
        bar->setGeometry(0, 260, 400, 40);
        add<QPushButton>("Command1");
        add<QPushButton>("Cmmand5");
        add<QPushButton>("command2");
        add<QGroupBox>("Frame1");
        add<QTabWidget>("FrameTab1");
        add<QLabel>("label17");
        add<QFrame>("Label17");
        add<QFrame>("Shape1");
        add<QCheckBox>("Check1");
        add<QCheckBox>("check2");
        add<QCheckBox>("chSec");
        add<QRadioButton>("Option1");
        add<QLabel>("Label1");
        add<QLabel>("Label6");
        add<QDateEdit>("dt");
        grid = add<FlexGrid>("FG");
        grid->setCols(2);
        grid->setRows(4);
        // Rows are 8 pixels high with a minimum of 5, which is shorter than the theme's minimum.
        grid->verticalHeader()->setMinimumSectionSize(5);
        grid->verticalHeader()->setDefaultSectionSize(8);
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->verticalHeader()->resizeSection(r, 8);
        // Read after all controls exist but before any ApplyTheme call, so it is the style's own
        // button colour.
        designedButton = c.value(QStringLiteral("Cmmand5"))->palette().color(QPalette::Button);
    }
    // Creates a child of the form, names it and stores it under that name in c; adding the same
    // name again would replace the earlier entry.
    template <typename T>
    T *add(const char *name)
    {
        auto *w = new T(&form);
        w->setObjectName(QString::fromLatin1(name));
        c.insert(w->objectName(), w);
        return w;
    }
    // Reads one role from the named control's own palette; the name must have been added, or the
    // lookup returns null.
    QColor colour(const char *name, QPalette::ColorRole role) const
    {
        return c.value(QString::fromLatin1(name))->palette().color(role);
    }
};
} // namespace

class tst_Theme : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, and the forms live on the stack, so any window still open at
    // this point outlived its test.
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void colourPairs_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("accent");
        // Each row pairs a theme name with the window background and with the accent used for
        // buttons and the bottom bar.
        QTest::newRow("Olive") << "Olive" << QColor(228, 251, 198) << QColor(84, 140, 9);
        QTest::newRow("Blue") << "Blue" << QColor(222, 220, 241) << QColor(111, 104, 193);
        QTest::newRow("Dark") << "Dark" << QColor(224, 224, 224) << QColor(100, 100, 100);
        QTest::newRow("Classic") << "Classic" << QColor(255, 255, 255) << QColor(0, 0, 0);
        QTest::newRow("Brown") << "Brown" << QColor(208, 192, 176) << QColor(86, 30, 20);
        QTest::newRow("Sky") << "Sky" << QColor(191, 235, 255) << QColor(36, 146, 255);
        // An empty, unknown or differently cased name all fall back to the same default pair, so
        // theme names must match exactly.
        QTest::newRow("empty") << "" << QColor(244, 185, 159) << QColor(182, 69, 20);
        QTest::newRow("unknown") << "Purple" << QColor(244, 185, 159) << QColor(182, 69, 20);
        QTest::newRow("lower-case olive") << "olive" << QColor(244, 185, 159) << QColor(182, 69, 20);
    }

    void colourPairs()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, background);
        QFETCH(QColor, accent);
        ThemedForm f;
        ApplyTheme(&f.form, f.bar, theme);
        QCOMPARE(f.form.palette().color(QPalette::Window), background);
        QCOMPARE(f.colour("Command1", QPalette::Button), accent);
        QCOMPARE(f.bar->palette().color(QPalette::Window), accent);
    }

    void rulesByControlName()
    {
        ThemedForm f;
        ApplyTheme(&f.form, f.bar, QStringLiteral("Sky"));
        const QColor background(191, 235, 255), accent(36, 146, 255);
        QCOMPARE(f.colour("Frame1", QPalette::Window), background);
        QCOMPARE(f.colour("FrameTab1", QPalette::Window), background);
        // label17 takes the accent on every window; its capitalised twin Label17 is covered by the
        // cheque-screen test.
        QCOMPARE(f.colour("label17", QPalette::Window), accent);
        // For Shape1 the accent is carried by WindowText, not by Window.
        QCOMPARE(f.colour("Shape1", QPalette::WindowText), accent);
        QCOMPARE(f.colour("Check1", QPalette::Window), background);
        // The security box chSec is the only check box given the accent; Check1 and Option1 take
        // the background.
        QCOMPARE(f.colour("chSec", QPalette::Window), accent);
        QCOMPARE(f.colour("Option1", QPalette::Window), background);
        // Names are compared with case: these match no rule.
        QCOMPARE(f.colour("Cmmand5", QPalette::Button), f.designedButton);
        QCOMPARE(f.colour("command2", QPalette::Button), f.designedButton);
        QVERIFY(!f.c.value(QStringLiteral("check2"))->autoFillBackground());
        // The grid: accent headings with background text, accent selection
        // with text that reads on it (black on this light accent).
        QHeaderView *header = f.grid->horizontalHeader();
        QCOMPARE(header->palette().color(QPalette::Button), accent);
        QCOMPARE(header->palette().color(QPalette::ButtonText), background);
        QCOMPARE(f.grid->palette().color(QPalette::Highlight), accent);
        QCOMPARE(f.grid->palette().color(QPalette::HighlightedText), QColor(Qt::black));
    }

    // The rule for label17 is the cheque screen's bottom bar, which is named
    // Label17 there; elsewhere Label17 is an ordinary label (the preview's date).
    void bottomBarOfTheChequeScreen_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("accent");
        // Only on frmMain does Label17 get the accent fill; the lower-case label17 gets the accent
        // on every window, as the last check shows.
        QTest::newRow("cheque screen") << "frmMain" << true;
        QTest::newRow("preview") << "frmPrevew" << false;
        QTest::newRow("other window") << "frmTest" << false;
    }
    void bottomBarOfTheChequeScreen()
    {
        QFETCH(QString, form);
        QFETCH(bool, accent);
        ThemedForm f(form);
        ApplyTheme(&f.form, f.bar, QStringLiteral("Brown"));
        QWidget *bar = f.c.value(QStringLiteral("Label17"));
        QCOMPARE(bar->autoFillBackground(), accent);
        if (accent)
            QCOMPARE(bar->palette().color(QPalette::Window), QColor(86, 30, 20));
        QCOMPARE(f.colour("label17", QPalette::Window), QColor(86, 30, 20));
    }

    void contrastRatio()
    {
        // Black on white gives the largest ratio, 21, in either order, and a colour against itself
        // gives 1.
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(ContrastRatio(QColor(84, 140, 9), QColor(84, 140, 9)), 1.0);
        // The olive accent on white reaches only 4.09, and grey 119 on white 4.48, just under the
        // 4.5 that the readability test requires; the tolerance of one hundredth absorbs rounding.
        QVERIFY(qAbs(ContrastRatio(QColor(84, 140, 9), Qt::white) - 4.09) < 0.01);
        QVERIFY(qAbs(ContrastRatio(QColor(119, 119, 119), Qt::white) - 4.48) < 0.01);
    }

    // Every theme leaves text readable on what it colours: buttons on the
    // accent, frames and boxes on the background, the security box on the accent.
    void textReadableInEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        // Rows come from ThemeNames, so a new theme is checked without editing this table, and
        // Purple covers the fallback colours.
        for (const QString &name : ThemeNames())
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("any other name") << "Purple";
    }
    void textReadableInEveryTheme()
    {
        QFETCH(QString, theme);
        ThemedForm f;
        ApplyTheme(&f.form, f.bar, theme);
        // 4.5 is the lowest ratio accepted; the failure message names the control and the ratio it
        // got.
        auto readable = [&](const char *name, QPalette::ColorRole text, QPalette::ColorRole back) {
            const double ratio = ContrastRatio(f.colour(name, text), f.colour(name, back));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(ratio)));
        };
        readable("Command1", QPalette::ButtonText, QPalette::Button);
        for (const char *name : {"Frame1", "Check1", "chSec", "Option1", "label17"})
            readable(name, QPalette::WindowText, QPalette::Window);
        readable("FG", QPalette::HighlightedText, QPalette::Highlight);
        // A button given the background, as a dialog does on activation.
        auto *button = qobject_cast<QPushButton *>(f.c.value(QStringLiteral("Command1")));
        // After SetBackColour puts the background colour on the button, its text must still be
        // readable, so SetBackColour must adjust the text colour to the new background as well.
        SetBackColour(button, ThemeColoursFor(theme).background);
        QCOMPARE(button->palette().color(QPalette::Button), ThemeColoursFor(theme).background);
        readable("Command1", QPalette::ButtonText, QPalette::Button);
    }

    void gridLookDoesNotDependOnLanguage()
    {
        // Both languages must give the same grid: bold MS Sans Serif and no row lower than 320
        // twips converted to pixels for this screen.
        for (const QString &language : {QStringLiteral("English"), QStringLiteral("Russian")}) {
            LanguageName = language;
            ThemedForm f;
            ApplyTheme(&f.form, f.bar, QStringLiteral("Olive"));
            QCOMPARE(f.grid->font().family(), QStringLiteral("MS Sans Serif"));
            QVERIFY(f.grid->font().bold());
            const int minimum = TwipsToPixelsY(320, f.grid);
            QCOMPARE(f.grid->verticalHeader()->minimumSectionSize(), minimum);
            for (int r = 0; r < f.grid->rowCount(); ++r)
                QVERIFY(f.grid->rowHeight(r) >= minimum);
        }
        // LanguageName is a global, and clearing it keeps later tests on the default language.
        LanguageName.clear();
    }

    // Row heights after the theme, each given as its distance from the
    // theme's minimum: shorter rows come up to it, and a default already
    // tall enough keeps every row as it was.
    void rowHeightsAfterTheme_data()
    {
        QTest::addColumn<int>("defaultSize");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("hiddenRow"); // -1: none
        QTest::addColumn<QList<int>>("expected");
        // With a default shorter than the minimum, every row ends at the minimum, even one 9
        // pixels taller.
        QTest::newRow("short default") << -5 << QList<int>{-5, -5, -5, -5} << -1 << QList<int>{0, 0, 0, 0};
        QTest::newRow("short default, a taller row") << -5 << QList<int>{-5, 9, -5, -5} << -1 << QList<int>{0, 0, 0, 0};
        // A row hidden while the theme is applied is still raised, so it has the right height when
        // shown again.
        QTest::newRow("short default, a hidden row") << -5 << QList<int>{-5, -5, -5, -5} << 2 << QList<int>{0, 0, 0, 0};
        // With a default already tall enough, rows keep their height unless they are short: {4,
        // -3, 9, 4} becomes {4, 0, 9, 4}.
        QTest::newRow("tall default") << 4 << QList<int>{4, 4, 4, 4} << -1 << QList<int>{4, 4, 4, 4};
        QTest::newRow("tall default, a short and a taller row")
            << 4 << QList<int>{4, -3, 9, 4} << -1 << QList<int>{4, 0, 9, 4};
        QTest::newRow("tall default, a hidden short row") << 4 << QList<int>{4, 4, 4, -3} << 3 << QList<int>{4, 4, 4, 0};
    }

    void rowHeightsAfterTheme()
    {
        QFETCH(int, defaultSize);
        QFETCH(QList<int>, sizes);
        QFETCH(int, hiddenRow);
        QFETCH(QList<int>, expected);
        ThemedForm f;
        // Fixed rows are added on top, so the view's rowCount equals the number of sizes, as the
        // next line confirms.
        f.grid->setRows(f.grid->fixedRows() + int(sizes.size()));
        QCOMPARE(f.grid->rowCount(), sizes.size());
        const int minimum = TwipsToPixelsY(320, f.grid);
        QHeaderView *rows = f.grid->verticalHeader();
        // Lowering the header's minimum to 10 pixels below the theme's lets rows start below the
        // theme's minimum.
        rows->setMinimumSectionSize(minimum - 10);
        rows->setDefaultSectionSize(minimum + defaultSize);
        for (int r = 0; r < sizes.size(); ++r)
            rows->resizeSection(r, minimum + sizes[r]);
        if (hiddenRow >= 0)
            f.grid->setRowHidden(hiddenRow, true);
        // The hidden row is shown again only after the theme, so the check sees what the theme did
        // to it while it was hidden.
        ApplyTheme(&f.form, f.bar, QStringLiteral("Olive"));
        if (hiddenRow >= 0)
            f.grid->setRowHidden(hiddenRow, false);
        for (int r = 0; r < sizes.size(); ++r)
            QCOMPARE(f.grid->rowHeight(r) - minimum, expected[r]);
        // Applying it again changes nothing.
        ApplyTheme(&f.form, f.bar, QStringLiteral("Blue"));
        for (int r = 0; r < sizes.size(); ++r)
            QCOMPARE(f.grid->rowHeight(r) - minimum, expected[r]);
    }

    void languageFontForLabelsFramesAndDates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("switches");
        // French and German switch as well; Spanish and English keep the designed font, and
        // lower-case russian matches no language.
        QTest::newRow("Russian") << "Russian" << true;
        QTest::newRow("Arabic") << "Arabic" << true;
        QTest::newRow("French") << "French" << true;
        QTest::newRow("German") << "German" << true;
        QTest::newRow("English") << "English" << false;
        QTest::newRow("Spanish") << "Spanish" << false;
        QTest::newRow("russian") << "russian" << false;
    }

    void languageFontForLabelsFramesAndDates()
    {
        QFETCH(QString, language);
        QFETCH(bool, switches);
        LanguageName = language;
        ThemedForm f;
        for (const char *name : {"Label1", "Frame1", "dt", "Command1"}) {
            // A font the theme never chooses, so any switch is visible, and size 11 shows that the
            // point size survives the switch.
            QFont designed(QStringLiteral("Courier New"), 11);
            f.c.value(QString::fromLatin1(name))->setFont(designed);
        }
        ApplyTheme(&f.form, f.bar, QStringLiteral("Olive"));
        const QString expected = switches ? QStringLiteral("MS Sans Serif") : QStringLiteral("Courier New");
        for (const char *name : {"Label1", "Frame1", "dt"}) {
            QCOMPARE(f.c.value(QString::fromLatin1(name))->font().family(), expected);
            QCOMPARE(f.c.value(QString::fromLatin1(name))->font().pointSize(), 11);
        }
        // Buttons keep their font whatever the language.
        QCOMPARE(f.c.value(QStringLiteral("Command1"))->font().family(), QStringLiteral("Courier New"));
        LanguageName.clear();
    }

    void previewStaysWhite()
    {
        // frmPrevew keeps a white window under any theme, while its labels still take the accent
        // and its bar is not filled.
        ThemedForm f(QStringLiteral("frmPrevew"));
        ApplyTheme(&f.form, f.bar, QStringLiteral("Brown"));
        QCOMPARE(f.form.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(f.colour("Label6", QPalette::Window), QColor(86, 30, 20));
        QVERIFY(!f.bar->autoFillBackground());
    }

    // A new theme goes onto every window that took one, each with its own
    // bottom bar; a window that never took a theme keeps its colours.
    void newThemeOnOpenWindows()
    {
        // ApplyTheme is never called on plain, so ApplyThemeToOpenWindows must leave its window
        // colour as it was read before the call.
        ThemedForm themed, plain(QStringLiteral("frmSplash"));
        ApplyTheme(&themed.form, themed.bar, QStringLiteral("Olive"));
        const QColor plainBack = plain.form.palette().color(QPalette::Window);
        ApplyThemeToOpenWindows(QStringLiteral("Sky"));
        const ThemeColours sky = ThemeColoursFor(QStringLiteral("Sky"));
        QCOMPARE(themed.form.palette().color(QPalette::Window), sky.background);
        QCOMPARE(themed.bar->palette().color(QPalette::Window), sky.accent);
        QCOMPARE(themed.colour("Command1", QPalette::Button), sky.accent);
        QCOMPARE(plain.form.palette().color(QPalette::Window), plainBack);
    }

    // A disabled button reads as off in every theme: painted greyer than
    // the same button enabled, its text still readable and dimmer.
    void disabledButtonsLookDisabled_data() { textReadableInEveryTheme_data(); }
    void disabledButtonsLookDisabled()
    {
        QFETCH(QString, theme);
        ThemedForm f;
        ApplyTheme(&f.form, f.bar, theme);
        auto *button = qobject_cast<QPushButton *>(f.c.value(QStringLiteral("Command1")));
        button->setText(QStringLiteral("Select"));
        // With a fixed size, the sampled pixel (6, 16) lies at mid-height near the left edge,
        // inside the fill and away from the centred text.
        button->setGeometry(10, 10, 120, 32);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        const QPalette p = button->palette();
        const QColor back = p.color(QPalette::Disabled, QPalette::Button);
        const QColor text = p.color(QPalette::Disabled, QPalette::ButtonText);
        // Disabled text must reach kDisabledTextContrast against the disabled button colour and
        // must also differ from the active text colour.
        QVERIFY2(ContrastRatio(text, back) >= kDisabledTextContrast, qPrintable(QString::number(ContrastRatio(text, back))));
        QVERIFY(text != p.color(QPalette::Active, QPalette::ButtonText));

        const QColor enabledFill = button->grab().toImage().pixelColor(6, 16);
        button->setEnabled(false);
        const QColor disabledFill = button->grab().toImage().pixelColor(6, 16);
        QVERIFY2(enabledFill != disabledFill, qPrintable(enabledFill.name()));
        // Greyer: at most half the colour, or (grey themes) a visibly other shade.
        const QString both = enabledFill.name() + QLatin1Char('/') + disabledFill.name();
        // A saturation of 30 separates coloured fills from grey ones: a fill of saturation 200
        // must drop to 100 or less. Below 30 halving shows little, so a contrast of 1.2 between
        // the two fills is required instead.
        if (enabledFill.hsvSaturation() >= 30)
            QVERIFY2(disabledFill.hsvSaturation() * 2 <= enabledFill.hsvSaturation(), qPrintable(both));
        else
            QVERIFY2(ContrastRatio(enabledFill, disabledFill) > 1.2, qPrintable(both));
    }

    void paintsWhatItSets()
    {
        ThemedForm f;
        // PrepareForm is given no theme name, so Sky comes from the global ThemeName, which is
        // cleared at the end.
        ThemeName = QStringLiteral("Sky");
        PrepareForm(&f.form, LoadStep::Theme, f.bar);
        f.c.value(QStringLiteral("chSec"))->setGeometry(200, 100, 150, 24);
        f.c.value(QStringLiteral("Check1"))->setGeometry(200, 140, 150, 24);
        // Raised so that no sibling drawn later covers the pixels sampled from the two check
        // boxes.
        f.c.value(QStringLiteral("chSec"))->raise();
        f.c.value(QStringLiteral("Check1"))->raise();
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        const QImage shot = f.form.grab().toImage();
        // The top-right corner shows the window background, and y 295 lies inside the bar's last
        // 40 rows and shows the accent.
        QCOMPARE(QColor(shot.pixel(395, 5)), QColor(191, 235, 255));
        QCOMPARE(QColor(shot.pixel(395, 295)), QColor(36, 146, 255));
        // Check boxes paint their own background: the security box in the accent.
        QCOMPARE(QColor(shot.pixel(345, 110)), QColor(36, 146, 255));
        QCOMPARE(QColor(shot.pixel(345, 150)), QColor(191, 235, 255));
        ThemeName.clear();
    }

    void systemFollowsTheDesktop()
    {
        // The application palette is saved so it can be restored at the end, because changing it
        // affects every later test.
        const QPalette saved = QApplication::palette();
        ThemedForm f;
        // System takes the window colour from the desktop palette and the button colour from its
        // Highlight.
        ApplyTheme(&f.form, f.bar, QStringLiteral("System"));
        QCOMPARE(f.form.palette().color(QPalette::Window), saved.color(QPalette::Active, QPalette::Window));
        QCOMPARE(f.colour("Command1", QPalette::Button), saved.color(QPalette::Active, QPalette::Highlight));

        // A dark desktop gives white text; a light one afterwards dark text again.
        QPalette dark = saved;
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        // ApplyTheme is not called again: the form follows the new application palette on its own,
        // and text turns white on this dark window.
        QApplication::setPalette(dark);
        QCOMPARE(f.form.palette().color(QPalette::Window), QColor(40, 40, 40));
        QCOMPARE(f.colour("Frame1", QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(f.form.palette().color(QPalette::WindowText), QColor(Qt::white));

        QPalette changed = saved;
        changed.setColor(QPalette::Highlight, QColor(10, 120, 30));
        changed.setColor(QPalette::Window, QColor(250, 240, 230));
        QApplication::setPalette(changed);
        QCOMPARE(f.colour("Command1", QPalette::Button), QColor(10, 120, 30));
        QCOMPARE(f.form.palette().color(QPalette::Window), QColor(250, 240, 230));
        QCOMPARE(f.colour("Frame1", QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(f.form.palette().color(QPalette::WindowText), QColor(Qt::black));

        // Another theme stops the following.
        ApplyTheme(&f.form, f.bar, QStringLiteral("Olive"));
        // Olive is applied before the restore, so the restore is a palette change the form would
        // have followed; the button keeping (84, 140, 9) shows that it did not.
        QApplication::setPalette(saved);
        QCOMPARE(f.colour("Command1", QPalette::Button), QColor(84, 140, 9));
    }
};

// Creates the application object that the widget tests need and runs each slot once per data row.
QTEST_MAIN(tst_Theme)
#include "tst_theme.moc"
