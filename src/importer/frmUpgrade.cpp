/*
 * Runs the "Upgrade." window, which opens an old Access database and copies its cheques, payees or
 * one design into the current company, and also gates the template publisher. The old connection
 * lives in the static s_cco, which frmAutoFormat reads through connection(). con1 replaces that
 * connection and fills the design list. addFG lists the chosen design's register in the upper
 * grid. chooseAccount sets s_bankAuto and lists that account's register in the lower grid. Each
 * copy button checks admin rights first, then connection and selections as it needs them.
 * LibraryCodeGiven checks the publisher's access code against a hash kept in the settings.
 */
#include "importer/frmUpgrade.h"

#include "base/passwords.h"
#include "base/paths.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "importer/importwindow.h"
#include "storage/accounts.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "widgets/busycursor.h"
#include "widgets/controls.h"
#include "widgets/filedialogs.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <limits>

namespace {

// Messages shared by the copy actions.
const QString kSelectBank = QStringLiteral("Please select valid bank");
const QString kAskCopy = QStringLiteral("Do you want to copy ");
const QString kNoDesign = QStringLiteral("Cannot Copy the design \r\nThe selected Bank Design not Exist.");

QFont tahoma(double size, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// The register grid shows two decimals, whatever the account's.
QString amountText(const std::optional<Amount> &amount)
{
    if (!amount)
        return QString();
    // Rounds to two places when fromDecimal can. When it gives nothing, the amount's own text is
    // shown.
    return Amount::fromDecimal(amount->decimal(), 2).value_or(*amount).text();
}

} // namespace

// An open window is returned unchanged. Otherwise a new one is built and registered.
frmUpgrade *frmUpgrade::instance()
{
    if (frmUpgrade *w = existing())
        return w;
    auto *w = new frmUpgrade();
    setInstance(w);
    return w;
}

// A shared pointer, so a holder such as frmAutoFormat::load keeps the database alive even after
// con1 resets the static.
std::shared_ptr<OldDatabase> frmUpgrade::connection()
{
    return s_cco;
}

frmUpgrade::frmUpgrade()
    : FormBase(QStringLiteral("frmUpgrade"), nullptr,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Upgrade."));
    setFont(tahoma(8.25));
    setFixedSize(px(9630 - 120), py(6825 - 400));

    auto *oldFrame = new QGroupBox(QStringLiteral("Old Database"), this);
    oldFrame->setObjectName(QStringLiteral("Frame1"));
    oldFrame->setFont(tahoma(6.75, true));
    placeTwips(oldFrame, 120, 120, 9375, 2895);
    auto *label1 = new QLabel(QStringLiteral("Old Database"), oldFrame);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(tahoma(8.25, true));
    placeTwips(label1, 120, 240, 1300, 285);
    m_path = new QLineEdit(oldFrame); // txtPath: typed, pasted or chosen with ">>"
    m_path->setObjectName(QStringLiteral("txtPath"));
    m_path->setFont(tahoma(8.25));
    placeTwips(m_path, 1440, 240, 3615, 285);
    auto *passwordCaption = new QLabel(QStringLiteral("Password"), oldFrame);
    passwordCaption->setObjectName(QStringLiteral("Label2"));
    passwordCaption->setProperty("index", 1);
    passwordCaption->setFont(tahoma(8.25));
    placeTwips(passwordCaption, 5880, 270, 840, 285);
    // Preset with the database password, kept in the settings; never shown.
    m_password = new QLineEdit(DatabasePassword(), oldFrame);
    m_password->setObjectName(QStringLiteral("txtPass"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setFont(tahoma(8.25));
    placeTwips(m_password, 6720, 240, 975, 285);
    // Must come after the box is placed, since it reads the box's x and width.
    fitPasswordBox();
    auto *bankCaption = new QLabel(QStringLiteral("Bank Name"), oldFrame);
    bankCaption->setObjectName(QStringLiteral("Label2"));
    bankCaption->setProperty("index", 0);
    bankCaption->setFont(tahoma(8.25));
    placeTwips(bankCaption, 120, 600, 1300, 285);
    m_designs = new QComboBox(oldFrame);
    m_designs->setObjectName(QStringLiteral("cmbBank"));
    // Stays disabled until con1 opens a database.
    m_designs->setEnabled(false);
    m_designs->setFont(tahoma(8.25));
    placeTwips(m_designs, 1440, 600, 1815, 315);
    m_oldGrid = new FlexGrid(oldFrame);
    m_oldGrid->setObjectName(QStringLiteral("FG"));
    m_oldGrid->setFont(tahoma(8.25));
    placeTwips(m_oldGrid, 120, 1080, 9135, 1695);
    // The two buttons stand on the window, over the frame.
    m_browse = new QPushButton(QStringLiteral(">>"), this);
    m_browse->setObjectName(QStringLiteral("Command1"));
    m_browse->setFont(tahoma(6.75));
    placeTwips(m_browse, 5280, 360, 615, 315);
    m_connect = new QPushButton(QStringLiteral("Connect"), this);
    m_connect->setObjectName(QStringLiteral("Command2"));
    m_connect->setFont(tahoma(6.75));
    placeTwips(m_connect, 7920, 360, 975, 315);

    auto *newFrame = new QGroupBox(QStringLiteral("New Database"), this);
    newFrame->setObjectName(QStringLiteral("Frame2"));
    newFrame->setFont(tahoma(6.75, true));
    placeTwips(newFrame, 120, 3240, 9375, 2895);
    auto *newCaption = new QLabel(QStringLiteral("New Bank Name"), newFrame);
    newCaption->setObjectName(QStringLiteral("Label2"));
    newCaption->setProperty("index", 2);
    newCaption->setFont(tahoma(8.25, true));
    placeTwips(newCaption, 120, 240, 1300, 285);
    m_accounts = new QComboBox(newFrame);
    m_accounts->setObjectName(QStringLiteral("cmbBank1"));
    m_accounts->setFont(tahoma(8.25));
    placeTwips(m_accounts, 1440, 200, 1935, 315);
    m_newGrid = new FlexGrid(newFrame);
    m_newGrid->setObjectName(QStringLiteral("FG1"));
    m_newGrid->setFont(tahoma(8.25));
    m_newGrid->setShowGrid(true);
    placeTwips(m_newGrid, 120, 600, 9135, 2175);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("Picture1"));
    m_bar->setAutoFillBackground(true);
    m_bar->setGeometry(0, height() - py(615), width(), py(615));
    auto button = [this](const char *name, const QString &caption, double left, double width) {
        auto *b = new QPushButton(caption, m_bar);
        b->setObjectName(QLatin1String(name));
        b->setFont(tahoma(6.75, true));
        b->setAutoDefault(false);
        placeTwips(b, left, 160, width, 375);
        return b;
    };
    QPushButton *copyCompanyButton = button("Command6", QStringLiteral("Copy Company"), 3720, 1335);
    QPushButton *copyDesignButton = button("Command5", QStringLiteral("Copy Design"), 5160, 1335);
    QPushButton *copyDataButton = button("Command4", QStringLiteral("Copy Data"), 6600, 1335);
    QPushButton *closeButton = button("Command3", QStringLiteral("&Close"), 8040, 1455);

    // The gate: a spot without caption in the corner, just above the bar.
    auto *gate = new ClickLabel(this);
    m_gate = gate;
    m_gate->setObjectName(QStringLiteral("Label3"));
    // In pixels from the window height: 135 twips tall and 120 wide at the left edge. Its bottom
    // ends 40 twips above the 615-twip bar.
    m_gate->setGeometry(0, height() - py(615) - py(135) - py(40), px(120), py(135));
    // Raised above the frames and bar so its clicks reach it.
    m_gate->raise();

    setfg(m_oldGrid);
    setfg(m_newGrid);
    // Centred on the primary screen's available area. With no screen the window keeps its default
    // place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_browse, &QPushButton::clicked, this, &frmUpgrade::chooseFile);
    connect(m_connect, &QPushButton::clicked, this, &frmUpgrade::connectClicked);
    connect(m_designs, &QComboBox::activated, this, &frmUpgrade::addFG);
    connect(m_accounts, &QComboBox::activated, this, &frmUpgrade::chooseAccount);
    connect(copyDataButton, &QPushButton::clicked, this, &frmUpgrade::copyData);
    connect(copyCompanyButton, &QPushButton::clicked, this, &frmUpgrade::copyCompany);
    connect(copyDesignButton, &QPushButton::clicked, this, &frmUpgrade::copyDesign);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Close is the window's cancel button: Esc presses it.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, closeButton, &QPushButton::click);
    connect(gate, &ClickLabel::clicked, this, &frmUpgrade::openPublisher);

    prepare(LoadStep::Theme, m_bar);
    prepare(LoadStep::Database);
    // Captions are widened before the position check below, which uses their grown widths.
    ShowCaptionsWhole(this);
    // "New Bank Name" is bold: its list moves right of it when it grew.
    if (newCaption->geometry().right() + px(60) > m_accounts->x())
        m_accounts->move(newCaption->geometry().right() + px(60), m_accounts->y());
    // addBank1: every account of the current company, active or not.
    for (const AccountRow &a : CompanyAccounts(CurrentSession().companyKey, false).valueOr({})) { // none when unread
        m_accounts->addItem(a.label);
        // The first account with a label keeps its key, so a duplicate label maps to the first.
        if (!m_accountKeys.contains(a.label))
            m_accountKeys.insert(a.label, a.key);
    }
    m_accounts->setCurrentIndex(-1);
}

void frmUpgrade::fitPasswordBox()
{
    // Every dot of the preset password shows: the box grows to the room
    // left before Connect, and the dots shrink to the box beyond that.
    QStyleOptionFrame option;
    option.initFrom(m_password);
    option.lineWidth = m_password->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_password);
    const QChar dot(m_password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, m_password));
    const QString dots(m_password->text().size(), dot);
    // The space the box needs besides the dots: its width minus its text area, plus 4 pixels.
    const int frame = m_password->width() - m_password->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_password).width() + 4;
    // From the box's left edge to 60 twips before Connect, less that frame space. The 120 taken
    // off is the frame's own left offset, since the box sits inside the frame.
    const int room = px(7920 - 120 - 60) - m_password->x() - frame; // Connect stands over the frame at 7920
    QFont font = m_password->font();
    // Shrinks by 0.25 point until the dots fit, but never below 5 points, so very long passwords
    // can still overflow.
    while (QFontMetrics(font).horizontalAdvance(dots) > room && font.pointSizeF() > 5)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    m_password->setFont(font);
    // The box only grows; it never shrinks below its placed width.
    m_password->resize(std::max(m_password->width(), QFontMetrics(font).horizontalAdvance(dots) + frame), m_password->height());
    // Cursor at the start keeps the first dots in view.
    m_password->setCursorPosition(0);
}

