#pragma once
// The window "Batch Printing": a grid of cheques made for the payees of a
// batch list or as a dated series for one payee, numbered from the account
// shown on the cheque screen; printed one by one through the cheque screen
// on a timer, recorded in the register without printing (Add to PDC), or
// saved as received cheques under a receipt voucher, which it also finds,
// steps through, deletes and prints.
#include "batch/batchwindow.h"
#include "storage/batches.h"

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
struct BatchRecordHeader;
struct BatchChequeRow;

class frmBPrint : public BatchWindow, public SingleInstance<frmBPrint>
{
    Q_OBJECT
public:
    // The one window, created and loaded on first use.
    static frmBPrint *instance(QWidget *owner = nullptr);
    ~frmBPrint() override;
    // Shows the worksheet import panel inside the window (the menu item
    // named for importing opens the window so).
    Q_INVOKABLE void showWorksheetImport();

protected:
    void Form_Activate() override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend struct BatchScreenProbe; // tests read the grid and the run through it
    explicit frmBPrint(QWidget *owner);
    // The grid and its procedures.
    void setfg();
    void SetData(qint64 firstNumber);
    void SetData1(qint64 firstNumber);
    void setDate();
    void AddBatch();
    void addcomp();
    bool checkValid();
    void getSerial();
    void getRVNo();
    void getVData(qint64 voucherNumber);
    void addBldg();

    QList<batch::GridRow> gridRows() const override;

    void buildControls();
    void Form_Load();
    void modeRefill();
    void applyPreset(const QString &text);
    int places() const;

    // Grid rows.
    batch::GridRow gridRow(int row) const;
    void setGridRow(int row, const batch::GridRow &cells);
    void setGridRows(const QList<batch::GridRow> &rows);
    int selectedRow() const;

    // Buttons.
    void setDataClicked();
    void clearData();
    void startPrinting();
    void addToPdc();
    void saveReceived();
    void addNew();
    void findVoucher();
    void previousVoucher();
    void nextVoucher();
    void deleteVoucher();
    void printReceiptVoucher();
    void addRow();
    void deleteRow(bool askRenumber);

    // Worksheet and clipboard import (frmBPrintImport.cpp).
    void openWorkbook();   // Command8
    void importSheet();    // Command7
    void pasteRows();      // Command9
    void showImportedRows(const QList<batch::GridRow> &rows);
    void editRow();

    // The timed run.
    void runFinished(bool stopped);
    void showProgress(int printed, int left);
    void setRunControls(bool running);
    // True (after saying so) while a run prints: the grid is not rebuilt under it.
    bool refusedWhilePrinting();

    // Checks before the grid is printed or recorded; false after saying why.
    bool rowsAcceptable(const QString &invalidText);
    BatchRecordHeader recordHeader() const;
    QList<BatchChequeRow> recordRows() const;
    // A voucher number typed or asked for: a whole number in range, else nothing (said why).
    std::optional<qint64> voucherNumber(const QString &text, bool quiet = false);

    // Inputs of the left column.
    QRadioButton *m_batchMode = nullptr;     // optBatch
    QRadioButton *m_companyMode = nullptr;   // OptCompany
    QComboBox *m_buildingBox = nullptr;      // cmbBldg
    QComboBox *m_batchBox = nullptr;         // cmbBatch
    QLineEdit *m_amountBox = nullptr;        // txtAmt
    QLineEdit *m_countBox = nullptr;         // txtNo
    QLabel *m_countCaption = nullptr;        // Label5
    QDateEdit *m_dateBox = nullptr;          // dt
    QLineEdit *m_ownerBox = nullptr;         // txtRef
    QCheckBox *m_addToReportBox = nullptr;   // Check1
    QCheckBox *m_submittedBox = nullptr;     // chkSubmit
    QLineEdit *m_customerBox = nullptr;      // txtRef2
    QLineEdit *m_customerBankBox = nullptr;  // txtBank
    QPlainTextEdit *m_addressBox = nullptr;  // Text3

