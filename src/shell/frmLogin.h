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

    // Fills the company list with the active companies, sorted.
    void addcomp();
    // Opens the address in the default browser; failures are ignored.
    void getURL(const QString &address, QWidget *owner);

    // The handlers, as the window's controls raise them.
    void cboLanguage_Click();
    void cmbLst_Change();
    void cmbLst_Click();
    void Command1_Click();
    void Command2_Click();
    void Label3_Click();

    // The web address behind the link.
    static QString webAddress();

    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *Label1[3] = {};
    QComboBox *cmbLst = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QComboBox *cboLanguage = nullptr;
    QWidget *Picture1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;

protected:
    void Form_Activate() override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void load();
    void companyChoice(bool click);
    void rememberLogin();
    void setLinkBold(bool bold);

    bool m_imageDatabaseTried = false;
    bool m_inActivate = false;
};
