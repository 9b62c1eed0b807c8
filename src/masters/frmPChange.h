#pragma once
// The logged-in user changes their own password after giving the old one,
// which is checked against the stored hash, letter case aside, as the login
// checks it. Open to every user.
#include "widgets/masterdialog.h"
#include "widgets/window.h"

class QLineEdit;

class frmPChange : public MasterDialog, public SingleInstance<frmPChange>
{
    Q_OBJECT
public:
    static frmPChange *instance();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    frmPChange();

    void buildControls();
    void change();

    QLineEdit *m_oldBox = nullptr;        // Text1
    QLineEdit *m_newBox = nullptr;        // Text2
    QLineEdit *m_confirmBox = nullptr;    // Text3: Enter in it presses Change
    QWidget *m_bottomBar = nullptr;       // Picture1
    QPushButton *m_changeButton = nullptr; // Command1
    QPushButton *m_closeButton = nullptr; // Command2
    QLabel *m_changedText = nullptr;      // lbl1: message wording
    QLabel *m_mismatchText = nullptr;     // lbl2
    QLabel *m_emptyText = nullptr;        // lbl3
    QLabel *m_failedText = nullptr;       // lbl4
};

QWidget *OpenPasswordWindow(QWidget *owner, FormShow how);
