#pragma once
// What the issued-cheque dialog (frmAdj) and the received-cheque dialog
// (frmRecieve) share: the same fields at the same places, the hidden label
// Label4 that holds the key of the row being edited (empty for a new entry),
// the lists copied from the register's choices, the cheque number box's
// format, the reload of the edited row whenever the dialog becomes active,
// and the opener that keeps one dialog for the whole program.
#include "storage/cheques.h"
#include "widgets/forms.h"
#include "widgets/window.h"
#include "words/decimaltext.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ChequeEntryDialog : public FormBase<QDialog>
{
    Q_OBJECT
public:
    // Key of the row being edited (Label4); nothing for a new entry.
    std::optional<qint64> editedKey() const;
    // Shows the edited row once its key is in Label4, before the dialog is
    // shown; its first activation then shows it again only if it was left
    // meanwhile.
    Q_INVOKABLE void loadEditedRow();

protected:
    struct Captions
    {
        QString account, payee, reference2;
    };
    ChequeEntryDialog(const QString &name, const QString &caption, const Captions &captions, int widthTwips,
                      int heightTwips);

    // Fill the payee list (Combo1) and the account list (Combo2).
    void adcmb1();
    void adcmb2();
    // The edited row's fields both dialogs show alike (date, payee, number,
    // references, status); nothing when there is no edited row. The row is
    // kept as read (loadedRow), for the write back to compare with.
    std::optional<StoredEntry> showEditedRow();
    // Called once the dialog shows the whole edited row: what it shows now
    // is "nothing typed" from here on.
    void rememberShown();
    const std::optional<StoredEntry> &loadedRow() const { return m_loaded; }
    // The fields the user changed since the row was shown, by their
    // captions ("amount", "reference"); empty when nothing was typed.
    virtual QStringList changedFields() const;
    // The edited row as Save writes it back: what the user changed, and for
    // every other field the value stored (never the one merely shown: a
    // rounded amount, a security cheque's 01-01-2000).
    RegisterEntry editedEntry(qint32 accountKey) const;
    bool amountChanged() const;
    // Writes the edited row back through `update` (the issued or received
    // write); a refusal or failure is told and the dialog keeps what was
    // typed. True when written.
    bool writeBack(Result<EntryUpdate> (*update)(qint64, const StoredEntry &, const RegisterEntry &),
                   const RegisterEntry &entry);
    // Cheque number "0", amount empty.
    void clr();
    virtual void getData() = 0;
    virtual void save() = 0;
    // The amount box was left.
    virtual void amountLeft() = 0;
    // The account box was left with a text that is no account of the company.
    virtual void unknownAccountLeft() = 0;

    void Form_Activate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

    // The refusal of Save without an account or a numeric amount.
    static QString invalidDetailsText();
    // Save's test of the account and the amount: without an account or a
    // numeric amount it tells invalidDetailsText(), for an account text that
    // is none of the company's what leaving the box tells, for an amount the register
    // may not record (negative, zero, too large at `places` decimals) why not,
    // for an account that cannot be looked up that nothing was saved, and
    // gives nothing. Else the amount as typed and the account's key, never 0.
    struct CheckedDetails
    {
        words::DecimalText amount;
        qint32 accountKey = 0;
    };
    std::optional<CheckedDetails> checkedDetails(int places);
    // The tab order: the fields from the account box down to the status
    // box, then the given controls in turn. The account box has the focus.
    void chainTabOrder(const QList<QWidget *> &after);
    // Shows a message over this dialog (OK only), or asks Yes/No (true on
    // Yes). Coming back from either is no new activation: an edit keeps
    // what was typed.
    void tell(const QString &text);
    bool ask(const QString &question);
    // Closes the dialog; the next opening loads it afresh.
    void unload();

    QLabel *caption(int index) const { return m_captions.value(index); }

    QComboBox *m_accountBox = nullptr;      // Combo2
    QDateEdit *m_dateBox = nullptr;         // dts
    QComboBox *m_payeeBox = nullptr;        // Combo1
    QLineEdit *m_numberBox = nullptr;       // txtCno
    QPlainTextEdit *m_referenceBox = nullptr; // txtRef
    QLineEdit *m_amountBox = nullptr;       // Text1
    QComboBox *m_statusBox = nullptr;       // cmbStatus
    QLineEdit *m_reference2Box = nullptr;   // txtRef2
    QLabel *m_lastAdded = nullptr;          // Label3
    QLabel *m_rowKey = nullptr;             // Label4
    QWidget *m_bottomBar = nullptr;         // Picture1
    QPushButton *m_saveButton = nullptr;    // Command1
    QPushButton *m_closeButton = nullptr;   // Command2

private:
    // The edited row's fields as the dialog showed them after its load.
    struct ShownFields
    {
        QString account, payee, number, reference, amount, status, reference2;
        QDate date;
    };
    ShownFields shownNow() const;
    std::optional<StoredEntry> m_loaded;
    ShownFields m_shown;

    QList<QLabel *> m_captions;             // Label1(0..7)
    bool m_checkingAccount = false;
    bool m_backFromMessage = false;  // the last deactivation was for one of the program's messages
    bool m_loadedUnshown = false;    // loadEditedRow read the row, no activation since
};

// Shows the one dialog as the opener was asked: Hidden only loads it; the
// owner, when given, becomes the dialog's owner; Modal runs it.
QWidget *PresentEntryDialog(QDialog *dialog, QWidget *owner, FormShow how);

// A button of the dialogs' bottom bar.
QPushButton *MakeBarButton(QWidget *bar, const char *name, const QString &caption);
