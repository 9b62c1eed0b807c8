#include "shell/frmBackup.h"
#include "base/state.h"
#include "widgets/language.h"
#include "widgets/databasecheck.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/backup.h"
#include "storage/cheques.h"
#include "storage/liveholds.h"
#include "storage/printowners.h"
#include "storage/registerquery.h"
#include "widgets/forms.h"
#include "storage/schema.h"
#include "testsupport.h"
#include "office.h"
#include "otherprocess.h"
#include "ownerlock.h"
#include "oldlayout.h"

#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QDateTime>
#include <QPalette>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <unistd.h>

namespace {

// The file's bytes without the header fields SQLite rewrites when a
// connection puts the file in or out of write-ahead mode (the mode and the
// change counter with its check): what the database holds, as stored.
QByteArray storedContents(const QString &path)
{
    QByteArray bytes = FileContents(path);
    if (bytes.size() >= 100)
        for (const auto &[from, length] : {std::pair{18, 2}, std::pair{24, 4}, std::pair{92, 4}})
            bytes.replace(from, length, QByteArray(length, '\0'));
    return bytes;
}

int companies()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblCompMain")).scalar().toInt();
}

// Rows of a table in a database file, read through a connection of its
// own; -1 when the file cannot be read whole (integrity check) or lacks it.
int rowsIn(const QString &path, const QString &table)
{
    OtherConnection file(QStringLiteral("rowsIn"), QStringLiteral("QSQLITE_OPEN_READONLY"), path);
    QSqlQuery q(file.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
        return -1;
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

int images()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblimg"), {}, ImageConnection()).scalar().toInt();
}
} // namespace

