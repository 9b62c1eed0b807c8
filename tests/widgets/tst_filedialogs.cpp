// The program's one file dialog, really shown (no answerer) on the data
// folder while both databases are open in write-ahead mode: it reads none of
// the database's files, so the program keeps its locks and another program
// writing beside it loses nothing.
#include "widgets/filedialogs.h"
#include "storage/database.h"
#include "office.h"
#include "otherprocess.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QtTest>

class tst_FileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void dataFolderShownKeepsLocks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pick"); // empty: Cancel
        QTest::newRow("open a file, cancelled") << int(FileDialogRequest::OpenFile) << QString();
        QTest::newRow("open a file, one chosen") << int(FileDialogRequest::OpenFile) << "notes.txt";
        QTest::newRow("save a file") << int(FileDialogRequest::SaveFile) << "report.pdf";
        QTest::newRow("choose a folder, cancelled") << int(FileDialogRequest::Folder) << QString();
        // Last: the guard stays for the rest of the process.
        QTest::newRow("Qt's own static chooser, as the print dialog opens one") << -1 << "print.pdf";
    }
    void dataFolderShownKeepsLocks()
    {
        QFETCH(int, kind);
        QFETCH(QString, pick);
        TestEnvironment env;
        const qint32 company = env.createWithCompany();
        QVERIFY(company > 0);
        const qint32 account = fixture::addAccount(company, QStringLiteral("BNK-1"));
        QVERIFY(ImageConnection().isOpen());
        // What the dialog lists: both pairs with their logs and shared
        // memory, whose names tell no type, and a file to choose.
        for (const QString &path : {GetDatabasePath(), ImageDatabasePath()})
            for (const char *beside : {"-wal", "-shm"})
                QVERIFY2(QFileInfo::exists(path + QLatin1String(beside)), qPrintable(path + QLatin1String(beside)));
        QFile notes(env.path(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        QCOMPARE(DatabaseFilesUnlocked(), QStringList());

        FileDialogUser user(env.folder(), pick);
        QString chosen;
        if (kind == -1) {
            GuardAllFileDialogs();
            chosen = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Print To File ..."), env.path(pick));
        } else switch (FileDialogRequest::Kind(kind)) {
        case FileDialogRequest::OpenFile:
            chosen = AskOpenFileName(QStringLiteral("Open"), QString(), {QStringLiteral("All Files (*)")});
            break;
        case FileDialogRequest::SaveFile:
            chosen = AskSaveFileName(QStringLiteral("Save"), QStringLiteral("report.pdf"), {});
            break;
        case FileDialogRequest::Folder:
            chosen = AskExistingFolder(QStringLiteral("Folder"), QString());
            break;
        }
        QVERIFY(user.answered);
        QCOMPARE(chosen, pick.isEmpty() ? QString() : env.path(pick));

        const QString kept = SharingKept(env.folder(), account, company);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        QCOMPARE(DatabaseFilesUnlocked(), QStringList());
    }
};

QTEST_MAIN(tst_FileDialogs)
#include "tst_filedialogs.moc"
