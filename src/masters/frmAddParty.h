#pragma once
// The payee editor "New Party Name": adds a payee, or changes the one whose
// key the payee list puts into it (setPayeeKey, then getDetails). A new
// payee's name may not be one of the company's own payees'.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddParty : public FormBase<QWidget>, public SingleInstance<frmAddParty>
{
    Q_OBJECT
public:
    // The one editor, created on first use with the owner given then; a
    // fresh one is empty (a new payee).
    static frmAddParty *instance(QWidget *owner = nullptr);

    // The payee to change, kept as the caption of the hidden lblRef; 0 = a new payee.
    void setPayeeKey(qint32 key);

public slots:
    // Loads the payee named by lblRef; a payee that is gone changes nothing.
    void getDetails();
    void save(); // Command2, and Enter in the name box

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmAddParty(QWidget *owner);
    qint32 payeeKey() const;
    void saveData();
    void updateData();
    void reportFailure(const QString &error);

    QLineEdit *m_nameBox = nullptr;      // txtParty
    QCheckBox *m_activeBox = nullptr;    // CheckActive
    QCheckBox *m_sharedBox = nullptr;    // CheckAll
    QWidget *m_bottomBar = nullptr;      // Picture1
    QPushButton *m_saveButton = nullptr; // Command2
    QPushButton *m_closeButton = nullptr; // Command1
    QLabel *m_keyLabel = nullptr;        // lblRef
    QLabel *m_takenText = nullptr;       // lbl1
    QLabel *m_emptyText = nullptr;       // lbl2
    QLabel *m_failedText = nullptr;      // lbl3
};

// Opener for the window list.
QWidget *OpenPayeeEditor(QWidget *owner, FormShow how);
