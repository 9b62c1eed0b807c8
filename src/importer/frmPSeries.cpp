/*
 * Runs the "Cheque Auto Format" window, which applies a library template to one of the current
 * company's accounts, and reads a template's sample picture. The constructor fills the series and
 * account lists once. Choosing a series refills the template list and its description, choosing a
 * template shows its sample, and choosing an account sets m_bankAuto from the label-to-key map.
 * apply() needs a template, an account and admin rights, then copies the template's layout into
 * that account. Close asks the cheque screen to refresh its accounts.
 */
#include "importer/frmPSeries.h"

#include "base/session.h"
#include "cheque/frmMain.h"
#include "importer/importwindow.h"
#include "importer/oldimport.h"
#include "storage/accounts.h"
#include "storage/templatelibrary.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {
// Larger files are refused before reading, and the read never takes more than this.
constexpr qint64 kMaxSampleBytes = 8 * 1024 * 1024;

QFont tahoma(double size, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}
} // namespace

// Names that could reach outside the picture folder are rejected before any path is built. Then
// the file's existence and size are checked before it is opened. Every failure returns an empty
// array and sets *why only when why is given.
QByteArray ReadTemplateSample(const QString &templateName, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QByteArray();
    };
    if (templateName.isEmpty() || templateName.contains(QLatin1Char('/')) || templateName.contains(QLatin1Char('\\'))
        || templateName.contains(QStringLiteral("..")) || templateName.contains(QLatin1Char(':')))
        return fail(QStringLiteral("The template name cannot name a picture file."));
    // No separator is added between folder and name: name "A1" reads TemplatePictureFolder() +
    // "A1.jpg".
    const QString path = TemplatePictureFolder() + templateName + QStringLiteral(".jpg");
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("There is no sample picture."));
    if (info.size() > kMaxSampleBytes)
        return fail(QStringLiteral("The sample picture is too large."));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    // A file that grew since the size check is cut at kMaxSampleBytes by this read.
    return f.read(kMaxSampleBytes);
}

// All loading happens in the constructor, so instance() only builds and registers the window.
frmPSeries *frmPSeries::instance()
{
    if (frmPSeries *w = existing())
        return w;
    auto *w = new frmPSeries();
    setInstance(w);
    return w;
}

frmPSeries::frmPSeries()
    : FormBase(QStringLiteral("frmPSeries"), nullptr,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cheque Auto Format "));
    setFixedSize(px(7050), py(6150));
    auto label = [this](const char *name, const QString &caption, double left, double top, double width, double height) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setFont(tahoma(8.25, true));
        placeTwips(l, left, top, width, height);
        return l;
    };
    auto combo = [this](const char *name, double left, double top, double width) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setFont(tahoma(8.25, true));
        placeTwips(c, left, top, width, 315);
        return c;
    };
    label("Label1", QStringLiteral("Select your Printer Series"), 240, 360, 2895, 255);
    m_series = combo("lstP", 2520, 360, 4215);
    // The description uses the window font instead of the helper's bold Tahoma, and wraps inside
    // its box from the top left.
    m_description = label("lblDesc", QString(), 240, 840, 6495, 1095);
    m_description->setFont(font());
    m_description->setFrameShape(QFrame::Box);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label("Label2", QStringLiteral("Select your Bank"), 240, 2160, 2895, 255);
    m_accounts = combo("cmbBank", 2520, 2160, 2415);
    label("Label3", QStringLiteral("Select Cheque Template"), 240, 2640, 2055, 255);
    m_templates = combo("cmbChk", 2520, 2640, 4215);
    auto *frame = new QGroupBox(QStringLiteral("Cheque Image"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    placeTwips(frame, 240, 3120, 6495, 2295);
    m_sample = new QLabel(frame);
    m_sample->setObjectName(QStringLiteral("imgChk"));
    m_sample->setFrameShape(QFrame::Box);
    // Any picture is stretched to the label's fixed box.
    m_sample->setScaledContents(true);
    placeTwips(m_sample, 120, 240, 6255, 1935);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("Picture1"));
    m_bar->setAutoFillBackground(true);
    // The bar covers the bottom 615 twips. It is placed in pixels from height(), which is why it
    // comes after setFixedSize.
    m_bar->setGeometry(0, height() - py(615), width(), py(615));
    auto button = [this](const char *name, const QString &caption, double left) {
        auto *b = new QPushButton(caption, m_bar);
        b->setObjectName(QLatin1String(name));
        b->setFont(tahoma(6.75, true));
        b->setAutoDefault(false);
        placeTwips(b, left, 160, 1695, 375);
        return b;
    };
    QPushButton *continueButton = button("Command1", QStringLiteral("&Continue"), 3360);
    QPushButton *closeButton = button("Command2", QStringLiteral("&Close"), 5160);
    closeButton->setShortcut(Qt::Key_Escape);

    // activated fires only on a user's choice, not on the setCurrentIndex(-1) calls below, so
    // nothing detailed shows until the user picks.
    connect(m_series, &QComboBox::activated, this, &frmPSeries::showSeries);
    connect(m_templates, &QComboBox::activated, this, &frmPSeries::showSample);
    connect(m_accounts, &QComboBox::activated, this, &frmPSeries::chooseAccount);
    connect(continueButton, &QPushButton::clicked, this, &frmPSeries::apply);
    connect(closeButton, &QPushButton::clicked, this, &frmPSeries::closeAndRefresh);

    // The theme step runs on the bar, then the database step. The library and the accounts are
    // read after both.
    prepare(LoadStep::Theme, m_bar);
    prepare(LoadStep::Database);
    // A library that cannot be opened is reported, and the series list stays empty, but the window
    // still opens.
    if (const Result<void> opened = OpenTemplateLibrary(); !opened.ok())
        ShowMessage(QStringLiteral("The template library cannot be opened.\n") + opened.error(), QMessageBox::Ok,
                    QString(), QMessageBox::Warning, this);
    else
        m_series->addItems(LibrarySeries().valueOr({})); // a list that cannot be read offers nothing
    m_series->setCurrentIndex(-1);
    // Labels can repeat. The map keeps the key of the first account with a label, so choosing a
    // later duplicate selects the first one's key.
    for (const AccountRow &a : CompanyAccounts(CurrentSession().companyKey, false).valueOr({})) {
        m_accounts->addItem(a.label);
        if (!m_accountKeys.contains(a.label))
            m_accountKeys.insert(a.label, a.key);
    }
    m_accounts->setCurrentIndex(-1);
}

