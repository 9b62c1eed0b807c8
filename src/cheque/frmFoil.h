#pragma once
// The header bar docked above the cheque screen: the account's title, the
// totals line, the language of the amount in words (with the Russian
// currency word) and, hidden, the move-payee-right box and the copies per
// print of the account.
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class frmFoil : public QWidget
{
    Q_OBJECT

public:
    explicit frmFoil(QWidget *owner = nullptr);
    ~frmFoil() override;

    // The one header bar: created and loaded on first use.
    static frmFoil *instance(QWidget *owner = nullptr);
    static frmFoil *existing();

    QLabel *Label1 = nullptr;   // title strip
    QLabel *Label3 = nullptr;   // the title again, in white
    QLabel *Label4 = nullptr;   // separator
    QLabel *lblTot = nullptr;   // totals line
    QLabel *Label7 = nullptr;   // "Amount Lang"
    QComboBox *cmbALang = nullptr;
    QComboBox *cmbRuss = nullptr;
    QLabel *Image1 = nullptr;   // emblem
    QCheckBox *chkArab = nullptr;
    QLineEdit *txtNo = nullptr; // copies per print

    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void cmbALang_Change();
    void ChooseAmountLanguage();
    void cmbRuss_Click();
    void chkArab_Click();
    void SavePrintCopyCount();

    // The account's copies per print, and whether the payee moves right
    // before printing: the header bar's choices the cheque screen prints by.
    int copiesPerPrint() const { return m_copies; }
    void setCopiesPerPrint(int copies) { m_copies = copies; }
    bool movePayeeRight() const { return m_movePayeeRight; }

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    int px(double twips) const;
    void popupMenu(const QPoint &globalPos);
    static QPointer<frmFoil> s_instance;
    int m_copies = 1;
    bool m_movePayeeRight = false;
};
