#pragma once
// The batch list editor "Create New Batch.": names a batch of the company
// and adds payees to it or removes them; each change is stored at once.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class frmBatch : public FormBase<QDialog>
{
    Q_OBJECT
public:
    explicit frmBatch(QWidget *owner);

    void addcomp();
    void AddBatch();
    // Lists the members of the batch named in the batch box.
    void listMembers();

protected:
    void Form_Activate() override;

private:
    void addMember();
    void removeMember();

    QComboBox *m_batchBox = nullptr;    // cmbBatch
    QComboBox *m_payeeBox = nullptr;    // cmbComp
    QListWidget *m_members = nullptr;   // lstComp
    QPushButton *m_addButton = nullptr; // Command1
    QPushButton *m_deleteButton = nullptr; // Command2
    QPushButton *m_hiddenClose = nullptr;  // Command3
    QWidget *m_bottomBar = nullptr;     // Picture1
    QPushButton *m_closeButton = nullptr; // Command4
    QLabel *m_status = nullptr;           // lblStatus: what the last Add did
    QLabel *m_alreadyMemberText = nullptr; // lbl1
};

// Opener for the window list: a new editor each time, modal as asked.
QWidget *OpenBatchListEditor(QWidget *owner, FormShow how);
