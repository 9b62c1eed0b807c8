// The cheque screen's composing and bookkeeping handlers: Words, the payee
// box and its fitting, Save, the cheque number box, the amount status line,
// the date warnings and the clearing of the fields. The work itself is done
// by the window-free code in cheque/composition, cheque/payee and
// cheque/chequeentry; these handlers read the screen and write it back.
#include "cheque/frmMain.h"

#include "cheque/chequeentry.h"
#include "cheque/composition.h"
#include "cheque/frmFoil.h"
#include "cheque/payee.h"
#include "widgets/pixels.h"
#include "widgets/combos.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "storage/payees.h"
#include "widgets/messages.h"
#include "base/textwrap.h"
#include "widgets/fonts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs a function for the events of one field, beside the window's own filter.
class FieldEvents : public QObject
{
public:
    FieldEvents(QObject *field, std::function<bool(QEvent *)> handler)
        : QObject(field), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override { return m_handler(e); }

private:
    std::function<bool(QEvent *)> m_handler;
};

bool isEnter(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The user leaving a field for another of the screen: a drop-down or calendar
// of the field itself, or another window coming to the front, is no leaving.
bool leaves(QEvent *e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

cheque::MeasureText measureWith(const QFont &font, const QWidget *surface)
{
    return [font, surface](const QString &text) { return FontTextMeasurer(font, surface).textWidth(text); };
}

// A cheque number is written with ASCII digits only: no sign, point,
// exponent, "inf" or "nan", which a number parser would let through.
bool isChequeNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

double frmMain::twipsWide(const QWidget *w) const
{
    return PixelsToTwipsX(w->width(), this);
}

void frmMain::wireEntryFields()
{
    new ComboTypeAheadFilter(Combo1, [this] {
        if (DesignMode)
            return;
        if (!Combo1->currentText().isEmpty())
            dt->setFocus();
        else
            ShowMessage(lbl1->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    });
    new FieldEvents(Combo1, [this](QEvent *e) {
        if (leaves(e) && !DesignMode && !(Combo1->view() && Combo1->view()->isVisible()))
            Combo1_LostFocus();
        return false;
    });

    connect(Text1, &QLineEdit::textChanged, this, [this] {
        if (BalanceMode == QLatin1String("1"))
            getgross();
        else
            getgrossTotal();
    });
    new FieldEvents(Text1, [this](QEvent *e) {
        if (e->type() == QEvent::FocusIn && !DesignMode) {
            // After the box's own focus handling has placed the caret.
            // (A focus change may bring more than one FocusIn: the first one selects.)
            QTimer::singleShot(0, Text1, [this] {
                if (Text1->hasSelectedText())
                    return;
                const int start = Text1->cursorPosition();
                Text1->setSelection(start, Text1->text().size() - start);
            });
        } else if (isEnter(e) && !DesignMode) {
            // A refused amount keeps the focus here, to be typed again.
            if (ComposeAmountInWords())
                Command2->setFocus();
            return true;
        }
        return false;
    });

    // What the user types or pastes besides digits is refused, and said so;
    // the box then goes back to the last proposed number, as it also does
    // when emptied or given no number.
    connect(txtCno, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty() && !isChequeNumber(text))
            ShowMessage(QStringLiteral("The cheque number takes digits only."), QMessageBox::Ok, QString(),
                        QMessageBox::Warning, this);
    });
    connect(txtCno, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString proposed = QString::number(GCno);
        if (!isChequeNumber(text) && text != proposed)
            txtCno->setText(proposed);
    });
    new FieldEvents(txtCno, [this](QEvent *e) {
        if (leaves(e) && !DesignMode)
            cngChno();
        return false;
    });

    new FieldEvents(dt, [this](QEvent *e) {
        if (isEnter(e)) {
            Text1->setFocus();
            return true;
        }
        if (leaves(e) && !DesignMode)
            WarnUnusualChequeDate();
        return false;
    });
}

cheque::AmountOptions frmMain::amountOptions() const
{
    cheque::AmountOptions o;
    o.fraction = CurrencyFraction;
    o.symbol = CurrencySymbol;
    o.wordsLanguage = WordsLanguage;
    o.wordsMode = WordsMode;
    o.subunitName = SubunitName;
    o.capitals = CapsWordsFlag == 1;
    o.currencyName = dollar;
    o.block = block;
    if (frmFoil *foil = frmFoil::existing())
        o.russianCurrency = foil->cmbRuss->currentText();
    o.arabicCurrencyName = ArabicCurrencyName;
    o.arabicSubunitName = ArabicSubunitName;
    return o;
}

