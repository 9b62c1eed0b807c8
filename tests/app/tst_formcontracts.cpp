// Every window another window reaches by name still carries the controls
// and routines it is reached by; a window that loses one fails here, with
// its name, instead of the caller silently doing nothing.
#include "base/session.h"
#include "base/settings.h"
#include "storage/database.h"
#include "widgets/formcontracts.h"
#include "widgets/forms.h"
#include "wholeprogram.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QtTest>

class tst_FormContracts : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        CloseProgramWindows();
        VerifyNoWindowLeftOpen();
    }

    void windowsCarryWhatTheyAreReachedBy()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Default Company"), QStringLiteral("pw"));
        SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"),
                     QStringLiteral("No Such Printer"));
        MessageRecorder messages;
        RegisterForms();
        QList<QPointer<QWidget>> opened;
        for (const FormContract &c : FormContracts()) {
            QWidget *w = OpenForm(c.form, nullptr, FormShow::Hidden);
            opened << w;
            QVERIFY2(w, qPrintable(c.form));
            const QStringList missing = MissingFromContract(w, c);
            QVERIFY2(missing.isEmpty(), qPrintable(c.form + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "))
                                                   + QStringLiteral(" that ") + c.caller + QStringLiteral(" uses")));
        }
        // The check itself finds what is missing.
        QLabel bare;
        const FormContract probe{QStringLiteral("bare"), {QStringLiteral("lblRef")}, {QStringLiteral("getSub()")}, {}};
        QCOMPARE(MissingFromContract(&bare, probe), (QStringList{QStringLiteral("lblRef"), QStringLiteral("getSub()")}));
        for (const QPointer<QWidget> &w : opened)
            delete w.data();
    }
};

QTEST_MAIN(tst_FormContracts)
#include "tst_formcontracts.moc"
