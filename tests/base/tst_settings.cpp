/*
 * Exercises the settings store through its public calls, each test first building its own
 * TestFolders. Program, section and key are matched case-blind, while unusual key text must read
 * back exactly as written. The files written must end up readable only by their owner whatever the
 * umask. Reads must notice a file that was rewritten or removed outside these calls.
 * Registry-style values keep per-user and machine-wide copies apart.
 */
#include "base/settings.h"
#include "testbase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

class tst_Settings : public QObject
{
    Q_OBJECT
private slots:
    void caseBlindAddress()
    {
        TestFolders env;
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Bar"), QStringLiteral("Horizontal"));
        // Program, section and key are all written in one letter case and read in another, so all
        // three are matched case-blind.
        QCOMPARE(ReadSetting(QStringLiteral("vellumo"), QStringLiteral("settings"), QStringLiteral("bar"), QStringLiteral("Vertical")),
                 QStringLiteral("Horizontal"));
        // The key was never written, so the int default 3 comes back, as text.
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("other"), 3), QStringLiteral("3"));
    }

    void awkwardKeysSurvive_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Trailing blanks, slashes, parentheses, percent signs, backslashes and non-ASCII letters
        // are the kinds of key text an INI-style file may trim or escape.
        QTest::newRow("trailing blanks") << "Print" << "HSBC-1234  ";
        QTest::newRow("slash and parentheses") << "Print" << "Bank/Branch (Main)  ";
        QTest::newRow("percent and backslash") << "line2" << "50% \\ off";
        QTest::newRow("non-ascii") << "Lang" << "Русский";
    }

    void awkwardKeysSurvive()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        TestFolders env;
        WriteSetting(QStringLiteral("Vellumo"), section, key, QStringLiteral("2"));
        // A key differing only in the trailing blanks is another key.
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), section, key.trimmed() + QStringLiteral("x"), QStringLiteral("1")),
                 QStringLiteral("1"));
        // Each read opens the file afresh, as a restart would.
        QCOMPARE(ReadSetting(QStringLiteral("VELLUMO"), section.toUpper(), key, QStringLiteral("1")), QStringLiteral("2"));
    }

    // The settings hold the database password and the login: only their
    // owner reads them, whatever the process's umask, and a folder made
    // readable by an earlier version is narrowed.
    void ownerOnlyFiles()
    {
        TestFolders env;
        // The program's folder is built under XDG_CONFIG_HOME, and it is made before any write so
        // the write finds it already there.
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumo");
        QVERIFY(QDir().mkpath(folder));
        // Group and other access is widened on purpose, so the test only passes if the write
        // narrows an existing folder.
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther));
        // With umask 022, new files would come out as 0644, readable by everyone, unless the
        // writer sets their modes itself. The old umask is put back right after the writes.
        const mode_t umaskWas = ::umask(022);
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("dbPassword"), QStringLiteral("x"));
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 1);
        // The trailing true writes the machine-wide copy, so these three writes are expected to
        // leave three separate files.
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 1, true);
        ::umask(umaskWas);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(SettingsFolder()) & others, QFileDevice::Permissions());
        const QStringList files = QDir(SettingsFolder()).entryList(QDir::Files);
        // Every file found is checked, not just the settings file, and the name is printed when
        // one fails.
        QCOMPARE(files.size(), 3);
        for (const QString &name : files)
            QVERIFY2((QFile::permissions(SettingsFolder() + QLatin1Char('/') + name) & others) == 0, qPrintable(name));
    }

    // Reads are served by a reader kept per file: what another program
    // writes meanwhile is read, even a change of the same length.
    void changedByAnotherProgram()
    {
        TestFolders env;
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("apy"), QString()),
                 QStringLiteral("A"));
        const QString file = SettingsFolder() + QStringLiteral("/vellumo.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        QVERIFY(text.contains("apy=A"));
        text.replace("apy=A", "apy=B");
        // Replacing A with B keeps the file the same length, so a size check alone cannot spot the
        // change. The modification time is then pushed one second past the old one, so the change
        // shows even where timestamps are coarse.
        const QDateTime before = QFileInfo(file).lastModified();
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(before.addSecs(1), QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("apy"), QString()),
                 QStringLiteral("B"));
        // Once the file is gone, the default must come back rather than the last value read.
        QVERIFY(QFile::remove(file));
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    void registryValues()
    {
        TestFolders env;
        // Before any write the default 0 comes back as the text "0".
        QCOMPARE(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 0), QStringLiteral("0"));
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 1);
        QCOMPARE(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 0), QStringLiteral("1"));
        // Per user and machine-wide are separate places.
        QCOMPARE(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 0, true), QStringLiteral("0"));
    }
};

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
