// The account's pictures given in the settings dialog: the scanned cheque
// stored at once and shown behind the cheque screen's fields, Del removing
// it; the logo copied on Save and printed at the layout's logo rectangle.
#include "chequescreen.h"
#include "designer/designerforms.h"
#include "settingsoffice.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "designer/frmSettings.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "widgets/filedialogs.h"
#include "widgets/forms.h"
#include "otherprocess.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace fixture;

namespace {

const QString App = QStringLiteral("Vellumo");

// Answers the file dialogs from a queue; an empty answer is Cancel.
struct FileAnswers
{
    QStringList files;
    QStringList asked; // titles
    FileAnswers()
    {
        SetFileDialogAnswerer([this](const FileDialogRequest &request) {
            asked << request.title;
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~FileAnswers() { SetFileDialogAnswerer({}); }
};

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

QByteArray jpegOf(const QColor &colour)
{
    QImage img(QSize(120, 60), QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 95);
    return bytes;
}

SqlResult imageRows()
{
    return RunSql(QStringLiteral("SELECT bankautokey, imageData FROM tblimg ORDER BY imgAutokey"), {}, ImageConnection());
}

// The page of a PDF as a picture at 72 dots per inch: one pixel per point.
QImage renderPage(const QString &pdf, const QTemporaryDir &dir)
{
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QImage();
    return QImage(base + QStringLiteral(".png"));
}

bool bluish(const QColor &c)
{
    return c.blue() > 180 && c.red() < 80 && c.green() < 80;
}

} // namespace

class tst_SettingsPictures : public QObject, SettingsOffice
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> files;

    void chooseAccount(const QString &label)
    {
        frmMain *w = frmMain::existing();
        for (int i = 2; i <= w->menu()->banknameCount(); ++i)
            if (w->menu()->bankname(i)->text() == label)
                w->SelectAccountByMenuIndex(i);
    }

private slots:
    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterDesignerForms();
    }

    void init()
    {
        openOffice();
        for (int k : {a1, b2}) {
            addLayout(k);
            addOptions(k);
        }
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("bankname"), QStringLiteral("A-1"));
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        files = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        if (frmPrevew *p = frmPrevew::existing())
            p->close();
        delete frmSettings::existing();
        closeScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetPrintTargetHook({});
        messages.reset();
        env.reset();
        files.reset();
        VerifyNoWindowLeftOpen();
    }

    // The scanned cheque is stored the moment it is chosen, once per
    // account, with the file's exact bytes; the screen shows it behind the
    // fields; Del removes it at once.
    void chequeImageImportAndDelete()
    {
        FileAnswers answers;
        const QByteArray red = pngOf(Qt::red), green = pngOf(Qt::green);
        const QString first = writeFile(*files, QStringLiteral("first.png"), red);
        const QString second = writeFile(*files, QStringLiteral("second.bmp"), green);
        frmSettings *d = openDialog();
        QVERIFY(d);
        auto *import = control<QPushButton>(d, "FrameCommand4");
        answers.files = {first, second, QString()};
        QTest::mouseClick(import, Qt::LeftButton);
        QTest::mouseClick(import, Qt::LeftButton);
        QTest::mouseClick(import, Qt::LeftButton); // cancelled: nothing changes
        QCOMPARE(answers.asked.size(), 3);
        QVERIFY(messages->seen.isEmpty());
        SqlResult rows = imageRows();
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.first().at(0).toInt(), a1);
        QCOMPARE(rows.first().at(1).toByteArray(), green);

        // A file that holds no picture is refused and stores nothing.
        answers.files = {writeFile(*files, QStringLiteral("notes.jpg"), "just text")};
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY(messages->texts().first().startsWith(control<QLabel>(d, "lbl4")->text()));
        QCOMPARE(imageRows().first().at(1).toByteArray(), green);
        messages->clear();

