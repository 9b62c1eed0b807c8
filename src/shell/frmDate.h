#pragma once
// The dialog "Change Date Format": the format the cheque date is printed in,
// stored as the default (Settings/dFormat) and as the date format (orient) of
// the account shown on the cheque screen.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

class frmDate : public FormBase<QDialog>
{
    Q_OBJECT
public:
    // The account is the one the cheque screen shows (its MBankauto, read
    // from the owner when it is the cheque screen, else from the window
    // "frmMain"), unless the opener names it.
    explicit frmDate(QWidget *owner = nullptr, std::optional<qint32> accountKey = std::nullopt);

public slots:
    void change(); // Command1

protected:
    void Form_Activate() override;

private:
    qint32 accountKey() const;

    std::optional<qint32> m_accountKey;
    QComboBox *Combo1 = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *lbl1 = nullptr;
    QWidget *Picture1 = nullptr;
};

// Opener for the window list: a fresh dialog each time.
QWidget *OpenDateFormatWindow(QWidget *owner, FormShow how);
