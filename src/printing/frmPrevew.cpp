#include "printing/frmPrevew.h"
#include "base/paths.h"
#include "widgets/window.h"

#include "widgets/messages.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "widgets/pixels.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "printing/recording.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace {

PrinterDialogHook g_dialogHook;
PrintTargetHook g_targetHook;
QPointer<frmPrevew> g_instance;

const QColor FooterRed(255, 0, 0);
const QColor FooterBlack(0, 0, 0);

// Design sizes the preview keeps of its own (twips).
constexpr double BoxHeight = 285;
constexpr double AmountBoxWidth = 1815;
constexpr double DateBoxWidth = 1575;

QFont screenFont(const FieldFont &f)
{
    QFont font(f.name);
    font.setPointSizeF(f.size > 0 ? f.size : 8.25);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

QLineEdit *makeBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrame(false);
    box->setReadOnly(true);
    box->setEnabled(false); // keys go to the window, never to a box
    box->setTextMargins(0, 0, 0, 0);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    box->setPalette(pal);
    return box;
}

QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QPixmap pixmapOf(const QImage &image)
{
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

void SetPrinterDialogHook(PrinterDialogHook hook)
{
    g_dialogHook = std::move(hook);
}

void SetPrintTargetHook(PrintTargetHook hook)
{
    g_targetHook = std::move(hook);
}

QPrinter &CurrentChequePrinter()
{
    static std::unique_ptr<QPrinter> printer;
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

frmPrevew *frmPrevew::instance()
{
    return g_instance && !g_instance->m_unloaded ? g_instance.data() : nullptr;
}

frmPrevew::frmPrevew(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), m_owner(owner)
{
    setObjectName(QStringLiteral("frmPrevew"));
    setWindowTitle(QStringLiteral("Cheque Preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The footer band and the frame lie under the fields.
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAutoFillBackground(true);
    QPalette band = Label6->palette();
    band.setColor(QPalette::Window, QColor(0x85, 0xCD, 0x8E));
    Label6->setPalette(band);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(4);
    QPalette frame = Shape1->palette();
    frame.setColor(QPalette::WindowText, QColor(0x85, 0xCD, 0x8E));
    Shape1->setPalette(frame);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label1 = makeBox(this, "Label1");
    label8 = makeBox(this, "label8");
    txtPay2 = makeLabel(this, "txtPay2");
    QPalette faint = txtPay2->palette(); // drawn in the button-face colour, as the layout screen draws it
    faint.setColor(QPalette::WindowText, faint.color(QPalette::Button));
    txtPay2->setPalette(faint);
    label9 = makeBox(this, "label9");
    Label12 = makeBox(this, "Label12");
    label10 = makeBox(this, "label10");
    Label17 = makeBox(this, "Label17");
    Image1 = makeLabel(this, "Image1");
    Logo = makeLabel(this, "Logo");
    Logo->setScaledContents(true);
    Logo->setToolTip(QStringLiteral("Company Logo"));
    Label2 = makeLabel(this, "Label2");
    Label3 = makeLabel(this, "Label3");
    Label4 = makeLabel(this, "Label4");
    Label5 = makeLabel(this, "Label5");
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setPointSizeF(8.25);
    captionFont.setBold(true);
    for (QLabel *caption : {Label2, Label3, Label4, Label5}) {
        caption->setFont(captionFont);
        QPalette grey = caption->palette();
        grey.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
        caption->setPalette(grey);
    }
    QFont arialBold(QStringLiteral("Arial"));
    arialBold.setPointSizeF(8.25);
    arialBold.setBold(true);
    Label2->setFont(arialBold);

    Label11 = makeLabel(this, "Label11");
    Label11->setText(QStringLiteral("Press 'Enter' key to Print 'Esc' to Cancel"));
    Label11->setFont(captionFont);
    QPalette footer = Label11->palette();
    footer.setColor(QPalette::WindowText, FooterBlack);
    Label11->setPalette(footer);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TimerInterval(ProgramTimer::PreviewBlink));
    connect(Timer1, &QTimer::timeout, this, &frmPrevew::blink);

    // Load: captions, theme, then the shared connection.
    PrepareForm(this, LoadStep::Language | LoadStep::Theme | LoadStep::Database, Picture1);
    Timer1->start();
}

int frmPrevew::px(double twips) const
{
    return TwipsToPixelsX(twips, this);
}

int frmPrevew::py(double twips) const
{
    return TwipsToPixelsY(twips, this);
}

void frmPrevew::fill(const PrintRequest &request)
{
    m_request = request;
    m_copyIndex = 0;
    const ComposedCheque &c = m_request.cheque;
    auto placeBox = [this](QLineEdit *box, const ChequeField &f, double width, double height) {
        box->setGeometry(px(f.rect.left()), py(f.rect.top()), px(width), py(height));
        box->setFont(screenFont(f.font));
        box->setText(f.text);
        box->setCursorPosition(0);
    };
    placeBox(Label1, c.reference, c.reference.rect.width(), c.reference.rect.height());
    placeBox(label8, c.payee, c.payee.rect.width(), BoxHeight);
    label8->setProperty("tag", c.payeeForRecord);
    label8->setAlignment(Qt::AlignLeft);
    placeBox(label9, c.wordsLine1, c.wordsLine1.rect.width(), c.wordsLine1.rect.height());
    label9->setAlignment(Qt::AlignLeft);
    placeBox(Label12, c.wordsLine2, c.wordsLine2.rect.width(), c.wordsLine2.rect.height());
    Label12->setAlignment(Qt::AlignLeft);
    placeBox(label10, c.amount, AmountBoxWidth, BoxHeight);
    label10->setAlignment(c.amount.alignment);
    placeBox(Label17, c.date, DateBoxWidth, BoxHeight);

    txtPay2->setFont(screenFont(c.payeeLine2.font));
    txtPay2->setText(c.payeeLine2.text);
    txtPay2->move(px(c.payeeLine2.rect.left()), py(c.payeeLine2.rect.top()));
    txtPay2->adjustSize();

    const QSizeF stampSize = PictureSizeTwips(c.stamp);
    Image1->setPixmap(pixmapOf(c.stamp));
    Image1->setGeometry(px(c.stampPos.x()), py(c.stampPos.y()), px(stampSize.width()), py(stampSize.height()));
    Logo->setPixmap(pixmapOf(c.logo));
    Logo->setGeometry(px(c.logoRect.left()), py(c.logoRect.top()), px(c.logoRect.width()),
                      py(c.logoRect.height()));

    auto placeCaption = [this](QLabel *label, const ChequeCaption &cap) {
        label->setText(cap.text);
        label->adjustSize();
        label->move(px(cap.pos.x()), py(cap.pos.y()));
        if (cap.height > 0)
            label->resize(label->width(), py(cap.height));
    };
    placeCaption(Label2, c.payeeCaption);
    placeCaption(Label3, c.wordsCaption);
    placeCaption(Label4, c.amountCaption);
    placeCaption(Label5, c.dateCaption);

    resize(px(c.width), py(c.height));
    placeFooter();
    Shape1->lower();
    Label6->lower();
}

void frmPrevew::placeFooter()
{
    Label6->setGeometry(0, height() - py(600), width(), py(615));
    Label11->setGeometry(px(240), height() - py(280), px(4095), py(255));
    Shape1->setGeometry(0, 0, width() + px(20), height());
}

void frmPrevew::blink()
{
    QPalette pal = Label11->palette();
    const bool red = pal.color(QPalette::WindowText) == FooterRed;
    pal.setColor(QPalette::WindowText, red ? FooterBlack : FooterRed);
    Label11->setPalette(pal);
}

void frmPrevew::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void frmPrevew::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFooter();
}

bool frmPrevew::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        placeFooter();
        break;
    case QEvent::Close:
        // Whoever closes the window (Esc, the print run, a batch screen), it is
        // unloaded; WA_DeleteOnClose deletes it only once control is back in
        // the event loop, never inside its own key handler.
        m_unloaded = true;
        Timer1->stop();
        if (g_instance == this)
            g_instance = nullptr;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void frmPrevew::unload()
{
    if (!m_unloaded || isVisible())
        close();
}

namespace {

// A control of the cheque screen by name (the preview's own controls, which
// share some names, are not the screen's).
template <typename T>
T *screenControl(QWidget *owner, const QWidget *preview, const char *name)
{
    if (!owner)
        return nullptr;
    const auto found = owner->findChildren<T *>(QLatin1String(name));
    for (T *c : found) {
        bool inPreview = false;
        for (const QObject *p = c; p && !inPreview; p = p->parent())
            inPreview = p == preview;
        if (!inPreview)
            return c;
    }
    return nullptr;
}

} // namespace

void frmPrevew::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: {
        QPointer<QWidget> owner = m_owner;
        unload();
        if (auto *line2 = screenControl<QLabel>(owner, this, "txtPay2"))
            line2->clear();
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        printCopies();
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void frmPrevew::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (auto *menu = screenControl<QMenu>(m_owner, this, "bank"))
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

void frmPrevew::printCopies()
{
    m_copyIndex = 0;
    for (int i = 1; i <= m_request.copies; ++i) {
        m_copyIndex = i;
        if (startPrint() == CopyResult::Cancelled)
            break; // the user cancelled the printer dialog: no further copies
        if (m_unloaded)
            break; // a closed preview prints nothing more
    }
}

void frmPrevew::getOrient()
{
    Printr = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Printer"), QString());
    Orient = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                         QString());
    if (Printr.isEmpty())
        ShowMessage(QStringLiteral("Select settings and set printer and try again."), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
    if (Orient.isEmpty()) {
        ShowMessage(QStringLiteral("Select settings and set printer orientation and try again."), QMessageBox::Ok,
                    QString(), QMessageBox::NoIcon, this);
        Orient = QStringLiteral("Portrait");
    }
}

frmPrevew::CopyResult frmPrevew::startPrint()
{
    auto failed = [this](const QString &why) {
        ShowMessage(why, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return CopyResult::Failed;
    };
    auto readNumber = [](const QString &app, const QString &section, const QString &key, bool *ok) {
        const QString text = ReadSetting(app, section, key, QStringLiteral("0")).trimmed();
        *ok = true;
        return text.isEmpty() ? 0 : text.toInt(ok);
    };

    // The copy step: what of the previewed cheque prints.
    bool ok = false;
    const int refSetting = readNumber(ProgramName(), QStringLiteral("Settings"), QStringLiteral("Ref"), &ok);
    if (!ok)
        return failed(QStringLiteral("The setting Ref is not a number."));
    const PrintForm form = MakePrintForm(m_request.cheque, refSetting == 1);

    getOrient();

    QPrinter &printer = CurrentChequePrinter();
    const int ask = readNumber(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), &ok);
    if (!ok)
        return failed(QStringLiteral("The setting ask is not a number."));
    if (ask != 0) {
        const bool chosen = g_dialogHook ? g_dialogHook(printer, this)
                                         : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
        if (!chosen)
            return CopyResult::Cancelled; // nothing printed, nothing recorded
    } else {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        for (const QPrinterInfo &info : printers) {
            if (info.printerName() == Printr) {
                printer.setOutputFormat(QPrinter::NativeFormat);
                printer.setPrinterName(info.printerName());
                break;
            }
        }
    }
    if (g_targetHook)
        g_targetHook(printer);

    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = PrintChequeDocument(printer, form, Orient, &error);
    QApplication::restoreOverrideCursor();
    if (!printed) {
        // A copy that did not print is neither recorded nor counted as done.
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return CopyResult::Failed;
    }

    // Whether the cheque goes into the register.
    if (m_request.kind == PrintKind::Batch) {
        if (m_request.addToReport && !ADRC())
            return CopyResult::Failed;
    } else if (m_request.kind == PrintKind::Own && m_copyIndex == m_request.copies) {
        if (ShowMessage(QStringLiteral("Do you want to Record this Details?      "),
                        QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::NoIcon, this)
                == QMessageBox::Yes
            && !ADRC())
            return CopyResult::Failed;
    }
    afterCopy();
    return CopyResult::Printed;
}

void frmPrevew::afterCopy()
{
    const bool reprint = m_request.kind == PrintKind::Reprint;
    // A reprint's preview goes too: Enter there would print the cheque again.
    if (m_copyIndex == m_request.copies || reprint || m_request.closeAfterPrint)
        unload();
    QWidget *owner = m_owner;
    if (!reprint)
        if (auto *payee = screenControl<QWidget>(owner, this, "Combo1"))
            payee->setFocus();
    // The cheque screen starts the next cheque; the preview keeps this one.
    if (m_screenClear) {
        if (owner)
            m_screenClear();
    } else if (owner && owner->metaObject()->indexOfMethod("clr1()") >= 0) {
        QMetaObject::invokeMethod(owner, "clr1", Qt::DirectConnection);
    }
    if (auto *dt = screenControl<QDateEdit>(owner, this, "dt"))
        dt->setDate(QDate::currentDate());
}

bool frmPrevew::ADRC()
{
    QString error;
    if (!RecordPrintedCheque(m_request.cheque, &error).isValid()) {
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return false;
    }
    return true;
}

frmPrevew *ShowChequePreview(const PrintRequest &request, QWidget *owner)
{
    frmPrevew *preview = frmPrevew::instance();
    if (preview && preview->parentWidget() != owner) {
        preview->close();
        preview = nullptr;
    }
    if (!preview) {
        preview = new frmPrevew(owner);
        g_instance = preview;
    }
    preview->fill(request);
    preview->show();
    preview->raise();
    preview->activateWindow();
    preview->setFocus();
    return preview;
}
