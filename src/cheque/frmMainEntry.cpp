// The cheque screen's composing and bookkeeping handlers: Words, the payee
// box and its fitting, Save, the cheque number box, the amount status line,
// the date warnings and the clearing of the fields. The work itself is done
// by the window-free code in cheque/composition, cheque/payee and
// cheque/chequeentry; these handlers read the screen and write it back.
#include "cheque/frmMain.h"
#include "cheque/entryformats.h"

#include "cheque/chequeentry.h"
#include "cheque/composition.h"
#include "cheque/frmFoil.h"
#include "cheque/payee.h"
#include "cheque/storedprint.h"
#include "widgets/pixels.h"
#include "widgets/combos.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "storage/layouts.h"
#include "storage/payees.h"
#include "widgets/messages.h"
#include "widgets/pictures.h"
#include "base/textwrap.h"
#include "widgets/fonts.h"
#include "base/session.h"

#include <limits>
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
#include <QScopeGuard>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <algorithm>
#include <memory>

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

// The width a one-line box shows its text in, in pixels: inside its frame
// and text margins, less the line edit's own 2-pixel margin each side, the
// caret and the font's overhangs. A text any wider scrolls, and the box
// hides its start.
int shownTextWidth(const QLineEdit *box)
{
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.rect = box->contentsRect();
    frame.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box) : 0;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box)
                               .marginsRemoved(box->textMargins());
    const QFontMetrics metrics(box->font());
    const int overhangs = 2 * std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    constexpr int lineEditMargins = 2 * 2, caret = 1, rounding = 1;
    return std::max(0, contents.width() - lineEditMargins - caret - rounding - overhangs);
}

} // namespace

double frmMain::twipsWide(const QWidget *w) const
{
    return PixelsToTwipsX(w->width(), this);
}

