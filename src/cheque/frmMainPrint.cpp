// The cheque screen's Print: the checks on the user's own request and the
// hand-over of the composed cheque to the preview. (The register, voucher
// and batch screens print from stored values: cheque/storedprint.cpp.)
#include "cheque/chequeentry.h"
#include "cheque/composition.h"
#include "cheque/storedcheque.h"
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "cheque/screenprint.h"
#include "base/session.h"
#include "base/twips.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "storage/layouts.h"
#include "widgets/messages.h"
#include "widgets/pictures.h"
#include "base/state.h"
#include "printing/composedcheque.h"
#include "printing/frmPrevew.h"
#include "printing/jobprint.h"
#include "printing/printgate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>

#include <limits>

namespace {

// 1 January 2000 stands for "no date": such a cheque prints without one.
const QDate NoDate(2000, 1, 1);

Qt::Alignment horizontal(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

ComposedCheque frmMain::BuildComposedCheque() const
{
    const int dx = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int dy = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // The screen holds positions in pixels. Where a field still sits where
    // the stored layout put it, the layout's own twips are taken, so the
    // print is not shifted by the screen's rounding.
    const std::optional<ChequeLayout> layout = m_layoutKey ? ReadChequeLayout(m_layoutKey) : std::nullopt;
    auto exact = [](int pixels, int dpi, const std::optional<double> &stored) {
        if (stored && TwipsToPixels(*stored, dpi) == pixels)
            return *stored;
        return PixelsToTwips(pixels, dpi);
    };
    auto x = [&](int pixels, const std::optional<double> &stored = std::nullopt) { return exact(pixels, dx, stored); };
    auto y = [&](int pixels, const std::optional<double> &stored = std::nullopt) { return exact(pixels, dy, stored); };
    auto rectOf = [&](const QWidget *w, const TwipsRect *stored, bool withHeight = true) {
        const QRect g = w->geometry();
        const TwipsRect none;
        const TwipsRect &s = stored ? *stored : none;
        return QRectF(x(g.x(), s.left), y(g.y(), s.top), x(g.width(), s.width),
                      withHeight ? y(g.height(), s.height) : 0.0);
    };
    const ChequeLayout *l = layout ? &*layout : nullptr;

    ComposedCheque c;
    c.width = mWidth;
    c.height = mHight;

    c.reference.rect = rectOf(m_referenceBox, l ? &l->ref : nullptr);
    c.reference.font = cheque::FieldFontOf(m_referenceBox->font());
    c.reference.text = m_referenceBox->toPlainText();

    auto caption = [&](const QLabel *label, double raise, bool withHeight) {
        ChequeCaption cap;
        cap.text = label->text();
        cap.pos = QPointF(x(label->x()), y(label->y()) - raise);
        cap.height = withHeight ? y(label->height()) : 0.0;
        return cap;
    };
    c.payeeCaption = caption(m_payeeCaption, 52, true);
    c.wordsCaption = caption(m_wordsCaption, 50, true);
    c.amountCaption = caption(m_amountCaption, 50, true);
    c.dateCaption = caption(m_dateCaption, 50, false);

    const QDate date = m_dateBox->date();
    c.date.rect = QRectF(x(m_dateBox->x(), l ? l->date.left : std::nullopt), y(m_dateBox->y(), l ? l->date.top : std::nullopt), 0, 0);
    c.date.font = cheque::FieldFontOf(m_dateBox->font());
    const QString dateFormat = ChequeDateFormat.isEmpty() ? m_dateBox->displayFormat() : ChequeDateFormat;
    c.date.text = date == NoDate ? QString() : date.toString(dateFormat);

    c.payee.text = m_payeeBox->currentText();
    c.payee.rect = QRectF(x(m_payeeBox->x(), l ? l->payLeft : std::nullopt), y(m_payeeBox->y(), l ? l->payTop : std::nullopt),
                          x(m_payeeBox->width(), l ? l->payWidth : std::nullopt), 0);
    c.payee.font = cheque::FieldFontOf(m_payeeBox->font());
    // The register keeps the payee's name, not the blanks that moved it right.
    c.payeeForRecord = wholePayee().trimmed();

    c.wordsLine1.text = m_wordsLine1->text();
    c.wordsLine1.rect = rectOf(m_wordsLine1, l ? &l->words : nullptr);
    c.wordsLine1.font = cheque::FieldFontOf(m_wordsLine1->font());

    c.amount.text = m_amountBox->text();
    c.amount.rect = QRectF(x(m_amountBox->x(), l ? l->amount.left : std::nullopt),
                           y(m_amountBox->y(), l ? l->amount.top : std::nullopt), 0, 0);
    c.amount.alignment = horizontal(m_amountBox->alignment());
    c.amount.font = cheque::FieldFontOf(m_amountBox->font());

    c.wordsLine2.text = m_wordsLine2->toPlainText();
    c.wordsLine2.rect = rectOf(m_wordsLine2, l ? &l->words2 : nullptr);
    c.wordsLine2.font = cheque::FieldFontOf(m_wordsLine2->font());

    c.stamp = m_stamp->pixmap().toImage();
    c.stampPos = QPointF(x(m_stamp->x(), l ? l->stampLeft : std::nullopt), y(m_stamp->y(), l ? l->stampTop : std::nullopt));

    c.logo = m_logo->pixmap().toImage();
    c.logoRect = rectOf(m_logo, l ? &l->logo : nullptr);
    if (!c.logo.isNull())
        c.logoFile = DataFolder + QStringLiteral("/Files/Logo/") + QString::number(MBankauto) + QStringLiteral(".jpg");

    c.payeeLine2.text = m_payeeLine2->text();
    c.payeeLine2.rect = QRectF(x(m_payeeLine2->x()), y(m_payeeLine2->y()), 0, 0);
    c.payeeLine2.font = cheque::FieldFontOf(m_payeeLine2->font());

    c.accountLabel = m_accountLabel->text();
    c.accountKey = shownAccountKey();
    c.chequeNumber = m_chequeNumberBox->text();
    c.chequeDate = date;
    c.securityCheque = m_securityBox->isChecked();
    c.currencySymbol = m_options.symbol;
    c.currencyFraction = m_options.fraction;
    return c;
}

frmPrevew *frmMain::showPreview(const ComposedCheque &cheque)
{
    PrintJob job;
    job.cheque = cheque;
    job.kind = PrintKind::Own;
    job.copies = frmFoil::existing() ? frmFoil::existing()->copiesPerPrint() : 1;
    frmPrevew *preview = ::ShowChequePreview(job, this);
    QPointer<frmMain> screen(this);
    preview->setScreenClear([screen] {
        if (screen)
            screen->clr1();
    });
    return preview;
}

frmPrevew *frmMain::ShowChequePreview()
{
    return showPreview(BuildComposedCheque());
}

void frmMain::RequestChequePrint()
{
    m_printResult = ScreenPrintResult::NotPrinted;
    // Whatever else prints (a batch tick, a register reprint), this is the
    // user's own cheque: checked, previewed, and asked about before it is
    // recorded. While another print is at work it waits for the user to try again.
    if (PrintAtWork()) {
        ShowMessage(BusyPrintMessage(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        m_printResult = ScreenPrintResult::Busy;
        return;
    }
    // The payee (and Arabic words) filled out to the printed width.
    changeAlign();
    const bool noAccount = m_accountLabel->text().isEmpty();

    // A cash cheque carries no crossing stamp; the blanks that "Move Payee
    // Right" put before the name do not hide it.
    const QString payee = m_payeeBox->currentText().trimmed();
    const bool cash = payee.compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0;
    if (noAccount) {
        ShowMessage(m_noAccountText->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_printResult = ScreenPrintResult::NoAccount;
        return;
    }
    if (payee.isEmpty()) {
        ShowMessage(m_noPayeeText->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_printResult = ScreenPrintResult::NoPayee;
        return;
    }
    // Print may come without Words: what the box holds is printed and
    // recorded, so it passes the same check, and is then written as Words
    // writes it: rounded to the account's decimals, so the figures printed
    // and recorded are the amount the words say, not the text as typed.
    const std::optional<words::DecimalText> amount = acceptedAmount();
    if (!amount) {
        m_printResult = ScreenPrintResult::AmountRefused;
        return;
    }
    const QString figures = cheque::AmountFigures(*amount, amountOptions());
    // Words composed for another amount would print words and figures that
    // disagree: they are composed again for this one, as Words does. Empty
    // words lines stay empty.
    const bool wordsHeld = !m_wordsLine1->text().isEmpty() || !m_wordsLine2->toPlainText().isEmpty();
    if (wordsHeld && !m_wordsComposedFor.isEmpty() && m_wordsComposedFor != figures) {
        if (!ComposeAmountInWords()) {
            m_printResult = ScreenPrintResult::AmountRefused;
            return;
        }
        changeAlign();
    } else {
        showAmountFigures(figures);
    }
    ShowMessage(m_previewHintText->text(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
    ComposedCheque cheque = BuildComposedCheque();
    if (cash)
        cheque.stamp = QImage();
    showPreview(cheque);
    m_printResult = ScreenPrintResult::Previewed;
}

void frmMain::ProposeNextNumber(qint32 accountKey)
{
    // Only the number box of the account shown; a Save at work keeps its number.
    if (m_saving || DesignMode || m_accountLabel->text().isEmpty() || shownAccountKey() != accountKey)
        return;
    const Result<qint64> next = NextChequeNumber(accountKey);
    if (!next.ok())
        return; // the number shown stays; the next Words reads it again
    GCno = qint32(qBound(qint64(1), next.value(), qint64(std::numeric_limits<qint32>::max())));
    m_chequeNumberBox->setText(cheque::FormatChequeNumber(GCno));
}
