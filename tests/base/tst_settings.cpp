#include "base/settings.h"
#include "testsupport.h"

#include <QtTest>

class tst_Settings : public QObject
{
    Q_OBJECT
private slots:
    void caseBlindAddress()
    {
        TestEnvironment env;
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Bar"), QStringLiteral("Horizontal"));
        QCOMPARE(ReadSetting(QStringLiteral("vellumo"), QStringLiteral("settings"), QStringLiteral("bar"), QStringLiteral("Vertical")),
                 QStringLiteral("Horizontal"));
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("other"), 3), QStringLiteral("3"));
    }

    void awkwardKeysSurvive_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("trailing blanks") << "Print" << "HSBC-1234  ";
        QTest::newRow("slash and parentheses") << "Print" << "Bank/Branch (Main)  ";
        QTest::newRow("percent and backslash") << "line2" << "50% \\ off";
        QTest::newRow("non-ascii") << "Lang" << "Русский";
    }

    void awkwardKeysSurvive()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        TestEnvironment env;
        WriteSetting(QStringLiteral("Vellumo"), section, key, QStringLiteral("2"));
        // A key differing only in the trailing blanks is another key.
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), section, key.trimmed() + QStringLiteral("x"), QStringLiteral("1")),
                 QStringLiteral("1"));
        // Each read opens the file afresh, as a restart would.
        QCOMPARE(ReadSetting(QStringLiteral("VELLUMO"), section.toUpper(), key, QStringLiteral("1")), QStringLiteral("2"));
    }

    void registryValues()
    {
        TestEnvironment env;
        QCOMPARE(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 0), QStringLiteral("0"));
        RegWriteValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 1);
        QCOMPARE(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 0), QStringLiteral("1"));
        // Per user and machine-wide are separate places.
        QCOMPARE(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Show"), QStringLiteral("img"), 0, true), QStringLiteral("0"));
    }
};

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
