#pragma once
// Font sizes of the designed fields: the small modal picker frmSize ("Select
// Font Size", 6 to 24) and upDate, which stores the chosen size at once in
// the account's layout row.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class frmMain;

class frmSize : public FormBase<QDialog>
{
    Q_OBJECT

public:
    explicit frmSize(QWidget *owner = nullptr);

private:
    void addSize();
    void Command1_Click();

    QLabel *m_caption = nullptr;      // Label1
    QComboBox *m_sizes = nullptr;     // cmbSize
    QPushButton *m_ok = nullptr;      // Command1
    QLabel *m_strip = nullptr;        // Label2
};

// Opener of the picker by name: a fresh window for every showing.
QWidget *OpenFontSizeWindow(QWidget *owner, FormShow how);

// The layout column whose size a field box sets ("fontamount" for Text1, ...);
// nothing for the boxes without one (Text6, aptxt, txtLogo).
std::optional<QString> FontSizeColumnOf(const QString &boxName);
// Shows frmSize modally over the screen and, when a size was chosen, stores it.
void AskAndStoreFontSize(frmMain &screen, const QString &column);
// Stores one size in the layout row of the screen's account (MBankauto); a
// failure is told in a message box and stores nothing.
void upDate(frmMain &screen, const QString &column, const QString &size);
