// The result of a call that can fail: a value or a reason, never both.
#include "base/result.h"

#include <QStringList>
#include <QtTest>

#include <memory>
#include <optional>
#include <variant>

namespace {

Result<qint64> parsed(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        return Failure{QStringLiteral("\"%1\" is no number.").arg(text)};
    return n;
}

Result<void> checked(bool fine)
{
    if (!fine)
        return Failure{QStringLiteral("refused")};
    return {};
}

} // namespace

class tst_Result : public QObject
{
    Q_OBJECT
private slots:
    void valueOrReason_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value"); // valueOr(-1)
        QTest::addColumn<QString>("error");
        QTest::newRow("a number") << "40001" << true << qint64(40001) << QString();
        QTest::newRow("zero is a value") << "0" << true << qint64(0) << QString();
        QTest::newRow("no number") << "x" << false << qint64(-1) << "\"x\" is no number.";
        QTest::newRow("empty") << "" << false << qint64(-1) << "\"\" is no number.";
    }
    void valueOrReason()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        QFETCH(QString, error);
        const Result<qint64> r = parsed(text);
        QCOMPARE(r.ok(), ok);
        QCOMPARE(r.valueOr(-1), value);
        QCOMPARE(r.error(), error);
        if (ok)
            QCOMPARE(r.value(), value);
        else
            QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, r.value()); // a failure holds no value
    }

    void successOrReason()
    {
        QVERIFY(checked(true).ok());
        QCOMPARE(checked(true).error(), QString());
        QVERIFY(!checked(false).ok());
        QCOMPARE(checked(false).error(), QStringLiteral("refused"));
        // A failure with no words is still a failure.
        const Result<void> silent = Failure{};
        QVERIFY(!silent.ok());
    }

    // The value may be "nothing found" or a text without being a failure.
    void valuesThatLookEmpty()
    {
        const Result<std::optional<int>> none = std::optional<int>();
        QVERIFY(none.ok());
        QVERIFY(!none.value());
        const Result<QString> empty = QString();
        QVERIFY(empty.ok());
        QCOMPARE(empty.valueOr(QStringLiteral("fallback")), QString());
        const Result<QStringList> failed = Failure{QStringLiteral("unread")};
        QCOMPARE(failed.valueOr({}), QStringList());
    }

    // A value that can only move is handed over, not copied.
    void moveOnlyValue()
    {
        Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
        QVERIFY(r.ok());
        std::unique_ptr<int> taken = std::move(r).value();
        QCOMPARE(*taken, 7);
    }
};

QTEST_GUILESS_MAIN(tst_Result)
#include "tst_result.moc"