// ------------------------------------------------------------------ Words

std::optional<words::DecimalText> frmMain::acceptedAmount()
{
    const cheque::AmountCheck check = cheque::CheckChequeAmount(Text1->text(), amountOptions());
    if (check.ok())
        return check.value;
    ShowMessage(check.message, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    Text1->setFocus();
    return std::nullopt;
}

bool frmMain::ComposeAmountInWords()
{
    Text2->clear();
    Text6->clear();
    chFont();
    splitpayee();

    const std::optional<words::DecimalText> amount = acceptedAmount();
    if (!amount)
        return false;
    const cheque::ComposedAmount c = cheque::ComposeAmount(*amount, amountOptions(), measureWith(Text2->font(), this),
                                                           twipsWide(Text2));
    Text1->setText(c.figures);
    Text2->setText(c.firstLine);
    Text6->setPlainText(c.secondLine);
    SubunitName = c.subunitName;
    if (!c.converterError.isEmpty())
        ShowMessage(c.converterError, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    GetNewNo();
    if (DecimalPointMode)
        getPpos(Text1->text());
    setFormFont();
    return true;
}

void frmMain::getPpos(const QString &amount)
{
    const cheque::DecimalPointLayout l = cheque::AlignOnDecimalPoint(amount, measureWith(Text1->font(), this),
                                                                     twipsWide(Text1));
    Text1->setText(l.text);
    if (l.showBar) {
        lineSep->move(Text1->x() + TwipsToPixelsX(l.barOffset, this), lineSep->y());
        lineSep->show();
    } else {
        lineSep->hide();
    }
}

// ------------------------------------------------------------------ payee

void frmMain::adcmb()
{
    const QString typed = Combo1->currentText();
    QString error;
    const QStringList payees = ActivePayees(CurrentCompanyKey, &error);
    Combo1->clear();
    Combo1->addItems(payees);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(typed);
    if (!error.isEmpty())
        ShowMessage(QStringLiteral("The payee list could not be read: ") + error, QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
}

void frmMain::Combo1_LostFocus()
{
    // After Words split it over two lines, the payee is the two lines together.
    const QString payee = wholePayee();
    if (payee.isEmpty() || m_askingPayee)
        return;
    QString error;
    if (CompanyHasPayee(payee, CurrentCompanyKey, &error))
        return;
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("The payee list could not be read: ") + error, QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
        return;
    }
    m_askingPayee = true;
    const bool yes = AskYesNo(QStringLiteral("Do you want to save the Payee Name?"), QString(), this);
    m_askingPayee = false;
    if (yes)
        savePayee();
}

void frmMain::savePayee()
{
    QString error;
    if (!SavePayee(wholePayee(), CurrentCompanyKey, &error))
        ShowMessage(QStringLiteral("The payee could not be saved: ") + error, QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
}

QString frmMain::wholePayee() const
{
    return cheque::PayeeToFit(Combo1->currentText(), txtPay2->text(), m_lastPayeeFit);
}

void frmMain::splitpayee()
{
    if (Label6->text().isEmpty())
        ShowMessage(lbl2->text(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
    // Starts again from the whole payee, so a second Words keeps the continuation.
    const QString whole = cheque::PayeeToFit(Combo1->currentText(), txtPay2->text(), m_lastPayeeFit);
    txtPay2->clear();
    m_lastPayeeFit = {};
    if (TwoLinePayeeFlag != 1) {
        if (whole != Combo1->currentText())
            Combo1->setEditText(whole);
        return;
    }
    QFont f = FormFont;
    const QFont payeeFont = Combo1->font();
    f.setFamily(payeeFont.family());
    f.setBold(payeeFont.bold());
    f.setPointSizeF(payeeFont.pointSizeF());
    FormFont = f;
    m_lastPayeeFit = cheque::FitPayee(whole, true, measureWith(f, this), twipsWide(Combo1));
    Combo1->setEditText(m_lastPayeeFit.first);
    txtPay2->setText(m_lastPayeeFit.rest);
}

void frmMain::changeAlign()
{
    const cheque::MeasureText payee = measureWith(Combo1->font(), this);
    if (MovePayeeRightFlag == 1) {
        Combo1->setEditText(cheque::PadBefore(Combo1->currentText(), u' ', 600, twipsWide(Combo1), payee));
        if (!txtPay2->text().isEmpty())
            txtPay2->setText(cheque::PadBefore(txtPay2->text(), u' ', 100, twipsWide(txtPay2), payee));
    }
    if (WordsLanguage == QLatin1String("Arabic")) {
        const cheque::MeasureText words = measureWith(Text2->font(), this);
        if (!Text2->text().isEmpty())
            Text2->setText(cheque::PadBefore(Text2->text(), u'*', 400, twipsWide(Text2), words));
        if (!Text6->toPlainText().isEmpty())
            Text6->setPlainText(cheque::PadBefore(Text6->toPlainText(), u'*', 400, twipsWide(Text6), words));
    }
}

// ------------------------------------------------------------------- Save

void frmMain::RecordChequeEntry()
{
    cheque::ChequeEntry e;
    e.accountLabel = Label6->text();
    e.accountKey = layoutAccountKey() ? layoutAccountKey() : GetAccountKey(e.accountLabel);
    // The register keeps the whole payee, not only the line the box shows.
    e.payee = wholePayee();
    e.amountBox = Text1->text();
    e.chequeDate = dt->date();
    e.security = chSec->isChecked();
    e.reference = Text3->toPlainText();
    e.chequeNumber = txtCno->text();
    const cheque::SaveOutcome out = cheque::SavePreparedCheque(e, amountOptions(), CurrentCompanyKey, CurrentUserKey,
                                                               QDate::currentDate(), lbl2->text());
    if (Text1->text() != out.amountBox)
        Text1->setText(out.amountBox);
    ShowMessage(out.message, QMessageBox::Ok, QString(),
                out.failure ? QMessageBox::Critical : QMessageBox::NoIcon, this);
    if (!out.saved)
        return;
    Combo1->setEditText(QString());
    Text1->clear();
    Text2->clear();
    Text6->clear();
    dt->setDate(QDate::currentDate());
    chSec->setChecked(false);
}

// ---------------------------------------------------------- cheque number

void frmMain::GetNewNo()
{
    if (AddToReportFlag)
        return;
    GCno = LastIssuedChequeNo(MBankauto) + 1;
    txtCno->setText(cheque::FormatChequeNumber(GCno));
}

void frmMain::cngChno()
{
    const QString text = txtCno->text().trimmed();
    if (text.isEmpty())
        return; // no number to look for
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return; // no number the register could hold
    txtCno->setText(cheque::FormatChequeNumber(number));
    QString error;
    if (!ChequeNumberExists(MBankauto, number, &error)) {
        if (!error.isEmpty())
            ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    if (AskYesNo(QStringLiteral("The given Cheque Number already Exists.....\r\nContinue?"), QString(), this))
        RequestChequePrint();
    else
        GetNewNo();
}

// ------------------------------------------------------------ status line

void frmMain::showAmountStatus(bool runningBalance)
{
    QString error;
    const QString figure = cheque::AmountStatusFigure(runningBalance, MBankauto, dt->date(), Text1->text(),
                                                      CurrencySymbol, &error);
    if (!error.isEmpty())
        return; // a failed query leaves the last figure; the user is typing
    SetStatusText(cheque::AmountStatusText(dt->date(), figure));
}

void frmMain::getgrossTotal()
{
    showAmountStatus(false);
}

void frmMain::getgross()
{
    showAmountStatus(true);
}

// ------------------------------------------------------------ date warning

void frmMain::WarnUnusualChequeDate()
{
    for (const cheque::DateWarning &w : cheque::UnusualChequeDateWarnings(dt->date(), QDate::currentDate())) {
        ShowMessage(w.text, QMessageBox::Ok, w.title, w.information ? QMessageBox::Information : QMessageBox::NoIcon,
                    this);
        Text1->setFocus();
    }
}

// --------------------------------------------------------------- clearing

void frmMain::clr1()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text6->clear();
    Combo1->setEditText(QString());
    txtPay2->clear();
    m_lastPayeeFit = {};
    dt->setDate(QDate::currentDate());
    chSec->setChecked(false);
}

void frmMain::ren_Click()
{
    Combo1->setEditText(QString());
    Text1->clear();
    txtPay2->clear();
    m_lastPayeeFit = {};
    dt->setDate(QDate::currentDate());
    Text2->clear();
    Text6->clear();
    chSec->setChecked(false);
}
