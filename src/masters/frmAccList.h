#pragma once
// The account list: the current company's bank accounts in a grid, ordered
// by bank code, all or the active ones only, with a search list of labels.
// Two modes, set by the opener through the buttons' enabled states:
//   management (Select "Command4" disabled; modeless): Add New, Edit and
//     Find open the account editor;
//   picker (Edit "Command2" and Add New "Command3" disabled; modal): Select,
//     Find or a double-click put the account's key into PickedAccountKey and
//     close the list; closed any other way, PickedAccountKey stays 0.
// The list refills at every activation and restores LastSelectedListRow.
#include "widgets/masterdialog.h"
#include "widgets/window.h"

class FlexGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
struct AccountRow;

class frmAccList : public MasterDialog, public SingleInstance<frmAccList>
{
    Q_OBJECT
public:
    // The one list, created (and loaded) on first use, owned by owner.
    static frmAccList *instance(QWidget *owner);

protected:
    void Form_Activate() override;

private:
    explicit frmAccList(QWidget *owner);
    friend struct AccountListProbe; // tests look inside through it

    void buildControls();
    bool pickerMode() const;
    // The grid from the accounts (all, or only the active ones as the box says).
    void fillGrid(const QList<AccountRow> &accounts);
    void addFG();
    void addCombo(const QList<AccountRow> &accounts);
    void restoreChosenRow();
    void showAllClicked();
    void searchPicked();
    void find();
    void edit();
    void addNew();
    void select();
    void gridDoubleClicked();
    void closeList();
    void pick(qint32 key);
    void rememberRow(int row);
    // Opens the editor on the account; a User may only look at the list.
    void openEditor(qint32 key);
    bool mayChangeAccounts();

    bool m_filledAtLoad = false;

    QGroupBox *m_searchBar = nullptr;     // Frame1
    QComboBox *m_searchBox = nullptr;     // Combo1
    QPushButton *m_findButton = nullptr;  // Command5
    FlexGrid *m_grid = nullptr;           // FG
    QWidget *m_bottomBar = nullptr;       // Picture1
    QCheckBox *m_showAllBox = nullptr;    // chkAll
    QPushButton *m_selectButton = nullptr; // Command4
    QPushButton *m_addButton = nullptr;   // Command3
    QPushButton *m_editButton = nullptr;  // Command2
    QPushButton *m_closeButton = nullptr; // Command1
    QLabel *m_headers = nullptr;          // lbl2: the grid's format string
    QLabel *m_noneChosenText = nullptr;   // lbl1: message wording
};

QWidget *OpenAccountListWindow(QWidget *owner, FormShow how);
