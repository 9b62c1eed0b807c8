// The import of payee names from a spreadsheet, driven from the payee list's
// Import button on workbooks the test writes: the file chosen through the
// file dialog, worksheets in workbook order, names from the first column of
// the used range, entries removed with Del, the import in one transaction
// with what was added, skipped and refused told, under a progress dialog
// whose Stop stores nothing; damaged files and zip bombs refused with nothing
// written.
#include "masters/frmAddParty.h"
#include "masters/frmImportComp.h"
#include "masters/frmPartyLst.h"
#include "masters/mastersforms.h"
#include "base/session.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/payees.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "office.h"
#include "otherprocess.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

struct Cell
{
    int row, column; // from 0
    QVariant value;  // text or number
};
using Sheet = QPair<QString, QList<Cell>>;

// Writes the workbook with the writing library: shared strings by default,
// inline strings in its constant-memory mode.
bool writeWorkbook(const QString &path, const QList<Sheet> &sheets, bool inlineStrings = false)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    for (const Sheet &sheet : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(book, sheet.first.toUtf8().constData());
        for (const Cell &c : sheet.second) {
            if (c.value.typeId() == QMetaType::QString)
                worksheet_write_string(ws, lxw_row_t(c.row), lxw_col_t(c.column), c.value.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(ws, lxw_row_t(c.row), lxw_col_t(c.column), c.value.toDouble(), nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// Copies a zip entry by entry into `target`, the named part's content replaced.
bool replaceZipPart(const QString &source, const QString &target, const QByteArray &part, const QByteArray &content)
{
    unzFile in = unzOpen64(QFile::encodeName(source).constData());
    zipFile out = zipOpen64(QFile::encodeName(target).constData(), APPEND_STATUS_CREATE);
    bool ok = in && out;
    for (int rc = ok ? unzGoToFirstFile(in) : UNZ_EOF; ok && rc == UNZ_OK; rc = unzGoToNextFile(in)) {
        char name[512];
        unz_file_info64 info{};
        ok = unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK;
        QByteArray data = content;
        if (part != name) {
            data.clear();
            ok = ok && unzOpenCurrentFile(in) == UNZ_OK;
            char buffer[65536];
            for (int n; ok && (n = unzReadCurrentFile(in, buffer, sizeof buffer)) > 0;)
                data.append(buffer, n);
            unzCloseCurrentFile(in);
        }
        zip_fileinfo zi{};
        ok = ok && zipOpenNewFileInZip64(out, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(out, data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(out) == ZIP_OK;
    }
    if (in)
        unzClose(in);
    return out && zipClose(out, nullptr) == ZIP_OK && ok;
}

const QString kArabicName = QStringLiteral("محمد علي");

// "Payees": a heading-free column A with text, a number, a repeated
// (shared) string, a blank cell, an apostrophe, a non-Latin name and a
// fraction; column B is ignored. "Banks": names from C3 down.
QList<Sheet> payeeBook()
{
    return {{QStringLiteral("Payees"),
             {{0, 0, QStringLiteral("ACME Trading")}, {0, 1, QStringLiteral("Dubai")}, {1, 0, 1234},
              {2, 0, QStringLiteral("ACME Trading")}, {3, 1, QStringLiteral("no name on this row")},
              {4, 0, QStringLiteral("O'Brien & Sons")}, {5, 0, kArabicName}, {6, 0, 2.75}}},
            {QStringLiteral("Banks"), {{2, 2, QStringLiteral("Gulf Bank")}, {3, 2, QStringLiteral("Harbour Bank")}}}};
}
const QStringList kPayeeColumn{"ACME Trading", "1234", "ACME Trading", "", "O'Brien & Sons", kArabicName, "2.75"};

QStringList storedNames(int company)
{
    QStringList names;
    for (const SqlRow &r : RunSql(QStringLiteral("SELECT partyname, active FROM tblPartyName WHERE compAutokey = ? "
                                                 "ORDER BY partyAutokey"),
                                  {company})
                               .rows)
        names << (r.text(1) == QLatin1String("1") ? r.text(0) : r.text(0) + QStringLiteral(" (inactive)"));
    return names;
}

int storedCount()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")).scalar().toInt();
}

QStringList entries(const QListView *list)
{
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        texts << list->model()->index(i, 0).data().toString();
    return texts;
}

int entryCount(QWidget *window)
{
    return control<QListView>(window, "Lstcomp")->model()->rowCount();
}

// Selects the entries of these rows, as Ctrl+click does.
void selectEntries(QListView *list, const QList<int> &rows)
{
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

// Watches for the import's progress dialog: what it showed, and a click on
// Stop once its bar passes `stopAt` (never when negative).
struct ProgressWatch : QObject
{
    int stopAt = -1;
    int shown = 0, maximum = -1, lastValue = -1;
    bool modal = false;
    QString label;

    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        // Once per showing: the window system may report it again.
        if (event->type() != QEvent::Show || event->spontaneous() || !dialog
            || dialog->objectName() != QLatin1String("ImportProgress"))
            return false;
        ++shown;
        maximum = dialog->maximum();
        modal = dialog->windowModality() == Qt::ApplicationModal;
        label = dialog->labelText();
        connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged, dialog, [this, dialog](int value) {
            lastValue = value;
            // Clicked when the dialog next takes events, as a user's click comes.
            if (stopAt >= 0 && value > stopAt)
                if (auto *stop = dialog->findChild<QPushButton *>())
                    QMetaObject::invokeMethod(stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); }, Qt::QueuedConnection);
        });
        return false;
    }
};

void click(QWidget *window, const char *button)
{
    QPushButton *b = control<QPushButton>(window, button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class tst_PayeeImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    QTemporaryDir files;
    QList<FileDialogRequest> dialogs;
    QString chosenFile; // what the file dialog answers; empty = Cancel
    int company = 0, other = 0;

    QString path(const QString &name) const { return files.filePath(name); }

    // The import window as the payee list's Import button opens it.
    frmImportComp *openImport()
    {
        auto *list = qobject_cast<frmPartyLst *>(OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Modeless));
        if (!list)
            return nullptr;
        QTest::mouseClick(control<QPushButton>(list, "Command4"), Qt::LeftButton);
        frmImportComp *w = frmImportComp::existing();
        if (w && w->parentWidget() != list)
            qWarning("the import window is not owned by the list");
        return w;
    }

    // Open, with the file dialog answering `file`.
    void chooseFile(frmImportComp *w, const QString &file)
    {
        chosenFile = file;
        click(w, "Command8");
    }

    // The worksheet chosen in the box and read.
    void readSheet(frmImportComp *w, const QString &sheet)
    {
        auto *box = control<QComboBox>(w, "Combo1");
        box->setCurrentIndex(box->findText(sheet));
        QVERIFY(box->currentIndex() >= 0);
        click(w, "Command7");
    }

    // Import, answering the question with Yes; returns the closing message.
    QString importAll(frmImportComp *w)
    {
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command2");
        return messages->seen.size() == 2 ? messages->seen.last().text : QStringLiteral("<%1 messages>").arg(messages->seen.size());
    }

    void answerFileDialogs()
    {
        SetFileDialogAnswerer([this](const FileDialogRequest &request) {
            dialogs << request;
            return chosenFile;
        });
    }

private slots:
    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterMastersForms();
        answerFileDialogs();
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Acme Holdings"));
        other = env->addCompany(QStringLiteral("Beta Group"));
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        messages = std::make_unique<MessageRecorder>();
        dialogs.clear();
    }

    void cleanup()
    {
        delete frmImportComp::existing();
        delete frmAddParty::existing();
        delete frmPartyLst::existing();
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // The main road: a workbook chosen, its sheets listed, one read, an entry
    // removed with Del, the rest imported in order; blanks skipped and said.
    void importsTheFirstColumnInOrder_data()
    {
        QTest::addColumn<QString>("kind"); // how the file is written
        QTest::addColumn<bool>("shared");
        QTest::newRow("xlsx, shared strings") << "shared" << false;
        QTest::newRow("xlsx, inline strings, for all companies") << "inline" << true;
        QTest::newRow("csv") << "csv" << false;
    }
    void importsTheFirstColumnInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shared);
        QString file;
        QStringList sheets{"Payees", "Banks"};
        if (kind == QLatin1String("csv")) {
            file = path(QStringLiteral("Payees.csv"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("ACME Trading,Dubai\n1234\nACME Trading\n,no name on this row\n"
                                   "\"O'Brien & Sons\"\n%1\n2.75\n").arg(kArabicName).toUtf8());
            f.close();
            sheets = QStringList{"Payees"};
        } else {
            file = path(QStringLiteral("payees-%1.xlsx").arg(kind));
            QVERIFY(writeWorkbook(file, payeeBook(), kind == QLatin1String("inline")));
        }
        frmImportComp *w = openImport();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Import Party Names"));
        chooseFile(w, QStringLiteral("  %1  ").arg(file));
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(dialogs.first().filters.first().contains(QStringLiteral("*.xlsx")));
        QVERIFY(!dialogs.first().title.contains(QStringLiteral("Excel")));
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), file);
        auto *sheetBox = control<QComboBox>(w, "Combo1");
        QStringList listed;
        for (int i = 0; i < sheetBox->count(); ++i)
            listed << sheetBox->itemText(i);
        QCOMPARE(listed, sheets);
        QCOMPARE(sheetBox->currentIndex(), -1);

        // Read without a worksheet chosen.
        click(w, "Command7");
        QCOMPARE(messages->texts(), QStringList{"Select the worksheet!"});
        QCOMPARE(messages->seen.first().icon, QMessageBox::Critical);
        QVERIFY(sheetBox->hasFocus() || !w->isActiveWindow());

        readSheet(w, QStringLiteral("Payees"));
        auto *list = control<QListView>(w, "Lstcomp");
        QCOMPARE(entries(list), kPayeeColumn);
        // Del removes the selected entry; without a selection nothing.
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(entryCount(w), kPayeeColumn.size());
        selectEntries(list, {1});
        QTest::keyClick(list, Qt::Key_Delete);
        QStringList expected = kPayeeColumn;
        expected.removeAt(1);
        QCOMPARE(entries(list), expected);
        // The entries are not edited in place.
        QTest::keyClick(list, Qt::Key_F2);
        QVERIFY(!list->indexWidget(list->currentIndex()) && !list->findChild<QLineEdit *>());

        if (shared)
            QTest::mouseClick(control<QCheckBox>(w, "Check1"), Qt::LeftButton);
        // No writes nothing.
        messages->clear();
        messages->answerButton(QMessageBox::No);
        click(w, "Command2");
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(storedCount(), 0);

        ProgressWatch progress;
        QCOMPARE(importAll(w), QStringLiteral("5 payee names were added.\n1 empty entries were skipped."));
        QCOMPARE(progress.shown, 1);
        QCOMPARE(progress.maximum, 6);
        QCOMPARE(progress.lastValue, 6);
        QVERIFY(progress.modal);
        expected.removeAll(QString());
        QCOMPARE(storedNames(shared ? 0 : company), expected);
        QCOMPARE(storedCount(), 5);
        // The entries stay, and the window stays open.
        QCOMPARE(entryCount(w), 6);
        QVERIFY(w->isVisible());
        QVERIFY(!w->findChild<QProgressDialog *>());

        // Closing the import shows the names in the payee list; shared ones
        // are in the other company's list too.
        frmPartyLst *payees = frmPartyLst::existing();
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!frmImportComp::existing());
        QTRY_COMPARE(control<FlexGrid>(payees, "FG")->rows(), 6);
        click(payees, "Command1");
        SetSession({other, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        payees = qobject_cast<frmPartyLst *>(OpenForm(QStringLiteral("frmPartyLst"), nullptr, FormShow::Modeless));
        QCOMPARE(control<FlexGrid>(payees, "FG")->rows(), shared ? 6 : 1);
    }

    // Cancel in the file dialog says so and keeps the workbook chosen before;
    // reading again appends, another sheet lists its first used column, and
    // choosing a workbook keeps the entries.
    void cancelKeepsAndReadingAppends()
    {
        const QString file = path(QStringLiteral("book.xlsx"));
        QVERIFY(writeWorkbook(file, payeeBook()));
        frmImportComp *w = openImport();
        chooseFile(w, QString());
        QCOMPARE(messages->texts(), QStringList{"Cancel was pressed"});
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), QString());

        chooseFile(w, file);
        readSheet(w, QStringLiteral("Banks"));
        readSheet(w, QStringLiteral("Banks"));
        messages->clear();
        chooseFile(w, QString());
        QCOMPARE(messages->texts(), QStringList{"Cancel was pressed"});
        QCOMPARE(control<QLineEdit>(w, "Text1")->text(), file);
        QCOMPARE(control<QComboBox>(w, "Combo1")->count(), 2);

        chooseFile(w, file);
        readSheet(w, QStringLiteral("Payees"));
        QCOMPARE(entries(control<QListView>(w, "Lstcomp")),
                 QStringList({"Gulf Bank", "Harbour Bank", "Gulf Bank", "Harbour Bank"}) + kPayeeColumn);
    }

    // The real file dialog shown the data folder, where a second name of the
    // database in use waits as a workbook: it is refused by name before
    // anything reads it, and the program keeps its locks, so another
    // program saving beside it loses nothing.
    void liveDatabaseUnderAnotherNameRefused()
    {
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        const QString link = SecondNameOfDatabase(QStringLiteral("Payees.xlsx"));
        QVERIFY(!link.isEmpty());
        frmImportComp *w = openImport();
        SetFileDialogAnswerer({});
        const auto answerAgain = qScopeGuard([this] { answerFileDialogs(); });
        FileDialogUser user(env->folder(), QStringLiteral("Payees.xlsx"));
        click(w, "Command8");
        QVERIFY(user.answered);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen.first().text.contains(link), qPrintable(messages->seen.first().text));
        QCOMPARE(control<QComboBox>(w, "Combo1")->count(), 0);
        const QString kept = SharingKept(env->folder(), account, company);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }

    // A damaged file and a zip bomb are refused with a message: no sheet or
    // no entry is listed, and importing then writes nothing.
    void refusedFilesWriteNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("sheetsListed"); // the refusal comes at reading the sheet
        QTest::addColumn<QString>("reason");
        QTest::newRow("zip cut short") << "cut" << false << "damaged or incomplete";
        QTest::newRow("named pipe called .csv") << "pipe" << false << "it is not a regular file";
        QTest::newRow("link to /dev/zero") << "device" << false << "it is not a regular file";
    }
    void refusedFilesWriteNothing()
    {
        QFETCH(QString, damage);
        QFETCH(bool, sheetsListed);
        QFETCH(QString, reason);
        const QString good = path(QStringLiteral("good.xlsx"));
        QVERIFY(writeWorkbook(good, payeeBook()));
        const QString bad = path(QStringLiteral("bad-%1.%2").arg(damage, damage == QLatin1String("pipe") ? "csv" : "xlsx"));
        if (damage == QLatin1String("cut")) {
            QFile in(good);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(in.readAll().left(in.size() / 2));
        } else {
            QVERIFY(MakeNotAFile(damage, bad));
        }

        frmImportComp *w = openImport();
        chooseFile(w, bad);
        auto *sheetBox = control<QComboBox>(w, "Combo1");
        QCOMPARE(sheetBox->count(), sheetsListed ? 2 : 0);
        if (sheetsListed) {
            QVERIFY(messages->seen.isEmpty());
            readSheet(w, QStringLiteral("Payees"));
        }
        QCOMPARE(messages->seen.size(), 1);
        const MessageRequest refusal = messages->seen.first();
        QVERIFY2(refusal.text.startsWith(QStringLiteral("The file \"%1\" cannot be read: ").arg(QFileInfo(bad).fileName())),
                 qPrintable(refusal.text));
        QVERIFY2(refusal.text.contains(reason), qPrintable(refusal.text));
        QCOMPARE(refusal.icon, QMessageBox::Critical);
        QCOMPARE(entryCount(w), 0);

        // Importing the empty list asks, writes nothing and says so.
        QCOMPARE(importAll(w), QStringLiteral("0 payee names were added."));
        QCOMPARE(storedCount(), 0);
    }

    // Names the database does not take are counted with their reason while
    // the others are stored; a failure that ends the transaction stores
    // nothing at all, not even the names before it.
    void failedNamesAreReported()
    {
        const QString longName = QString(300, QLatin1Char('x'));
        const QString file = path(QStringLiteral("mixed.xlsx"));
        QVERIFY(writeWorkbook(file, {{QStringLiteral("Names"),
                                      {{0, 0, QStringLiteral("First Co")}, {1, 0, longName},
                                       {2, 0, QStringLiteral("Refused Ltd")}, {3, 0, QStringLiteral("   ")},
                                       {4, 0, QStringLiteral("Boom Inc")}, {5, 0, QStringLiteral("Last Co")}}}}));
        QVERIFY(RunSql(QStringLiteral("CREATE TEMP TRIGGER refuseOne BEFORE INSERT ON tblPartyName "
                                      "WHEN NEW.partyname = 'Refused Ltd' BEGIN SELECT RAISE(ABORT, 'not on the approved list'); END"))
                    .ok);
        frmImportComp *w = openImport();
        chooseFile(w, file);
        readSheet(w, QStringLiteral("Names"));
        QCOMPARE(entryCount(w), 6);

        const QString report = importAll(w);
        QVERIFY2(report.startsWith(QStringLiteral("3 payee names were added.\n1 empty entries were skipped.\n"
                                                  "2 names could not be stored:\n")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("longer than 255 characters")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Refused Ltd: ")) && report.contains(QStringLiteral("not on the approved list")),
                 qPrintable(report));
        QCOMPARE(messages->seen.last().icon, QMessageBox::Warning);
        QCOMPARE(storedNames(company), (QStringList{"First Co", "Boom Inc", "Last Co"}));

        // Now "Boom Inc" rolls the whole transaction back.
        QVERIFY(RunSql(QStringLiteral("CREATE TEMP TRIGGER rollAll BEFORE INSERT ON tblPartyName "
                                      "WHEN NEW.partyname = 'Boom Inc' BEGIN SELECT RAISE(ROLLBACK, 'disk trouble'); END"))
                    .ok);
        const QString nothing = importAll(w);
        QVERIFY2(nothing.startsWith(QStringLiteral("Nothing was imported:\n")), qPrintable(nothing));
        QVERIFY2(nothing.contains(QStringLiteral("disk trouble")), qPrintable(nothing));
        QCOMPARE(storedNames(company), (QStringList{"First Co", "Boom Inc", "Last Co"}));
        RunSql(QStringLiteral("DROP TRIGGER temp.refuseOne"));
        RunSql(QStringLiteral("DROP TRIGGER temp.rollAll"));
    }

    // A cell that cannot be read is named by its place and left empty; the
    // other names are listed and imported.
    void unreadableCellsAreNamed()
    {
        const QString good = path(QStringLiteral("cells.xlsx"));
        QVERIFY(writeWorkbook(good, payeeBook(), true));
        const QString bad = path(QStringLiteral("badcell.xlsx"));
        const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Acme Traders</t></is></c></row>"
                                 "<row r=\"2\"><c r=\"A2\"><v>12abc</v></c></row>"
                                 "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Beta Stores</t></is></c></row>"
                                 "</sheetData></worksheet>";
        QVERIFY(replaceZipPart(good, bad, "xl/worksheets/sheet1.xml", sheet));
        frmImportComp *w = openImport();
        chooseFile(w, bad);
        readSheet(w, QStringLiteral("Payees"));
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(messages->seen.first().text,
                 QStringLiteral("1 cells could not be read and are left empty:\n  A2: it holds \"12abc\", which is no number."));
        QCOMPARE(messages->seen.first().icon, QMessageBox::Warning);
        QCOMPARE(entries(control<QListView>(w, "Lstcomp")), (QStringList{"Acme Traders", "", "Beta Stores"}));
        QCOMPARE(importAll(w), QStringLiteral("2 payee names were added.\n1 empty entries were skipped."));
    }

    // Into a database that cannot be written, nothing is imported and the
    // cause is said once, instead of every name refused alike.
    void readOnlyDatabaseSaysWhy()
    {
        const QString file = path(QStringLiteral("ro.xlsx"));
        QVERIFY(writeWorkbook(file, payeeBook()));
        frmImportComp *w = openImport();
        chooseFile(w, file);
        readSheet(w, QStringLiteral("Payees"));
        QVERIFY(entryCount(w) > 3);

        CloseDatabases();
        const QString db = env->path(QStringLiteral("Vellumo.mdb"));
        const QFileDevice::Permissions was = QFile::permissions(db);
        QVERIFY(QFile::setPermissions(db, was & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                                                  | QFileDevice::WriteOther)));
        QString report;
        {
            FileModesObeyed asUser;
            QVERIFY(OpenMainDatabase().ok());
            report = importAll(w);
        }
        QFile::setPermissions(db, was);
        QVERIFY2(report.startsWith(QStringLiteral("Nothing was imported:\n")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("is read-only")), qPrintable(report));
        QCOMPARE(report.count(QLatin1Char('\n')), 1);
        QCOMPARE(messages->seen.last().icon, QMessageBox::Warning);
        CloseDatabases();
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(storedCount(), 0);
    }

    // Esc closes the import window and drops its entries.
    void escapeCloses()
    {
        const QString file = path(QStringLiteral("esc.xlsx"));
        QVERIFY(writeWorkbook(file, payeeBook()));
        frmImportComp *w = openImport();
        chooseFile(w, file);
        readSheet(w, QStringLiteral("Banks"));
        QTest::keyClick(control<QListView>(w, "Lstcomp"), Qt::Key_Escape);
        QTRY_VERIFY(!frmImportComp::existing());
        QCOMPARE(storedCount(), 0);
        w = openImport();
        QCOMPARE(entryCount(w), 0);
    }

    // Del takes out every selected block, however scattered, and keeps the
    // rest in order.
    void deleteRemovesEverySelectedEntry_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("one block") << QList<int>{10, 11, 12};
        QTest::newRow("first and last") << QList<int>{0, 99};
        QTest::newRow("scattered, more blocks than removed one by one")
            << [] { QList<int> rows; for (int r = 1; r < 100; r += 2) rows << r; return rows; }();
        QTest::newRow("all") << [] { QList<int> rows; for (int r = 0; r < 100; ++r) rows << r; return rows; }();
    }
    void deleteRemovesEverySelectedEntry()
    {
        QFETCH(QList<int>, selected);
        const QString file = path(QStringLiteral("hundred.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QStringList names;
        for (int i = 0; i < 100; ++i)
            names << QStringLiteral("Payee %1").arg(i);
        f.write(names.join(QLatin1Char('\n')).toUtf8());
        f.close();
        frmImportComp *w = openImport();
        chooseFile(w, file);
        readSheet(w, QStringLiteral("hundred"));
        auto *list = control<QListView>(w, "Lstcomp");
        QCOMPARE(entries(list), names);
        selectEntries(list, selected);
        QTest::keyClick(list, Qt::Key_Delete);
        for (auto row = selected.crbegin(); row != selected.crend(); ++row)
            names.removeAt(*row);
        QCOMPARE(entries(list), names);
        QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    }

    // A long import shows how far it is; Stop ends it with nothing stored,
    // not even the names before it, and says so; the entries stay for
    // another try, which stores them all.
    void stopStoresNothing()
    {
        const int count = 3 * PayeeImportProgressStep + 7;
        const QString file = path(QStringLiteral("long.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < count; ++i)
            f.write(QStringLiteral("Payee %1\n").arg(i).toUtf8());
        f.close();
        frmImportComp *w = openImport();
        chooseFile(w, file);
        readSheet(w, QStringLiteral("long"));
        QCOMPARE(entryCount(w), count);

        {
            ProgressWatch progress;
            progress.stopAt = PayeeImportProgressStep; // after the second step's rows went in
            messages->clear();
            messages->answerButton(QMessageBox::Yes);
            click(w, "Command2");
            QCOMPARE(progress.shown, 1);
            QCOMPARE(progress.maximum, count);
            QCOMPARE(progress.label, QStringLiteral("Adding payee names: 0 of %1").arg(count));
            QCOMPARE(progress.lastValue, 2 * PayeeImportProgressStep);
        }
        QCOMPARE(messages->texts(), (QStringList{"Do you want to add the listed payee names?",
                                                 "The import was stopped: no payee name was stored."}));
        QCOMPARE(storedCount(), 0);
        QCOMPARE(entryCount(w), count);
        QVERIFY(!w->findChild<QProgressDialog *>());

        QCOMPARE(importAll(w), QStringLiteral("%1 payee names were added.").arg(count));
        QCOMPARE(storedCount(), count);
    }
};

QTEST_MAIN(tst_PayeeImport)
#include "tst_payeeimport.moc"
