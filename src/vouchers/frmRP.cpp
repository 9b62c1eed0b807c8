#include "vouchers/frmRP.h"

#include "base/paths.h"
#include "base/settings.h"
#include "base/state.h"
#include "printing/frmPrevew.h"
#include "printing/printerchoice.h"
#include "widgets/language.h"
#include "widgets/messages.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace vouchers {

namespace {

VoucherPrintTargetHook g_targetHook;

// What the language step made of a form's design, by everything it reads:
// the form, the language file (its name, size and time, so an edited file
// counts afresh) and the interface and words languages. A form is made anew
// for every voucher printed; its captions need not be.
QString captionsKey(const QString &form)
{
    QString file;
    if (LanguageIndex >= 0 && LanguageIndex < LanguageTable.size() && !LanguageTable.at(LanguageIndex).second.isEmpty()) {
        const QFileInfo info(ProgramFolder() + QStringLiteral("/LNG/") + LanguageTable.at(LanguageIndex).second);
        file = info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
               + QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    return QStringList{form, QString::number(LanguageIndex), file, LanguageName, WordsLanguage}.join(QChar(0));
}

QHash<QString, VoucherPage> &captionedDesigns()
{
    static QHash<QString, VoucherPage> designs;
    return designs;
}

// The page as the window shows it, through the painter the printer uses.
class PageView : public QWidget
{
public:
    PageView(const VoucherPage *page, QWidget *parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("pageView"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PaintVoucherPage(painter, *m_page, logicalDpiX(), logicalDpiY());
    }

private:
    const VoucherPage *m_page;
};

} // namespace

void SetVoucherPrintTargetHook(VoucherPrintTargetHook hook)
{
    g_targetHook = std::move(hook);
}

VoucherFormWindow::VoucherFormWindow(const QString &name, const VoucherPage &design)
    : FormBase(name, nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_design(design)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(design.caption);
    setModal(false);
    m_view = new PageView(&m_page, this);
    placeTwips(m_view, 0, 0, design.width, design.height);
    m_printButton = new QPushButton(QStringLiteral("Print"), this);
    m_printButton->setObjectName(QStringLiteral("Command1"));
    if (design.form == VoucherForm::Payment)
        placeTwips(m_printButton, 9480, 9600, 1695, 375);
    else
        placeTwips(m_printButton, 8760, 9120, 2055, 375);
    setFixedSize(px(design.width), py(design.height));
    connect(m_printButton, &QPushButton::clicked, this, [this] { PrintVoucherForm(); });
    ApplyVoucherFormCaptions();
    m_page = m_design;
}

void VoucherFormWindow::ApplyVoucherFormCaptions()
{
    const QString key = captionsKey(objectName());
    if (const auto known = captionedDesigns().constFind(key); known != captionedDesigns().cend()) {
        m_design = *known;
        setWindowTitle(m_design.caption);
        return;
    }
    // The language file names the form's labels as controls: each label
    // stands here as a hidden caption holder the common step can reach.
    auto *holders = new QWidget(this);
    holders->hide();
    QList<QPair<QLabel *, PageItem *>> pairs;
    for (PageItem &i : m_design.items) {
        if (i.kind != PageItem::Label)
            continue;
        auto *l = new QLabel(i.text, holders);
        l->setObjectName(i.name);
        if (i.index >= 0)
            l->setProperty("index", i.index);
        pairs.append({l, &i});
    }
    ApplyLanguageCaptions(LanguageIndex, this);
    for (const auto &[label, item] : pairs)
        item->text = label->text();
    m_design.caption = windowTitle();
    delete holders;
    ApplyVoucherFormFonts(m_design, LanguageName, WordsLanguage);
    captionedDesigns().insert(key, m_design);
}

void VoucherFormWindow::showVoucher(const VoucherPrint &print)
{
    // Always from the design: nothing an earlier voucher hid or appended stays.
    m_page = m_design;
    FillVoucherPage(m_page, print);
    HideEmptySignatureLines(m_page);
    m_printButton->show();
    m_view->update();
    show();
    raise();
    activateWindow();
}

void VoucherFormWindow::Form_Activate()
{
    HideEmptySignatureLines(m_page);
    m_view->update();
}

bool VoucherFormWindow::PrintVoucherForm()
{
    // The voucher printer, matched exactly; otherwise the current printer,
    // else the spooler's default. Asked off the window's thread within the
    // spooler's limit, as a cheque's printer is: the platform's printer
    // object, whose queries wait without one, prints only to the tests' files.
    PrintSettings wanted;
    wanted.printerName = ReadSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer1"),
                                     QString());
    const CopyPrinter chosen = ChooseCopyPrinter(wanted, this);
    QString error = chosen.error;
    bool printed = false;
    if (error.isEmpty()) {
        QPrinter *file = nullptr;
        if (g_targetHook) {
            QPrinter &printer = CurrentChequePrinter();
            g_targetHook(printer);
            if (printer.outputFormat() == QPrinter::PdfFormat)
                file = &printer;
        }
        if (file) {
            printed = PrintVoucherPage(*file, m_page, &error);
        } else {
            const CopyDocument copy = PrintVoucherPageToSpooler(chosen.target, m_page);
            printed = copy.printed;
            error = copy.unknown ? QStringLiteral("The voucher was handed to the printer \"%1\", whose spooler has "
                                                  "not answered: %2\nIt may still print: look at the printer before "
                                                  "printing it again.")
                                       .arg(copy.queue, copy.error)
                                 : copy.error;
        }
    }
    if (!printed) {
        // Nothing printed (as far as is known): the form stays for another try.
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return false;
    }
    close();
    return true;
}

frmRP::frmRP() : VoucherFormWindow(QStringLiteral("frmRP"), PaymentVoucherPage()) {}

frmRP *frmRP::instance()
{
    if (!existing())
        setInstance(new frmRP);
    return existing();
}

frmRP2::frmRP2() : VoucherFormWindow(QStringLiteral("frmRP2"), ReceiptVoucherPage()) {}

frmRP2 *frmRP2::instance()
{
    if (!existing())
        setInstance(new frmRP2);
    return existing();
}

namespace {
QWidget *present(QWidget *w, FormShow how)
{
    if (how != FormShow::Hidden) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}
} // namespace

QWidget *OpenPaymentPrintForm(QWidget *, FormShow how)
{
    return present(frmRP::instance(), how);
}

QWidget *OpenReceiptPrintForm(QWidget *, FormShow how)
{
    return present(frmRP2::instance(), how);
}

} // namespace vouchers
