/*
 * Shows one batch grid row in a modal editor. The constructor lays out eight labelled boxes in
 * twips, fills the account and payee lists, then copies the row's cells into the boxes. Return in
 * the amount, reference and customer boxes moves focus down the chain to the bank box. There
 * Return, like the Enter button, runs StoreEditedBatchRow, which writes the boxes back into m_row
 * and accepts; the caller then reads editedRow().
 */
#include "batch/frmAmount.h"

#include "base/session.h"
#include "storage/batches.h"
#include "widgets/combos.h"
#include "widgets/controls.h"
#include "widgets/datebox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace batch;

frmAmount::frmAmount(QWidget *owner, const GridRow &row, int places)
    : FormBase<QDialog>(QStringLiteral("frmAmount"), owner,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_row(row), m_places(places)
{
    // Padding lets the fixed column indexes below, and those in StoreEditedBatchRow, address any
    // cell of a shorter row.
    while (m_row.size() < ColumnCount)
        m_row << QString();
    setWindowTitle(QStringLiteral("Enter Amount"));
    setModal(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    // Each field adds 390 twips, a 315 box and a 75 gap. After the eight fields y is 120 + 8 × 390
    // = 3240, so the bar starts at 3300 and the window is 3915 twips high.
    int y = 120;
    auto field = [&](const char *labelName, const QString &label, QWidget *box) {
        auto *l = new QLabel(label, this);
        l->setObjectName(QLatin1String(labelName));
        placeTwips(l, 120, y, 1500, 315);
        placeTwips(box, 1680, y, 3000, 315);
        y += 390;
    };
    auto line = [this](const char *name, Qt::Alignment align = Qt::AlignLeft) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(align | Qt::AlignVCenter);
        return e;
    };
    m_accountBox = EditableCombo(this, "cmbAcc");
    field("Label1", QStringLiteral("Account"), m_accountBox);
    m_payeeBox = EditableCombo(this, "cmbComp");
    UseLongList(m_payeeBox); // every payee of the company
    field("Label2", QStringLiteral("Unit No"), m_payeeBox);
    m_numberBox = line("txtCno", Qt::AlignRight);
    field("Label3", QStringLiteral("Cheque#"), m_numberBox);
    m_dateBox = new DateBox(this);
    m_dateBox->setObjectName(QStringLiteral("dt"));
    m_dateBox->setDisplayFormat(GridDateFormat);
    m_dateBox->setCalendarPopup(true);
    m_dateBox->setDate(QDate::currentDate());
    field("Label4", QStringLiteral("Cheque Date"), m_dateBox);
    m_amountBox = line("txtAmt", Qt::AlignRight);
    m_amountBox->setText(QStringLiteral("0.00"));
    field("Label5", QStringLiteral("Amount"), m_amountBox);
    m_referenceBox = line("txtRef");
    field("Label6", QStringLiteral("Ref"), m_referenceBox);
    m_reference2Box = line("txtRef2");
    field("Label7", QStringLiteral("Customer"), m_reference2Box);
    m_bankBox = line("txtBank");
    field("Label8", QStringLiteral("Bank Name"), m_bankBox);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    placeTwips(m_bottomBar, 0, y + 60, 4800, 615);
    m_enterButton = BarButton(m_bottomBar, "Command1", QStringLiteral("&Enter"));
    placeTwips(m_enterButton, 3360, 150, 1200, 330);
    setFixedSize(px(4800), py(y + 675));
    // The dialog is centred on the owner's window; with no owner it keeps its default place.
    if (owner)
        move(owner->geometry().center() - rect().center());

    // Load: theme and captions (the batch screen has opened the database), then the lists.
    prepare(LoadStep::Theme | LoadStep::Language, m_bottomBar);
    addcomp();
    addAcc();

    // The row as it stands; a date cell that is no date leaves today.
    m_accountBox->setEditText(m_row[ColAccount]);
    m_payeeBox->setEditText(m_row[ColPayee]);
    if (const std::optional<QDate> d = ParseGridDate(m_row[ColDate]))
        m_dateBox->setDate(*d);
    m_amountBox->setText(m_row[ColAmount]);
    m_numberBox->setText(m_row[ColNumber]);
    m_referenceBox->setText(m_row[ColReference]);
    m_reference2Box->setText(m_row[ColCustomer]);
    m_bankBox->setText(m_row[ColCustomerBank]);

    new ComboTypeAheadFilter(m_accountBox);
    new ComboTypeAheadFilter(m_payeeBox);
    // These boxes are filtered for the Return chain in eventFilter. The number box is filtered for
    // its focus-out reformatting, and Return in it goes on to the base filter.
    for (QWidget *w : std::initializer_list<QWidget *>{m_amountBox, m_referenceBox, m_reference2Box, m_bankBox, m_numberBox})
        w->installEventFilter(this);
    connect(m_enterButton, &QPushButton::clicked, this, &frmAmount::StoreEditedBatchRow);
}

void frmAmount::addcomp()
{
    m_payeeBox->clear();
    AppendComboItems(m_payeeBox, CompanyPayeeNames(CurrentSession().companyKey, true).valueOr({})); // none offered when unread
}

void frmAmount::addAcc()
{
    m_accountBox->clear();
    m_accountBox->addItems(RecordedAccountTexts(CurrentSession().companyKey).valueOr({})); // none offered when unread
}

void frmAmount::StoreEditedBatchRow()
{
    m_row[ColAccount] = m_accountBox->currentText();
    m_row[ColPayee] = m_payeeBox->currentText();
    // The amount is stored through NormalizedAmountText with m_places, the places the caller
    // passed in.
    m_row[ColAmount] = NormalizedAmountText(m_amountBox->text(), m_places);
    // The grid's own date form: every reader of the grid takes dates in it.
    m_row[ColDate] = GridDateText(m_dateBox->date());
    m_row[ColNumber] = m_numberBox->text();
    m_row[ColReference] = m_referenceBox->text();
    m_row[ColCustomer] = m_reference2Box->text();
    m_row[ColCustomerBank] = m_bankBox->text();
    // accept() makes exec() return Accepted; the batch window's editRow writes the cells back only
    // then.
    accept();
}

bool frmAmount::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_amountBox)
                m_referenceBox->setFocus();
            else if (watched == m_referenceBox)
                m_reference2Box->setFocus();
            else if (watched == m_reference2Box)
                m_bankBox->setFocus();
            else if (watched == m_bankBox)
                StoreEditedBatchRow();
            else
                return FormBase<QDialog>::eventFilter(watched, e);
            // Return is consumed, so the dialog does not also treat it as pressing a default
            // button.
            return true;
        }
    }
    // The call is queued so the selection is made after the focus change has been handled; a
    // direct call could be undone by the click that gave the box focus.
    if (watched == m_amountBox && e->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(m_amountBox, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (watched == m_numberBox && e->type() == QEvent::FocusOut) {
        // SeriesCount reads the typed number as a whole value. Text that does not read as one
        // becomes 000000 rather than staying as typed.
        const std::optional<qint64> n = SeriesCount(m_numberBox->text());
        m_numberBox->setText(n ? ChequeNumberText(*n) : QStringLiteral("000000"));
    }
    // Focus events are observed here but never consumed, so the boxes still receive them.
    return FormBase<QDialog>::eventFilter(watched, e);
}
