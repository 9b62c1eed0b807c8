/*
 * Builds and runs the "Copy to Server" dialog, which publishes a design from the old database into
 * the template library under a printer series. instance() makes the single window and calls
 * load(), which fills the three lists from the upgrade window's old-database connection and from
 * the template library. save() reads the chosen design again from that connection and stores it
 * through PublishTemplate. The message then tells whether a template of that name was replaced.
 * OpenTemplatePublisherWindow gates the first opening on admin rights and the access code.
 */
#include "importer/frmAutoFormat.h"

#include "base/session.h"
#include "importer/frmUpgrade.h"
#include "importer/importwindow.h"
#include "importer/oldimport.h"
#include "storage/templatelibrary.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// An open window is returned unchanged. Only a new one is registered and loaded, so the lists are
// filled once per window.
frmAutoFormat *frmAutoFormat::instance()
{
    if (frmAutoFormat *w = existing())
        return w;
    auto *w = new frmAutoFormat();
    setInstance(w);
    w->load();
    return w;
}

frmAutoFormat::frmAutoFormat()
    : FormBase(QStringLiteral("frmAutoFormat"), nullptr,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Copy to Server"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setFixedSize(px(5940 - 120), py(2940 - 400));
    // Each caption carries an "index" property. The new-bank caption is index 0 although it stands
    // third.
    auto row = [this](int index, const QString &caption, double top) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QStringLiteral("Label1"));
        l->setProperty("index", index);
        placeTwips(l, 360, top, 1680, 285);
    };
    row(1, QStringLiteral("Select Bank(OLD)"), 240);
    row(2, QStringLiteral("Select Printer Series"), 600);
    row(0, QStringLiteral("Select New Bank"), 960);
    // Editable lists take typed text without adding it as an item, so save() uses whatever text is
    // shown, listed or not.
    auto combo = [this](const char *name, bool editable, double top, double width) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        placeTwips(c, 2040, top, width, 315);
        return c;
    };
    m_design = combo("cmbBank", true, 240, 2055);
    m_series = combo("lstP", false, 600, 2895);
    // Only the series list is bold.
    QFont bold = m_series->font();
    bold.setBold(true);
    m_series->setFont(bold);
    m_template = combo("cmbPBank", true, 960, 2055);
    auto *saveButton = new QPushButton(QStringLiteral("&Save"), this);
    saveButton->setObjectName(QStringLiteral("Command1"));
    saveButton->setAutoDefault(false);
    placeTwips(saveButton, 3360, 2400 - 400, 1215, 375);
    auto *closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("Command2"));
    closeButton->setAutoDefault(false);
    placeTwips(closeButton, 4680, 2400 - 400, 1095, 375);
    connect(saveButton, &QPushButton::clicked, this, &frmAutoFormat::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Reopens the old database through frmUpgrade::con1, which asks for admin rights and shows its own
// errors. If con1 fails after its admin check, connection() is empty and the design list stays
// empty.
void frmAutoFormat::load()
{
    // The old database is opened again, as the upgrade window names it.
    if (frmUpgrade *upgrade = frmUpgrade::existing())
        upgrade->con1();
    // When the library cannot be opened, nothing at all is listed and the dialog stays open with
    // empty lists.
    if (const Result<void> opened = OpenTemplateLibrary(); !opened.ok()) {
        ShowMessage(QStringLiteral("The template library cannot be opened.\n") + opened.error(), QMessageBox::Ok,
                    QString(), QMessageBox::Warning, this);
        return;
    }
    // A list that cannot be read offers nothing to choose.
    m_series->addItems(LibrarySeries().valueOr({}));
    // No series starts selected, so save() refuses until one is picked.
    m_series->setCurrentIndex(-1);
    if (std::shared_ptr<OldDatabase> cco = frmUpgrade::connection()) {
        QStringList names;
        ReadDesignNames(*cco, &names);
        m_design->addItems(names);
    }
    m_design->setCurrentIndex(-1);
    // clearEditText also empties the editable box's text, which currentText() would otherwise
    // still return.
    m_design->clearEditText();
    m_template->addItems(LibraryTemplateNames().valueOr({}));
    m_template->setCurrentIndex(-1);
    m_template->clearEditText();
}

// Empty selections return with no message. After that come the admin check, a live connection and
// an open library, in that order, and each later failure shows its own message.
void frmAutoFormat::save()
{
    const QString series = m_series->currentText();
    const QString name = m_template->currentText();
    const QString designName = m_design->currentText();
    if (series.isEmpty() || name.isEmpty() || designName.isEmpty() || !RequireImportAdmin(this))
        return;
    std::shared_ptr<OldDatabase> cco = frmUpgrade::connection();
    if (!cco) {
        ShowMessage(QStringLiteral("Connect to the old database first."), QMessageBox::Ok, QString(), QMessageBox::NoIcon,
                    this);
        return;
    }
    if (const Result<void> opened = OpenTemplateLibrary(); !opened.ok()) {
        ShowMessage(QStringLiteral("The template library cannot be opened.\n") + opened.error(), QMessageBox::Ok,
                    QString(), QMessageBox::Warning, this);
        return;
    }
    QString error;
    // The design is read by its shown text, so a typed name works too. A name not in the database
    // gives the "not Exist" message when the reader leaves the error empty.
    const std::optional<OldDesign> design = ReadOldDesign(*cco, designName, &error);
    if (!design) {
        ShowMessage(error.isEmpty() ? QStringLiteral("Cannot Copy the design \r\nThe selected Bank Design not Exist.") : error,
                    QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // A series that cannot be looked up is none (key 0), as an unknown one.
    const PublishedTemplate r = PublishTemplate(name, SeriesKey(series).valueOr(0), DesignTemplateLayout(*design, name),
                                                DesignTemplateOptions(*design));
    if (!r.ok) {
        ShowMessage(QStringLiteral("The template was not stored.\n") + r.error, QMessageBox::Ok, QString(),
                    QMessageBox::Warning, this);
        return;
    }
    // replaced picks the "Updated" wording over "Copied". RefusedValuesLine then adds the values
    // the store refused.
    QString text = r.replaced ? QStringLiteral("Design Updated Successfully ") : QStringLiteral("Design Copied Successfully ");
    text += RefusedValuesLine(r.refused);
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

// Returns null when the gate refuses. Otherwise PresentImportWindow shows the window that
// instance() returns, in the manner given by how.
QWidget *OpenTemplatePublisherWindow(QWidget *owner, FormShow how)
{
    // Whoever opens the publisher, by the gate or by name, gives the access
    // code first; an open publisher is only brought back.
    if (!frmAutoFormat::existing() && (!CurrentSession().isAdmin() || !LibraryCodeGiven(owner)))
        return nullptr;
    return PresentImportWindow([] { return frmAutoFormat::instance(); }, how);
}