void frmMain::wireEntryFields()
{
    // The payee list is sorted case-blind (adcmb), so type-ahead halves it.
    new ComboTypeAheadFilter(
        m_payeeBox,
        [this] {
            if (DesignMode)
                return;
            if (!m_payeeBox->currentText().isEmpty())
                m_dateBox->setFocus();
            else
                ShowMessage(m_noPayeeText->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        },
        ComboOrder::SortedCaseBlind);
    new FieldEvents(m_payeeBox, [this](QEvent *e) {
        if (leaves(e) && !DesignMode && !(m_payeeBox->view() && m_payeeBox->view()->isVisible()))
            Combo1_LostFocus();
        return false;
    });

    connect(m_amountBox, &QLineEdit::textChanged, this, [this] {
        if (m_options.runningBalance)
            getgross();
        else
            getgrossTotal();
    });
    new FieldEvents(m_amountBox, [this](QEvent *e) {
        if (e->type() == QEvent::FocusIn && !DesignMode) {
            // After the box's own focus handling has placed the caret.
            // (A focus change may bring more than one FocusIn: the first one selects.)
            QTimer::singleShot(0, m_amountBox, [this] {
                if (m_amountBox->hasSelectedText())
                    return;
                const int start = m_amountBox->cursorPosition();
                m_amountBox->setSelection(start, m_amountBox->text().size() - start);
            });
        } else if (isEnter(e) && !DesignMode) {
            // A refused amount keeps the focus here, to be typed again.
            if (ComposeAmountInWords())
                m_printButton->setFocus();
            return true;
        }
        return false;
    });

    // What the user types or pastes besides digits is refused, and said so,
    // and the box goes back to what it held; an emptied box stays empty for
    // the next number to be typed. A text set that is no number shows the
    // proposed number instead. Leaving the box in design mode pads a shorter
    // number to six digits.
    auto kept = std::make_shared<QString>(m_chequeNumberBox->text());
    connect(m_chequeNumberBox, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty() && !entry::IsChequeDigits(text))
            ShowMessage(QStringLiteral("The cheque number takes digits only."), QMessageBox::Ok, QString(),
                        QMessageBox::Warning, this);
    });
    connect(m_chequeNumberBox, &QLineEdit::textChanged, this, [this, kept](const QString &text) {
        if (text.isEmpty() || entry::IsChequeDigits(text))
            *kept = text;
        else
            m_chequeNumberBox->setText(m_chequeNumberBox->isModified() ? *kept : QString::number(GCno));
    });
    new FieldEvents(m_chequeNumberBox, [this](QEvent *e) {
        if (leaves(e) && DesignMode) {
            const QString text = m_chequeNumberBox->text();
            if (entry::IsChequeDigits(text) && text.size() < 6)
                m_chequeNumberBox->setText(text.rightJustified(6, u'0'));
        } else if (leaves(e)) {
            cngChno();
        }
        return false;
    });

    // Enter in the reference moves on to the payee (the reference keeps its new line).
    new FieldEvents(m_referenceBox, [this](QEvent *e) {
        if (isEnter(e) && !DesignMode)
            m_payeeBox->setFocus();
        return false;
    });

    new FieldEvents(m_dateBox, [this](QEvent *e) {
        if (isEnter(e)) {
            m_amountBox->setFocus();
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
    o.fraction = m_options.fraction;
    o.symbol = m_options.symbol;
    o.wordsLanguage = WordsLanguage;
    o.wordsMode = m_options.wordsMode;
    o.subunitName = m_options.subunitName;
    o.capitals = m_options.capitals;
    o.currencyName = m_options.currencyName;
    o.block = m_options.block;
    if (frmFoil *foil = frmFoil::existing())
        o.russianCurrency = foil->russianCurrency();
    o.arabicCurrencyName = m_options.arabicCurrencyName;
    o.arabicSubunitName = m_options.arabicSubunitName;
    return o;
}

// ------------------------------------------------------------------ Words

std::optional<words::DecimalText> frmMain::acceptedAmount()
{
    const cheque::AmountCheck check = cheque::CheckChequeAmount(m_amountBox->text(), amountOptions());
    if (check.ok())
        return check.value;
    ShowMessage(check.message, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    m_amountBox->setFocus();
    return std::nullopt;
}

bool frmMain::ComposeAmountInWords()
{
    m_wordsLine1->clear();
    m_wordsLine2->clear();
    m_wordsComposedFor.clear();
    chFont();
    splitpayee();

    const std::optional<words::DecimalText> amount = acceptedAmount();
    if (!amount)
        return false;
    // Wrapped to the width the first line shows, so the box shows whole the
    // line that prints whole in the wider printed field.
    const cheque::ComposedAmount c = composeAmount(*amount);
    showAmountFigures(c.figures);
    m_wordsLine1->setText(c.firstLine);
    m_wordsLine2->setPlainText(c.secondLine);
    m_wordsComposedFor = cheque::AmountFigures(*amount, amountOptions());
    afterWords(c);
    return true;
}

// The words and figures of `amount`, the first line wrapped to the width
// the words box shows.
cheque::ComposedAmount frmMain::composeAmount(const words::DecimalText &amount) const
{
    return cheque::ComposeAmount(amount, amountOptions(), measureWith(m_wordsLine1->font(), this),
                                 PixelsToTwipsX(shownTextWidth(m_wordsLine1), this));
}

// What Words leaves behind besides the texts: the subunit name it settled
// on, the converter's complaint said, the next number, the form font.
void frmMain::afterWords(const cheque::ComposedAmount &c)
{
    m_options.subunitName = c.subunitName;
    if (!c.converterError.isEmpty())
        ShowMessage(c.converterError, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    GetNewNo();
    setFormFont();
}

// The composed figures in the amount box, spaced on the decimal-point bar
// when the account prints one.
void frmMain::showAmountFigures(const QString &figures)
{
    m_amountBox->setText(figures);
    if (m_options.decimalPoint)
        getPpos(m_amountBox->text());
}

cheque::DecimalPointLayout frmMain::decimalPointLayout(const QString &figures) const
{
    return cheque::AlignOnDecimalPoint(figures, measureWith(m_amountBox->font(), this), twipsWide(m_amountBox));
}

void frmMain::getPpos(const QString &amount)
{
    const cheque::DecimalPointLayout l = decimalPointLayout(amount);
    m_amountBox->setText(l.text);
    if (l.showBar) {
        m_decimalBar->move(m_amountBox->x() + TwipsToPixelsX(l.barOffset, this), m_decimalBar->y());
        m_decimalBar->show();
    } else {
        m_decimalBar->hide();
    }
}

// ------------------------------------------------------------------ payee

void frmMain::adcmb()
{
    const QString typed = m_payeeBox->currentText();
    const Result<QStringList> read = ActivePayees(CurrentSession().companyKey);
    const QStringList payees = read.valueOr({});
    if (auto *list = qobject_cast<QStringListModel *>(m_payeeBox->model())) {
        list->setStringList(payees); // in one step, not row by row
    } else {
        m_payeeBox->clear();
        m_payeeBox->addItems(payees);
    }
    m_payeeBox->setCurrentIndex(-1);
    m_payeeBox->setEditText(typed);
    if (!read.ok())
        ShowMessage(QStringLiteral("The payee list could not be read: ") + read.error(), QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
}

void frmMain::Combo1_LostFocus()
{
    // After Words split it over two lines, the payee is the two lines together.
    const QString payee = wholePayee();
    if (payee.isEmpty() || m_askingPayee)
        return;
    const Result<bool> known = CompanyHasPayee(payee, CurrentSession().companyKey);
    if (!known.ok()) {
        ShowMessage(QStringLiteral("The payee list could not be read: ") + known.error(), QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
        return;
    }
    if (known.value())
        return;
    m_askingPayee = true;
    const bool yes = AskYesNo(QStringLiteral("Do you want to save the Payee Name?"), QString(), this);
    m_askingPayee = false;
    if (yes)
        savePayee();
}

void frmMain::savePayee()
{
    if (const Result<void> saved = SavePayee(wholePayee(), CurrentSession().companyKey); !saved.ok())
        ShowMessage(QStringLiteral("The payee could not be saved: ") + saved.error(), QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
}

QString frmMain::wholePayee() const
{
    return cheque::PayeeToFit(m_payeeBox->currentText(), m_payeeLine2->text(), m_lastPayeeFit);
}

void frmMain::splitpayee()
{
    if (m_accountLabel->text().isEmpty())
        ShowMessage(m_noAccountText->text(), QMessageBox::Ok, QString(), QMessageBox::Information, this);
    // Starts again from the whole payee, so a second Words keeps the continuation.
    const QString whole = cheque::PayeeToFit(m_payeeBox->currentText(), m_payeeLine2->text(), m_lastPayeeFit);
    m_payeeLine2->clear();
    m_lastPayeeFit = {};
    if (!m_options.twoLinePayee) {
        if (whole != m_payeeBox->currentText())
            m_payeeBox->setEditText(whole);
        return;
    }
    m_lastPayeeFit = cheque::FitPayee(whole, true, measureWith(payeeFormFont(), this), twipsWide(m_payeeBox));
    m_payeeBox->setEditText(m_lastPayeeFit.first);
    m_payeeLine2->setText(m_lastPayeeFit.rest);
}

// The form font with the payee box's family, weight and size: the payee is
// measured in it when it is split over two lines.
QFont frmMain::payeeFormFont()
{
    QFont f = FormFont;
    const QFont payeeFont = m_payeeBox->font();
    f.setFamily(payeeFont.family());
    f.setBold(payeeFont.bold());
    f.setPointSizeF(payeeFont.pointSizeF());
    FormFont = f;
    return f;
}

// The payee (and Arabic words) filled out to the printed width.
void frmMain::alignForPrint(QString *payee, QString *payeeLine2, QString *wordsLine1, QString *wordsLine2) const
{
    if (frmFoil::existing() && frmFoil::existing()->movePayeeRight()) {
        const cheque::MeasureText measure = measureWith(m_payeeBox->font(), this);
        *payee = cheque::PadBefore(*payee, u' ', 600, twipsWide(m_payeeBox), measure);
        if (!payeeLine2->isEmpty())
            *payeeLine2 = cheque::PadBefore(*payeeLine2, u' ', 100, twipsWide(m_payeeLine2), measure);
    }
    if (WordsLanguage == QLatin1String("Arabic")) {
        const cheque::MeasureText words = measureWith(m_wordsLine1->font(), this);
        if (!wordsLine1->isEmpty())
            *wordsLine1 = cheque::PadBefore(*wordsLine1, u'*', 400, twipsWide(m_wordsLine1), words);
        if (!wordsLine2->isEmpty())
            *wordsLine2 = cheque::PadBefore(*wordsLine2, u'*', 400, twipsWide(m_wordsLine2), words);
    }
}

void frmMain::changeAlign()
{
    QString payee = m_payeeBox->currentText();
    QString payeeLine2 = m_payeeLine2->text();
    QString wordsLine1 = m_wordsLine1->text();
    QString wordsLine2 = m_wordsLine2->toPlainText();
    alignForPrint(&payee, &payeeLine2, &wordsLine1, &wordsLine2);
    if (payee != m_payeeBox->currentText())
        m_payeeBox->setEditText(payee);
    if (payeeLine2 != m_payeeLine2->text())
        m_payeeLine2->setText(payeeLine2);
    if (wordsLine1 != m_wordsLine1->text())
        m_wordsLine1->setText(wordsLine1);
    if (wordsLine2 != m_wordsLine2->toPlainText())
        m_wordsLine2->setPlainText(wordsLine2);
}

// ------------------------------------------------------------------- Save

void frmMain::RecordChequeEntry()
{
    cheque::ChequeEntry e;
    e.accountLabel = m_accountLabel->text();
    // A label that cannot be looked up gives key 0, as one no account has.
    e.accountKey = layoutAccountKey() ? layoutAccountKey() : GetAccountKey(e.accountLabel).valueOr(0);
    // The register keeps the whole payee, not only the line the box shows.
    e.payee = wholePayee();
    e.amountBox = m_amountBox->text();
    e.chequeDate = m_dateBox->date();
    e.security = m_securityBox->isChecked();
    e.reference = m_referenceBox->toPlainText();
    e.chequeNumber = m_chequeNumberBox->text();
    m_saving = true;
    const auto saved = qScopeGuard([this] { m_saving = false; });
    const cheque::SaveOutcome out =
        cheque::SavePreparedCheque(e, amountOptions(), CurrentSession().companyKey, CurrentSession().userKey,
                                   QDate::currentDate(), m_noAccountText->text());
    if (m_amountBox->text() != out.amountBox)
        m_amountBox->setText(out.amountBox);
    if (out.numberHeld) {
        // The entries stay; the box offers the next free number for the next Save.
        const Result<qint64> next = NextChequeNumber(MBankauto);
        QString text = out.message;
        if (next.ok()) {
            GCno = next.value();
            m_chequeNumberBox->setText(cheque::FormatChequeNumber(GCno));
            text += QStringLiteral("\nThe next free number, %1, is proposed: press Save again to save the cheque "
                                   "under it.")
                        .arg(m_chequeNumberBox->text());
        } else {
            text += QLatin1Char('\n') + next.error();
        }
        ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    ShowMessage(out.message, QMessageBox::Ok, QString(), out.failure ? QMessageBox::Critical : QMessageBox::NoIcon, this);
    if (!out.saved)
        return;
    m_payeeBox->setEditText(QString());
    m_amountBox->clear();
    m_wordsLine1->clear();
    m_wordsLine2->clear();
    showToday();
    m_securityBox->setChecked(false);
    // The number just saved is used: the box offers the next free one.
    GetNewNo();
}

// ---------------------------------------------------------- cheque number

void frmMain::GetNewNo()
{
    const Result<qint64> next = NextChequeNumber(MBankauto);
    if (!next.ok()) {
        // A number proposed from a failed lookup would start again at 000001;
        // past the last number there is none to propose.
        ShowMessage(next.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    GCno = next.value();
    m_chequeNumberBox->setText(cheque::FormatChequeNumber(GCno));
}

void frmMain::cngChno()
{
    const QString text = m_chequeNumberBox->text().trimmed();
    if (text.isEmpty())
        return; // no number to look for
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return; // no number the register could hold
    m_chequeNumberBox->setText(cheque::FormatChequeNumber(number));
    // Only an issued cheque holds a number: another bank's cheque received on
    // the account under the same number does not.
    const Result<std::optional<HeldNumber>> held = IssuedChequeHolding(MBankauto, number);
    if (!held.ok())
        ShowMessage(held.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
    if (!held.ok() || !held.value())
        return;
    // The register gives a number of the account out once: a print under it
    // would be refused, so the holder is named and the next free number put
    // in its place.
    GetNewNo();
    if (m_chequeNumberBox->text() == cheque::FormatChequeNumber(number))
        return; // the next number could not be read, and that was said
    ShowMessage(QStringLiteral("The given Cheque Number already Exists: %1.\r\nThe next free number %2 is proposed.")
                    .arg(DescribeHeldNumber(*held.value(), number), m_chequeNumberBox->text()),
                QMessageBox::Ok, QString(), QMessageBox::Warning, this);
}

// ------------------------------------------------------------ status line

void frmMain::showAmountStatus(bool runningBalance)
{
    QString error;
    const QString figure = cheque::AmountStatusFigure(runningBalance, MBankauto, m_dateBox->date(), m_amountBox->text(),
                                                      m_options.symbol, &error);
    if (!error.isEmpty())
        return; // a failed query leaves the last figure; the user is typing
    SetStatusText(cheque::AmountStatusText(m_dateBox->date(), figure));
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
    for (const cheque::DateWarning &w : cheque::UnusualChequeDateWarnings(m_dateBox->date(), QDate::currentDate())) {
        ShowMessage(w.text, QMessageBox::Ok, w.title, w.information ? QMessageBox::Information : QMessageBox::NoIcon,
                    this);
        m_amountBox->setFocus();
    }
}

// --------------------------------------------------------------- clearing

// Today in the date box; a box that shows it already is left alone (setting
// the same date again repaints it).
void frmMain::showToday()
{
    const QDate today = QDate::currentDate();
    if (m_dateBox->date() != today)
        m_dateBox->setDate(today);
}

void frmMain::clr1()
{
    m_amountBox->clear();
    m_wordsLine1->clear();
    // A several-line box repaints when cleared even when empty, and every
    // cheque printed through the screen ends here.
    for (QPlainTextEdit *box : {m_referenceBox, m_wordsLine2})
        if (!box->document()->isEmpty())
            box->clear();
    m_wordsComposedFor.clear();
    m_payeeBox->setEditText(QString());
    m_payeeLine2->clear();
    m_lastPayeeFit = {};
    showToday();
    m_securityBox->setChecked(false);
}

void frmMain::clearForNewCheque()
{
    m_payeeBox->setEditText(QString());
    m_amountBox->clear();
    m_payeeLine2->clear();
    m_lastPayeeFit = {};
    showToday();
    m_wordsLine1->clear();
    m_wordsLine2->clear();
    m_wordsComposedFor.clear();
    m_securityBox->setChecked(false);
}
