// The cheque screen's Print: the checks on the user's own request, the
// hand-over of the composed cheque to the preview, and the printing that the
// register, voucher and batch screens do through the screen.
#include "cheque/frmMain.h"
#include "cheque/screenprint.h"
#include "base/twips.h"
#include "storage/accounts.h"
#include "widgets/messages.h"
#include "base/state.h"
#include "printing/composedcheque.h"
#include "printing/frmPrevew.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// 1 January 2000 stands for "no date": such a cheque prints without one.
const QDate NoDate(2000, 1, 1);

FieldFont fieldFont(const QFont &f)
{
    FieldFont ff;
    ff.name = f.family();
    ff.size = f.pointSizeF() > 0 ? f.pointSizeF() : 8.25;
    ff.bold = f.bold();
    ff.italic = f.italic();
    return ff;
}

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

    c.reference.rect = rectOf(Text3, l ? &l->ref : nullptr);
    c.reference.font = fieldFont(Text3->font());
    c.reference.text = Text3->toPlainText();

    auto caption = [&](const QLabel *label, double raise, bool withHeight) {
        ChequeCaption cap;
        cap.text = label->text();
        cap.pos = QPointF(x(label->x()), y(label->y()) - raise);
        cap.height = withHeight ? y(label->height()) : 0.0;
        return cap;
    };
    c.payeeCaption = caption(Label2, 52, true);
    c.wordsCaption = caption(Label3, 50, true);
    c.amountCaption = caption(Label4, 50, true);
    c.dateCaption = caption(Label5, 50, false);

    const QDate date = dt->date();
    c.date.rect = QRectF(x(dt->x(), l ? l->date.left : std::nullopt), y(dt->y(), l ? l->date.top : std::nullopt), 0, 0);
    c.date.font = fieldFont(dt->font());
    const QString dateFormat = ChequeDateFormat.isEmpty() ? dt->displayFormat() : ChequeDateFormat;
    c.date.text = date == NoDate ? QString() : date.toString(dateFormat);

    c.payee.text = Combo1->currentText();
    c.payee.rect = QRectF(x(Combo1->x(), l ? l->payLeft : std::nullopt), y(Combo1->y(), l ? l->payTop : std::nullopt),
                          x(Combo1->width(), l ? l->payWidth : std::nullopt), 0);
    c.payee.font = fieldFont(Combo1->font());
    // The register keeps the payee's name, not the blanks that moved it right.
    c.payeeForRecord = wholePayee().trimmed();

    c.wordsLine1.text = Text2->text();
    c.wordsLine1.rect = rectOf(Text2, l ? &l->words : nullptr);
    c.wordsLine1.font = fieldFont(Text2->font());

    c.amount.text = Text1->text();
    c.amount.rect = QRectF(x(Text1->x(), l ? l->amount.left : std::nullopt),
                           y(Text1->y(), l ? l->amount.top : std::nullopt), 0, 0);
    c.amount.alignment = horizontal(Text1->alignment());
    c.amount.font = fieldFont(Text1->font());

    c.wordsLine2.text = Text6->toPlainText();
    c.wordsLine2.rect = rectOf(Text6, l ? &l->words2 : nullptr);
    c.wordsLine2.font = fieldFont(Text6->font());

    c.stamp = Image3->pixmap().toImage();
    c.stampPos = QPointF(x(Image3->x(), l ? l->stampLeft : std::nullopt), y(Image3->y(), l ? l->stampTop : std::nullopt));

    c.logo = Logo->pixmap().toImage();
    c.logoRect = rectOf(Logo, l ? &l->logo : nullptr);
    if (!c.logo.isNull())
        c.logoFile = DataFolder + QStringLiteral("/Files/Logo/") + QString::number(MBankauto) + QStringLiteral(".jpg");

    c.payeeLine2.text = txtPay2->text();
    c.payeeLine2.rect = QRectF(x(txtPay2->x()), y(txtPay2->y()), 0, 0);
    c.payeeLine2.font = fieldFont(txtPay2->font());

    c.accountLabel = Label6->text();
    c.accountKey = shownAccountKey();
    c.chequeNumber = txtCno->text();
    c.chequeDate = date;
    c.securityCheque = chSec->isChecked();
    return c;
}

