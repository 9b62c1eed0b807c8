// The program's one file dialog, really shown (no answerer) on the data
// folder while both databases are open in write-ahead mode: it reads none of
// the database's files, so the program keeps its locks and another program
// writing beside it loses nothing.
#include "widgets/filedialogs.h"
#include "storage/database.h"
#include "office.h"
#include "otherprocess.h"
#include "testsupport.h"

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
        switch (FileDialogRequest::Kind(kind)) {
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

        QCOMPARE(DatabaseFilesUnlocked(), QStringList());
        const QString lost = SavesOfTwoProgramsKept(env.folder(), account, company);
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        QCOMPARE(DatabaseFilesUnlocked(), QStringList());
    }
};

QTEST_MAIN(tst_FileDialogs)
#include "tst_filedialogs.moc"
