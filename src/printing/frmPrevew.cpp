#include "printing/frmPrevew.h"
#include "widgets/formcontracts.h"
#include "base/paths.h"
#include "widgets/window.h"
#include "widgets/stacking.h"

#include "widgets/messages.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "printing/indoubt.h"
#include "printing/printgate.h"
#include "printing/recording.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

namespace {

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

frmPrevew::frmPrevew(QWidget *owner)
    : FormBase<QWidget>(QStringLiteral("frmPrevew"), owner, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      m_owner(owner)
{
    setWindowTitle(QStringLiteral("Cheque Preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The footer band and the frame lie under the fields.
    m_footerBand = new QLabel(this);
    m_footerBand->setObjectName(QStringLiteral("Label6"));
    m_footerBand->setAutoFillBackground(true);
    QPalette band = m_footerBand->palette();
    band.setColor(QPalette::Window, QColor(0x85, 0xCD, 0x8E));
    m_footerBand->setPalette(band);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Shape1"));
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setLineWidth(4);
    QPalette frame = m_frame->palette();
    frame.setColor(QPalette::WindowText, QColor(0x85, 0xCD, 0x8E));
    m_frame->setPalette(frame);
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_referenceBox = makeBox(this, "Label1");
    m_payeeBox = makeBox(this, "label8");
    m_payeeLine2 = makeLabel(this, "txtPay2");
    QPalette faint = m_payeeLine2->palette(); // drawn in the button-face colour, as the layout screen draws it
    faint.setColor(QPalette::WindowText, faint.color(QPalette::Button));
    m_payeeLine2->setPalette(faint);
    m_wordsLine1Box = makeBox(this, "label9");
    m_wordsLine2Box = makeBox(this, "Label12");
    m_amountBox = makeBox(this, "label10");
    m_dateBox = makeBox(this, "Label17");
    m_stamp = makeLabel(this, "Image1");
    m_logo = makeLabel(this, "Logo");
    m_logo->setScaledContents(true);
    m_logo->setToolTip(QStringLiteral("Company Logo"));
    m_payeeCaption = makeLabel(this, "Label2");
    m_wordsCaption = makeLabel(this, "Label3");
    m_amountCaption = makeLabel(this, "Label4");
    m_dateCaption = makeLabel(this, "Label5");
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setPointSizeF(8.25);
    captionFont.setBold(true);
    for (QLabel *caption : {m_payeeCaption, m_wordsCaption, m_amountCaption, m_dateCaption}) {
        caption->setFont(captionFont);
        QPalette grey = caption->palette();
        grey.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
        caption->setPalette(grey);
    }
    QFont arialBold(QStringLiteral("Arial"));
    arialBold.setPointSizeF(8.25);
    arialBold.setBold(true);
    m_payeeCaption->setFont(arialBold);

    m_footerText = makeLabel(this, "Label11");
    m_footerText->setText(QStringLiteral("Press 'Enter' key to Print 'Esc' to Cancel"));
    m_footerText->setFont(captionFont);
    QPalette footer = m_footerText->palette();
    footer.setColor(QPalette::WindowText, FooterBlack);
    m_footerText->setPalette(footer);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->hide();

    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setObjectName(QStringLiteral("Timer1"));
    m_blinkTimer->setInterval(TimerInterval(ProgramTimer::PreviewBlink));
    connect(m_blinkTimer, &QTimer::timeout, this, &frmPrevew::blink);

    // Load: captions, theme, then the shared connection.
    prepare(LoadStep::Language | LoadStep::Theme | LoadStep::Database, m_bottomBar);
    m_blinkTimer->start();
}

void frmPrevew::fill(const PrintJob &job)
{
    m_job = job;
    m_copyIndex = 0;
    const ComposedCheque &c = m_job.cheque;
    auto placeBox = [this](QLineEdit *box, const ChequeField &f, double width, double height) {
        placeTwips(box, f.rect.left(), f.rect.top(), width, height);
        box->setFont(screenFont(f.font));
        box->setText(f.text);
        box->setCursorPosition(0);
    };
    placeBox(m_referenceBox, c.reference, c.reference.rect.width(), c.reference.rect.height());
    placeBox(m_payeeBox, c.payee, c.payee.rect.width(), BoxHeight);
    m_payeeBox->setProperty("tag", c.payeeForRecord);
    m_payeeBox->setAlignment(Qt::AlignLeft);
    placeBox(m_wordsLine1Box, c.wordsLine1, c.wordsLine1.rect.width(), c.wordsLine1.rect.height());
    m_wordsLine1Box->setAlignment(Qt::AlignLeft);
    placeBox(m_wordsLine2Box, c.wordsLine2, c.wordsLine2.rect.width(), c.wordsLine2.rect.height());
    m_wordsLine2Box->setAlignment(Qt::AlignLeft);
    placeBox(m_amountBox, c.amount, AmountBoxWidth, BoxHeight);
    m_amountBox->setAlignment(c.amount.alignment);
    placeBox(m_dateBox, c.date, DateBoxWidth, BoxHeight);

    m_payeeLine2->setFont(screenFont(c.payeeLine2.font));
    m_payeeLine2->setText(c.payeeLine2.text);
    m_payeeLine2->move(px(c.payeeLine2.rect.left()), py(c.payeeLine2.rect.top()));
    m_payeeLine2->adjustSize();

    const QSizeF stampSize = PictureSizeTwips(c.stamp);
    m_stamp->setPixmap(pixmapOf(c.stamp));
    placeTwips(m_stamp, c.stampPos.x(), c.stampPos.y(), stampSize.width(), stampSize.height());
    m_logo->setPixmap(pixmapOf(c.logo));
    placeTwips(m_logo, c.logoRect.left(), c.logoRect.top(), c.logoRect.width(), c.logoRect.height());

    auto placeCaption = [this](QLabel *label, const ChequeCaption &cap) {
        label->setText(cap.text);
        label->adjustSize();
        label->move(px(cap.pos.x()), py(cap.pos.y()));
        if (cap.height > 0)
            label->resize(label->width(), py(cap.height));
    };
    placeCaption(m_payeeCaption, c.payeeCaption);
    placeCaption(m_wordsCaption, c.wordsCaption);
    placeCaption(m_amountCaption, c.amountCaption);
    placeCaption(m_dateCaption, c.dateCaption);

    resize(px(c.width), py(c.height));
    placeFooter();
    m_frame->lower();
    m_footerBand->lower();
}

void frmPrevew::placeFooter()
{
    m_footerBand->setGeometry(0, height() - py(600), width(), py(615));
    m_footerText->setGeometry(px(240), height() - py(280), px(4095), py(255));
    m_frame->setGeometry(0, 0, width() + px(20), height());
}

void frmPrevew::blink()
{
    QPalette pal = m_footerText->palette();
    const bool red = pal.color(QPalette::WindowText) == FooterRed;
    pal.setColor(QPalette::WindowText, red ? FooterBlack : FooterRed);
    m_footerText->setPalette(pal);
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

void frmPrevew::Form_Activate()
{
    placeFooter();
}

void frmPrevew::Form_Resize()
{
    placeFooter();
}

bool frmPrevew::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        // Whoever closes the window (Esc, the print run, a batch screen), it is
        // unloaded; WA_DeleteOnClose deletes it only once control is back in
        // the event loop, never inside its own key handler.
        m_unloaded = true;
        m_blinkTimer->stop();
        if (existing() == this)
            setInstance(nullptr);
    }
    return FormBase<QWidget>::event(event);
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
T *screenControl(QWidget *owner, const QWidget *preview, QLatin1StringView name)
{
    if (!owner)
        return nullptr;
    const auto found = owner->findChildren<T *>(QString(name));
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
        if (auto *line2 = screenControl<QLabel>(owner, this, contract::ScreenSecondPayeeLine))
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
        if (auto *menu = screenControl<QMenu>(m_owner, this, contract::ScreenMenu))
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

void frmPrevew::printCopies()
{
    PrintSlot slot;
    if (!slot) {
        ShowMessage(BusyPrintMessage(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    // The copies print the job as Enter found it, whatever fills the window meanwhile.
    const PrintJob job = pinnedJob();
    m_copyIndex = 0;
    if (job.copies <= 0)
        return;
    if (job.kind == PrintKind::Own) {
        printOwn(job, job.copies);
        return;
    }
    for (int i = 1; i <= job.copies; ++i) {
        m_copyIndex = i;
        if (printCopy(job) != CopyResult::Printed)
            break; // cancelled or failed: no further copies
        if (m_unloaded)
            break; // a closed preview prints nothing more
    }
}

PrintJob frmPrevew::pinnedJob()
{
    // One print reads the settings once: its copies share one answer of
    // the spooler about the printer, asked again only after a copy that did
    // not print.
    PrintJob job = m_job;
    if (!job.settings)
        job.settings = ReadPrintSettings(this);
    return job;
}

frmPrevew::CopyResult frmPrevew::startPrint()
{
    PrintSlot slot;
    if (!slot) {
        ShowMessage(BusyPrintMessage(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return CopyResult::Failed;
    }
    const PrintJob job = pinnedJob();
    // The user's own cheque is never printed without its number reserved and
    // the record question after it: a direct call prints it as one copy.
    if (job.kind == PrintKind::Own)
        return printOwn(job, 1);
    return printCopy(job);
}

frmPrevew::CopyResult frmPrevew::printOwn(const PrintJob &job, int copies)
{
    // The number is the cheque's before the first copy: none printed under a
    // number another issued cheque of the account holds. Cheques left in
    // doubt on the account are asked about again first.
    AskAgainAboutLeftInDoubt();
    const NumberReservation reservation = ReserveJobNumber(job, this);
    SayInDoubtSettled(reservation.settled, this);
    if (reservation.heldBy) {
        ShowMessage(HeldNumberMessage(*reservation.heldBy, JobChequeNumber(job), job.cheque.accountLabel),
                    QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return CopyResult::Failed;
    }
    if (!reservation.reserved) {
        ShowMessage(reservation.error, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return CopyResult::Failed;
    }
    PrintHold hold(*reservation.reserved, JobHoldPaper(job));

    int printed = 0;
    std::optional<CopyOutcome> failure;
    for (int i = 1; i <= copies; ++i) {
        m_copyIndex = i;
        const CopyOutcome outcome = PrintOwnCopy(job, hold, this);
        if (outcome.result == CopyOutcome::InDoubt && !hold) {
            // The first copy may still come out: its hold waits for the
            // spooler's answer, which records it (after the record question).
            ReportCopyOutcome(outcome, job, this);
            unload();
            return CopyResult::Failed;
        }
        if (!outcome.printed()) {
            failure = outcome;
            break;
        }
        ++printed;
        if (i < copies)
            afterCopy(job);
        if (m_unloaded)
            break; // a closed preview prints nothing more
    }

    if (printed == 0) {
        // Nothing printed: the number is free again and the preview stays.
        if (failure && failure->result != CopyOutcome::Cancelled)
            ReportCopyOutcome(*failure, job, this);
        tellEnding(EndOwnPrint(job, hold, false, this));
        return failure && failure->result == CopyOutcome::Cancelled ? CopyResult::Cancelled : CopyResult::Failed;
    }
    if (printed < copies) {
        QString text = QStringLiteral("%1 of %2 copies printed.").arg(printed).arg(copies);
        if (failure && failure->result == CopyOutcome::InDoubt)
            text += QStringLiteral("\nCopy %1 was handed to the printer, whose spooler has not answered: whether it "
                                   "printed is not known (%2)")
                        .arg(printed + 1)
                        .arg(failure->error);
        else if (failure)
            text += QStringLiteral("\nCopy %1 did not print: %2")
                        .arg(printed + 1)
                        .arg(failure->result == CopyOutcome::Cancelled ? QStringLiteral("the printer dialog was cancelled.")
                                                                       : failure->error);
        ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    }
    // The record question, for what printed; the print road ends the hold as answered.
    const bool record = ShowMessage(QStringLiteral("Do you want to Record this Details?      "),
                                    QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::NoIcon, this)
                        == QMessageBox::Yes;
    tellEnding(EndOwnPrint(job, hold, record, this));
    // A printed cheque is never offered again, recorded or not.
    unload();
    afterCopy(job);
    return printed == copies ? CopyResult::Printed : CopyResult::Failed;
}

frmPrevew::CopyResult frmPrevew::printCopy(const PrintJob &job)
{
    const CopyOutcome outcome = PrintJobCopy(job, this);
    ReportCopyOutcome(outcome, job, this);
    if (outcome.result == CopyOutcome::InDoubt) {
        unload(); // it may still print: never offered again from here
        return CopyResult::Failed;
    }
    if (outcome.result == CopyOutcome::Cancelled)
        return CopyResult::Cancelled; // nothing printed, nothing recorded
    if (!outcome.printed())
        return CopyResult::Failed; // the preview stays: the cheque may be printed again
    afterCopy(job);
    return outcome.result == CopyOutcome::Printed ? CopyResult::Printed : CopyResult::Failed;
}

void frmPrevew::tellEnding(const HoldEnding &ended)
{
    if (!ended.note.isEmpty())
        ShowMessage(ended.note, QMessageBox::Ok, QString(),
                    ended.elsewhere ? QMessageBox::Information : QMessageBox::Warning, this);
}

void frmPrevew::afterCopy(const PrintJob &job)
{
    const bool reprint = job.kind == PrintKind::Reprint;
    // A reprint's preview goes too: Enter there would print the cheque again.
    if (m_copyIndex == job.copies || reprint || job.closeAfterPrint)
        unload();
    QWidget *owner = m_owner;
    if (!reprint)
        if (auto *payee = screenControl<QWidget>(owner, this, contract::ScreenPayeeBox))
            payee->setFocus();
    // The cheque screen starts the next cheque; the preview keeps this one.
    if (m_screenClear) {
        if (owner)
            m_screenClear();
    } else if (owner) {
        InvokeContractRoutine(owner, contract::ScreenClear);
    }
    if (auto *dt = screenControl<QDateEdit>(owner, this, contract::ScreenDate))
        dt->setDate(QDate::currentDate());
}

bool frmPrevew::ADRC()
{
    QString error;
    if (!RecordJob(m_job, &error).isValid()) {
        ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return false;
    }
    return true;
}

frmPrevew *ShowChequePreview(const PrintJob &job, QWidget *owner)
{
    frmPrevew *preview = frmPrevew::existing();
    if (preview && preview->parentWidget() != owner) {
        preview->close();
        preview = nullptr;
    }
    if (!preview) {
        preview = new frmPrevew(owner);
        frmPrevew::setInstance(preview);
    }
    preview->fill(job);
    BringToFront(preview);
    preview->setFocus();
    return preview;
}
