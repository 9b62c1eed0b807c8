#pragma once
// The cheque screen: the one window on which a cheque is composed over the
// current account's cheque layout. It owns its controls (each named as the
// rest of the program addresses it) and the operations other windows call on
// it: the account menu and selection, the layout and options of an account,
// the header bar docking, the cheque image behind the fields, and the menu.
#include "cheque/payee.h"
#include "base/state.h"
#include "widgets/pictures.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class FontTextMeasurer;
struct ChequeLayout;
struct ComposedCheque;
struct ScreenCheque;
class frmPrevew;
enum class ScreenPrintKind;
enum class ScreenPrintResult;

class frmMain : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint32 MBankauto MEMBER MBankauto)

public:
    // Where the menu `bank` pops up from; each place treats Exit and the
    // account and settings items in its own way.
    enum class MenuPlace { MenuButton, FreeArea, BottomBar, Stamp, CtrlM, Tray, HeaderBar, Preview };

    explicit frmMain(QWidget *owner = nullptr);
    ~frmMain() override;

    // The one cheque screen: created and loaded on first use.
    static frmMain *instance(QWidget *owner = nullptr);
    // The cheque screen when it exists, else nullptr (never creates it).
    static frmMain *existing();

    // Values held by the window.
    qint32 MBankauto = 0;  // key of the account chosen (0 = none)
    qint32 GCno = 0;       // last cheque number proposed
    QString dollar;        // the account's currency name
    QString block;         // "1": amount symbol on both sides
    qint16 mWidth = 0;     // cheque width of the loaded layout (twips)
    qint16 mHight = 0;     // cheque height of the loaded layout (twips)
    qint16 lnHight = 0;    // gap between payee and second payee line (twips)
    Flag DesignMode = 0;   // layout design mode (owned by the designer)
    // The window's own font: the one text widths are measured with.
    QFont FormFont;

    // Fields at the layout positions.
    QPlainTextEdit *Text3 = nullptr;
    QLabel *Label1 = nullptr;
    QDateEdit *dt = nullptr;
    QLabel *Label5 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *txtPay2 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPlainTextEdit *Text6 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label4 = nullptr;
    PictureLabel *Image3 = nullptr;
    PictureLabel *Logo = nullptr;
    QFrame *lineSep = nullptr;

    // Bottom bar and buttons.
    QFrame *Label17 = nullptr;
    QLabel *Image5 = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label6 = nullptr;
    QCheckBox *chSec = nullptr;
    QLabel *lblCap = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *txtCno = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Cmmand5 = nullptr;
    QPushButton *Command4 = nullptr;

    // Hidden controls.
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image7 = nullptr;
    QWidget *Picture1 = nullptr;
    QSystemTrayIcon *Tray = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *cap = nullptr;
    QLabel *cap1 = nullptr;
    QLabel *lblExit = nullptr;

    // Design-mode placeholders (shown only by the layout designer).
    QLineEdit *Text4 = nullptr;
    QLineEdit *Text5 = nullptr;
    QLabel *aptxt = nullptr;
    QLabel *txtLogo = nullptr;
    QList<QLabel *> picHandle;

    // The menu `bank` and its items.
    QMenu *bank = nullptr;
    QMenu *sssss = nullptr;
    QMenu *ins = nullptr;
    QMenu *mnuUser = nullptr;
    QMenu *bpr = nullptr;
    QAction *newbank = nullptr, *ren = nullptr, *addParty = nullptr, *chpv = nullptr, *findV = nullptr,
            *Receipts = nullptr, *ln1 = nullptr, *ln2 = nullptr, *createacc = nullptr, *upData = nullptr,
            *mnuSettings = nullptr, *chDate = nullptr, *backup = nullptr, *CompDet = nullptr, *apay = nullptr,
            *noneg = nullptr, *rpt = nullptr, *contReport = nullptr, *ln5 = nullptr, *chgpass = nullptr,
            *lnuser = nullptr, *addUser = nullptr, *cbatch = nullptr, *bprint = nullptr, *impExcel = nullptr,
            *ln12 = nullptr, *hideTool = nullptr, *max = nullptr, *min = nullptr, *ln11 = nullptr, *ext = nullptr;

    // The account items: element 0 "Bank Names", elements 2.. the accounts.
    QAction *bankname(int index) const;
    int banknameCount() const;

    // Life cycle.
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_Unload();
    void cmbRefresh();

    // Accounts and layout.
    void admenu();
    void SelectAccountByMenuIndex(int index);
    void getBankDet(qint32 accountKey);
    void getBank();
    void showFoil();
    void disbCap(bool hide);
    void PaintChequeBackground();
    void setpos();
    // Key of the account whose layout the screen shows (Label6's account).
    qint32 layoutAccountKey() const { return m_layoutKey; }

    // Options and fonts.
    void getFontData();
    void setFormFont();
    void chFont();
    bool copyrow(qint32 accountKey);
    // Measures text as drawn in the window's own font, in twips.
    double formTextWidth(const QString &text) const;

    // Design-mode support the designer relies on.
    void CreateSizingHandles();
    void makereadOnly();
    void makeEdit();
    // True while `newbank` carries the design-mode caption.
    bool designMenuOn() const;
    // The designer installs the switch run by New Cheque Design.
    static void SetDesignModeSwitcher(std::function<void(frmMain &)> switcher);

    // Sets the status text (Label8) and copies it to the header bar's totals line.
    void SetStatusText(const QString &text);

    // Buttons whose work belongs to the composing and printing of a cheque.
    // Words: false when the amount was refused and nothing was composed.
    bool ComposeAmountInWords();
    void RecordChequeEntry();
    void RequestChequePrint();
    void clr1();
    void adcmb();

    // Payee box, fitting and the fill before printing.
    void Combo1_LostFocus();
    void savePayee();
    void splitpayee();
    // The payee as typed, the second line of a two-line fit joined back on.
    QString wholePayee() const;
    void changeAlign();
    // Decimal-point alignment of the amount box.
    void getPpos(const QString &amount);
    // Cheque number box, status line and date warning.
    void GetNewNo();
    void cngChno();
    void getgrossTotal();
    void getgross();
    void WarnUnusualChequeDate();

    // Menu, stamps, tray and exit.
    void PopupBankMenu(MenuPlace place, const QPoint &globalPos);
    void newbank_Click();
    void ren_Click();
    void addParty_Click();
    void chpv_Click();
    void findV_Click();
    void Receipts_Click();
    void createacc_Click();
    void upData_Click();
    void OpenAccountSettings();
    void chDate_Click();
    void backup_Click();
    void CompDet_Click();
    void apay_Click();
    void noneg_Click();
    void OpenReports();
    void contReport_Click();
    void chgpass_Click();
    void OpenUserForm();
    void cbatch_Click();
    void bprint_Click();
    void impExcel_Click();
    void hideTool_Click();
    void max_Click();
    void min_Click();
    void ConfirmAndExit();
    void Command3_Click();
    void Command4_Click();
    void chSec_Click();
    void Tray_Restore();
    void Tray_MouseButton(int button);

    // Whether a notification area exists to hide into; tests may pretend one does.
    static bool TrayAvailable();
    static void OverrideTrayAvailable(std::optional<bool> available);

    // The print request. The cheque as the screen shows it, ready to print:
    // fields, layout, fonts, stamp, logo, account and cheque number.
    ComposedCheque BuildComposedCheque() const;
    // Fills the preview from the screen and shows it, owned by the screen.
    frmPrevew *ShowChequePreview();
    // Another screen's print (use ChequePrintRun): refuses in design mode,
    // sets the kind's switches, brings the account, fills the fields, runs
    // Words and Print. The caller's run clears the switches when it is over.
    ScreenPrintResult PrintChequeThroughScreen(ScreenPrintKind kind, const ScreenCheque &cheque,
                                               bool addToReport = false);
    // What the last Print came to.
    ScreenPrintResult lastPrintResult() const { return m_printResult; }

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void wireEntryFields();
    cheque::AmountOptions amountOptions() const;
    // The amount box checked as Words, Save and Print check it; when refused,
    // says why and leaves the user in the box.
    std::optional<words::DecimalText> acceptedAmount();
    double twipsWide(const QWidget *w) const;
    void showAmountStatus(bool runningBalance);
    cheque::PayeeLines m_lastPayeeFit; // what the last fitting put on the two payee lines
    bool m_askingPayee = false;

    void buildControls();
    void buildMenu();
    void handleCtrlKey(int key);
    bool requireAdmin();
    int dpiX() const;
    int dpiY() const;
    int px(double twips) const;
    int py(double twips) const;
    double twX(int pixels) const;
    double twY(int pixels) const;
    void placeTwips(QWidget *w, double left, double top, double width, double height);
    void applyRect(QWidget *w, const std::optional<double> &width, const std::optional<double> &height,
                   const std::optional<double> &left, const std::optional<double> &top);
    void fitComboHeight();
    void applyStampSetting();
    void installKeyFilter(QWidget *root);
    qint32 shownAccountKey() const;

    QList<QAction *> m_bankname; // by index; index 1 never exists
    QPixmap m_background;
    qint32 m_layoutKey = 0;
    // The key press being handed up from the focused control to its parents.
    const QEvent *m_keyEvent = nullptr;
    QPointer<QWidget> m_keyTarget;
    static QPointer<frmMain> s_instance;

    frmPrevew *showPreview(const ComposedCheque &cheque);
    bool printAtOnce();
    ScreenPrintResult m_printResult{};
};
