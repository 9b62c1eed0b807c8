#pragma once
// The payee list "Party Name List": the company's own payees and those shared
// by all companies. From it the user finds, adds, changes and deletes payees
// and opens the import from a spreadsheet. It refills itself whenever it
// becomes active, and its closing refills the cheque screen's payee box.
#include "storage/cheques.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QWidget>

class FlexGrid;
class QComboBox;
class QLabel;
class QPushButton;
class QStringListModel;

class frmPartyLst : public FormBase<QWidget>, public SingleInstance<frmPartyLst>
{
    Q_OBJECT
public:
    // The one list, created and loaded on first use with the owner given then.
    static frmPartyLst *instance(QWidget *owner = nullptr);

public slots:
    void setfg(); // the empty grid with its headings and widths
    void addFG(); // the grid and the find box filled from the database

protected:
    void Form_Activate() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmPartyLst(QWidget *owner);
    void find();           // Command6, and Enter in the find box
    void editSelected();   // Command2, and a double click on the grid
    void addNew();         // Command3
    void deleteSelected(); // Command5
    void openImport();     // Command4
    int selectedRow() const; // grid row of the selection (heading row counted); 0 = none
    void restoreSelection();
    void watchOwnedWindow(QWidget *window);
    void reportFailure(const QString &error);

    QComboBox *m_findBox = nullptr;        // cmbComp
    QStringListModel *m_findNames = nullptr;
    QPushButton *m_findButton = nullptr;   // Command6
    FlexGrid *m_grid = nullptr;            // FG
    QWidget *m_bottomBar = nullptr;        // Picture1
    QPushButton *m_importButton = nullptr; // Command4
    QPushButton *m_deleteButton = nullptr; // Command5
    QPushButton *m_addButton = nullptr;    // Command3
    QPushButton *m_editButton = nullptr;   // Command2
    QPushButton *m_closeButton = nullptr;  // Command1
    QLabel *m_headings = nullptr;          // lbl1: the grid's format string
    QLabel *m_deleteQuestion = nullptr;    // lbl2
    QLabel *m_failedText = nullptr;        // lbl3
    QString m_lastFailure; // shown once, not again at every activation
    // Where the database stood at the last fill: an activation refills the
    // list only when something was written since (the editor, the import).
    RegisterState m_filledAt;
    bool m_filled = false;
};

// Opener for the window list.
QWidget *OpenPayeeList(QWidget *owner, FormShow how);
