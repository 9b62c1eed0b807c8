// The shipped English language file and the windows' built-in captions agree:
// every key of the cheque screen's and the header bar's sections names one of
// their controls and carries its built-in caption.
#include "chequescreen.h"

#include "widgets/controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

using namespace fixture;

namespace {
QList<QPair<QString, QString>> readSection(const QString &file, const QString &section)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<QPair<QString, QString>> keys;
    bool inside = false;
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inside = line.trimmed().compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inside || eq < 0)
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        keys.append({line.left(eq).trimmed(), value});
    }
    return keys;
}

// The caption of the control the key names, and the file's value in the form
// that control carries it: buttons and menus keep captions in Qt's form.
struct Caption
{
    QString carried;
    QString expected;
};

Caption captionOf(QWidget *form, const QString &key, const QString &value)
{
    static const QRegularExpression array(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = array.match(key);
    const QString name = m.hasMatch() ? m.captured(1) : key;
    for (QObject *o : form->findChildren<QObject *>(name)) {
        if (m.hasMatch() && o->property("index").toInt() != m.captured(2).toInt())
            continue;
        if (auto *a = qobject_cast<QAction *>(o))
            return {a->text(), QtCaption(value)};
        if (auto *l = qobject_cast<QLabel *>(o))
            return {l->text(), value};
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            return {b->text(), QtCaption(value)};
        if (auto *menu = qobject_cast<QMenu *>(o))
            return {menu->title(), QtCaption(value)};
    }
    return {QStringLiteral("<no such control>"), value};
}
} // namespace

class tst_ChequeCaptions : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void fileMatchesBuiltInCaptions()
    {
        TestEnvironment env;
        const QString file = SourceFolder() + QStringLiteral("/LNG/English_lng.ini");
        frmMain main;
        frmFoil foil;
        for (QWidget *form : std::initializer_list<QWidget *>{&main, &foil}) {
            const auto keys = readSection(file, form->objectName());
            QVERIFY2(keys.size() > 1, qPrintable(form->objectName()));
            qsizetype keyList = 0;
            for (int i = 1; i < keys.size(); ++i) { // the first key is the window's caption
                const Caption c = captionOf(form, keys.at(i).first, keys.at(i).second);
                QCOMPARE(c.carried, c.expected);
                keyList += keys.at(i).first.size() + 1;
            }
            QVERIFY(keyList < 450); // the whole key list is read through one 450-character buffer
        }
        const auto keys = readSection(file, QStringLiteral("frmMain"));
        QString cap, cap1;
        for (const auto &k : keys) {
            if (k.first == QLatin1String("cap"))
                cap = k.second;
            if (k.first == QLatin1String("cap1"))
                cap1 = k.second;
        }
        QVERIFY(!cap.isEmpty() && !cap1.isEmpty() && cap != cap1);
    }
};

QTEST_MAIN(tst_ChequeCaptions)
#include "tst_chequecaptions.moc"
