#pragma once
// The bank account editor: adds one account or changes one, and forms the
// account label (upper-cased bank code, "-", account number). Opened by the
// account list only; modeless, without owner; it closes itself after a save.
#include "widgets/masterdialog.h"
#include "widgets/window.h"

struct AccountEntry;
class QCheckBox;
class QComboBox;
class QLineEdit;

class frmAccount : public MasterDialog, public SingleInstance<frmAccount>
{
    Q_OBJECT
public:
    // The one editor, created (and loaded) on first use.
    static frmAccount *instance();

    // The key of the account being changed, as text; empty for a new account.
    QLabel *lblRef() const { return m_keyLabel; }
    // Loads the account whose key lblRef holds; the fields stay as they are
    // when there is no such account.
    void getDetails();

private:
    frmAccount();
    friend struct AccountEditorProbe; // tests look inside through it

    void buildControls();
    void addcomp();
    void save();
    bool saveData(const AccountEntry &entry, QString *error);
    bool updateData(const AccountEntry &entry, QString *error);

    QComboBox *m_companyBox = nullptr;   // cmbComp
    QLineEdit *m_bankCodeBox = nullptr;  // txtBcode
    QLineEdit *m_bankNameBox = nullptr;  // txtBankName
    QLineEdit *m_accountNoBox = nullptr; // txtAccNo
    QCheckBox *m_activeBox = nullptr;    // Check1
    QWidget *m_bottomBar = nullptr;      // Picture1
    QPushButton *m_saveButton = nullptr; // Command2
    QPushButton *m_closeButton = nullptr; // Command1: also the cancel button (Esc)
    QLabel *m_keyLabel = nullptr;        // lblRef
    QLabel *m_saveFailedText = nullptr;  // lbl1: message wording
    QLabel *m_missingText = nullptr;     // lbl2: message wording
};

QWidget *OpenAccountEditorWindow(QWidget *owner, FormShow how);
