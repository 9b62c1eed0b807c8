// The windows' side of opening the databases: storage gives the reason and
// the wording (tests/storage/tst_database.cpp), these show it and act on it.
#include "widgets/databasecheck.h"
#include "storage/database.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

// Drives the opening and checking of the databases as a window would, with MessageRecorder
// capturing the messages that would be shown.
class tst_DatabaseCheck : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    // The program-ending path throws ProgramEnded in these tests, so a failed open can be caught
    // instead of ending the test run.
    void initTestCase() { InstallThrowingEndHandler(); }

    // A main database that cannot be opened is told once and ends the program.
    void openFailureEndsTheProgram()
    {
        TestEnvironment env;
        MessageRecorder msgs;
        // The environment has no database files yet, so opening fails and ends the program.
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, EnsureDatabaseOpen());
        QCOMPARE(msgs.seen.size(), 1);
        // The message starts with a title padded with blanks, then CR LF, then the missing file's
        // path inside the test folder.
        QVERIFY2(msgs.seen[0].text.startsWith(QStringLiteral("Database Connection Error                \r\n"
                                                             "Could not find file '")
                                              + env.folder()),
                 qPrintable(msgs.seen[0].text));
        QCOMPARE(msgs.seen[0].buttons, QMessageBox::Ok);
        QVERIFY(!MainConnection().isOpen());
    }

    void openTwiceShowsNothing()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        MessageRecorder msgs;
        // The second call finds the connection already open and shows nothing more.
        EnsureDatabaseOpen();
        EnsureDatabaseOpen();
        QVERIFY(msgs.seen.isEmpty());
    }

    // The user decides whether to start with databases that cannot be written.
    void readOnlyStartAsksTheUser_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("writable") << false << true;
        QTest::newRow("read-only, go on") << true << true;
        QTest::newRow("read-only, stop") << true << false;
    }

    void readOnlyStartAsksTheUser()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, goOn);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        CloseDatabases();
        const QString target = env.path(QStringLiteral("Vellumo.mdb"));
        const QFileDevice::Permissions was = QFile::permissions(target);
        if (readOnly)
            QVERIFY(QFile::setPermissions(target, was & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                          | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        MessageRecorder msgs;
        // The recorder answers the question with Yes to go on or No to stop.
        msgs.answerButton(goOn ? QMessageBox::Yes : QMessageBox::No);
        bool answer = false;
        {
            FileModesObeyed asUser;
            // Scoped so the guard covers only this call and ends before the permissions are put
            // back.
            answer = ConfirmDatabaseWritable();
        }
        QFile::setPermissions(target, was);
        QCOMPARE(answer, goOn);
        QVERIFY(MainConnection().isOpen());
        // A writable database raises no question, and a read-only one raises exactly one Yes/No
        // question.
        QCOMPARE(msgs.seen.size(), readOnly ? 1 : 0);
        if (readOnly) {
            QCOMPARE(msgs.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
            QVERIFY(msgs.seen[0].text.contains(QStringLiteral("printed cheques will not be recorded")));
        }
    }

    // A missing image database is told once; the program carries on.
    void missingImageDatabaseCarriesOn()
    {
        TestEnvironment env;
        // Only the main database is created, so the image database is missing while the main one
        // opens.
        QVERIFY(CreateDatabaseFile(env.path(QStringLiteral("Vellumo.mdb")), false).ok());
        MessageRecorder msgs;
        EnsureDatabaseOpen();
        // The missing image file gives one message but does not end the program, and the main
        // connection stays open.
        OpenImageDatabase();
        QCOMPARE(msgs.seen.size(), 1);
        QVERIFY(msgs.seen[0].text.startsWith(QStringLiteral("Image File Not Found               Could not find file")));
        QVERIFY(!ImageConnection().isOpen());
        QVERIFY(MainConnection().isOpen());
    }
};

QTEST_MAIN(tst_DatabaseCheck)
#include "tst_databasecheck.moc"
