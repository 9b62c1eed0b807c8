#pragma once
// The cheque screen: the one window on which a cheque is composed over the
// current account's cheque layout. Its public section is what other windows
// call on it: choosing and loading an account, composing, the print request,
// the header bar, and the few fields the register and batch screens fill.
// Its menu lives in ChequeMenu, the layout designer's view of it in
// ChequeDesignSurface.
#include "cheque/accountoptions.h"
#include "cheque/chequemenu.h"
#include "cheque/designsurface.h"
#include "cheque/payee.h"
#include "base/result.h"
#include "widgets/window.h"

#include <QDate>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QPointer>
#include <functional>
#include <optional>

namespace cheque {
struct StoredComposition;
}
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class PictureLabel;
class ChequeDesignSurface;
struct ChequeLayout;
class frmPrevew;
enum class StoredPrintResult;
namespace words { struct DecimalText; }

class frmMain : public Window, public SingleInstance<frmMain>
{
    Q_OBJECT
    Q_PROPERTY(qint32 MBankauto MEMBER MBankauto)

public:
    explicit frmMain(QWidget *owner = nullptr);
    ~frmMain() override;

    // The one cheque screen: created and loaded on first use.
    static frmMain *instance(QWidget *owner = nullptr);

    qint32 MBankauto = 0;  // key of the account chosen (0 = none)
    qint16 mWidth = 0;     // cheque width of the loaded layout (twips)
    qint16 mHight = 0;     // cheque height of the loaded layout (twips)
    qint16 lnHight = 0;    // gap between payee and second payee line (twips)

    // Fields other windows read or fill.
    QComboBox *Combo1() const { return m_payeeBox; }
    QDateEdit *dt() const { return m_dateBox; }
    QLineEdit *Text1() const { return m_amountBox; }
    QPlainTextEdit *Text3() const { return m_referenceBox; }
    QLineEdit *txtCno() const { return m_chequeNumberBox; }
    QLabel *Label6() const { return m_accountLabel; }
    QLineEdit *Text4() const { return m_designDateBox; }

    // Accounts, layout and options.
    void SelectAccountByMenuIndex(int index);
    void getBankDet(qint32 accountKey);
    void admenu();
    void adcmb();
    void getFontData();
    void setFormFont();
    bool copyrow(qint32 accountKey);
    void setpos();
    void showFoil();
    // Raises the screen and its header bar above the toolbar and activates it.
    void BringForward();
    // The settings dialog's "Show Image" changed: the scan shows or hides at once.
    void showImageSettingChanged();
    // The options of the account shown, as composing and printing take them.
    const cheque::AccountOptions &accountOptions() const { return m_options; }

    // Composing. Words: false when the amount was refused and nothing was composed.
    bool ComposeAmountInWords();
    void GetNewNo();
    Q_INVOKABLE void clr1();

    // The print request: the user's Print checks the cheque and shows it in
    // the preview as an own print job (refused while another print is at
    // work). Other windows print through PrintStoredCheque
    // (cheque/storedprint.h), which composes from stored values and never
    // touches this screen.
    void RequestChequePrint();
    // Another window printed a cheque on the account: when the screen shows
    // that account and is not saving, its number box proposes the account's
    // next free number. Nothing else on the screen changes.
    void ProposeNextNumber(qint32 accountKey);
    // Cheques in doubt were settled, and one answered "did not print" may
    // have given its number out again: while the number box still shows
    // this screen's own proposal, the account's next free number is
    // proposed afresh. A number the user typed stays.
    void ProposeFreedNumber();

    // The menu `bank` and the items other windows trigger.
    ChequeMenu *menu() const { return m_menu; }
    // What the layout designer works on.
    ChequeDesignSurface designSurface();

    // Whether a notification area exists to hide into; tests may pretend one does.
    static bool TrayAvailable();
    static void OverrideTrayAvailable(std::optional<bool> available);

protected:
    void Form_Activate() override;
    void Form_Resize() override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class ChequeMenu;
    friend class ChequeDesignSurface;
    friend struct ChequeScreenProbe; // tests look inside through it

    // Life cycle.
    void Form_Load();
    void Form_Unload();
    void buildControls();
    void installKeyFilter(QWidget *root);
    void handleCtrlKey(int key);
    void cmbRefresh();
    void applyRect(QWidget *w, const std::optional<double> &width, const std::optional<double> &height,
                   const std::optional<double> &left, const std::optional<double> &top);
    void fitComboHeight();
    void applyLayoutFonts(const ChequeLayout &l);
    void takeStoredFontSizes();
    // In the middle of the screen, as each account's layout places it.
    void centre();

    // Accounts and layout.
    void getBank();
    qint32 shownAccountKey() const;
    qint32 layoutAccountKey() const { return m_layoutKey; }
    void disbCap(bool hide);
    void PaintChequeBackground();
    void applyStampSetting();
    void showLogo(const QString &file);
    void chFont();
    double formTextWidth(const QString &text) const;
    void readShowImageSetting();

    // Design-mode support the designer relies on.
    void CreateSizingHandles();
    void makereadOnly();
    void makeEdit();
    QList<QWidget *> contextMenuBlockedBoxes() const;

