/*
 * Shows the company register in two windows, each kept as a single instance. frmCompLst fills its
 * grid from AllCompanies when it is built and again on every activation. Edit and a double-click
 * put the chosen company's key into frmCompany's lblref and then call loadData. frmCompany's
 * save() inserts when lblref is empty, and then needs the Admin password typed twice; otherwise it
 * updates the company whose key is shown. adminOnly guards every handler and both openers. An
 * instance that has been unloaded is replaced by a new window on the next request.
 */
#include "masters/frmCompLst.h"

#include "base/session.h"
#include "storage/companies.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Every handler of both windows checks the user type itself.
bool adminOnly(QWidget *parent)
{
    // Only an admin session passes; anyone else gets the refusal message, and the caller does
    // nothing.
    if (CurrentSession().isAdmin())
        return true;
    ShowMessage(QStringLiteral("Sorry....No permission to access the Company Details"), QMessageBox::Ok, QString(),
                QMessageBox::NoIcon, parent);
    return false;
}
} // namespace

// ---- the list ----

frmCompLst::frmCompLst() : MasterDialog(QStringLiteral("frmCompLst"), nullptr)
{
    buildControls();
    prepare(LoadStep::Theme | LoadStep::Language | LoadStep::Database, m_bottomBar);
    // The grid is filled once here; Form_Activate fills it again each time the window is
    // activated.
    addFG();
}

frmCompLst *frmCompLst::instance()
{
    // A new list is made when none exists or the stored one has been unloaded.
    if (!existing() || existing()->unloaded())
        setInstance(new frmCompLst);
    return existing();
}

void frmCompLst::buildControls()
{
    setWindowTitle(QStringLiteral("Company List"));
    setFixedSize(px(9225), py(4365));
    centreOnScreen();
    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FG"));
    placeTwips(m_grid, 120, 120, 9015, 3495);
    m_bottomBar = makeBottomBar(660);
    m_addButton = barButton(m_bottomBar, "Command3", QStringLiteral("&Add New"), 4440, 160);
    m_editButton = barButton(m_bottomBar, "Command2", QStringLiteral("&Edit"), 6000, 160);
    m_closeButton = barButton(m_bottomBar, "Command1", QStringLiteral("&Close"), 7560, 160);
    setCancelButton(m_closeButton);
    // The hidden label's text is the grid's format string, which setfg reads.
    m_headers = hiddenLabel("lbl1", QStringLiteral("<No||<Company Name|<Address|<Phone|^Active||"));

    connect(m_addButton, &QPushButton::clicked, this, &frmCompLst::addNew);
    connect(m_editButton, &QPushButton::clicked, this, &frmCompLst::editChosen);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &FlexGrid::cellDoubleClicked, this, &frmCompLst::editChosen);
}

void frmCompLst::setfg()
{
    m_grid->clearRows();
    // There are 8 columns: column 0 holds the company key read back by editChosen, and column 1
    // holds the running row number.
    m_grid->setCols(8);
    m_grid->setFixedRows(1);
    m_grid->setFormatString(m_headers->text(), true);
    m_grid->horizontalHeader()->setFixedHeight(py(350));
    // Only positive widths are set, so columns 5 and 6 (-1) keep their default width; column 1
    // gets width 1.
    const int widths[] = {350, 1, 2900, 2800, 1200, -1, -1, 800};
    for (int c = 0; c < 8; ++c)
        if (widths[c] > 0)
            m_grid->setColWidthTwips(c, widths[c]);
}

void frmCompLst::addFG()
{
    setfg();
    // If the read fails, the list is empty and the grid keeps only its header row.
    const QList<CompanyRecord> companies = AllCompanies().valueOr({}); // none listed when unread
    // One row more than the companies for the fixed header; with 3 companies the grid has 4 rows,
    // and the companies fill rows 1 to 3.
    m_grid->setRows(int(companies.size()) + 1);
    int n = 1;
    for (const CompanyRecord &c : companies) {
        m_grid->setTextMatrix(n, 0, QString::number(c.key));
        m_grid->setTextMatrix(n, 1, QString::number(n));
        m_grid->setTextMatrix(n, 2, c.displayName);
        m_grid->setTextMatrix(n, 3, c.address);
        m_grid->setTextMatrix(n, 4, c.phone);
        m_grid->setTextMatrix(n, 5, c.active ? QStringLiteral("Yes") : QStringLiteral("No"));
        ++n;
    }
}

void frmCompLst::Form_Activate()
{
    // Refilling on every activation shows what the editor saved while the list was in the
    // background.
    addFG();
}

void frmCompLst::addNew()
{
    if (!adminOnly(this))
        return;
    // An editor already open comes forward as it is.
    PresentMasterWindow(frmCompany::instance(), FormShow::Modeless);
}