class tst_frmBackup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void initTestCase() { InstallThrowingEndHandler(); }

    void backupCopiesBothFiles()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        env.addCompany(QStringLiteral("Acme"));
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (1)"), {}, ImageConnection()).ok);
        QTemporaryDir target;
        // An older backup in the folder is overwritten.
        QFile old(target.filePath(QStringLiteral("Vellumo.mdb")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old backup");
        old.close();

        MessageRecorder messages;
        messages.answerButton(QMessageBox::Yes);
        frmBackup w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Backup & Restore"));
        // The folder is chosen with Browse: the box takes no typing and looks so.
        auto *backupTo = w.findChild<QLineEdit *>(QStringLiteral("Text2"));
        QVERIFY(backupTo && backupTo->isReadOnly());
        QVERIFY(backupTo->palette().color(QPalette::Base) != QLineEdit().palette().color(QPalette::Base));
        QTest::keyClicks(backupTo, QStringLiteral("typed"));
        QCOMPARE(backupTo->text(), QString());
        SetLineText(&w, "Text2", target.path());
        ClickButton(&w, "Command4");

        QCOMPARE(messages.texts(), (QStringList{LabelText(&w, "lbl3"), LabelText(&w, "lbl6")}));
        QCOMPARE(messages.seen.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(messages.seen.first().icon, QMessageBox::NoIcon);
        // Both connections stay closed until the window closes.
        QVERIFY(!MainConnection().isOpen());
        QVERIFY(!ImageConnection().isOpen());
        QCOMPARE(rowsIn(target.filePath(QStringLiteral("Vellumo.mdb")), QStringLiteral("tblCompMain")), 1);
        QCOMPARE(rowsIn(target.filePath(QStringLiteral("imData.mdb")), QStringLiteral("tblimg")), 1);
        // Each copy stands alone: nothing beside it, not even after it was read.
        QCOMPARE(FilesIn(target.path()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(QFile::permissions(target.filePath(QStringLiteral("Vellumo.mdb"))),
                 QFile::permissions(env.path(QStringLiteral("Vellumo.mdb"))));

        ClickButton(&w, "Command1");
        QVERIFY(!w.isVisible());
        QVERIFY(MainConnection().isOpen());
        QVERIFY(ImageConnection().isOpen());
        QCOMPARE(companies(), 1);
    }

    // Browse shows the real dialogs on the data folder (a program started
    // from its own folder keeps its data there): they read none of the
    // database's files, so the program keeps its locks and another program
    // saving meanwhile loses nothing. A second name of the database in use
    // chosen as the backup to restore is refused by name and not taken.
    void browsingTheDataFolderKeepsLocks()
    {
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Acme"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        const QString link = SecondNameOfDatabase(QStringLiteral("backup.mdb"));
        QVERIFY(!link.isEmpty());
        MessageRecorder messages;
        frmBackup w;
        w.show();
        {
            FileDialogUser user(env.folder());
            ClickButton(&w, "Command5");
            QVERIFY(user.answered);
            QCOMPARE(user.title, QStringLiteral("Click on a directory to Backup "));
        }
        {
            FileDialogUser user(env.folder(), QStringLiteral("backup.mdb"));
            ClickButton(&w, "Command2");
            QVERIFY(user.answered);
        }
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY2(messages.seen.first().text.contains(link), qPrintable(messages.seen.first().text));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QString());
        const QString kept = SharingKept(env.folder(), account, company);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        ClickButton(&w, "Command1");
    }

    void backupRefusals_data()
    {
        QTest::addColumn<QString>("folder"); // "DB" stands for the database folder
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QStringList>("expectedLabels"); // label names, or "Error" for a failure text
        QTest::newRow("answered No") << "elsewhere" << false << QStringList{"lbl3"};
        // A folder that cannot take the backup is said before the question.
        QTest::newRow("no folder") << "" << true << QStringList{"lbl5"};
        QTest::newRow("database folder") << "DB" << true << QStringList{"lbl4"};
        QTest::newRow("database folder spelt with slash") << "DB/" << true << QStringList{"lbl4"};
        QTest::newRow("database folder spelt with ..") << "DB/sub/.." << true << QStringList{"lbl4"};
        QTest::newRow("database folder through a link") << "LINK" << true << QStringList{"lbl4"};
        QTest::newRow("folder missing") << "missing" << true << QStringList{"lbl3", "Error"};
    }
    // Nothing is copied, and the program works again once the window closes.
    void backupRefusals()
    {
        QFETCH(QString, folder);
        QFETCH(bool, answerYes);
        QFETCH(QStringList, expectedLabels);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(QDir(env.folder()).mkdir(QStringLiteral("sub")));
        QTemporaryDir other;
        QVERIFY(QFile::link(env.folder(), other.filePath(QStringLiteral("link"))));
        if (folder.startsWith(QLatin1String("DB")))
            folder = env.folder() + folder.mid(2);
        else if (folder == QLatin1String("LINK"))
            folder = other.filePath(QStringLiteral("link"));
        else if (!folder.isEmpty())
            folder = other.filePath(folder == QLatin1String("elsewhere") ? QString() : folder);
        const QStringList before = FilesIn(env.folder());
        const QByteArray main = storedContents(env.path(QStringLiteral("Vellumo.mdb")));

        MessageRecorder messages;
        messages.answerButton(answerYes ? QMessageBox::Yes : QMessageBox::No);
        frmBackup w;
        w.show();
        SetLineText(&w, "Text2", folder);
        ClickButton(&w, "Command4");

        QCOMPARE(messages.seen.size(), expectedLabels.size());
        for (int i = 0; i < expectedLabels.size(); ++i) {
            if (expectedLabels[i] == QLatin1String("Error"))
                QVERIFY2(messages.seen[i].text.startsWith(QStringLiteral("Error \r\n")), qPrintable(messages.seen[i].text));
            else
                QCOMPARE(messages.seen[i].text, LabelText(&w, qPrintable(expectedLabels[i])));
        }
        QCOMPARE(FilesIn(env.folder()), before);
        QCOMPARE(storedContents(env.path(QStringLiteral("Vellumo.mdb"))), main);
        QCOMPARE(FilesIn(other.path()), QStringList{});

        QTest::keyClick(&w, Qt::Key_Escape); // Esc closes like Close
        QVERIFY(!w.isVisible());
        QVERIFY(MainConnection().isOpen());
        QVERIFY(ImageConnection().isOpen());
        QCOMPARE(companies(), 0);
    }

    void restoreCases_data()
    {
        QTest::addColumn<QString>("fileName"); // in the backup folder; "DB" = the database itself
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QString>("kinds");    // what the two files hold: main, image or junk
        QTest::addColumn<QString>("typed");    // "<cancel>" cancels the input box
        QTest::addColumn<QStringList>("expected"); // labels, "Error", "Type" (the input box) or "FAIL[:text]" (a failure text)
        QTest::addColumn<bool>("mainRestored");
        QTest::addColumn<bool>("imageRestored");
        const QString both = QStringLiteral("main+image");
        QTest::newRow("no file") << "" << "" << both << "" << QStringList{"Error"} << false << false;
        QTest::newRow("lower-case name") << "vellumo.mdb" << "imData.mdb" << both << "yes" << QStringList{"Error"} << false << false;
        QTest::newRow("upper-case name") << "VELLUMO.MDB" << "imData.mdb" << both << "yes" << QStringList{"Error"} << false << false;
        QTest::newRow("only the folder carries the name")
            << "Vellumo.mdb backups/monday.db" << "" << both << "yes" << QStringList{"Error"} << false << false;
        QTest::newRow("the database in use") << "DB" << "" << both << "yes" << QStringList{"lbl1"} << false << false;
        QTest::newRow("answered Y") << "Vellumo.mdb" << "imData.mdb" << both << "Y" << QStringList{"Type"} << false << false;
        QTest::newRow("cancelled") << "Vellumo.mdb" << "imData.mdb" << both << "<cancel>" << QStringList{"Type"} << false << false;
        // The files in use under other names, either of them: hard links.
        QTest::newRow("a second name of the database in use") << "LINK" << "" << both << "yes" << QStringList{"lbl1"} << false << false;
        QTest::newRow("its image a second name of the image in use")
            << "Vellumo.mdb" << "LINK" << both << "yes" << QStringList{"lbl1"} << false << false;
        // A log beside the backup that is the live log: SQLite would read it with the backup.
        QTest::newRow("its log a second name of the log in use") << "LOG" << "imData.mdb" << both << "yes"
                                                                  << QStringList{"lbl1"} << false << false;
        // The pair is restored as one: said once.
        QTest::newRow("yes") << "Vellumo.mdb" << "imData.mdb" << both << "yes" << QStringList{"Type", "lbl2"} << true << true;
        QTest::newRow("YES, backup names") << "Vellumo.mdb.bak" << "imData.mdb.bak" << both << "YES"
                                           << QStringList{"Type", "lbl2"} << true << true;
        // The two files go as a pair: a refusal of either restores neither.
        QTest::newRow("no image beside") << "Vellumo.mdb" << "" << both << "Yes" << QStringList{"Type", "FAIL:Nothing was restored"} << false << false;
        QTest::newRow("not a database") << "Vellumo.mdb" << "imData.mdb" << "junk+image" << "yes"
                                        << QStringList{"Type", "FAIL:is not a database"} << false << false;
        QTest::newRow("the two files swapped")
            << "Vellumo.mdb.old" << "imData.mdb.old" << "image+main" << "yes"
            << QStringList{"Type", "FAIL:is not the program's main database"} << false << false;
    }
    void restoreCases()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, imageName);
        QFETCH(QString, kinds);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(bool, mainRestored);
        QFETCH(bool, imageRestored);

        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // The backup holds one company and one image; the files in use get more.
        env.addCompany(QStringLiteral("Backed Up"));
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (1)"), {}, ImageConnection()).ok);
        CloseDatabases();
        QTemporaryDir saved;
        auto secondName = [](const QString &file, const QString &name) {
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()), 0);
        };
        const bool logLinked = fileName == QLatin1String("LOG");
        if (logLinked)
            fileName = QStringLiteral("Vellumo.mdb");
        if (fileName == QLatin1String("LINK")) {
            fileName = QStringLiteral("Vellumo.mdb");
            secondName(env.path(fileName), saved.filePath(fileName));
        } else if (imageName == QLatin1String("LINK")) {
            imageName.clear();
            QVERIFY(QFile::copy(env.path(QStringLiteral("Vellumo.mdb")), saved.filePath(fileName)));
            secondName(env.path(QStringLiteral("imData.mdb")), saved.filePath(QStringLiteral("imData.mdb")));
        } else if (!fileName.isEmpty() && fileName != QLatin1String("DB")) {
            const QString mainKind = kinds.section(QLatin1Char('+'), 0, 0);
            const QString imageKind = kinds.section(QLatin1Char('+'), 1, 1);
            auto fill = [&](const QString &kind, const QString &target) {
                QVERIFY(QFileInfo(target).dir().mkpath(QStringLiteral(".")));
                if (kind == QLatin1String("junk")) {
                    QFile f(target);
                    QVERIFY(f.open(QIODevice::WriteOnly));
                    f.write("this is no database");
                } else {
                    QVERIFY(QFile::copy(env.path(kind == QLatin1String("main") ? QStringLiteral("Vellumo.mdb")
                                                                               : QStringLiteral("imData.mdb")),
                                        target));
                }
            };
            fill(mainKind, saved.filePath(fileName));
            if (!imageName.isEmpty())
                fill(imageKind, saved.filePath(imageName));
        }
        EnsureDatabaseOpen();
        OpenImageDatabase();
        env.addCompany(QStringLiteral("Added Later"));
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (2)"), {}, ImageConnection()).ok);
        if (logLinked)
            secondName(env.path(QStringLiteral("Vellumo.mdb-wal")), saved.filePath(QStringLiteral("Vellumo.mdb-wal")));

        QString source;
        if (fileName == QLatin1String("DB"))
            source = env.folder() + QStringLiteral("/sub/../Vellumo.mdb");
        else if (!fileName.isEmpty())
            source = saved.filePath(fileName);
        QVERIFY(QDir(env.folder()).mkdir(QStringLiteral("sub")));

        MessageRecorder messages;
        if (typed == QLatin1String("<cancel>"))
            messages.answerText(QString(), false);
        else
            messages.answerText(typed);
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", source);
        ClickButton(&w, "Command3");

        QCOMPARE(messages.seen.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const MessageRequest &m = messages.seen[i];
            const QString &e = expected[i];
            if (e == QLatin1String("Error")) {
                // The Part's word, then what is wrong.
                QVERIFY2(m.text.startsWith(QStringLiteral("Error\r\n")) && m.text.size() > 7, qPrintable(m.text));
            } else if (e == QLatin1String("Type")) {
                QCOMPARE(m.kind, MessageRequest::TextInput);
                QCOMPARE(m.text, QStringLiteral("Type 'Yes' to Restore "));
            } else if (e.startsWith(QLatin1String("FAIL"))) {
                QCOMPARE(m.title, QStringLiteral(" "));
                QCOMPARE(m.icon, QMessageBox::Warning);
                QVERIFY2(m.text.contains(e.mid(5)), qPrintable(m.text));
            } else {
                QCOMPARE(m.text, LabelText(&w, qPrintable(e)));
                if (e == QLatin1String("lbl2"))
                    QCOMPARE(m.icon, QMessageBox::Information);
            }
        }
        // The name test comes before anything is closed.
        const bool refusedByName = expected == QStringList{QStringLiteral("Error")};
        QCOMPARE(MainConnection().isOpen(), refusedByName);

        ClickButton(&w, "Command1");
        QVERIFY(MainConnection().isOpen());
        QVERIFY(ImageConnection().isOpen());
        QCOMPARE(companies(), mainRestored ? 1 : 2);
        QCOMPARE(images(), imageRestored ? 1 : 2);
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
    }

    // Another workstation keeps the file open and goes on saving while the
    // backup is taken: the backup holds every cheque committed before it
    // began, those still in the write-ahead log among them, and is whole.
    void backupWhileAnotherWorkstationSaves()
    {
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Acme"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        // Kept open over there, these stay in the log, not yet in the file.
        for (int i = 0; i < 20; ++i)
            QVERIFY2(other.saveCheque(account, company), qPrintable(other.error()));
        QVERIFY(QFileInfo(env.path(QStringLiteral("Vellumo.mdb-wal"))).size() > 0);
        QVERIFY(other.startWork(1500, account, company));
        // Once the other workstation is saving, what is committed before the backup begins.
        QSet<qint64> committed;
        auto readCommitted = [&] {
            committed.clear();
            for (const SqlRow &row : RunSql(QStringLiteral("SELECT CAutokey FROM tblChequeDet")).rows)
                committed.insert(row.at(0).toLongLong());
            return committed.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readCommitted() > 20, 10000);

        QTemporaryDir target;
        MessageRecorder messages;
        messages.answerButton(QMessageBox::Yes);
        frmBackup w;
        w.show();
        SetLineText(&w, "Text2", target.path());
        ClickButton(&w, "Command4");
        QCOMPARE(messages.texts(), (QStringList{LabelText(&w, "lbl3"), LabelText(&w, "lbl6")}));
        const std::optional<WorkDone> work = other.finishWork();
        QVERIFY2(work && work->failures.isEmpty(), qPrintable(work ? work->failures.join('\n') : other.error()));
        QVERIFY(!work->cheques.isEmpty());

        const QString backup = target.filePath(QStringLiteral("Vellumo.mdb"));
        QCOMPARE(rowsIn(backup, QStringLiteral("tblCompMain")), 1); // whole, by the integrity check
        QSet<qint64> backedUp;
        {
            OtherConnection copy(QStringLiteral("copy"), QStringLiteral("QSQLITE_OPEN_READONLY"), backup);
            QSqlQuery q(copy.db());
            QVERIFY(q.exec(QStringLiteral("SELECT CAutokey FROM tblChequeDet")));
            while (q.next())
                backedUp.insert(q.value(0).toLongLong());
        }
        QVERIFY(backedUp.contains(committed));
        ClickButton(&w, "Command1");
        // Nothing in the backup that the register does not hold.
        QSet<qint64> now;
        for (const SqlRow &row : RunSql(QStringLiteral("SELECT CAutokey FROM tblChequeDet")).rows)
            now.insert(row.at(0).toLongLong());
        QVERIFY(now.contains(backedUp));
    }

    // A large register is copied a step at a time, each step shown: a read
    // held from the start keeps the copy whole and as it stood when it began
    // while another workstation saves between the steps; Stop leaves the
    // folder as it was, an earlier backup in it too.
    void largeBackupInStepsHeldAndStoppable()
    {
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Acme"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        // Some 12 MB of register: many steps.
        QVERIFY(RunSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                      "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, amt, amtRec, ref, cno) "
                                      "SELECT ?, ?, 'Bulk', 1, 0, printf('%.4000c', 'x'), 100000 + i FROM n"),
                       {account, company})
                    .ok);
        const int before = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt();
        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));

        QTemporaryDir target;
        const QString backup = target.filePath(QStringLiteral("Vellumo.mdb"));
        VERIFY_DONE(BackupDatabases(target.path()));
        const QByteArray earlier = FileContents(backup);
        int calls = 0;
        const Result<bool> stopped = BackupDatabases(target.path(), [&](qint64, qint64) { return ++calls < 2; });
        QVERIFY2(stopped.ok() && !stopped.value(), qPrintable(stopped.ok() ? QString() : stopped.error()));
        QCOMPARE(FileContents(backup), earlier);
        QCOMPARE(FilesIn(target.path()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));

        QList<std::pair<qint64, qint64>> shown;
        int saved = 0;
        const Result<bool> made = BackupDatabases(target.path(), [&](qint64 done, qint64 total) {
            shown.append({done, total});
            saved += other.saveCheque(account, company) ? 1 : 0;
            return true;
        });
        QVERIFY2(made.ok() && made.value(), qPrintable(made.ok() ? QString() : made.error()));
        QVERIFY(shown.size() > 2);
        QVERIFY(shown.first().first < shown.first().second);
        QCOMPARE(shown.last().first, shown.last().second);
        QCOMPARE(shown.first().second, shown.last().second); // the whole is known from the first step
        QCOMPARE(saved, shown.size());
        QCOMPARE(rowsIn(backup, QStringLiteral("tblChequeDet")), before); // whole, by the integrity check
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), before + saved);
        QCOMPARE(FilesIn(target.path()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
    }

    // Stop in the progress window: a backup leaves nothing in the folder, a
    // restore replaces nothing; the window says so. The language file has
    // the progress window's wordings, Stop and the messages present but
    // empty: the built-in English ones are shown, never blanks.
    void stopFromTheProgressWindow()
    {
        TestEnvironment env;
        QVERIFY(env.createWithCompany(QStringLiteral("Acme")) > 0);
        QVERIFY(QDir().mkpath(env.folder() + QStringLiteral("/LNG")));
        QFile lng(env.folder() + QStringLiteral("/LNG/Blank_lng.ini"));
        QVERIFY(lng.open(QIODevice::WriteOnly));
        lng.write("[IDENTIFICATION]\nlanguage=Blank\n[frmBackup]\nTitle=\nlbl7=\nlbl8=\nlbl9=\nlbl10=\nlbl11=\nlbl12=\n");
        lng.close();
        QComboBox languages;
        QVERIFY(FillLanguageList(nullptr, &languages));
        LanguageIndex = 0;
        const auto noLanguage = qScopeGuard([] { LanguageTable.clear(); });
        QTemporaryDir target;
        MessageRecorder messages;
        messages.answerButton(QMessageBox::Yes);
        frmBackup w;
        w.show();
        SetLineText(&w, "Text2", target.path());
        // Stop pressed in the named progress window as soon as the copy has begun.
        bool stopped = false;
        QStringList progressWording;
        auto stopIn = [&](const char *progressWindow) {
            stopped = false;
            QTimer::singleShot(0, &w, [&, progressWindow] {
                if (auto *progress = w.findChild<QProgressDialog *>(QString::fromLatin1(progressWindow))) {
                    progressWording << progress->labelText();
                    if (auto *stop = progress->findChild<QPushButton *>())
                        progressWording << stop->text();
                    progress->cancel();
                    stopped = true;
                }
            });
        };
        stopIn("backupProgress");
        ClickButton(&w, "Command4");
        QVERIFY(stopped);
        QCOMPARE(progressWording, (QStringList{QStringLiteral("Backing up the database..."), QStringLiteral("Stop")}));
        QCOMPARE(messages.texts(), (QStringList{LabelText(&w, "lbl3"), LabelText(&w, "lbl11")}));
        QCOMPARE(LabelText(&w, "lbl11"), QStringLiteral("The backup was stopped; nothing in the folder was changed."));
        QVERIFY(FilesIn(target.path()).isEmpty());

        EnsureDatabaseOpen(); // the window's backup closed it
        VERIFY_DONE(BackupDatabases(target.path()));
        QVERIFY(env.addCompany(QStringLiteral("Added Later")) > 0);
        messages.clear();
        messages.answerText(QStringLiteral("yes"));
        SetLineText(&w, "Text1", target.filePath(QStringLiteral("Vellumo.mdb")));
        stopIn("restoreProgress");
        ClickButton(&w, "Command3");
        QVERIFY(stopped);
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Type 'Yes' to Restore "), LabelText(&w, "lbl12")}));
        QVERIFY(!LabelText(&w, "lbl12").isEmpty());
        QCOMPARE(progressWording.mid(2), (QStringList{QStringLiteral("Restoring the database..."), QStringLiteral("Stop")}));
        ClickButton(&w, "Command1");
        QCOMPARE(companies(), 2);
    }

    // A restore is refused while another program has the file open, and
    // the refusal says so; done once nobody has it, also after that program
    // crashed with changes still in its log: no log or shared memory of the
    // replaced file is left beside the restored one to be rolled into it.
    // A cheque this program waits on the spooler for: the restore is
    // refused naming it, and the backup keeps the print's owner lock, so no
    // other program takes the cheque for one left behind meanwhile, nor
    // restores over it while this program has the database closed.
    void printThatWaitsThroughBackupAndRestore()
    {
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Waiting"));
        QVERIFY(company > 0);
        ChequeRecord cheque;
        cheque.accountKey = fixture::addAccount(company, QStringLiteral("BNK-1"));
        cheque.companyKey = company;
        cheque.party = QStringLiteral("Waiting Payee");
        cheque.entered = cheque.chequeDate = QDate(2027, 3, 5);
        cheque.amount = Amount{75000, 2};
        cheque.chequeNumber = 3200;
        cheque.userKey = 1;
        QTemporaryDir saved;
        QVERIFY(BackupDatabases(saved.path()).ok());
        const Result<Reservation> held = ReserveChequeNumber(cheque);
        QVERIFY(held.ok() && held.value().reserved);
        const qint64 reservation = held.value().reserved->reservation;
        auto letGo = qScopeGuard([reservation] { RemoveLiveHold(reservation); });
        WaitingPrint waiting;
        waiting.key = held.value().reserved->key;
        waiting.numberText = QStringLiteral("003200");
        waiting.party = cheque.party;
        waiting.amount = cheque.amount;
        waiting.queue = QStringLiteral("vellumo-pdf");
        waiting.jobId = 12;
        SetLiveHoldWaiting(reservation, waiting);
        const QString token = OwnPrintOwnerToken();
        QVERIFY(!token.isEmpty());

        MessageRecorder messages;
        messages.answerText(QStringLiteral("yes"));
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        ClickButton(&w, "Command3");
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY2(messages.seen[0].text.contains(QStringLiteral("cheque 003200 to Waiting Payee"))
                     && messages.seen[0].text.contains(QStringLiteral("(job 12)"))
                     && messages.seen[0].text.contains(QStringLiteral("Nothing was restored")),
                 qPrintable(messages.seen[0].text));

        messages.clear();
        messages.answerButton(QMessageBox::Yes);
        QTemporaryDir target;
        SetLineText(&w, "Text2", target.path());
        ClickButton(&w, "Command4");
        QCOMPARE(messages.texts().last(), LabelText(&w, "lbl6"));
        QVERIFY(!MainConnection().isOpen());
        // The database is closed; the owner's file stays, locked.
        QVERIFY(QFile::exists(env.path(QStringLiteral(".vellumo-printing/%1.lock").arg(token))));
        {
            OtherProcess other(env.folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            const std::optional<QStringList> doubt = other.chequesInDoubt(company);
            QVERIFY2(doubt, qPrintable(other.error()));
            QCOMPARE(*doubt, QStringList{QStringLiteral("3200:running")});
            // Its restore meanwhile, the database closed here, is refused
            // naming this computer: the print would be lost from the register.
            QVERIFY(other.close());
            const std::optional<QString> restored = other.stopAtFileStep(saved.filePath(QStringLiteral("Vellumo.mdb")), 100);
            QVERIFY2(restored, qPrintable(other.error()));
            QVERIFY2(restored->startsWith(QStringLiteral("ended A cheque is being printed from the database"))
                         && restored->contains(QStringLiteral("Nothing was restored")),
                     qPrintable(*restored));
        }
        ClickButton(&w, "Command1");
        QVERIFY(MainConnection().isOpen());
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE cno = 3200")).scalar().toString(),
                 PrintingStatus());
    }

    void restoreOnlyWhatNobodyHolds()
    {
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Backed Up"));
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        QTemporaryDir saved;
        QVERIFY(BackupDatabases(saved.path()).ok());
        env.addCompany(QStringLiteral("Added Later"));
        const QString mainPath = env.path(QStringLiteral("Vellumo.mdb"));

        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(other.saveCheque(account, company), qPrintable(other.error()));
        MessageRecorder messages;
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        ClickButton(&w, "Command3");
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].icon, QMessageBox::Warning);
        QVERIFY2(messages.seen[0].text.startsWith(QStringLiteral("Another program or workstation is using the database")),
                 qPrintable(messages.seen[0].text));
        QCOMPARE(other.countCheques(), 1); // its file was left alone

        // It crashes: its log, holding the cheque, stays beside the file.
        other.crash();
        QVERIFY(QFile::exists(mainPath + QStringLiteral("-wal")));
        messages.clear();
        messages.answerText(QStringLiteral("yes"));
        ClickButton(&w, "Command3");
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Type 'Yes' to Restore "), LabelText(&w, "lbl2")}));
        for (const char *beside : {"-wal", "-shm", "-journal"}) {
            QVERIFY2(!QFile::exists(mainPath + QLatin1String(beside)), beside);
            QVERIFY2(!QFile::exists(env.path(QStringLiteral("imData.mdb")) + QLatin1String(beside)), beside);
        }
        ClickButton(&w, "Command1");
        QCOMPARE(companies(), 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(), 0);
        QCOMPARE(RunSql(QStringLiteral("PRAGMA integrity_check")).scalar().toString(), QStringLiteral("ok"));
    }

    // A register list of this program whose rest its reader still reads
    // (a read held on the file from the reader's thread) does not stop a
    // restore as "another program": the reader is stopped first.
    void ownListReaderStoppedFirst()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        const QString file = env.path(QStringLiteral("Vellumo.mdb"));
        std::atomic<bool> reading = false;
        SetRegisterReaderStartHook([&](const std::atomic<bool> &stopped) {
            OtherConnection held(QStringLiteral("list reader"), QStringLiteral("QSQLITE_OPEN_READONLY"), file);
            QSqlQuery q(held.db());
            reading = q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("SELECT COUNT(*) FROM tblCompMain"))
                      && q.next();
            while (!stopped)
                QThread::msleep(5);
            q.finish();
        });
        const auto noHook = qScopeGuard([] { SetRegisterReaderStartHook({}); });
        RegisterIndexRestReader reader(QStringLiteral("SELECT CAutokey, 0, 0 FROM tblChequeDet ORDER BY CAutokey "
                                                      "LIMIT -1 OFFSET ?"),
                                       {}, 0, 2);
        QTRY_VERIFY(reading);
        MessageRecorder messages;
        messages.answerText(QStringLiteral("yes"));
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        ClickButton(&w, "Command3");
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Type 'Yes' to Restore "), LabelText(&w, "lbl2")}));
        ClickButton(&w, "Command1");
        QCOMPARE(companies(), 0); // as backed up, before "Added Later"
    }

    // The main file taken by another program after the first check, while
    // the user types the confirmation: the restore is refused as a pair (the
    // image file stays as it was too), the message names the computer the
    // database says is printing from it, and says nothing was restored.
    void pairRefusedWhenTheMainFileIsTaken()
    {
        TestEnvironment env;
        const qint32 company = env.createWithCompany(QStringLiteral("Backed Up"));
        QVERIFY(company > 0);
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (1)"), {}, ImageConnection()).ok);
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (2)"), {}, ImageConnection()).ok);
        const LiveOwner till(env.folder()); // a program printing on another computer
        QVERIFY(till.held);
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPrintReserve (CAutokey, reservedOn, host, pid, userAutokey, owner) "
                                      "VALUES (1, ?, ?, 4242, 1, ?)"),
                       {QDateTime::currentDateTime().toString(Qt::ISODate), QStringLiteral("TILL-2"), till.token})
                    .ok);
        OtherProcess other(env.folder());
        QList<MessageRequest> seen;
        bool taken = false;
        SetMessageAnswerer([&](const MessageRequest &request) {
            seen << request;
            MessageAnswer a;
            if (request.kind == MessageRequest::TextInput) {
                taken = other.open();
                a.text = QStringLiteral("yes");
            }
            return a;
        });
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        ClickButton(&w, "Command3");
        SetMessageAnswerer({});
        QVERIFY2(taken, qPrintable(other.error()));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].icon, QMessageBox::Warning);
        QVERIFY2(seen[1].text.startsWith(QStringLiteral("Another program or workstation is using the database"))
                     && seen[1].text.contains(QStringLiteral("\"TILL-2\""))
                     && seen[1].text.contains(QStringLiteral("Nothing was restored")),
                 qPrintable(seen[1].text));
        ClickButton(&w, "Command1");
        QCOMPARE(companies(), 2);
        QCOMPARE(images(), 2);
    }

    // A tool that opens the file after the window took it over, reads once
    // and stays open without reading: the file never waits in the rollback
    // journal, where such a reader holds no lock, so the restore sees it.
    void readerAfterTheWindowTookTheFilesIsSeen()
    {
        TestEnvironment env;
        QVERIFY(env.createWithCompany(QStringLiteral("Backed Up")) > 0);
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        MessageRecorder messages;
        messages.answerText(QStringLiteral("no"));
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        ClickButton(&w, "Command3"); // closes the connections, checks, and is answered no
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Type 'Yes' to Restore ")});
        OtherProcess reader(env.folder());
        QCOMPARE(reader.peek(), 2);
        messages.clear();
        messages.answerText(QStringLiteral("yes"));
        ClickButton(&w, "Command3");
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY2(messages.seen[0].text.startsWith(QStringLiteral("Another program or workstation is using the database")),
                 qPrintable(messages.seen[0].text));
        ClickButton(&w, "Command1");
        QCOMPARE(companies(), 2);
    }

    // The progress window closed with its close box while the image file
    // is copied: neither file is replaced, and the message says so.
    void closingTheProgressWindowKeepsThePair()
    {
        TestEnvironment env;
        QVERIFY(env.createWithCompany(QStringLiteral("Backed Up")) > 0);
        // The image file is the larger part of the copy.
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey, imageData) VALUES (1, zeroblob(24000000))"), {},
                       ImageConnection())
                    .ok);
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblimg (bankautokey) VALUES (2)"), {}, ImageConnection()).ok);
        MessageRecorder messages;
        messages.answerText(QStringLiteral("yes"));
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        bool closed = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, &w, [&] {
            auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("restoreProgress"));
            if (!closed && progress && progress->value() >= 50) {
                progress->close();
                closed = true;
            }
        });
        watch.start();
        ClickButton(&w, "Command3");
        watch.stop();
        QVERIFY(closed);
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Type 'Yes' to Restore "), LabelText(&w, "lbl12")}));
        ClickButton(&w, "Command1");
        QCOMPARE(companies(), 2);
        QCOMPARE(images(), 2);
        QCOMPARE(FilesIn(env.folder()), (QStringList{QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb")}));
    }

    // Once the files are being replaced the progress window has no Stop,
    // and closing it then does not stop the restore: the pair is restored
    // and the window says so.
    void noStopOnceReplacing()
    {
        TestEnvironment env;
        QVERIFY(env.createWithCompany(QStringLiteral("Backed Up")) > 0);
        QTemporaryDir saved;
        VERIFY_DONE(BackupDatabases(saved.path()));
        env.addCompany(QStringLiteral("Added Later"));
        MessageRecorder messages;
        messages.answerText(QStringLiteral("yes"));
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        QStringList seen;
        RestoreTestHooks hooks;
        hooks.replaced = [&](int) {
            auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("restoreProgress"));
            seen << (progress && progress->findChild<QPushButton *>() ? QStringLiteral("stop") : QStringLiteral("no stop"));
            if (progress)
                progress->close();
        };
        SetRestoreTestHooks(hooks);
        const auto noHooks = qScopeGuard([] { SetRestoreTestHooks({}); });
        ClickButton(&w, "Command3");
        QCOMPARE(seen, (QStringList{QStringLiteral("no stop"), QStringLiteral("no stop")}));
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Type 'Yes' to Restore "), LabelText(&w, "lbl2")}));
        ClickButton(&w, "Command1");
        QCOMPARE(companies(), 1);
    }

    // A backup made by an older version (no status column, no print
    // reservations) is brought up to date when the window closes: the
    // program saves into it at once.
    void olderBackupUsableAtOnce()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QTemporaryDir saved;
        QString error;
        QVERIFY2(CreateOldLayoutDatabase(saved.filePath(QStringLiteral("Vellumo.mdb")), AllUpgradeSteps(), &error),
                 qPrintable(error));
        QVERIFY(QFile::copy(env.path(QStringLiteral("imData.mdb")), saved.filePath(QStringLiteral("imData.mdb"))));
        MessageRecorder messages;
        messages.answerText(QStringLiteral("yes"));
        frmBackup w;
        w.show();
        SetLineText(&w, "Text1", saved.filePath(QStringLiteral("Vellumo.mdb")));
        ClickButton(&w, "Command3");
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Type 'Yes' to Restore "), LabelText(&w, "lbl2")}));
        ClickButton(&w, "Command1");
        QCOMPARE(messages.seen.size(), 2);
        const SqlResult saving = RunSql(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, amt, "
                                                       "amtRec, cno, status, sec) VALUES (1, 1, 'After', 1, 0, 703, "
                                                       "'Printed', 0)"));
        QVERIFY2(saving.ok, qPrintable(saving.error));
        QVERIFY(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPrintReserve WHERE owner = ''")).ok);
    }

    // Opened modally through its opener, as the cheque screen's menu does;
    // the database is usable once it has closed.
    void modalThroughOpener()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        RegisterFormOpener(QStringLiteral("frmBackup"), OpenBackupWindow);
        MessageRecorder messages;
        messages.answerButton(QMessageBox::No);
        bool sawWindow = false;
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            sawWindow = w && w->objectName() == QLatin1String("frmBackup") && w->isModal();
            if (w) {
                ClickButton(w, "Command4");
                ClickButton(w, "Command1");
            }
        });
        QWidget owner;
        OpenForm(QStringLiteral("frmBackup"), &owner, FormShow::Modal);
        QVERIFY(sawWindow);
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY(MainConnection().isOpen());
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname) VALUES (1, 'x')")).ok);
    }
};

QTEST_MAIN(tst_frmBackup)
#include "tst_frmbackup.moc"