    // Mode, period, contract period, voucher.
    QComboBox *m_modeBox = nullptr;          // cmbMode
    QGroupBox *m_periodFrame = nullptr;      // Frame "Period"
    QRadioButton *m_daysUnit = nullptr;      // Option1
    QRadioButton *m_monthUnit = nullptr;     // Option2
    QLineEdit *m_intervalBox = nullptr;      // txtInt
    QGroupBox *m_contractFrame = nullptr;    // Frame "Contract Period"
    QDateEdit *m_fromBox = nullptr;          // dtFrom
    QDateEdit *m_toBox = nullptr;            // dtTo
    QRadioButton *m_issuedOption = nullptr;  // OptIssue
    QRadioButton *m_receivedOption = nullptr; // optRec
    QLineEdit *m_voucherBox = nullptr;       // txtRV
    QPushButton *m_previousButton = nullptr; // Command14
    QPushButton *m_nextButton = nullptr;     // Command15

    // Actions.
    QPushButton *m_setDataButton = nullptr;  // Command3
    QPushButton *m_clearButton = nullptr;    // Command2
    QPushButton *m_startButton = nullptr;    // Command1
    QPushButton *m_pdcButton = nullptr;      // Command6
    QPushButton *m_saveReceivedButton = nullptr; // Command10
    QPushButton *m_deleteRowButton = nullptr; // Command19
    QPushButton *m_addRowButton = nullptr;   // Command18
    FlexGrid *m_grid = nullptr;              // FG

    // Bottom bar.
    QWidget *m_bottomBar = nullptr;          // Picture1
    QPushButton *m_importButton = nullptr;   // Command9 (not shown)
    QPushButton *m_addNewButton = nullptr;   // Command16
    QPushButton *m_printRvButton = nullptr;  // Command17
    QPushButton *m_findButton = nullptr;     // Command13
    QPushButton *m_deleteVoucherButton = nullptr; // Command12
    QPushButton *m_printVoucherButton = nullptr;  // Command11
    QPushButton *m_closeButton = nullptr;    // Command5
    QPushButton *m_stopButton = nullptr;     // cmdStop
    QLabel *m_progressLabel = nullptr;       // lblProgress

    // Not shown.
    QPushButton *m_hiddenClose = nullptr;    // Command4
    QGroupBox *m_importFrame = nullptr;      // Frame2 "Import From Excel", shown when opened to import
    QLineEdit *m_workbookBox = nullptr;      // Text1
    QComboBox *m_sheetBox = nullptr;         // Combo1
    QPushButton *m_openButton = nullptr;     // Command8, in the panel
    QPushButton *m_importSheetButton = nullptr; // Command7, in the panel
    QPlainTextEdit *m_pasteBox = nullptr;    // Text2: the clipboard text passes through it
    QLabel *m_voucherShown = nullptr;        // lblRef
    QString m_proposedVoucher;               // the number getRVNo last put into txtRV
    // The rows of the voucher in lblRef as loaded or last saved here: a
    // Save or Delete writes only while it still holds exactly these.
    QList<ReceiptVoucherRow> m_voucherRead;
    QList<QLabel *> m_wording;               // lbl(0) .. lbl(7)
    QLabel *m_gridFormat = nullptr;          // lbl8
    QLabel *m_noAccountText = nullptr;       // lblAccount
    QLabel *m_countRangeText = nullptr;      // lblCount
    QLabel *m_voucherRangeText = nullptr;    // lblVoucher
    QLabel *m_notPrintedText = nullptr;      // lblNotPrinted
    QLabel *m_stoppedText = nullptr;         // lblStopped
    QLabel *m_progressText = nullptr;        // lblPrintCount
    QLabel *m_rowAmountText = nullptr;       // lblRowAmount

    bool m_activatedOnce = false;
    bool m_leftForProgramWindow = true;
    bool m_settingDates = false;
};

// Opener for the window list.
QWidget *OpenBatchWindow(QWidget *owner, FormShow how);