frmPrevew *frmMain::showPreview(const ComposedCheque &cheque)
{
    frmPrevew *preview = ::ShowChequePreview(cheque, this);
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

bool frmMain::printAtOnce()
{
    const bool printed = ShowChequePreview()->startPrint() == frmPrevew::CopyResult::Printed;
    m_printResult = printed ? ScreenPrintResult::Printed : ScreenPrintResult::NotPrinted;
    return printed;
}

void frmMain::RequestChequePrint()
{
    m_printResult = ScreenPrintResult::NotPrinted;
    // The payee (and Arabic words) filled out to the printed width.
    changeAlign();
    SecurityChequeFlag = chSec->isChecked() ? -1 : 0;
    const bool noAccount = Label6->text().isEmpty();

    if (BatchPrintingFlag) {
        // Unchecked, but never on no account: there is no layout to print on
        // and the cheque would be recorded under account 0.
        if (noAccount) {
            ShowMessage(lbl2->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
            m_printResult = ScreenPrintResult::NoAccount;
            return;
        }
        printAtOnce();
        return;
    }
    if (ReprintFlag) {
        if (Label6->text() != ReprintBankName) {
            ShowMessage(lbl2->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
            m_printResult = ScreenPrintResult::AccountMismatch;
            return;
        }
        printAtOnce();
        return;
    }

    // The user's own request. A cash cheque carries no crossing stamp; the
    // blanks that "Move Payee Right" put before the name do not hide it.
    const QString payee = Combo1->currentText().trimmed();
    const bool cash = payee.compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0;
    if (noAccount) {
        ShowMessage(lbl2->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_printResult = ScreenPrintResult::NoAccount;
        return;
    }
    if (payee.isEmpty()) {
        ShowMessage(lbl1->text(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_printResult = ScreenPrintResult::NoPayee;
        return;
    }
    // Print may come without Words: what the box holds is printed and
    // recorded, so it passes the same check.
    if (!acceptedAmount()) {
        m_printResult = ScreenPrintResult::AmountRefused;
        return;
    }
    ShowMessage(lbl3->text(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
    ComposedCheque cheque = BuildComposedCheque();
    if (cash)
        cheque.stamp = QImage();
    showPreview(cheque);
    m_printResult = ScreenPrintResult::Previewed;
}

ScreenPrintResult frmMain::PrintChequeThroughScreen(ScreenPrintKind kind, const ScreenCheque &cheque, bool addToReport)
{
    // The design box of the date stands on the screen only in design mode.
    if (Text4->isVisibleTo(this)) {
        ShowMessage(QStringLiteral("The Form is in Design Mode.Cannot Continue"), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return ScreenPrintResult::DesignMode;
    }

    switch (kind) {
    case ScreenPrintKind::Reprint:
        ReprintFlag = -1;
        ReprintBankName = cheque.accountLabel;
        break;
    case ScreenPrintKind::Batch:
        BatchPrintingFlag = -1;
        AddToReportFlag = addToReport ? -1 : 0;
        break;
    case ScreenPrintKind::ChequeWithVoucher:
        BatchPrintingFlag = -1;
        AddToReportFlag = 0;
        ClosePreviewAfterPrint = -1;
        break;
    }

    // The account the cheque prints on.
    if (kind == ScreenPrintKind::Reprint) {
        const qint32 key = cheque.accountKey ? cheque.accountKey : GetAccountKey(cheque.accountLabel);
        // An account without a layout is not brought: the screen keeps the
        // account it shows, and Print refuses because the labels differ.
        if (ReadChequeLayout(key)) {
            MBankauto = key;
            getBankDet(MBankauto);
            getFontData();
            setFormFont();
            setpos();
        }
    } else if (kind == ScreenPrintKind::ChequeWithVoucher) {
        int found = -1;
        for (int i = 2; i <= banknameCount() && found < 0; ++i) {
            const QAction *item = bankname(i);
            if (!item)
                continue;
            const bool sameKey = cheque.accountKey && item->data().toInt() == cheque.accountKey;
            if (sameKey || (!cheque.accountKey && item->text() == cheque.accountLabel))
                found = i;
        }
        if (found < 0) {
            // Printing on whatever account is shown would put the cheque on another bank's form.
            ShowMessage(lbl2->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
            return ScreenPrintResult::NoAccount;
        }
        SelectAccountByMenuIndex(found);
    }
    // No account shown: nothing to print on. Said once, before Words would say it too.
    if (Label6->text().isEmpty()) {
        ShowMessage(lbl2->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return kind == ScreenPrintKind::Reprint ? ScreenPrintResult::AccountMismatch : ScreenPrintResult::NoAccount;
    }

    Combo1->setEditText(cheque.payee);
    if (cheque.date.isValid())
        dt->setDate(cheque.date);
    Text1->setText(cheque.amount);
    Text3->setPlainText(cheque.reference);
    if (cheque.chequeNumber)
        txtCno->setText(*cheque.chequeNumber);

    // Words has told the user why it refused the amount; a cheque with an
    // amount that no cheque can carry is not printed.
    if (!ComposeAmountInWords())
        return ScreenPrintResult::AmountRefused;
    RequestChequePrint();
    return m_printResult;
}

// ------------------------------------------------------------ print runs

ChequePrintRun::ChequePrintRun(ScreenPrintKind kind, bool addToReport) : m_kind(kind), m_addToReport(addToReport)
{
    setSwitches();
}

ChequePrintRun::~ChequePrintRun()
{
    end();
}

void ChequePrintRun::setSwitches()
{
    switch (m_kind) {
    case ScreenPrintKind::Reprint:
        ReprintFlag = -1;
        break;
    case ScreenPrintKind::Batch:
        BatchPrintingFlag = -1;
        AddToReportFlag = m_addToReport ? -1 : 0;
        break;
    case ScreenPrintKind::ChequeWithVoucher:
        BatchPrintingFlag = -1;
        AddToReportFlag = 0;
        break;
    }
}

ScreenPrintResult ChequePrintRun::print(const ScreenCheque &cheque)
{
    if (m_ended)
        return ScreenPrintResult::NotPrinted;
    return frmMain::instance()->PrintChequeThroughScreen(m_kind, cheque, m_addToReport);
}

void ChequePrintRun::end()
{
    if (m_ended)
        return;
    m_ended = true;
    switch (m_kind) {
    case ScreenPrintKind::Reprint:
        ReprintFlag = 0;
        ReprintBankName.clear();
        break;
    case ScreenPrintKind::Batch:
        BatchPrintingFlag = 0;
        AddToReportFlag = 0;
        break;
    case ScreenPrintKind::ChequeWithVoucher:
        BatchPrintingFlag = 0;
        ClosePreviewAfterPrint = 0;
        break;
    }
}
