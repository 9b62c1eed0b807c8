#pragma once
// The company register: the list of every company (frmCompLst) and the
// editor of one (frmCompany). Both are for "Admin" users only; each checks
// that in its own handlers. A new company gets its first "Admin" login with
// the password typed (twice) in the editor.
#include "widgets/masterdialog.h"
#include "widgets/window.h"

class FlexGrid;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class frmCompLst : public MasterDialog, public SingleInstance<frmCompLst>
{
    Q_OBJECT
public:
    static frmCompLst *instance();

protected:
    void Form_Activate() override;

private:
    frmCompLst();
    friend struct CompanyProbe; // tests look inside through it

    void buildControls();
    void setfg();
    void addFG();
    void addNew();
    void editChosen();

    FlexGrid *m_grid = nullptr;            // FG
    QWidget *m_bottomBar = nullptr;        // Picture1
    QPushButton *m_addButton = nullptr;    // Command3
    QPushButton *m_editButton = nullptr;   // Command2
    QPushButton *m_closeButton = nullptr;  // Command1
    QLabel *m_headers = nullptr;           // lbl1: the grid's format string
};

class frmCompany : public MasterDialog, public SingleInstance<frmCompany>
{
    Q_OBJECT
public:
    static frmCompany *instance();

    // The key of the company shown, as text; empty for a new company.
    QLabel *lblref() const { return m_keyLabel; }
    // Fills the editor from the company whose key lblref holds.
    void loadData();

private:
    frmCompany();
    friend struct CompanyProbe;

    void buildControls();
    // A new company asks for its first Admin's password; a loaded one does not.
    void showPasswordRows(bool show);
    void save();
    bool saveData(QString *error);
    bool updateData(QString *error);

    QLineEdit *m_nameBox = nullptr;         // TxtName
    QPlainTextEdit *m_addressBox = nullptr; // txtAddress
    QLineEdit *m_phoneBox = nullptr;        // txtPhone
    QLineEdit *m_emailBox = nullptr;        // txtemail
    QLineEdit *m_contactBox = nullptr;      // txtCName
    QLineEdit *m_contactPhoneBox = nullptr; // txtCPhone
    QCheckBox *m_activeBox = nullptr;       // Check1
    QWidget *m_passwordRows = nullptr;      // the new company's Admin password, twice
    QLineEdit *m_passwordBox = nullptr;     // txtPass1
    QLineEdit *m_confirmBox = nullptr;      // txtPass2
    QWidget *m_bottomBar = nullptr;         // Picture1
    QPushButton *m_saveButton = nullptr;    // Command1
    QPushButton *m_cancelButton = nullptr;  // Command2: out of sight, Esc presses it
    QLabel *m_keyLabel = nullptr;           // lblref
    QLabel *m_saveFailedText = nullptr;     // lbl1: message wording
    QLabel *m_passwordText = nullptr;       // lbl2: message wording
};

// Both refuse a user who is not "Admin" (with the company-details message) and open nothing.
QWidget *OpenCompanyListWindow(QWidget *owner, FormShow how);
QWidget *OpenCompanyEditorWindow(QWidget *owner, FormShow how);
