/*
 * Checks how language files are read and applied: ReadIniString's lookup rules,
 * ParseControlArrayKey's name(index) parsing, FillLanguageList scanning the LNG folder into a
 * combo and the shared LanguageTable, and ApplyLanguageCaptions rewriting a window's wording from
 * one table entry. The tests write small files into a TestEnvironment folder and call
 * FillLanguageList first, so that LanguageTable holds the entries the later calls index into. They
 * then apply an entry to a TestForm whose controls are named as a program window's would be.
 * Several cases turn on the 449-character limit that values and key lists are cut to.
 */
#include "widgets/controls.h"
#include "widgets/language.h"
#include "base/state.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
void writeFile(const QString &path, const QByteArray &content)
{
    // Creates the missing parent folders, so a file can be written into LNG before that folder
    // exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Language files are looked for in the LNG subfolder of the test folder.
QString lngPath(const TestEnvironment &env, const QString &name)
{
    return env.folder() + QStringLiteral("/LNG/") + name;
}

// A window standing in for one of the program's: controls of every kind the
// captions reach or must leave alone.
struct TestForm
{
    QWidget form;
    // Four labels share the name Label2 and are told apart by their "index" property, so they act
    // as one control array for keys such as Label2(3).
    QLabel *label2[4];
    QPushButton *command1;
    // An edit whose typed text a caption key must not replace.
    QLineEdit *text1;
    QGroupBox *frame1;
    QCheckBox *check1;
    // Hidden, holding a message rather than a visible caption; a file can still change it.
    QLabel *lbl1;
    // Has a pixmap and an empty text; its key must not clear the picture.
    QLabel *picture;
    QLabel *plain;
    QMenu *menu;
    QAction *item;
    // Named as the 50th key of keysBeyondTheBufferAreLost, which expects it unchanged.
    QLabel *key50;
    TestForm()
    {
        form.setObjectName(QStringLiteral("frmTest"));
        form.setWindowTitle(QStringLiteral("Designed"));
        for (int i = 0; i < 4; ++i) {
            label2[i] = new QLabel(QStringLiteral("L%1").arg(i), &form);
            label2[i]->setObjectName(QStringLiteral("Label2"));
            label2[i]->setProperty("index", i);
        }
        command1 = make<QPushButton>("Command1", "Cmd");
        text1 = new QLineEdit(QStringLiteral("typed"), &form);
        text1->setObjectName(QStringLiteral("Text1"));
        frame1 = new QGroupBox(QStringLiteral("Group"), &form);
        frame1->setObjectName(QStringLiteral("Frame1"));
        check1 = make<QCheckBox>("Check1", "Tick");
        lbl1 = make<QLabel>("lbl1", "built-in message");
        lbl1->hide();
        picture = make<QLabel>("Image1", "");
        picture->setPixmap(QPixmap(8, 8));
        plain = make<QLabel>("Label3", "three");
        menu = new QMenu(QStringLiteral("File"), &form);
        menu->setObjectName(QStringLiteral("mnuFile"));
        item = menu->addAction(QStringLiteral("Open"));
        item->setObjectName(QStringLiteral("mnuOpen"));
        key50 = make<QLabel>("Key00050", "fifty");
    }
    // Builds a widget with a caption, parents it to the form so the form owns it, and sets the
    // object name that the file's keys are matched against.
    template <typename T>
    T *make(const char *name, const char *text)
    {
        auto *w = new T(QString::fromLatin1(text), &form);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
};
} // namespace

class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void readIniString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Each row gives the file's bytes, the section and key asked for, and the expected result,
        // with "dflt" as the default.
        QTest::newRow("plain") << QByteArray("[S]\nk=v\n") << "S" << "k" << "v";
        QTest::newRow("case-blind section and key") << QByteArray("[FrmMain]\nCommand1=Go\n") << "FRMMAIN"
                                                    << "command1" << "Go";
        QTest::newRow("blanks around are dropped") << QByteArray("  [ S ]  \n  k  =   v w   \n") << "S" << "k"
                                                   << "v w";
        // A value wrapped in matching quotes loses them but keeps the blanks inside, while an
        // unquoted value is trimmed.
        QTest::newRow("double quotes lost") << QByteArray("[S]\nk=\"  padded  \"\n") << "S" << "k" << "  padded  ";
        QTest::newRow("single quotes lost") << QByteArray("[S]\nk='x'\n") << "S" << "k" << "x";
        QTest::newRow("unmatched quote kept") << QByteArray("[S]\nk=\"x\n") << "S" << "k" << "\"x";
        QTest::newRow("missing key gives default") << QByteArray("[S]\nk=v\n") << "S" << "other" << "dflt";
        QTest::newRow("missing section gives default") << QByteArray("[S]\nk=v\n") << "T" << "k" << "dflt";
        QTest::newRow("key of another section not found") << QByteArray("[S]\na=1\n[T]\nk=v\n") << "S" << "k"
                                                          << "dflt";
        QTest::newRow("first of two keys") << QByteArray("[S]\nk=one\nk=two\n") << "S" << "k" << "one";
        QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S" << "k" << "";
        QTest::newRow("equals inside value") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << "a=b";
        QTest::newRow("CRLF lines") << QByteArray("[S]\r\nk=v\r\nj=w\r\n") << "S" << "j" << "w";
        // A leading UTF-8 byte order mark makes the file read as UTF-8, so the multibyte value
        // comes back as the same text.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[S]\nk=\xD0\x9F\xD1\x80\xD0\xB8\n") << "S" << "k"
                                        << QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8");
        // Without a byte order mark, a byte that is not valid UTF-8 is read as Latin-1.
        QTest::newRow("8-bit file read as Latin-1") << QByteArray("[S]\nk=caf\xE9\n") << "S" << "k"
                                                    << QString::fromUtf8("caf\xC3\xA9");
        // Values longer than 449 characters are cut to 449, and one of exactly 449 is kept whole.
        QTest::newRow("value of 500 cut to 449") << (QByteArray("[S]\nk=") + QByteArray(500, 'x') + "\n") << "S"
                                                 << "k" << QString(449, QLatin1Char('x'));
        QTest::newRow("value of 449 whole") << (QByteArray("[S]\nk=") + QByteArray(449, 'y') + "\n") << "S" << "k"
                                            << QString(449, QLatin1Char('y'));
    }

    void readIniString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("t.ini"));
        writeFile(path, content);
        QCOMPARE(ReadIniString(path, section, key, QStringLiteral("dflt")), expected);
    }

    void missingFileGivesDefault()
    {
        TestEnvironment env;
        QCOMPARE(ReadIniString(env.path(QStringLiteral("none.ini")), QStringLiteral("S"), QStringLiteral("k"),
                               QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void keyListIsCutToTheBuffer()
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("t.ini"));
        QByteArray content("[S]\n");
        for (int i = 1; i <= 60; ++i)
            content += QStringLiteral("Key%1=v%1\n").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
        writeFile(path, content);
        // A null key asks for the section's key names, joined with NULs; the lowercase "s" also
        // finds section "S".
        const QString list = ReadIniString(path, QStringLiteral("s"), QString(), QString());
        QStringList keys = list.split(QChar(0));
        QCOMPARE(keys.takeLast(), QString()); // every name ends in a NUL
        // Eight-letter names take nine characters each: 49 fit in the 449 the buffer leaves.
        QCOMPARE(keys.size(), 49);
        QCOMPARE(keys.first(), QStringLiteral("Key00001"));
        QCOMPARE(keys.last(), QStringLiteral("Key00049"));
        // An empty key is a key, not the list.
        QCOMPARE(ReadIniString(path, QStringLiteral("S"), QStringLiteral(""), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // The name is expected to be set on failure too, and the index expected to be 0 whenever
    // parsing fails.
    void parseControlArrayKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("element") << "Label2(3)" << true << "Label2" << 3;
        QTest::newRow("element zero") << "Label1(0)" << true << "Label1" << 0;
        QTest::newRow("blanks inside") << "Label1( 7 )" << true << "Label1" << 7;
        QTest::newRow("negative") << "Label1(-2)" << true << "Label1" << -2;
        QTest::newRow("plain name") << "Command1" << false << "Command1" << 0;
        QTest::newRow("not a number") << "Label2(x)" << false << "Label2" << 0;
        QTest::newRow("no closing") << "Label2(3" << false << "Label2" << 0;
        QTest::newRow("empty index") << "Label2()" << false << "Label2" << 0;
        // 40000 is beyond the 32767 a qint16 holds, so the key is refused.
        QTest::newRow("beyond 16 bits") << "Label2(40000)" << false << "Label2" << 0;
        // Text after the closing parenthesis is ignored and the element is still parsed.
        QTest::newRow("text after") << "Label2(4)x" << true << "Label2" << 4;
    }

    void parseControlArrayKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, result);
        QFETCH(QString, name);
        QFETCH(int, index);
        QString gotName;
        // Starts at 99 so the test shows the parser writes 0 on failure instead of leaving the
        // value alone.
        qint16 gotIndex = 99;
        QCOMPARE(ParseControlArrayKey(key, &gotName, &gotIndex), result);
        QCOMPARE(gotName, name);
        QCOMPARE(int(gotIndex), index);
    }

    void noLanguageFolder()
    {
        TestEnvironment env;
        MessageRecorder msgs;
        QComboBox combo;
        // With no LNG folder, FillLanguageList returns false quietly: no message, no combo items
        // and an empty table.
        QVERIFY(!FillLanguageList(nullptr, &combo));
        QVERIFY(LanguageTable.isEmpty());
        QCOMPARE(combo.count(), 0);
        QVERIFY(msgs.seen.isEmpty());
        // Without a table every window keeps its designed captions.
        TestForm f;
        ApplyLanguageCaptions(0, &f.form);
        QCOMPARE(f.form.windowTitle(), QStringLiteral("Designed"));
        QCOMPARE(f.command1->text(), QStringLiteral("Cmd"));
    }

    void badFileIsReportedAndSkipped()
    {
        TestEnvironment env;
        // The lookups are case-blind, so C passes despite its lowercase section and capital key; B
        // has no language key and is reported, and readme.txt does not end in _lng.ini and is not
        // read.
        writeFile(lngPath(env, QStringLiteral("A_lng.ini")), "[IDENTIFICATION]\nlanguage=Alpha\n");
        writeFile(lngPath(env, QStringLiteral("B_lng.ini")), "[IDENTIFICATION]\nname=Beta\n");
        writeFile(lngPath(env, QStringLiteral("C_lng.ini")), "[identification]\nLANGUAGE=Gamma\n");
        writeFile(lngPath(env, QStringLiteral("readme.txt")), "[IDENTIFICATION]\nlanguage=Nope\n");
        MessageRecorder msgs;
        QComboBox combo;
        QVERIFY(FillLanguageList(nullptr, &combo));
        QCOMPARE(msgs.seen.size(), 1);
        QCOMPARE(msgs.seen.first().text, QStringLiteral("The language file B_lng.ini is bad. Skipping."));
        QCOMPARE(msgs.seen.first().title, QStringLiteral("Error reading language file"));
        QCOMPARE(msgs.seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(msgs.seen.first().icon, QMessageBox::Information);
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QStringLiteral("Alpha"));
        QCOMPARE(combo.itemText(1), QStringLiteral("Gamma"));
        QCOMPARE(LanguageTable.size(), 2);
        // Each table entry pairs the display name with its file name, in the order the combo lists
        // them.
        QCOMPARE(LanguageTable.at(0), qMakePair(QStringLiteral("Alpha"), QStringLiteral("A_lng.ini")));
        QCOMPARE(LanguageTable.at(1), qMakePair(QStringLiteral("Gamma"), QStringLiteral("C_lng.ini")));
    }

    void onlyBadFilesListNothing()
    {
        TestEnvironment env;
        // An empty language value counts as bad, and with no good file left the call returns
        // false.
        writeFile(lngPath(env, QStringLiteral("X_lng.ini")), "[IDENTIFICATION]\nlanguage=\n");
        MessageRecorder msgs;
        QComboBox combo;
        QVERIFY(!FillLanguageList(nullptr, &combo));
        QCOMPARE(msgs.seen.size(), 1);
        QCOMPARE(combo.count(), 0);
        // The last file's entry stays at the table's end, named but without a display name.
        QCOMPARE(LanguageTable.size(), 1);
        QCOMPARE(LanguageTable.at(0), qMakePair(QString(), QStringLiteral("X_lng.ini")));
    }

    void captionsFromTheWindowsSection()
    {
        TestEnvironment env;
        // The FRMTEST section is matched to the window's object name frmTest case-blind, and Title
        // sets the window title; malformed element keys and the bare Label2 key must leave labels
        // 0 to 2 as designed.
        QByteArray file("[IDENTIFICATION]\nlanguage=Test\n[FRMTEST]\nTitle=Sauvegarde\ncommand1=Lancer\n"
                        "Label2(3)=Third\nLabel2(x)=Bad\nLabel2(3=Bad\nLabel2()=Bad\nLabel2=NotAnElement\n"
                        "Text1=Changed\nlbl1=Message from the file\nFrame1=Cadre\nCheck1=Coche\n"
                        "Image1=NoCaption\nmnuFile=Fichier\nmnuOpen=Ouvrir\nNoSuchControl=x\n");
        file += "Label3=" + QByteArray(500, 'z') + "\n";
        writeFile(lngPath(env, QStringLiteral("T_lng.ini")), file);
        QComboBox combo;
        QVERIFY(FillLanguageList(nullptr, &combo));

        TestForm f;
        ApplyLanguageCaptions(0, &f.form);
        QCOMPARE(f.form.windowTitle(), QStringLiteral("Sauvegarde"));
        QCOMPARE(f.command1->text(), QStringLiteral("Lancer"));
        QCOMPARE(f.label2[3]->text(), QStringLiteral("Third"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.label2[i]->text(), QStringLiteral("L%1").arg(i));
        // The edit's typed text is not a caption, so Text1=Changed leaves it alone.
        QCOMPARE(f.text1->text(), QStringLiteral("typed"));
        QCOMPARE(f.lbl1->text(), QStringLiteral("Message from the file"));
        QCOMPARE(f.frame1->title(), QStringLiteral("Cadre"));
        QCOMPARE(f.check1->text(), QStringLiteral("Coche"));
        // Image1 has a key, yet the picture stays.
        QVERIFY(!f.picture->pixmap().isNull());
        QCOMPARE(f.menu->title(), QStringLiteral("Fichier"));
        QCOMPARE(f.item->text(), QStringLiteral("Ouvrir"));
        // Label3's 500-character value arrives cut to 449.
        QCOMPARE(f.plain->text(), QString(449, QLatin1Char('z')));
    }

    // A key present with an empty value gives no wording: the window keeps its
    // built-in caption, message and title, and one that another file changed
    // (the login window applies one file after another) gets it back.
    void emptyValuesKeepTheBuiltInWording()
    {
        TestEnvironment env;
        // File A changes six pieces of wording; file B gives empty values, including a value of
        // blanks and a pair of quotes that both read as empty, plus Check1=Coche.
        writeFile(lngPath(env, QStringLiteral("A_lng.ini")),
                  "[IDENTIFICATION]\nlanguage=A\n[frmTest]\nTitle=Sauvegarde\ncommand1=Lancer\nlbl1=Message\n"
                  "Frame1=Cadre\nmnuOpen=Ouvrir\n");
        writeFile(lngPath(env, QStringLiteral("B_lng.ini")),
                  "[IDENTIFICATION]\nlanguage=B\n[frmTest]\nTitle=\ncommand1=\nlbl1=  \nFrame1=\"\"\nmnuOpen=\n"
                  "Check1=Coche\n");
        QComboBox combo;
        QVERIFY(FillLanguageList(nullptr, &combo));
        auto wording = [](const TestForm &f) {
            return QStringList{f.form.windowTitle(), f.command1->text(), f.lbl1->text(), f.frame1->title(),
                               f.item->text(), f.check1->text()};
        };
        const QStringList builtIn{"Designed", "Cmd", "built-in message", "Group", "Open", "Coche"};

        TestForm fresh;
        // Applying B to a fresh form leaves the designed wording, apart from the check box B does
        // name.
        ApplyLanguageCaptions(1, &fresh.form);
        QCOMPARE(wording(fresh), builtIn);

        TestForm switched;
        ApplyLanguageCaptions(0, &switched.form);
        QCOMPARE(wording(switched), (QStringList{"Sauvegarde", "Lancer", "Message", "Cadre", "Ouvrir", "Tick"}));
        // Applying B after A puts back the designed wording that A replaced, so the designed
        // wording has to be known after it was changed; the check box takes B's Coche because B
        // sets it.
        ApplyLanguageCaptions(1, &switched.form);
        QCOMPARE(wording(switched), builtIn);
    }

    // Captions as the user sees them: "&" before a blank is an ampersand, not
    // a blank access key, and a menu item captioned "-" is a bare separator.
    void captionsWithAmpersandsAndSeparators()
    {
        TestEnvironment env;
        // "Save & Close" has an ampersand before a blank, "&&" stands for one ampersand and
        // "&File" gives F as the access key; mnuLine and mnuOld are both captioned "-".
        writeFile(lngPath(env, QStringLiteral("T_lng.ini")),
                  "[IDENTIFICATION]\nlanguage=Test\n[frmTest]\nTitle=T\ncommand1=Save & Close\nFrame1=Name && Code\n"
                  "mnuFile=&File & Folders\nmnuOpen=&Open\nmnuLine=-\nmnuOld=-\n");
        QComboBox combo;
        QVERIFY(FillLanguageList(nullptr, &combo));
        TestForm f;
        QAction *line = f.menu->addSeparator();
        line->setObjectName(QStringLiteral("mnuLine"));
        QAction *old = f.menu->addAction(QStringLiteral("Old"));
        old->setObjectName(QStringLiteral("mnuOld"));
        ApplyLanguageCaptions(0, &f.form);
        const QList<QPair<QString, QString>> shown{{f.command1->text(), QStringLiteral("Save & Close")},
                                                   {f.frame1->title(), QStringLiteral("Name & Code")},
                                                   {f.menu->title(), QStringLiteral("File & Folders")},
                                                   {f.item->text(), QStringLiteral("Open")}};
        for (const auto &[text, expected] : shown) {
            QCOMPARE(ShownCaption(text), expected);
            // A lone ampersand before a blank must not turn into an access key on the space bar.
            QVERIFY2(QKeySequence::mnemonic(text) != QKeySequence(Qt::ALT | Qt::Key_Space), qPrintable(text));
        }
        QCOMPARE(QKeySequence::mnemonic(f.menu->title()), QKeySequence(Qt::ALT | Qt::Key_F));
        // Both the separator and the former item "Old" end up as separators with no text.
        for (QAction *a : {line, old}) {
            QVERIFY(a->isSeparator());
            QVERIFY(a->text().isEmpty());
        }
    }

    void keysBeyondTheBufferAreLost()
    {
        TestEnvironment env;
        QByteArray file("[IDENTIFICATION]\nlanguage=Test\n[frmTest]\n");
        // 50 keys are written, but the key list holds only 49 names of this length, so Key00050 is
        // never reached.
        for (int i = 1; i <= 50; ++i)
            file += QStringLiteral("Key%1=v%1\n").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
        writeFile(lngPath(env, QStringLiteral("T_lng.ini")), file);
        QComboBox combo;
        QVERIFY(FillLanguageList(nullptr, &combo));
        TestForm f;
        ApplyLanguageCaptions(0, &f.form);
        // The title shows v00001, the first key's value, and key50 keeps "fifty".
        QCOMPARE(f.form.windowTitle(), QStringLiteral("v00001"));
        QCOMPARE(f.key50->text(), QStringLiteral("fifty"));
    }

    void indexOutsideTheTableChangesNothing()
    {
        TestEnvironment env;
        writeFile(lngPath(env, QStringLiteral("T_lng.ini")), "[IDENTIFICATION]\nlanguage=T\n[frmTest]\nt=New\n");
        QComboBox combo;
        QVERIFY(FillLanguageList(nullptr, &combo));
        TestForm f;
        // Index 1 is past the one-entry table and -1 is before it, so neither changes the title.
        ApplyLanguageCaptions(1, &f.form);
        ApplyLanguageCaptions(-1, &f.form);
        QCOMPARE(f.form.windowTitle(), QStringLiteral("Designed"));
        ApplyLanguageCaptions(0, &f.form);
        // Key "t" in lowercase still sets the title.
        QCOMPARE(f.form.windowTitle(), QStringLiteral("New"));
    }

    void shippedEnglishFileIsGood()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.folder() + QStringLiteral("/LNG")));
        // The shipped English file, copied from the source folder, has to load without any message
        // and list as English.
        QVERIFY(QFile::copy(SourceFolder() + QStringLiteral("/LNG/English_lng.ini"),
                            lngPath(env, QStringLiteral("English_lng.ini"))));
        MessageRecorder msgs;
        QComboBox combo;
        QVERIFY(FillLanguageList(nullptr, &combo));
        QCOMPARE(combo.itemText(0), QStringLiteral("English"));
        QVERIFY(msgs.seen.isEmpty());
    }
};

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