QString frmUpgrade::oldPath() const
{
    return m_path->text();
}

// On each activation the two frame buttons take the window background colour, and both grids'
// selected text takes the bar's colour.
void frmUpgrade::Form_Activate()
{
    const QColor back = palette().color(QPalette::Window);
    SetBackColour(m_browse, back);
    SetBackColour(m_connect, back);
    const QColor bar = m_bar->palette().color(QPalette::Window);
    for (FlexGrid *g : {m_oldGrid, m_newGrid}) {
        QPalette p = g->palette();
        p.setColor(QPalette::HighlightedText, bar);
        g->setPalette(p);
    }
}

// Clears the rows and sets 9 columns. Column 0 gets a width of 1 twip and columns 1 to 7 the
// listed widths; column 8 gets no width here.
void frmUpgrade::setfg(FlexGrid *grid)
{
    grid->clearRows();
    grid->setFormatString(QStringLiteral("|S N|Pay Against|Entry Date|Cheque Date|Bank Name|Cheque#|Amount|"));
    grid->setCols(9);
    const int widths[] = {1, 700, 1900, 1200, 1100, 1300, 800, 1300};
    for (int c = 0; c < 8; ++c)
        grid->setColWidthTwips(c, widths[c]);
    grid->setRowHeight(0, py(350));
}

