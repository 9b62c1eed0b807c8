#pragma once
// The settings dialog "Settings": this workstation user's options (printers
// and paper feed, theme, toolbar, reminders, words in capitals, balance,
// reference box, web panel, custom vouchers) and the print and currency
// options of one bank account (its options row, its logo and its scanned
// cheque). Some controls store their value the moment it changes; Save
// stores the rest. The account's options, logo and image are Admin's: a
// User sees those controls disabled and their handlers refuse.
//
// The dialog is one modeless instance, owned by the cheque screen, loaded on
// first use and unloaded by Save or Close.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>
#include <QString>

struct SpoolerPrinterNames;

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSettings : public FormBase<QDialog>, public SingleInstance<frmSettings>
{
    Q_OBJECT
public:
    // The one dialog: created and loaded on first use.
    static frmSettings *instance(QWidget *owner = nullptr);
    ~frmSettings() override;

    // The account the dialog works on (0 = none): the one the cheque screen
    // showed when the dialog loaded, or the key the opener put into lblRef.
    qint32 accountKey() const { return m_accountKey; }
    // Takes the key the opener left in lblRef: when it names another account
    // than the one loaded, that account's options are read.
    void followOpenerAccount();

protected:
    void Form_Activate() override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit frmSettings(QWidget *owner);
    // Fills the account's controls from its options row and settings.
    void getData();
    // The preview's size and style for a style name.
    void Setfont(const QString &style);
    // Save (Command1): stores the rest and unloads the dialog.
    void SaveSettings();

    // The pictures of the account.
    void ChooseLogo();           // FrameCommand3
    void ClearLogo();            // Del in txtLogo
    void ImportChequePicture();  // FrameCommand4
    void DeleteChequePicture();  // Del in txtImg
    void getImage(qint32 key);
    bool addImage(qint32 key, QString *error);
    bool remImage(qint32 key, QString *error);
    bool addLogo(qint32 key, QString *error);
    bool deleteImg(QString *error);

    bool meAct = false; // off until its lists are filled from what is stored

    void buildControls();
    void connectControls();
    void Form_Load();
    void addSize();
    void addFonts();
    void addPrinter();
    void readStored();
    void listPrinters(const SpoolerPrinterNames &found);
    qint32 chequeScreenAccount() const;
    bool mayChangeAccount() const;
    QString shownSymbol() const;
    void enableAccountControls();
    bool refuseUnlessAdmin();
    void showOfficeFont();
    void fontPreview();
    void alignmentPreview();
    void feedHint();
    void themeChosen();
    QString textOf(QLabel *hiddenLabel) const;
    void reportFailure(QLabel *what, const QString &reason);
    void showOwnMessage(const QString &text);
    QString chooseOwnFile(QLabel *title, const QString &filter);
    // A picture file for the shown account: Admin only, and only with an account shown.
    QString chooseAccountPicture(QLabel *title, const QString &filter);

    qint32 m_accountKey = 0;
    bool m_hasOptionsRow = false;
    bool m_inOwnDialog = false;       // a message or file dialog of ours is up
    bool m_skipNextActivate = false;  // the window comes back from one of them

    // Font Settings
    QGroupBox *m_fontFrame = nullptr;     // Frame1
    QComboBox *m_fontBox = nullptr;       // cmbFont
    QComboBox *m_styleBox = nullptr;      // cmbSize
    QComboBox *m_themeBox = nullptr;      // cmbTheme
    QLabel *m_fontPreview = nullptr;      // lblTest
    QComboBox *m_toolbarBox = nullptr;    // cmbBar
    QComboBox *m_alignBox = nullptr;      // cmbAlign
    QFrame *m_alignShape = nullptr;       // Shape1
    QLabel *m_alignSample = nullptr;      // Label13
    QFrame *m_alignPoint = nullptr;       // Line1
    QCheckBox *m_blockBox = nullptr;      // Check1
    QLineEdit *m_logoBox = nullptr;       // txtLogo
    QCheckBox *m_refBox = nullptr;        // Check2
    QLineEdit *m_imageBox = nullptr;      // txtImg
    QCheckBox *m_webBox = nullptr;        // Check3
    QCheckBox *m_reminderBox = nullptr;   // Check4
    QComboBox *m_daysBox = nullptr;       // cmbDays
    QCheckBox *m_showImageBox = nullptr;  // Check6
    QLabel *m_logoPicture = nullptr;      // imglogo
    QLineEdit *m_symbolBox = nullptr;     // txtSymb
    QLineEdit *m_contractBox = nullptr;   // txtCont
    QCheckBox *m_balanceBox = nullptr;    // chkBalance
    QCheckBox *m_twoLineBox = nullptr;    // chk2Line
    QLineEdit *m_heightBox = nullptr;     // txtHeight
    QCheckBox *m_capitalsBox = nullptr;   // chkCap
    QPushButton *m_logoButton = nullptr;  // FrameCommand3
    QPushButton *m_imageButton = nullptr; // FrameCommand4

    // Currency Word Format
    QGroupBox *m_currencyFrame = nullptr;   // Frame3
    QRadioButton *m_international = nullptr; // Option1
    QRadioButton *m_indian = nullptr;        // Option2
    QComboBox *m_fractionBox = nullptr;     // cmbD
    QComboBox *m_arabicNameBox = nullptr;   // txtACurr
    QComboBox *m_subunitBox = nullptr;      // cmbDec
    QComboBox *m_arabicSubunitBox = nullptr; // txtADec
    QLineEdit *m_currencyNameBox = nullptr; // txtCurr (hidden)
    QGroupBox *m_arabicFrame = nullptr;     // Frame4 (hidden)
    QLineEdit *m_arr = nullptr;             // txtAr2 (hidden)

    // Printer Settings
    QGroupBox *m_printerFrame = nullptr;    // Frame2
    QComboBox *m_printerBox = nullptr;      // cmbPrinter
    QCheckBox *m_askAlwaysBox = nullptr;    // Check5 (hidden)
    QComboBox *m_feedBox = nullptr;         // cmbOrient
    QLabel *m_hintOther = nullptr;          // Text1
    QLabel *m_hintLandscape = nullptr;      // txtLand
    QLabel *m_hintCenter = nullptr;         // txtCenter
    QPushButton *m_helpButton = nullptr;    // Command3
    QCheckBox *m_customBox = nullptr;       // chkCustom
    QComboBox *m_voucherPrinterBox = nullptr; // cmbPrinter1

    // Bottom bar
    QWidget *m_bottomBar = nullptr;         // Picture1
    QPushButton *m_saveButton = nullptr;    // Command1
    QPushButton *m_closeButton = nullptr;   // Command2
    QLabel *m_lblRef = nullptr;             // lblRef

    // Texts of messages and file choices, captions from the language file.
    QLabel *m_noChequeText = nullptr;       // lbl1
    QLabel *m_deniedText = nullptr;         // lbl2
    QLabel *m_logoFailedText = nullptr;     // lbl3
    QLabel *m_imageFailedText = nullptr;    // lbl4
    QLabel *m_deleteFailedText = nullptr;   // lbl5
    QLabel *m_optionsFailedText = nullptr;  // lbl6
    QLabel *m_pictureCopyFailedText = nullptr; // lbl7
    QLabel *m_logoTitle = nullptr;          // lbl8
    QLabel *m_imageTitle = nullptr;         // lbl9
    QLabel *m_helpText = nullptr;           // lblHelp
    QLabel *m_removeImageQuestion = nullptr; // lbl10
};

// Opener for the window list: the one dialog; opening it again brings it forward.
QWidget *OpenSettingsWindow(QWidget *owner, FormShow how);