// Clears and refills the template list with none selected. The sample picture shown before stays
// until a template is chosen.
void frmPSeries::showSeries()
{
    const QString series = m_series->currentText();
    m_templates->clear();
    // What cannot be read shows nothing, as an empty series.
    m_templates->addItems(SeriesTemplateNames(series).valueOr({}));
    m_templates->setCurrentIndex(-1);
    m_description->setText(SeriesDescription(series).valueOr(QString()));
}

// The old picture is cleared first, so a missing, refused or unreadable file leaves the box empty.
// The empty array from ReadTemplateSample gives a null image.
void frmPSeries::showSample()
{
    m_sample->clear();
    // Read into memory and shown from there; nothing is written to disk.
    const QImage image = QImage::fromData(ReadTemplateSample(m_templates->currentText()));
    if (!image.isNull())
        m_sample->setPixmap(QPixmap::fromImage(image));
}

// Text that is not one of the map's labels gives 0, which apply() refuses.
void frmPSeries::chooseAccount()
{
    // The account among the current company's accounts.
    m_bankAuto = m_accountKeys.value(m_accounts->currentText(), 0);
}

// The selections are checked first with one message, then admin rights. Then the template is read
// again by name, so one removed since it was listed gets its own message.
void frmPSeries::apply()
{
    if (m_templates->currentText().isEmpty() || m_accounts->currentText().isEmpty() || m_bankAuto == 0) {
        ShowMessage(QStringLiteral("Select Bank name and a cheque matching format"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return;
    }
    if (!RequireImportAdmin(this))
        return;
    const Result<std::optional<LibraryTemplate>> read = ReadLibraryTemplate(m_templates->currentText());
    // A failed read shows its error. A successful read that finds nothing means the name is no
    // longer in the library.
    if (!read.ok() || !read.value()) {
        ShowMessage(read.ok() ? QStringLiteral("The template is no longer in the library.") : read.error(),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    const std::optional<LibraryTemplate> &t = read.value();
    const LayoutCopyResult r = CopyLayoutIntoAccount(m_bankAuto, TemplateLayoutCopy(*t));
    if (!r.ok) {
        ShowMessage(QStringLiteral("The template was not applied.\n") + r.error, QMessageBox::Ok, QString(),
                    QMessageBox::Warning, this);
        return;
    }
    QString text = QStringLiteral("Updated Successfully");
    // The layout is applied even when the template has no options, and the message then says the
    // account's options were kept.
    if (!t->options)
        text += QStringLiteral("\nThe template has no options; the account's options were left as they were.");
    text += RefusedValuesLine(r.refused);
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

// With WA_DeleteOnClose the deletion is deferred, so the refresh after close() still runs. The
// cheque screen is refreshed only if it exists.
void frmPSeries::closeAndRefresh()
{
    close();
    // The cheque screen lists the accounts that now have a layout.
    if (frmMain *screen = frmMain::existing())
        screen->admenu();
}

// The owner is unused; only how is passed on.
QWidget *OpenTemplateWindow(QWidget *, FormShow how)
{
    return PresentImportWindow([] { return frmPSeries::instance(); }, how);
}
