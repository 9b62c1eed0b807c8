#pragma once
// The header bar docked above the cheque screen: the account's title, the
// totals line, the language of the amount in words (with the Russian
// currency word) and, hidden, the move-payee-right box and the copies per
// print of the account.
#include "widgets/window.h"

#include <QColor>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class frmFoil : public FormBase<QWidget>, public SingleInstance<frmFoil>
{
    Q_OBJECT

public:
    explicit frmFoil(QWidget *owner = nullptr);
    ~frmFoil() override;

    // The one header bar: created and loaded on first use.
    static frmFoil *instance(QWidget *owner = nullptr);

    // Shows the account's title on a strip of the given colour and takes the
    // copies per print stored for that title.
    void showAccount(const QString &title, const QColor &stripColour);
    // The totals line under the title.
    void setTotals(const QString &text);
    // The currency word chosen for amounts in Russian words.
    QString russianCurrency() const;

    // The account's copies per print, and whether the payee moves right
    // before printing: the header bar's choices the cheque screen prints by.
    int copiesPerPrint() const { return m_copies; }
    bool movePayeeRight() const { return m_movePayeeRight; }

protected:
    void Form_Activate() override;
    void Form_Resize() override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend struct HeaderBarProbe; // tests look inside through it

    void load();
    void showLanguageChoices();
    void chooseAmountLanguage();
    void chooseRussianCurrency();
    void saveMovePayeeRight();
    void savePrintCopyCount();
    void popupMenu(const QPoint &globalPos);

    QLabel *m_titleStrip = nullptr;         // Label1
    QLabel *m_titleText = nullptr;          // Label3: the title again, in white
    QLabel *m_separator = nullptr;          // Label4
    QLabel *m_totals = nullptr;             // lblTot
    QLabel *m_languageCaption = nullptr;    // Label7
    QComboBox *m_languageBox = nullptr;     // cmbALang
    QComboBox *m_russianCurrencyBox = nullptr; // cmbRuss
    QLabel *m_emblem = nullptr;             // Image1
    QCheckBox *m_movePayeeRightBox = nullptr;  // chkArab
    QLineEdit *m_copiesBox = nullptr;       // txtNo
    int m_copies = 1;
    bool m_movePayeeRight = false;
};
