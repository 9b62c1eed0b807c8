#pragma once
// The users of the current company: list, add, change, delete; for "Admin"
// users only (each handler checks). Passwords are stored as salted hashes
// and never shown: editing leaves the password box empty, and an empty box
// keeps the stored password.
#include "widgets/masterdialog.h"
#include "widgets/window.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;

class frmUser : public MasterDialog, public SingleInstance<frmUser>
{
    Q_OBJECT
public:
    static frmUser *instance();

private:
    frmUser();
    friend struct UserWindowProbe; // tests look inside through it

    void buildControls();
    bool adminOnly();
    void getusers();
    void addOrUpdate();
    void addUser();
    void updateUser();
    void edit();
    void remove();
    void clear();
    bool updateMode() const;
    // The key of the selected entry; 0 when none is selected.
    qint32 selectedUserKey() const;
    void reportFailure(const QString &error);

    QLineEdit *m_nameBox = nullptr;       // Text1
    QLineEdit *m_passwordBox = nullptr;   // Text2
    QComboBox *m_typeBox = nullptr;       // Combo1
    QListWidget *m_userList = nullptr;    // lstUser
    QWidget *m_bottomBar = nullptr;       // Picture1
    QPushButton *m_editButton = nullptr;  // Command4
    QPushButton *m_saveButton = nullptr;  // Command1: "&Add", or "&Update" while a user is edited
    QPushButton *m_deleteButton = nullptr; // Command3
    QPushButton *m_closeButton = nullptr; // Command2
    QLabel *m_keyLabel = nullptr;         // lblRef: key of the user being edited
    QLabel *m_hasChequesText = nullptr;   // lbl1: message wording
    QLabel *m_onlyUserText = nullptr;     // lbl2
    QLabel *m_nameTakenText = nullptr;    // lbl3
    QLabel *m_selfText = nullptr;         // lbl4
    QLabel *m_lastAdminText = nullptr;    // lbl5
    QLabel *m_saveFailedText = nullptr;   // lbl6
    QString m_addCaption;                 // the caption of Command1 in add mode
    QStringList m_leftOutTold;            // the users left out of the list the window named last
};

// Refuses a user who is not "Admin" ("Access denied  ") and opens nothing.
QWidget *OpenUserWindow(QWidget *owner, FormShow how);