        // "Show Image" on: the open screen draws the stored cheque at once,
        // and takes it away at once when it is turned off.
        frmMain *w = frmMain::existing();
        auto *showImage = control<QCheckBox>(d, "Check6");
        QVERIFY(!showImage->isChecked());
        QVERIFY(control<QLabel>(w, "Image7")->pixmap().isNull());
        showImage->click();
        const QPixmap shown = control<QLabel>(w, "Image7")->pixmap();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.toImage().pixelColor(5, 5), QColor(Qt::green));
        QCOMPARE(w->grab().toImage().pixelColor(w->width() / 2, 3), QColor(Qt::green));
        showImage->click();
        QVERIFY(w->grab().toImage().pixelColor(w->width() / 2, 3) != QColor(Qt::green));
        showImage->click();

        // Del in the image box asks first: No keeps the stored scan, Yes
        // removes it at once, even when the dialog is closed unsaved.
        auto *box = control<QLineEdit>(d, "txtImg");
        messages->answerButton(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(messages->texts(), QStringList{control<QLabel>(d, "lbl10")->text()});
        QCOMPARE(messages->seen.first().icon, QMessageBox::Question);
        QCOMPARE(imageRows().count(), 1);
        QVERIFY(box->text() != QStringLiteral("None"));
        messages->answerButton(QMessageBox::Yes);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(messages->seen.size(), 2);
        QCOMPARE(box->text(), QStringLiteral("None"));
        QCOMPARE(imageRows().count(), 0);
        // Nothing stored any more: Del asks nothing.
        messages->clear();
        QTest::keyClick(box, Qt::Key_Delete);
        QVERIFY(messages->seen.isEmpty());
        QTest::mouseClick(control<QPushButton>(d, "Command2"), Qt::LeftButton);
        QTRY_VERIFY(gone());
        QCOMPARE(imageRows().count(), 0);
        QVERIFY(messages->seen.isEmpty());
    }

    // A logo chosen and saved is copied under the account's key (its folder
    // made when missing) and printed in the layout's logo rectangle.
    void logoSavedAndPrinted()
    {
        if (!PdfToTextAvailable())
            QSKIP("poppler-utils is not installed");
        FileAnswers answers;
        const QByteArray blue = jpegOf(Qt::blue);
        const QString chosen = writeFile(*files, QStringLiteral("our logo.jpg"), blue);
        const QString target = DataFolder + QStringLiteral("/Files/Logo/") + QString::number(a1) + QStringLiteral(".jpg");
        QVERIFY(!QFile::exists(target));

        // Chosen, then closed without Save: nothing is stored or copied.
        frmSettings *d = openDialog();
        QVERIFY(d);
        answers.files = {chosen};
        QTest::mouseClick(control<QPushButton>(d, "FrameCommand3"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(d, "txtLogo")->text(), chosen);
        QTest::keyClick(d, Qt::Key_Escape);
        QTRY_VERIFY(gone());
        QVERIFY(!QFile::exists(target));
        QCOMPARE(RunSql(QStringLiteral("SELECT logo FROM tblBankSettings WHERE AccAutokey = ?"), {a1}).scalar().toString(),
                 QStringLiteral("No"));

        d = openDialog();
        QVERIFY(d);
        answers.files = {chosen, QString()};
        QTest::mouseClick(control<QPushButton>(d, "FrameCommand3"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(d, "FrameCommand3"), Qt::LeftButton); // cancelled: the choice stays
        QCOMPARE(control<QLineEdit>(d, "txtLogo")->text(), chosen);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        QTRY_VERIFY(gone());
        QVERIFY(messages->seen.isEmpty());
        QCOMPARE(FileContents(target), blue);
        QCOMPARE(RunSql(QStringLiteral("SELECT logo FROM tblBankSettings WHERE AccAutokey = ?"), {a1}).scalar().toString(),
                 QStringLiteral("Yes"));
        QCOMPARE(RunSql(QStringLiteral("SELECT logo FROM tblBankDetails WHERE AccAutokey = ?"), {a1}).scalar().toString(),
                 QStringLiteral("Yes"));

        // Printed: the screen showing the account took the logo on Save.
        QStringList copies;
        fixture::PrintIntoFolder(files->path(), &copies);
        frmMain *w = frmMain::existing();
        w->Combo1()->setEditText(QStringLiteral("Harbour Supplies"));
        w->Text1()->setText(QStringLiteral("150"));
        QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton);
        QVERIFY(frmPrevew::existing());
        messages->defaultAnswer.button = QMessageBox::No;
        QTest::keyClick(frmPrevew::existing(), Qt::Key_Return);
        QCOMPARE(copies.size(), 1);

        const QImage page = renderPage(copies.first(), *files);
        QVERIFY(!page.isNull());
        // Letter landscape, "Landscape Center": the cheque's corner on the page, in twips.
        const Layout l;
        const QPointF corner(15840 - l.chequeWidth, (12240 - l.chequeHeight) / 2 - 100);
        const QRectF logo = QRectF(corner + QPointF(l.logo[0], l.logo[1]), QSizeF(l.logo[2], l.logo[3]));
        const QRectF points(logo.topLeft() / 20.0, logo.size() / 20.0);
        for (const QPointF &inside : {points.center(), points.topLeft() + QPointF(3, 3), points.bottomRight() - QPointF(3, 3)})
            QVERIFY2(bluish(page.pixelColor(inside.toPoint())), qPrintable(page.pixelColor(inside.toPoint()).name()));
        for (const QPointF &outside : {points.topLeft() - QPointF(3, 3), points.bottomRight() + QPointF(3, 3)})
            QVERIFY(!bluish(page.pixelColor(outside.toPoint())));

        // Del in the logo box, then Save: the flag goes, the file stays.
        d = openDialog();
        QVERIFY(d);
        QCOMPARE(control<QLineEdit>(d, "txtLogo")->text(), QStringLiteral("Yes"));
        QTest::keyClick(control<QLineEdit>(d, "txtLogo"), Qt::Key_Delete);
        QCOMPARE(control<QLineEdit>(d, "txtLogo")->text(), QStringLiteral("None"));
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        QTRY_VERIFY(gone());
        QCOMPARE(RunSql(QStringLiteral("SELECT logo FROM tblBankSettings WHERE AccAutokey = ?"), {a1}).scalar().toString(),
                 QStringLiteral("No"));
        QVERIFY(QFile::exists(target));
    }

    // A picture refused says why: a logo too large to show names its size,
    // a damaged one says so; a scan stored before the bounds, too large to
    // show, is said once when the screen would draw it, not on every repaint.
    void refusedPicturesSayWhy()
    {
        FileAnswers answers;
        QImage wide(13000, 2, QImage::Format_Mono);
        wide.fill(0);
        QByteArray wideBytes;
        {
            QBuffer b(&wideBytes);
            b.open(QIODevice::WriteOnly);
            wide.save(&b, "PNG");
        }
        frmSettings *d = openDialog();
        QVERIFY(d);
        const QString logoRefused = control<QLabel>(d, "lbl3")->text();
        answers.files = {writeFile(*files, QStringLiteral("wide.jpg"), wideBytes),
                         writeFile(*files, QStringLiteral("cut.jpg"), jpegOf(Qt::blue).left(200))};
        for (const QString &why : {QStringLiteral("too large to show (13000 x 2 pixels"), QStringLiteral("damaged or incomplete")}) {
            messages->clear();
            QTest::mouseClick(control<QPushButton>(d, "FrameCommand3"), Qt::LeftButton);
            QCOMPARE(messages->seen.size(), 1);
            const QString text = messages->texts().first();
            QVERIFY2(text.startsWith(logoRefused + QLatin1Char(' ')) && text.contains(why), qPrintable(text));
        }
        QVERIFY(!control<QLineEdit>(d, "txtLogo")->text().endsWith(QStringLiteral(".jpg")));
        delete d;

        addImage(a1, wideBytes);
        RegWriteValue(App, QStringLiteral("Show"), QStringLiteral("img"), QStringLiteral("1"));
        messages->clear();
        chooseAccount(QStringLiteral("A-1"));
        frmMain *w = frmMain::existing();
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->texts().first().startsWith(control<QLabel>(w, "lbl4")->text() + QStringLiteral(" the picture is too large to show")),
                 qPrintable(messages->texts().first()));
        QVERIFY(control<QLabel>(w, "Image7")->pixmap().isNull());
        chooseAccount(QStringLiteral("A-1"));
        w->resize(w->width() + 10, w->height());
        QCOMPARE(messages->seen.size(), 1);
    }

    // The real file dialog shown the data folder, where a second name of the
    // database in use waits as a picture: the logo and the scanned cheque
    // each refuse it by name before anything reads it; the program keeps
    // its locks and another program saving beside it loses nothing.
    void liveDatabaseUnderAnotherNameRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("logo") << "FrameCommand3";
        QTest::newRow("scanned cheque") << "FrameCommand4";
    }
    void liveDatabaseUnderAnotherNameRefused()
    {
        QFETCH(QString, button);
        const QString link = SecondNameOfDatabase(QStringLiteral("picture.jpg"));
        QVERIFY(!link.isEmpty());
        frmSettings *d = openDialog();
        QVERIFY(d);
        FileDialogUser user(env->folder(), QStringLiteral("picture.jpg"));
        QTest::mouseClick(control<QPushButton>(d, qPrintable(button)), Qt::LeftButton);
        QVERIFY(user.answered);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->texts().first().contains(link), qPrintable(messages->texts().first()));
        QVERIFY(!control<QLineEdit>(d, "txtLogo")->text().endsWith(QStringLiteral(".jpg")));
        QCOMPARE(imageRows().rows.size(), 0);
        const QString kept = SharingKept(env->folder(), a1, company);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }

    // A logo that cannot be copied is not flagged, and the user is told;
    // the dialog stays open with the choice.
    void logoCopyFailureIsReported()
    {
        FileAnswers answers;
        const QString chosen = writeFile(*files, QStringLiteral("logo.jpg"), jpegOf(Qt::blue));
        // A file where the folder should be.
        QVERIFY(QDir(DataFolder).mkpath(QStringLiteral("Files")));
        writeFile(*files, QStringLiteral("x"), "x");
        QVERIFY(QFile::copy(files->filePath(QStringLiteral("x")), DataFolder + QStringLiteral("/Files/Logo")));
        frmSettings *d = openDialog();
        QVERIFY(d);
        answers.files = {chosen};
        QTest::mouseClick(control<QPushButton>(d, "FrameCommand3"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY(messages->texts().first().startsWith(control<QLabel>(d, "lbl3")->text()));
        QVERIFY(frmSettings::existing());
        QCOMPARE(control<QLineEdit>(d, "txtLogo")->text(), chosen);
        QCOMPARE(RunSql(QStringLiteral("SELECT logo FROM tblBankSettings WHERE AccAutokey = ?"), {a1}).scalar().toString(),
                 QStringLiteral("No"));
        QCOMPARE(RunSql(QStringLiteral("SELECT logo FROM tblBankDetails WHERE AccAutokey = ?"), {a1}).scalar().toString(),
                 QString());
    }

    // A layout copied from an older database may name its cheque picture in
    // the image box: Save flags the image and copies an existing picture
    // under the key; a missing one is reported and Save still ends.
    void olderLayoutPicture_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("picture on disk") << true;
        QTest::newRow("picture missing") << false;
    }
    void olderLayoutPicture()
    {
        QFETCH(bool, exists);
        const QByteArray red = pngOf(Qt::red);
        const QString path = exists ? writeFile(*files, QStringLiteral("C:cheque.png"), red)
                                    : QStringLiteral("C:\\Cheques\\able.jpg");
        QVERIFY(UpdateRows(QStringLiteral("tblBankDetails"), {{QStringLiteral("picture"), path}},
                           QStringLiteral("AccAutokey = ?"), {a1})
                    .ok);
        frmSettings *d = openDialog();
        QVERIFY(d);
        QCOMPARE(control<QLineEdit>(d, "txtImg")->text(), path);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        QTRY_VERIFY(gone());
        QCOMPARE(RunSql(QStringLiteral("SELECT picture FROM tblBankDetails WHERE AccAutokey = ?"), {a1}).scalar().toString(),
                 QStringLiteral("Yes"));
        const QString copy = DataFolder + QStringLiteral("/Files/Cheque/") + QString::number(a1) + QStringLiteral(".jpg");
        QCOMPARE(FileContents(copy), exists ? red : QByteArray());
        QCOMPARE(messages->seen.size(), exists ? 0 : 1);
    }
};

QTEST_MAIN(tst_SettingsPictures)
#include "tst_settingspictures.moc"
