// The shipped English language file and the built-in captions of the
// account, company, user and password windows agree: every key of a window's
// section names one of its controls, and applying the file changes no
// caption, message wording or grid header.
#include "officewindows.h"

#include "masters/mastersforms.h"
#include "masters/frmAccList.h"
#include "masters/frmAccount.h"
#include "masters/frmCompLst.h"
#include "masters/frmPChange.h"
#include "masters/frmUser.h"
#include "widgets/controls.h"
#include "widgets/language.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>

using namespace fixture;

namespace {
// Every caption a window carries, by control (and element index).
QMap<QString, QString> captions(QWidget *form)
{
    QMap<QString, QString> all{{QStringLiteral("<title>"), form->windowTitle()}};
    for (QObject *o : FormControls(form)) {
        const QString key = o->objectName() + QLatin1Char('#') + o->property("index").toString();
        if (auto *l = qobject_cast<QLabel *>(o))
            all.insert(key, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            all.insert(key, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            all.insert(key, g->title());
    }
    return all;
}
} // namespace

class tst_MastersCaptions : public QObject
{
    Q_OBJECT

    Office office;

private slots:
    void initTestCase() { RegisterMastersForms(); }

    void init()
    {
        QVERIFY(office.open());
        QVERIFY(office.env->copyShipped(QStringLiteral("LNG/English_lng.ini")));
    }
    void cleanup()
    {
        office.close();
        VerifyNoWindowLeftOpen();
    }

    void fileMatchesBuiltInCaptions_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *name : {"frmAccount", "frmAccList", "frmCompLst", "frmCompany", "frmUser", "frmPChange"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void fileMatchesBuiltInCaptions()
    {
        QFETCH(QString, form);
        // Made without the file, then given it.
        LanguageTable.clear();
        QWidget *w = OpenForm(form, nullptr, FormShow::Hidden);
        QVERIFY(w);
        const QMap<QString, QString> builtIn = captions(w);
        LanguageTable = {{QStringLiteral("English"), QStringLiteral("English_lng.ini")}};
        const QString file = office.env->path(QStringLiteral("LNG/English_lng.ini"));
        const QStringList keys = ReadIniString(file, form, QString(), QString()).split(QChar(0), Qt::SkipEmptyParts);
        QVERIFY2(keys.size() > 1, qPrintable(form));
        for (const QString &key : keys.mid(1)) {
            QString name;
            qint16 index = 0;
            const bool element = ParseControlArrayKey(key, &name, &index);
            QVERIFY2(element ? FindControlElement(w, name, index) : FindControl(w, key), qPrintable(form + u'/' + key));
        }
        ApplyLanguageCaptions(0, w);
        QCOMPARE(captions(w), builtIn);
        w->close();
    }
};

QTEST_MAIN(tst_MastersCaptions)
#include "tst_masterscaptions.moc"
