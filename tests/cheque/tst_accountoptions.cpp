// The account's options on the cheque screen: fonts and styles, currency
// values, decimal-point bar, logo, words style, stamp, Arabic fonts, and the
// options row a new account copies from the template.
#include "chequescreen.h"

#include "base/settings.h"
#include "base/session.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace fixture;

// Each test gets its own databases and a freshly loaded cheque screen from init, and loses both in
// cleanup.
class tst_AccountOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // able has a layout and an options row whose font is Times New Roman; plain has a layout but
    // no options row.
    int company = 0, able = 0, plain = 0;
    frmMain *w = nullptr;

    int indexOf(const QString &label)
    {
        // The search starts at menu index 2 and includes banknameCount; -1 means no entry carries
        // the label.
        for (int i = 2; i <= w->menu()->banknameCount(); ++i)
            if (w->menu()->bankname(i)->text() == label)
                return i;
        return -1;
    }
    void setOption(int account, const QString &column, const QVariant &value)
    {
        // Changes only the given account's options row, so a later choose() reads the new value
        // from the database.
        QVERIFY(UpdateRows(QStringLiteral("tblBankSettings"), {{column, value}}, QStringLiteral("AccAutokey = ?"), {account}).ok);
    }
    // Reselects by menu index, which reloads that account's options onto the screen.
    void choose(const QString &label) { w->SelectAccountByMenuIndex(indexOf(label)); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Alpha"));
        SetSession({company, 0, {}, QStringLiteral("Admin")});
        // A program-level setting, written under the same application name and section as the
        // other tests use.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
        able = addAccount(company, QStringLiteral("A-1"), QStringLiteral("Able"), QStringLiteral("1"));
        addLayout(able);
        addOptions(able, {{QStringLiteral("fontName"), QStringLiteral("Times New Roman")}});
        plain = addAccount(company, QStringLiteral("N-1"), QStringLiteral("No options"), QStringLiteral("9"));
        addLayout(plain);
        w = new frmMain;
        ChequeScreenProbe::Form_Load(w);
        w->show();
        // able is the first account added, and the freshly loaded screen shows it.
        QCOMPARE(w->Label6()->text(), QStringLiteral("A-1"));
    }

    void cleanup()
    {
        closeScreens();
        // The screen was deleted by closeScreens, so the pointer is cleared before the next init
        // replaces it.
        w = nullptr;
        // The environment is reset only after the screens that used it are gone.
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    void optionsReachScreenAndState()
    {
        // The options row's "orient" value of dd/MM/yyyy becomes the global date format.
        QCOMPARE(ChequeDateFormat, QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(ChequeScreenProbe::options(w).symbol, QStringLiteral("$"));
        QCOMPARE(w->accountOptions().currencyName, QStringLiteral("Dollars"));
        QCOMPARE(w->accountOptions().block, QStringLiteral("0"));
        QCOMPARE(ChequeScreenProbe::options(w).arabicCurrencyName, QStringLiteral("dinar"));
        QCOMPARE(ChequeScreenProbe::options(w).arabicSubunitName, QStringLiteral("fils"));
        QCOMPARE(ChequeScreenProbe::options(w).fraction, QStringLiteral("100"));
        QCOMPARE(ChequeScreenProbe::options(w).subunitName, QStringLiteral("Cents"));
        QCOMPARE(ChequeScreenProbe::options(w).wordsMode, QStringLiteral("E"));
        // Every one of these controls takes the account's font name, the label of the second payee
        // line included.
        for (QWidget *f : std::initializer_list<QWidget *>{w->Combo1(), control<QLabel>(w, "txtPay2"), w->Text3(), w->Text1(), control<QLineEdit>(w, "Text2"), control<QPlainTextEdit>(w, "Text6"), w->dt()})
            QCOMPARE(f->font().family(), QStringLiteral("Times New Roman"));
        // The window measures with the first words line's font.
        QCOMPARE(ChequeScreenProbe::FormFont(w).family(), control<QLineEdit>(w, "Text2")->font().family());
        QCOMPARE(ChequeScreenProbe::FormFont(w).pointSizeF(), control<QLineEdit>(w, "Text2")->font().pointSizeF());
        // Width grows with text, e.g. "WWWW" measures wider than "W", showing that the measuring
        // font is really applied.
        QVERIFY(ChequeScreenProbe::formTextWidth(w, QStringLiteral("WWWW")) > ChequeScreenProbe::formTextWidth(w, QStringLiteral("W")));
    }

    void fontStyleTable_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        // 0 or 1 means the window font is forced to not-bold or bold; -1 means it keeps whatever
        // boldness it had before getFontData ran.
        QTest::addColumn<int>("formBold"); // -1 unchanged
        QTest::newRow("Normal") << QStringLiteral("Normal") << false << false << 0;
        QTest::newRow("Bold") << QStringLiteral("Bold") << true << false << 1;
        QTest::newRow("Italic") << QStringLiteral("Italic") << false << true << -1;
        QTest::newRow("BoldItalic") << QStringLiteral("BoldItalic") << true << true << -1;
        // The style match is case-sensitive, so "bold" falls to the catch-all case and comes out
        // bold and italic, like BoldItalic.
        QTest::newRow("lower-case bold is other") << QStringLiteral("bold") << true << true << -1;
    }
    void fontStyleTable()
    {
        QFETCH(QString, style);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(int, formBold);
        setOption(able, QStringLiteral("fontStyle"), style);
        // Running once with the window font not bold and once bold tells an unchanged value apart
        // from one that was forced.
        for (const bool sentinel : {false, true}) {
            ChequeScreenProbe::FormFont(w).setBold(sentinel);
            w->getFontData();
            for (QWidget *f : std::initializer_list<QWidget *>{control<QLineEdit>(w, "Text2"), control<QPlainTextEdit>(w, "Text6"), w->Combo1(), w->dt()}) {
                QVERIFY2(f->font().bold() == bold, qPrintable(f->objectName()));
                QVERIFY2(f->font().italic() == italic, qPrintable(f->objectName()));
            }
            QCOMPARE(ChequeScreenProbe::FormFont(w).bold(), formBold < 0 ? sentinel : formBold == 1);
        }
    }

    void decimalPointBar()
    {
        // Only the exact text "Right" turns the bar on; "right" further down leaves it off and
        // hidden.
        setOption(able, QStringLiteral("amountAlign"), QStringLiteral("Right"));
        choose(QStringLiteral("A-1"));
        QVERIFY(ChequeScreenProbe::options(w).decimalPoint);
        QVERIFY(!control<QFrame>(w, "lineSep")->isHidden());
        const QRect bar = control<QFrame>(w, "lineSep")->geometry();
        const QRect amount = w->Text1()->geometry();
        // The bar sits 800/15, about 53.3 px, left of the amount box's right edge and is 40/15,
        // about 2.7 px, wide; a 1 px tolerance absorbs rounding.
        QVERIFY(std::abs(bar.x() - (amount.x() + amount.width() - 800 / 15.0)) <= 1);
        QVERIFY(std::abs(bar.width() - 40 / 15.0) <= 1);
        QCOMPARE(bar.y(), amount.y());
        QCOMPARE(bar.height(), amount.height());
        setOption(able, QStringLiteral("amountAlign"), QStringLiteral("right"));
        choose(QStringLiteral("A-1"));
        QVERIFY(!ChequeScreenProbe::options(w).decimalPoint);
        QVERIFY(control<QFrame>(w, "lineSep")->isHidden());
    }

    void logoFollowsOption()
    {
        QDir().mkpath(DataFolder + QStringLiteral("/Files/Logo"));
        // The logo is read from DataFolder/Files/Logo/ under the account's key with a .jpg
        // extension.
        const QString file = DataFolder + QStringLiteral("/Files/Logo/") + QString::number(able) + QStringLiteral(".jpg");
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(file, "JPG"));
        setOption(able, QStringLiteral("logo"), QStringLiteral("Yes"));
        choose(QStringLiteral("A-1"));
        QVERIFY(!control<PictureLabel>(w, "Logo")->pixmap().isNull());
        // "yes" in lower case is not "Yes", so no logo is shown.
        setOption(able, QStringLiteral("logo"), QStringLiteral("yes"));
        choose(QStringLiteral("A-1"));
        QVERIFY(control<PictureLabel>(w, "Logo")->pixmap().isNull());
        // "Yes" with the file gone: no logo, although the account had one before.
        setOption(able, QStringLiteral("logo"), QStringLiteral("Yes"));
        choose(QStringLiteral("A-1"));
        QVERIFY(!control<PictureLabel>(w, "Logo")->pixmap().isNull());
        QVERIFY(QFile::remove(file));
        choose(QStringLiteral("A-1"));
        QVERIFY(control<PictureLabel>(w, "Logo")->pixmap().isNull());
    }

    void wordsStyle()
    {
        // An empty words-style value falls back to "E". wordsMode is set to "A" first to show that
        // choose() overwrites it, and the direction is reset to left-to-right.
        setOption(able, QStringLiteral("lng"), QString(QLatin1String("")));
        ChequeScreenProbe::options(w).wordsMode = QStringLiteral("A");
        choose(QStringLiteral("A-1"));
        QCOMPARE(ChequeScreenProbe::options(w).wordsMode, QStringLiteral("E"));
        QCOMPARE(w->Combo1()->layoutDirection(), Qt::LeftToRight);
        setOption(able, QStringLiteral("lng"), QStringLiteral("A"));
        // With "A" the account's direction and alignment are left alone, so preset values must
        // survive choose().
        w->Combo1()->setLayoutDirection(Qt::RightToLeft);
        control<QLineEdit>(w, "Text2")->setAlignment(Qt::AlignRight);
        choose(QStringLiteral("A-1"));
        QCOMPARE(ChequeScreenProbe::options(w).wordsMode, QStringLiteral("A"));
        QCOMPARE(w->Combo1()->layoutDirection(), Qt::RightToLeft); // left as it was
        QCOMPARE(control<QLineEdit>(w, "Text2")->alignment(), Qt::AlignRight);
        setOption(able, QStringLiteral("lng"), QVariant()); // no value at all: international
        choose(QStringLiteral("A-1"));
        QCOMPARE(ChequeScreenProbe::options(w).wordsMode, QStringLiteral("E"));
        QCOMPARE(w->Combo1()->layoutDirection(), Qt::LeftToRight);
    }

    void accountWithoutOptionsKeepsFonts()
    {
        // With no options row, the font family and date format keep A-1's values, while the
        // symbol, currency name, block and Arabic names come back empty.
        choose(QStringLiteral("N-1"));
        QCOMPARE(w->Label6()->text(), QStringLiteral("N-1"));
        QCOMPARE(control<QLineEdit>(w, "Text2")->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(ChequeDateFormat, QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(ChequeScreenProbe::options(w).wordsMode, QStringLiteral("E"));
        QCOMPARE(ChequeScreenProbe::options(w).fraction, QStringLiteral("100"));
        QVERIFY(ChequeScreenProbe::options(w).symbol.isEmpty() && w->accountOptions().currencyName.isEmpty() && w->accountOptions().block.isEmpty());
        QVERIFY(ChequeScreenProbe::options(w).arabicCurrencyName.isEmpty() && ChequeScreenProbe::options(w).arabicSubunitName.isEmpty());
    }

    void stampSetting_data()
    {
        QTest::addColumn<QString>("apy");
        // Image3's pixmap is compared by cacheKey: it keeps the 7x7 pixmap, or becomes Image1's or
        // Image2's.
        QTest::addColumn<int>("picture"); // 0 unchanged, 1 Account Payee, 2 Non Negotiable
        QTest::addColumn<bool>("apayMarked");
        QTest::addColumn<bool>("nonegMarked");
        QTest::newRow("A") << QStringLiteral("A") << 0 << false << false;
        QTest::newRow("B") << QStringLiteral("B") << 1 << true << false;
        QTest::newRow("C") << QStringLiteral("C") << 2 << false << true;
        // Any value other than A, B or C leaves the picture unchanged and marks both menu items.
        QTest::newRow("other") << QStringLiteral("x") << 0 << true << true;
    }
    void stampSetting()
    {
        QFETCH(QString, apy);
        QFETCH(int, picture);
        QFETCH(bool, apayMarked);
        QFETCH(bool, nonegMarked);
        const QPixmap before(7, 7);
        control<PictureLabel>(w, "Image3")->setPixmap(before);
        // Both items start checked, so a row expecting false shows that choose() cleared them.
        w->menu()->item("apay")->setChecked(true);
        w->menu()->item("noneg")->setChecked(true);
        // apy is a program setting rather than an account option, yet it is applied when the
        // account is chosen.
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("apy"), apy);
        choose(QStringLiteral("A-1"));
        const qint64 expected = picture == 0 ? before.cacheKey()
                                             : (picture == 1 ? control<QLabel>(w, "Image1") : control<QLabel>(w, "Image2"))->pixmap().cacheKey();
        QCOMPARE(control<PictureLabel>(w, "Image3")->pixmap().cacheKey(), expected);
        QCOMPARE(w->menu()->item("apay")->isChecked(), apayMarked);
        QCOMPARE(w->menu()->item("noneg")->isChecked(), nonegMarked);
    }

    void arabicFontsThenBack()
    {
        setOption(able, QStringLiteral("fontStyle"), QStringLiteral("Italic"));
        WordsLanguage = QStringLiteral("Arabic");
        ChequeScreenProbe::chFont(w);
        // In Arabic mode all six controls take "Arabic Transparent" and all but Text3 are bold,
        // even though the style is Italic.
        for (QWidget *f : std::initializer_list<QWidget *>{w->Combo1(), control<QLineEdit>(w, "Text2"), control<QPlainTextEdit>(w, "Text6"), w->Text1(), w->dt(), w->Text3()})
            QCOMPARE(f->font().family(), QStringLiteral("Arabic Transparent"));
        for (QWidget *f : std::initializer_list<QWidget *>{w->Combo1(), control<QLineEdit>(w, "Text2"), control<QPlainTextEdit>(w, "Text6"), w->Text1(), w->dt(), control<QLabel>(w, "txtPay2")})
            QVERIFY2(f->font().bold(), qPrintable(f->objectName()));
        QVERIFY(!w->Text3()->font().bold());
        QCOMPARE(ChequeScreenProbe::FormFont(w).family(), QStringLiteral("Arabic Transparent"));
        QVERIFY(ChequeScreenProbe::FormFont(w).bold());

        WordsLanguage = QStringLiteral("English");
        ChequeScreenProbe::chFont(w);
        for (QWidget *f : std::initializer_list<QWidget *>{w->Combo1(), control<QLineEdit>(w, "Text2"), control<QPlainTextEdit>(w, "Text6"), w->Text1(), w->dt()})
            QCOMPARE(f->font().family(), QStringLiteral("Times New Roman"));
        // Back in English the Italic style applies to these four, while the amount box and the
        // second payee line stay bold.
        for (QWidget *f : std::initializer_list<QWidget *>{w->Combo1(), control<QLineEdit>(w, "Text2"), control<QPlainTextEdit>(w, "Text6"), w->dt()})
            QVERIFY2(!f->font().bold() && f->font().italic(), qPrintable(f->objectName()));
        QVERIFY(w->Text1()->font().bold()); // the amount box and the second payee line stay bold
        QVERIFY(control<QLabel>(w, "txtPay2")->font().bold());
    }

    void newAccountCopiesTemplate()
    {
        // Sets every template column to a non-default value, so the copy shows which columns
        // follow the template and which are reset.
        QVERIFY(UpdateRows(QStringLiteral("tblBankSettings"),
                           {{QStringLiteral("fontName"), QStringLiteral("Tahoma")}, {QStringLiteral("fontStyle"), QStringLiteral("Bold")},
                            {QStringLiteral("printerName"), QStringLiteral("Laser")}, {QStringLiteral("orient"), QStringLiteral("MM/dd/yy")},
                            {QStringLiteral("subunit"), QStringLiteral("Fils")}, {QStringLiteral("logo"), QStringLiteral("Yes")},
                            {QStringLiteral("amountAlign"), QStringLiteral("Right")}, {QStringLiteral("lng"), QStringLiteral("A")},
                            {QStringLiteral("ar"), QStringLiteral("1000")}, {QStringLiteral("block"), QStringLiteral("1")},
                            {QStringLiteral("symbol"), QStringLiteral("$")}, {QStringLiteral("curname"), QStringLiteral("Dinar")}},
                           QStringLiteral("BSAutokey = 1"))
                    .ok);
        const int fresh = addAccount(company, QStringLiteral("F-1"));
        addLayout(fresh);
        QVERIFY(w->copyrow(fresh));
        const SqlResult r = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {fresh});
        QCOMPARE(r.count(), 1);
        const SqlRow &row = r.first();
        // fontName, fontStyle, printerName, subunit, logo and amountAlign follow the template; the
        // date format, words style, fraction, block, symbol and currency name take fixed values,
        // e.g. orient "MM/dd/yy" becomes "dd-MM-yyyy" and ar "1000" becomes "100".
        const QList<QPair<const char *, const char *>> expected{
            {"fontName", "Tahoma"}, {"fontStyle", "Bold"}, {"printerName", "Laser"}, {"orient", "dd-MM-yyyy"},
            {"subunit", "Fils"},     {"logo", "Yes"},        {"amountAlign", "Right"},  {"lng", "E"},
            {"ar", "100"},           {"block", "0"},         {"symbol", "#"},           {"curname", ""}};
        for (const auto &e : expected)
            QVERIFY2(row.text(QLatin1String(e.first)) == QLatin1String(e.second), e.first);
        // curname is stored as an empty string, not null, while ar1 and Ar2 are null.
        QVERIFY(!row.value(QStringLiteral("curname")).isNull());
        QVERIFY(row.value(QStringLiteral("ar1")).isNull());
        QVERIFY(row.value(QStringLiteral("Ar2")).isNull());

        // Its Arabic names are empty, whatever the account before had.
        w->admenu();
        choose(QStringLiteral("A-1"));
        QCOMPARE(ChequeScreenProbe::options(w).arabicCurrencyName, QStringLiteral("dinar"));
        choose(QStringLiteral("F-1"));
        QVERIFY(ChequeScreenProbe::options(w).arabicCurrencyName.isEmpty());
        QVERIFY(ChequeScreenProbe::options(w).arabicSubunitName.isEmpty());

        // Without the template row a new account gets no options row.
        QVERIFY(RunSql(QStringLiteral("DELETE FROM tblBankSettings WHERE BSAutokey = 1")).ok);
        const int orphan = addAccount(company, QStringLiteral("G-1"));
        // copyrow reports false and writes nothing when the template row is gone.
        QVERIFY(!w->copyrow(orphan));
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?"), {orphan}).scalar().toInt(), 0);
    }
};

// QTEST_MAIN creates the application object and runs every slot, with init before each test and
// cleanup after it.
QTEST_MAIN(tst_AccountOptions)
#include "tst_accountoptions.moc"