void frmCompLst::editChosen()
{
    if (!adminOnly(this))
        return;
    const int row = ChosenGridRow(m_grid);
    // Row 0 is the fixed header row and names no company, so it opens nothing.
    if (row == 0)
        return;
    frmCompany *editor = frmCompany::instance();
    // The key must be in lblref before loadData runs, because loadData reads the company from it.
    editor->lblref()->setText(m_grid->textMatrix(row, 0));
    editor->loadData();
    editor->setOwner(this);
    PresentMasterWindow(editor, FormShow::Modeless);
}

// ---- the editor ----

frmCompany::frmCompany() : MasterDialog(QStringLiteral("frmCompany"), nullptr)
{
    buildControls();
    prepare(LoadStep::Theme | LoadStep::Language | LoadStep::Database, m_bottomBar);
}

// Like the list, an unloaded editor is replaced by a new one, which starts empty with the password
// rows showing.
frmCompany *frmCompany::instance()
{
    if (!existing() || existing()->unloaded())
        setInstance(new frmCompany);
    return existing();
}

void frmCompany::buildControls()
{
    setWindowTitle(QStringLiteral("Company Details"));
    setFixedSize(px(5040), py(4335));

    // Each label goes in the left column and its box to the right on the same top line; every
    // label is named "Label1", and the index property tells them apart.
    auto row = [this](QWidget *parent, const char *label, int index, const QString &caption, QWidget *box, double top,
                      double height, bool bold) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QLatin1String(label));
        l->setProperty("index", index);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        placeTwips(l, 120, top, 1500, 255);
        placeTwips(box, 1680, top, 3240, height);
    };
    auto lineBox = [](QWidget *parent, const char *name) {
        auto *t = new QLineEdit(parent);
        t->setObjectName(QLatin1String(name));
        return t;
    };

    m_nameBox = lineBox(this, "TxtName");
    row(this, "Label1", 0, QStringLiteral("Company Name"), m_nameBox, 120, 285, true);
    m_addressBox = new QPlainTextEdit(this);
    m_addressBox->setObjectName(QStringLiteral("txtAddress"));
    m_addressBox->setTabChangesFocus(true);
    row(this, "Label1", 1, QStringLiteral("Address"), m_addressBox, 480, 1215, false);
    m_phoneBox = lineBox(this, "txtPhone");
    row(this, "Label1", 2, QStringLiteral("Company Phone"), m_phoneBox, 1800, 285, false);
    m_emailBox = lineBox(this, "txtemail");
    row(this, "Label1", 3, QStringLiteral("Email"), m_emailBox, 2160, 285, false);
    m_contactBox = lineBox(this, "txtCName");
    row(this, "Label1", 4, QStringLiteral("Contact Name"), m_contactBox, 2520, 285, false);
    m_contactPhoneBox = lineBox(this, "txtCPhone");
    row(this, "Label1", 5, QStringLiteral("Contact Phone"), m_contactPhoneBox, 2880, 285, false);
    m_activeBox = new QCheckBox(QStringLiteral("Active"), this);
    m_activeBox->setObjectName(QStringLiteral("Check1"));
    m_activeBox->setLayoutDirection(Qt::RightToLeft);
    placeTwips(m_activeBox, 120, 3300, 1755, 255);

    // Below the company's own fields, in the space the window grows by.
    m_passwordRows = new QWidget(this);
    m_passwordRows->setObjectName(QStringLiteral("fraPassword"));
    placeTwips(m_passwordRows, 0, 3600, 5040, 720);
    m_passwordBox = lineBox(m_passwordRows, "txtPass1");
    row(m_passwordRows, "Label1", 6, QStringLiteral("Admin Password"), m_passwordBox, 0, 285, true);
    m_confirmBox = lineBox(m_passwordRows, "txtPass2");
    row(m_passwordRows, "Label1", 7, QStringLiteral("Confirm Password"), m_confirmBox, 360, 285, false);
    for (QLineEdit *box : {m_passwordBox, m_confirmBox}) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }

    m_bottomBar = makeBottomBar(615);
    m_saveButton = barButton(m_bottomBar, "Command1", QStringLiteral("&Save"), 3360, 120, 1575);
    // The cancel button lies beyond the window's right edge: only Esc reaches it.
    m_cancelButton = barButton(this, "Command2", QStringLiteral("Cancel"), 5280, 120);
    setCancelButton(m_cancelButton);

    m_keyLabel = hiddenLabel("lblref", QString());
    m_saveFailedText = hiddenLabel("lbl1", QStringLiteral("The company could not be saved."));
    m_passwordText = hiddenLabel("lbl2", QStringLiteral("Type the password of the new company's Admin user in both "
                                                        "password boxes, the same both times; it cannot be empty."));

    connect(m_saveButton, &QPushButton::clicked, this, &frmCompany::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    // A new editor starts in new-company mode; loadData hides the rows again when a key is set.
    showPasswordRows(true);
}