    // Composing and bookkeeping.
    void wireEntryFields();
    cheque::AmountOptions amountOptions() const;
    std::optional<words::DecimalText> acceptedAmount();
    double twipsWide(const QWidget *w) const;
    void showAmountStatus(bool runningBalance);
    void RecordChequeEntry();
    void Combo1_LostFocus();
    void savePayee();
    void splitpayee();
    QString wholePayee() const;
    void changeAlign();
    void alignForPrint(QString *payee, QString *payeeLine2, QString *wordsLine1, QString *wordsLine2) const;
    QFont payeeFormFont();
    void getPpos(const QString &amount);
    cheque::DecimalPointLayout decimalPointLayout(const QString &figures) const;
    cheque::ComposedAmount composeAmount(const words::DecimalText &amount) const;
    void afterWords(const cheque::ComposedAmount &c);
    void showAmountFigures(const QString &figures);
    void cngChno();
    void getgrossTotal();
    void getgross();
    void WarnUnusualChequeDate();
    void SetStatusText(const QString &text);
    void clearForNewCheque();
    void showToday();

    // Printing: the cheque from the controls.
    Result<cheque::StoredComposition> BuildComposedCheque() const;
    frmPrevew *showPreview(const cheque::StoredComposition &composed);
    // The spooler's late answer to the user's own print: once the cheque is
    // recorded or the record question's No frees its number, the screen
    // starts the next cheque as after a print, if it still shows that one.
    void followLateEndings();
    StoredPrintResult lastPrintResult() const { return m_printResult; }

    // Buttons and tray.
    void Command3_Click();
    void Command4_Click();
    void chSec_Click();
    void Tray_Restore();
    void Tray_MouseButton(int button);

    // Fields at the layout positions.
    QPlainTextEdit *m_referenceBox = nullptr;   // Text3
    QLabel *m_referenceCaption = nullptr;       // Label1
    QDateEdit *m_dateBox = nullptr;             // dt
    QLabel *m_dateCaption = nullptr;            // Label5
    QComboBox *m_payeeBox = nullptr;            // Combo1
    QLabel *m_payeeCaption = nullptr;           // Label2
    QLabel *m_payeeLine2 = nullptr;             // txtPay2
    QLineEdit *m_wordsLine1 = nullptr;          // Text2
    QPlainTextEdit *m_wordsLine2 = nullptr;     // Text6
    QLabel *m_wordsCaption = nullptr;           // Label3
    QLineEdit *m_amountBox = nullptr;           // Text1
    QLabel *m_amountCaption = nullptr;          // Label4
    PictureLabel *m_stamp = nullptr;            // Image3
    PictureLabel *m_logo = nullptr;             // Logo
    QString m_logoSource;                       // file, size and time of the logo shown
    qint64 m_logoKey = 0;                       // the picture showLogo put on m_logo
    QFrame *m_decimalBar = nullptr;             // lineSep

    // Bottom bar and buttons.
    QFrame *m_bottomBar = nullptr;              // Label17
    QLabel *m_barStrip = nullptr;               // Image5
    QFrame *m_barLine = nullptr;                // Line1
    QLabel *m_bankCaption = nullptr;            // Label9
    QLabel *m_accountLabel = nullptr;           // Label6
    QCheckBox *m_securityBox = nullptr;         // chSec
    QLabel *m_numberCaption = nullptr;          // lblCap
    QLabel *m_statusText = nullptr;             // Label8
    QLineEdit *m_chequeNumberBox = nullptr;     // txtCno
    QPushButton *m_addPartyButton = nullptr;    // Command3
    QPushButton *m_printButton = nullptr;       // Command2
    QPushButton *m_wordsButton = nullptr;       // Command1
    QPushButton *m_saveButton = nullptr;        // Command5
    QPushButton *m_menuButton = nullptr;        // Cmmand5
    QPushButton *m_hideButton = nullptr;        // Command4

    // Hidden controls.
    QLabel *m_accountPayeeSource = nullptr;     // Image1
    QLabel *m_nonNegotiableSource = nullptr;    // Image2
    QLabel *m_chequeImage = nullptr;            // Image7
    QWidget *m_themeHolder = nullptr;           // Picture1
    QSystemTrayIcon *m_tray = nullptr;          // Tray
    QLabel *m_noPayeeText = nullptr;            // lbl1
    QLabel *m_noAccountText = nullptr;          // lbl2
    QLabel *m_previewHintText = nullptr;        // lbl3
    QLabel *m_designOffCaption = nullptr;       // cap
    QLabel *m_designOnCaption = nullptr;        // cap1
    QLabel *m_exitQuestion = nullptr;           // lblExit
    QLabel *m_pictureRefusedText = nullptr;     // lbl4
    qint32 m_pictureRefusalShownFor = 0;        // the account whose scan was said to be unshowable

    // Design-mode placeholders (shown only by the layout designer).
    QLineEdit *m_designDateBox = nullptr;       // Text4
    QLineEdit *m_designPayeeBox = nullptr;      // Text5
    QLabel *m_designStampBox = nullptr;         // aptxt
    QLabel *m_designLogoBox = nullptr;          // txtLogo
    QList<QLabel *> m_sizingHandles;            // picHandle

    ChequeMenu *m_menu = nullptr;               // bank
    cheque::AccountOptions m_options;
    qint64 GCno = 0;       // last cheque number proposed
    Flag DesignMode = 0;   // layout design mode (owned by the designer)
    // The window's own font: the one text widths are measured with.
    QFont FormFont;
    cheque::PayeeLines m_lastPayeeFit; // what the last fitting put on the two payee lines
    QString m_wordsComposedFor; // the figures of the amount Words last wrote the words lines for
    bool m_askingPayee = false;
    QPixmap m_background;
    qint32 m_layoutKey = 0;
    std::optional<double> m_payHeightTwips; // the layout's payee height
    // The key press being handed up from the focused control to its parents.
    const QEvent *m_keyEvent = nullptr;
    QPointer<QWidget> m_keyTarget;
    StoredPrintResult m_printResult{};
    bool m_saving = false; // Save is at work (inside its messages): the number box is its own
};
