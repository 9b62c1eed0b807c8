#pragma once
// The window "Print from Manual Batch.": cheques typed straight into an
// editable grid (payee from the cheque screen's list, cheque date, cheque
// number, reference, amount), then printed one by one through the cheque
// screen on a timer, or recorded in the register without printing ("Just
// Add To PDC"). The batch fields, Set Data and the worksheet import lie
// behind the grid; they work when reached by name.
#include "batch/batchwindow.h"

#include <QStyledItemDelegate>

namespace batch {

// The manual grid's columns (0 "S N", 1 "Entered Date", 4 "Bank Name",
// 5 "Cheque#", 6 "Ref" and 7 "Amount" as in the batch grid).
inline constexpr int ManualColumns = 9;
inline constexpr int ManualColEntered = ColAccount; // "Entered Date"
// The most rows a worksheet brings into the manual grid: a long batch list's
// worth, far above a day's cheques, and a grid that still scrolls and prints.
inline constexpr int ManualMaxRows = 10000;

// The entry of each cell of the manual grid: dates typed whole, the payee chosen
// from the cheque screen's list, bounded numbers; and the formats a row's
// amount and cheque number take when an edit ends.
class ManualGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `refused` is told why a typed date was not taken (the cell keeps its date).
    ManualGridDelegate(QObject *parent, std::function<QStringList()> payees, std::function<int()> places,
                       std::function<void(const QString &)> refused);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    std::function<QStringList()> m_payees;
    std::function<int()> m_places;
    std::function<void(const QString &)> m_refused;
};

// The cheque number cell after an edit: a number six digits long, other text as it stands.
QString ManualChequeNumberText(const QString &text);

} // namespace batch

class frmManual : public BatchWindow, public SingleInstance<frmManual>
{
    Q_OBJECT
public:
    // The one window, created and loaded on first use.
    static frmManual *instance();
    ~frmManual() override;

protected:
    void Form_Activate() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend struct BatchScreenProbe; // tests read the grid and the run through it
    frmManual();
    // The procedures the window's buttons run.
    void setfg();
    void AddBatch();
    void SetData(qint64 firstNumber);
    void setDate();
    bool checkValid() const;
    void getSerial();

    QList<batch::GridRow> gridRows() const override;

    void buildControls();
    void Form_Load();
    int places() const;
    QString bankLabel() const;

    void addRow();          // Command9
    void newRowFilled(int row);
    void deleteCurrentRow();
    void setDataClicked();  // Command3
    void clearData();       // Command2
    void startPrinting();   // Command1
    void addToPdc();        // Command6
    void openWorkbook();    // Command8
    void importSheet();     // Command7

    // The timed run.
    void runFinished(bool stopped);
    void showProgress(int printed, int left);
    void setRunControls(bool running);

    // Checks of each row's amount and cheque number (and, when `adding`, its
    // entered date) before rows print or are recorded; false after saying why.
    // A print without `recording` takes rows without a number.
    bool rowsAcceptable(bool adding, bool recording = true);
    // Says that the check refused the grid, naming the first row it refused and why.
    void refuseUnreadableRow();

    FlexGrid *m_grid = nullptr;              // fg
    QWidget *m_bottomBar = nullptr;          // Picture1
    QCheckBox *m_addToReportBox = nullptr;   // Check1
    QPushButton *m_addRowButton = nullptr;   // Command9
    QPushButton *m_startButton = nullptr;    // Command1
    QPushButton *m_pdcButton = nullptr;      // Command6
    QPushButton *m_closeButton = nullptr;    // Command5
    QPushButton *m_stopButton = nullptr;     // cmdStop
    QLabel *m_progressLabel = nullptr;       // lblProgress

    // Behind the grid, or not shown.
    QComboBox *m_batchBox = nullptr;         // cmbBatch
    QLineEdit *m_amountBox = nullptr;        // txtAmt
    QDateEdit *m_dateBox = nullptr;          // dt
    QLineEdit *m_refBox = nullptr;           // txtRef
    QPushButton *m_setDataButton = nullptr;  // Command3
    QPushButton *m_clearButton = nullptr;    // Command2
    QPushButton *m_hiddenClose = nullptr;    // Command4
    QGroupBox *m_periodFrame = nullptr;      // Frame1 "Period"
    QLineEdit *m_intervalBox = nullptr;      // txtInt
    QRadioButton *m_daysUnit = nullptr;      // Option1
    QRadioButton *m_monthUnit = nullptr;     // Option2
    QGroupBox *m_importFrame = nullptr;      // Frame2 "Import From Excel"
    QLineEdit *m_workbookBox = nullptr;      // Text1
    QComboBox *m_sheetBox = nullptr;         // Combo1
    QPushButton *m_importButton = nullptr;   // Command7
    QPushButton *m_openButton = nullptr;     // Command8
};

// Opener for the window list.
QWidget *OpenManualBatchWindow(QWidget *owner, FormShow how);