void frmCompany::showPasswordRows(bool show)
{
    m_passwordRows->setVisible(show);
    // 5055 - 4335 = 720, the height of the password frame, so the window grows by exactly that
    // frame.
    setFixedSize(px(5040), py(show ? 5055 : 4335));
    // The bottom bar is moved after the resize, because height() already returns the new fixed
    // height here.
    m_bottomBar->move(0, height() - m_bottomBar->height());
}

void frmCompany::loadData()
{
    // An empty key parses as 0.
    const std::optional<CompanyRecord> c = ReadCompany(m_keyLabel->text().toInt());
    // The password rows show only for a new company (empty key); this is set before the record
    // check, so it applies even when no company is found.
    showPasswordRows(m_keyLabel->text().isEmpty());
    if (!c)
        return;
    m_nameBox->setText(c->displayName);
    m_addressBox->setPlainText(c->address);
    m_phoneBox->setText(c->phone);
    m_emailBox->setText(c->email);
    m_contactBox->setText(c->contactName);
    m_contactPhoneBox->setText(c->contactPhone);
    m_activeBox->setChecked(c->active);
}

void frmCompany::save()
{
    if (!adminOnly(this))
        return;
    // An empty name is no error: the editor closes and nothing is written.
    if (!m_nameBox->text().isEmpty()) {
        QString error;
        const bool isNew = m_keyLabel->text().isEmpty();
        // Only a new company is checked: the password may not be empty, and both boxes must match
        // exactly.
        if (isNew && (m_passwordBox->text().isEmpty() || m_passwordBox->text() != m_confirmBox->text())) {
            ShowMessage(m_passwordText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
            return;
        }
        // A failed write shows lbl1, a CR LF, and the error, and keeps the editor open with its
        // contents.
        if (!(isNew ? saveData(&error) : updateData(&error))) {
            ShowMessage(m_saveFailedText->text() + QStringLiteral("\r\n") + error, QMessageBox::Ok, QString(),
                        QMessageBox::NoIcon, this);
            return;
        }
    }
    close();
    // existing() is null when the list is not open.
    reactivate(frmCompLst::existing());
}

namespace {
CompanyRecord recordOf(QLineEdit *name, QPlainTextEdit *address, QLineEdit *phone, QLineEdit *email,
                       QLineEdit *contact, QLineEdit *contactPhone, QCheckBox *active)
{
    // Lines of the address are stored separated by CR LF.
    QString lines = address->toPlainText();
    // CR LF is first turned into LF, then every LF into CR LF, so a CR is never doubled:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The key is 0 here; updateData puts in the real key before writing.
    return CompanyRecord{0,           name->text(),         lines, phone->text(), email->text(),
                         contact->text(), contactPhone->text(), active->isChecked()};
}
} // namespace

bool frmCompany::saveData(QString *error)
{
    const CompanyRecord c = recordOf(m_nameBox, m_addressBox, m_phoneBox, m_emailBox, m_contactBox, m_contactPhoneBox,
                                     m_activeBox);
    // The new company gets a first user named "Admin" with the typed password.
    const Result<qint32> key = CreateCompany(c, QStringLiteral("Admin"), m_passwordBox->text());
    // The error text is copied even on success.
    if (error)
        *error = key.error();
    // Success needs both a successful call and a non-zero new key.
    return key.ok() && key.value() != 0;
}

bool frmCompany::updateData(QString *error)
{
    CompanyRecord c = recordOf(m_nameBox, m_addressBox, m_phoneBox, m_emailBox, m_contactBox, m_contactPhoneBox,
                               m_activeBox);
    c.key = m_keyLabel->text().toInt();
    // A company deleted meanwhile is not written; the editor says so and
    // stays open, instead of closing as if the changes were saved.
    const Result<bool> found = UpdateCompany(c);
    if (error)
        *error = found.error();
    if (!found.ok())
        return false;
    // Finding no row is reported as a deleted company, in place of the empty error from the call.
    if (!found.value() && error)
        *error = QStringLiteral("This company no longer exists; it was deleted meanwhile.");
    return found.value();
}

// The owner argument is not used; the list is always made without owner.
QWidget *OpenCompanyListWindow(QWidget *, FormShow how)
{
    if (!adminOnly(nullptr))
        return nullptr;
    return PresentMasterWindow(frmCompLst::instance(), how);
}

QWidget *OpenCompanyEditorWindow(QWidget *owner, FormShow how)
{
    if (!adminOnly(nullptr))
        return nullptr;
    frmCompany *editor = frmCompany::instance();
    // Unlike the list, the editor takes the opener's window as its owner.
    editor->setOwner(owner);
    return PresentMasterWindow(editor, how);
}
