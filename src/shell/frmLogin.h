#pragma once
// The login window: the only window on the screen until a user has logged in
// to a company. It restores the remembered login, language and theme, opens
// the image database, and on a good login fills the login state and hands
// the start-up on to the splash window.
#include "widgets/window.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public FormBase<QWidget>, public SingleInstance<frmLogin>
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // The one instance, created (and loaded) on first use.
    static frmLogin *instance();

    // The web address behind the link on the bottom bar.
    static QString webAddress();

signals:
    // A good login: the session is set and the splash is on its way.
    void loggedIn();

protected:
    void Form_Activate() override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend struct LoginProbe; // tests look inside through it

    void buildControls();
    void load();
    // Fills the company list with the active companies, sorted.
    void fillCompanyList();
    void chooseLanguage();
    // The focus has gone from the company box to another control of this window.
    bool focusLeftCompanyBox() const;
    void companyTyped();
    void companyPicked();
    void companyChoice(bool click);
    void logIn();
    void askToExit();
    void openWebAddress();
    void rememberLogin();
    void setLinkBold(bool bold);

    bool m_imageDatabaseTried = false;
    bool m_inActivate = false;

    QGroupBox *m_companyFrame = nullptr;    // Frame1
    QLabel *m_companyCaption = nullptr;     // Label1(0)
    QComboBox *m_companyBox = nullptr;      // cmbLst
    QGroupBox *m_loginFrame = nullptr;      // Frame2
    QLabel *m_userCaption = nullptr;        // Label1(1)
    QLineEdit *m_userBox = nullptr;         // Text1
    QLabel *m_passwordCaption = nullptr;    // Label2
    QLineEdit *m_passwordBox = nullptr;     // Text2
    QCheckBox *m_rememberBox = nullptr;     // Check1
    QLabel *m_languageCaption = nullptr;    // Label1(2)
    QComboBox *m_languageBox = nullptr;     // cboLanguage
    QWidget *m_bottomBar = nullptr;         // Picture1
    QLabel *m_strip = nullptr;              // Image1
    QLabel *m_padlock = nullptr;            // Image2
    QLabel *m_webLink = nullptr;            // Label3
    QPushButton *m_loginButton = nullptr;   // Command1
    QPushButton *m_exitButton = nullptr;    // Command2
    QLabel *m_loginFailedText = nullptr;    // lbl1: message wording
    QLabel *m_exitQuestion = nullptr;       // lbl2: message wording
};
