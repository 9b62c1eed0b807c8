/*
 * Checks that the first-run password dialog stays open on empty or mismatched entries and accepts
 * matching ones. It also checks that the password it returns is the one typed.
 */
#include "shell/frmFirstRun.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_frmFirstRun : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void dialogRefusesEmptyAndMismatch()
    {
        frmFirstRun dlg;
        dlg.show();
        auto *p1 = dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        auto *p2 = dlg.findChild<QLineEdit *>(QStringLiteral("txtConfirm"));
        auto *err = dlg.findChild<QLabel *>(QStringLiteral("lblError"));
        QPushButton *ok = dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // Clicking OK with both boxes still empty must keep the dialog up and put a message in the
        // error label.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QVERIFY(!err->text().isEmpty());
        QTest::keyClicks(p1, QStringLiteral("one"));
        QTest::keyClicks(p2, QStringLiteral("two"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        // After a mismatch only the confirm box is emptied. The first box keeps "one", so retyping
        // the confirm box alone is enough.
        QVERIFY(p2->text().isEmpty());
        QTest::keyClicks(p2, QStringLiteral("one"));
        // Return in the confirm box accepts the dialog the same way OK does.
        QTest::keyClick(p2, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.password(), QStringLiteral("one"));
    }
};

QTEST_MAIN(tst_frmFirstRun)
#include "tst_frmfirstrun.moc"
