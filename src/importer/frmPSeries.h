#pragma once
// "Cheque Auto Format ": applies a template of the template library to an
// account of the current company: the printer series and its description,
// the series' templates with a sample picture, the account, and Continue
// copies the template's layout and options onto the account. Admin only.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QByteArray>
#include <QMap>
#include <QWidget>

class QComboBox;
class QLabel;

class frmPSeries : public FormBase<QWidget>, public SingleInstance<frmPSeries>
{
    Q_OBJECT
public:
    static frmPSeries *instance();

private:
    frmPSeries();
    void showSeries();    // lstP
    void showSample();    // cmbChk
    void chooseAccount(); // cmbBank
    void apply();         // Command1
    void closeAndRefresh(); // Command2

    QComboBox *m_series = nullptr;    // lstP
    QLabel *m_description = nullptr;  // lblDesc
    QComboBox *m_accounts = nullptr;  // cmbBank
    QComboBox *m_templates = nullptr; // cmbChk
    QLabel *m_sample = nullptr;       // imgChk
    QWidget *m_bar = nullptr;         // Picture1
    QMap<QString, qint32> m_accountKeys;
    qint32 m_bankAuto = 0;            // bankAuto
};

// The sample picture's bytes: <library folder>/data/Files/ChequeImage/<name>.jpg,
// a local file of at most 8 MB. Empty (with the reason) for a name that
// would leave that folder (a path separator, "..", ":") or a file that is
// missing or too large.
QByteArray ReadTemplateSample(const QString &templateName, QString *why = nullptr);

QWidget *OpenTemplateWindow(QWidget *owner, FormShow how);