bool frmUpgrade::allowed()
{
    return RequireImportAdmin(this);
}

// Without an open old database this shows a message and returns false.
bool frmUpgrade::connected()
{
    if (s_cco)
        return true;
    ShowMessage(QStringLiteral("Connect to the old database first."), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    return false;
}

void frmUpgrade::chooseFile()
{
    const QString file = AskOpenFileName(QString(), QString(), {QStringLiteral("(*.mdb) (*.mdb)")}, this);
    if (!file.isEmpty())
        m_path->setText(file);
}

// Needs admin rights. s_cco is reset before opening, so any later failure leaves no connection. On
// success the design list is enabled, cleared and refilled, with nothing selected.
bool frmUpgrade::con1()
{
    if (!allowed())
        return false;
    s_cco.reset();
    const QString path = m_path->text();
    // An Access file is read whole at once, by a reader with a time limit.
    OldOpening opening = openOldFile(path);
    Result<std::unique_ptr<OldDatabase>> &db = opening.db;
    // A reading the user chose not to wait for again was said in the question.
    if (opening.limitMet == OldReaderLimit::Time)
        return false;
    // The open error feeds fail(). ReadDesignNames later overwrites it with its own.
    QString error = db.error();
    auto fail = [this, &error] {
        ShowMessage(QStringLiteral("Database Error \r\nPlease check the database path") + QStringLiteral("\r\n\r\n") + error,
                    QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return false;
    };
    if (!db.ok())
        return fail();
    s_cco = std::move(db).value();
    // Let go of the old file before the database drivers go at exit.
    static bool releaseAtExit = (qAddPostRoutine([] { s_cco.reset(); }), true);
    // A function-local static is initialised once, so only the first successful open registers the
    // post routine.
    Q_UNUSED(releaseAtExit);
    m_designs->setEnabled(true);
    m_designs->clear();
    QStringList names;
    // If the names cannot be read, the connection stays open, and the list stays enabled but
    // empty.
    if (!ReadDesignNames(*s_cco, &names, &error))
        return fail();
    m_designs->addItems(names);
    m_designs->setCurrentIndex(-1);
    return true;
}

// Each call starts from s_readerLimits. While the reader times out and the user answers yes, the
// time limit is multiplied by four: 30000 ms becomes 120000, then 480000, capped at the int
// maximum.
OldOpening frmUpgrade::openOldFile(const QString &path)
{
    OldReaderLimits limits = s_readerLimits;
    for (;;) {
        OldOpening opening = [&] {
            // The busy cursor is scoped to the lambda, so it is gone before the question is asked.
            BusyCursor busy;
            return OpenOldDatabaseWithin(path, m_password->text(), limits);
        }();
        if (opening.limitMet != OldReaderLimit::Time)
            return opening;
        // A large file on a slow share meets the limit as a damaged one
        // does: the user knows which it may be.
        limits.milliseconds = int(std::min<qint64>(qint64(limits.milliseconds) * 4, std::numeric_limits<int>::max()));
        const QString question = opening.db.error() + QStringLiteral("\r\n\r\nRead it again, allowing up to %1?")
                                                          .arg(OldReaderTimeText(limits.milliseconds));
        // On No, the timed-out opening is returned, and con1 then returns false without a further
        // message.
        if (!AskYesNo(question, QString(), this))
            return opening;
    }
}

void frmUpgrade::connectClicked()
{
    if (!con1())
        return;
    // A good file lists nothing until a design is chosen: say it was opened.
    const int designs = m_designs->count();
    // Singular wording for exactly one design.
    ShowMessage(designs == 1 ? QStringLiteral("Connected. The old database holds 1 design.")
                             : QStringLiteral("Connected. The old database holds %1 designs.").arg(designs),
                QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

// Resets the grid and the cached rows first, so a failed read leaves both empty. m_oldRows is what
// copyData checks and copies.
void frmUpgrade::addFG()
{
    setfg(m_oldGrid);
    m_oldRows.clear();
    if (!s_cco)
        return;
    QString error;
    if (!ReadOldRegister(*s_cco, m_designs->currentText(), &m_oldRows, &error)) {
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    m_oldGrid->setUpdatesEnabled(false);
    // Row 0 is the header, so n rows need n + 1. OldChequeCells gets the 1-based serial.
    m_oldGrid->setRows(int(m_oldRows.size()) + 1);
    for (int i = 0; i < m_oldRows.size(); ++i) {
        const QStringList cells = OldChequeCells(m_oldRows.at(i), i + 1);
        for (int c = 0; c < cells.size(); ++c)
            m_oldGrid->setTextMatrix(i + 1, c, cells.at(c));
    }
    m_oldGrid->setUpdatesEnabled(true);
}

// 0 when the shown text is not one of the current company's account labels, as when nothing is
// selected.
qint32 frmUpgrade::chosenAccount() const
{
    return m_accountKeys.value(m_accounts->currentText(), 0);
}

void frmUpgrade::chooseAccount()
{
    // The account among the current company's, never another company's of the same label.
    s_bankAuto = chosenAccount();
    addFG1();
}

// Rows that cannot be read leave an empty grid, and the error is shown after the grid is reset.
void frmUpgrade::addFG1()
{
    setfg(m_newGrid);
    const Result<QList<AccountRegisterRow>> read = AccountRegisterRows(CurrentSession().companyKey, s_bankAuto);
    const QList<AccountRegisterRow> rows = read.valueOr({});
    m_newGrid->setUpdatesEnabled(false);
    m_newGrid->setRows(int(rows.size()) + 1);
    // dd-MM-yyyy when no display format is set.
    const QString format = DateDisplayFormat.isEmpty() ? QStringLiteral("dd-MM-yyyy") : DateDisplayFormat;
    for (int i = 0; i < rows.size(); ++i) {
        const AccountRegisterRow &r = rows.at(i);
        // Zero-padded to six digits, so 42 shows as 000042. A null number shows empty.
        const QString number = r.number.isNull() ? QString()
                                                 : QStringLiteral("%1").arg(r.number.toLongLong(), 6, 10, QLatin1Char('0'));
        // Nine cells, one per column set by setfg: the row key, then the serial, then the register
        // fields.
        const QStringList cells{QString::number(r.key), QString::number(i + 1), r.party, r.entered.toString(format),
                                r.chequeDate.toString(format), r.bank, number, amountText(r.amount), r.reference};
        for (int c = 0; c < cells.size(); ++c)
            m_newGrid->setTextMatrix(i + 1, c, cells.at(c));
    }
    m_newGrid->setUpdatesEnabled(true);
    if (!read.ok())
        ShowMessage(read.error(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

// Checks, in order: admin rights, both selections, a known account, the account's decimals, and
// numbers already held. Only then does it ask, copy the cached rows of the last design listed by
// addFG, and report.
void frmUpgrade::copyData()
{
    if (!allowed())
        return;
    if (m_accounts->currentText().isEmpty() || m_designs->currentText().isEmpty()) {
        ShowMessage(kSelectBank, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    const qint32 account = chosenAccount();
    if (account == 0) {
        ShowMessage(kSelectBank, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // Amounts go in at the account's own decimals (99.125 as 99.13 on an
    // account of cents): its fraction is read before anything is asked.
    const Result<int> places = ImportAccountPlaces(account);
    if (!places.ok()) {
        ShowMessage(QStringLiteral("Nothing was copied: the options of the account could not be read.\n") + places.error(),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    const ImportTarget target{account, m_accounts->currentText(), CurrentSession().companyKey,
                              CurrentSession().userKey, places.value()};
    // A number the account already issued is not given out again unasked:
    // such cheques are named in the one question the copy asks.
    const Result<QList<HeldImportNumber>> held = OldChequeNumbersHeld(m_oldRows, target);
    if (!held.ok()) {
        ShowMessage(QStringLiteral("Nothing was copied: the cheque numbers of the account could not be read.\n")
                        + held.error(),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    QList<int> leaveOut;
    // With no held numbers a plain yes/no asks. Otherwise Yes copies all, No leaves out the held
    // rows by index, and Cancel or closing the box stops.
    if (held.value().isEmpty()) {
        if (!AskYesNo(kAskCopy, QString(), this))
            return;
    } else {
        const QMessageBox::StandardButton answer =
            ShowMessage(HeldNumbersQuestion(held.value(), target.accountLabel),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QString(), QMessageBox::Question,
                        this);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return;
        if (answer == QMessageBox::No)
            for (const HeldImportNumber &h : held.value())
                leaveOut << h.index;
    }
    // The copy reports through the progress callback, and finish() is called before the outcome is
    // shown.
    CopyProgress progress(this, QStringLiteral("Copying the cheques"));
    const CopyReport r = CopyOldCheques(m_oldRows, target, progress.callback(), leaveOut);
    progress.finish();
    ShowCopyOutcome(this, r.cancelled, r.error, r.summary(QStringLiteral("cheques")), QStringLiteral("cheques"));
}

// The question comes before the connection check, so with no database the user answers yes and
// only then gets the connect message. Payees go into the current company.
void frmUpgrade::copyCompany()
{
    if (!allowed() || !AskYesNo(kAskCopy, QString(), this) || !connected())
        return;
    CopyProgress progress(this, QStringLiteral("Copying the payees"));
    const CopyReport r = CopyOldPayees(*s_cco, CurrentSession().companyKey, progress.callback());
    progress.finish();
    ShowCopyOutcome(this, r.cancelled, r.error, r.summary(QStringLiteral("payees")), QStringLiteral("payees"));
}

// Checks admin rights and the selections, then asks, then requires a connection. The design is
// read fresh from the old database and copied into the chosen account's layout.
void frmUpgrade::copyDesign()
{
    if (!allowed())
        return;
    const qint32 account = chosenAccount();
    if (m_accounts->currentText().isEmpty() || m_designs->currentText().isEmpty() || account == 0) {
        ShowMessage(kSelectBank, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    if (!AskYesNo(kAskCopy, QString(), this) || !connected())
        return;
    QString error;
    const std::optional<OldDesign> design = ReadOldDesign(*s_cco, m_designs->currentText(), &error);
    if (!design) {
        ShowMessage(error.isEmpty() ? kNoDesign : error, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    const LayoutCopyResult r = CopyLayoutIntoAccount(account, DesignLayoutCopy(*design, m_accounts->currentText()));
    if (!r.ok) {
        ShowMessage(QStringLiteral("The design was not copied.\n") + r.error, QMessageBox::Ok, QString(),
                    QMessageBox::Warning, this);
        return;
    }
    // updated picks the "Updated" wording over "Copied".
    QString text = r.updated ? QStringLiteral("Design Updated Successfully ") : QStringLiteral("Design Copied Successfully ");
    text += RefusedValuesLine(r.refused);
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

void frmUpgrade::openPublisher()
{
    OpenTemplatePublisher(this);
}

// Non-admins get nothing, not even a message. The upgrade window must exist with a path typed, but
// it need not be connected.
void OpenTemplatePublisher(QWidget *parent)
{
    if (!CurrentSession().isAdmin())
        return;
    frmUpgrade *upgrade = frmUpgrade::existing();
    if (!upgrade || upgrade->oldPath().isEmpty()) {
        ShowMessage(QStringLiteral("First select the database "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, parent);
        return;
    }
    // The publisher's own opener asks for the access code.
    OpenForm(QStringLiteral("frmAutoFormat"), nullptr, FormShow::Modeless);
}

// An empty setting is replaced by the hash of the built-in code and written back, so later runs
// check against the stored hash. A cancelled prompt returns false without comparing.
bool LibraryCodeGiven(QWidget *parent)
{
    // The code is kept as a salted hash; the first use stores the one the
    // program always had.
    QString stored = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("libraryCode"));
    if (stored.isEmpty()) {
        stored = HashExactSecret(QStringLiteral("trobelim"));
        WriteSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("libraryCode"), stored);
    }
    bool ok = false;
    const QString code = AskSecret(QStringLiteral("Enter the Password "), QString(), &ok, parent);
    return ok && VerifyExactSecret(code, stored);
}

// The owner is unused; only how is passed on.
QWidget *OpenUpgradeWindow(QWidget *, FormShow how)
{
    return PresentImportWindow([] { return frmUpgrade::instance(); }, how);
}
