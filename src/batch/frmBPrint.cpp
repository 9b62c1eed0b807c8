/*
 * Builds and runs the batch printing window. Set Data generates a grid of cheque rows from an
 * amount, a start date, an interval and a starting cheque number. The rows are then printed one
 * per tick through m_run, recorded as post-dated cheques, or saved and reloaded as receipt
 * vouchers. buildControls wires the buttons and Form_Load fills the lists and proposes the
 * numbers. A row tied to a stored voucher row carries its register key on the serial cell under
 * LoadedKeyRole; setGridRows clears that key, and getVData and saveReceived set it.
 */
#include "batch/frmBPrint.h"
#include "batch/frmAmount.h"
#include "batch/batchimport.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "printing/frmPrevew.h"
#include "reports/frmReport.h"
#include "reports/reports.h"
#include "storage/batches.h"
#include "storage/cheques.h"
#include "storage/storedamount.h"
#include "widgets/combos.h"
#include "widgets/controls.h"
#include "widgets/datebox.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>

#include <cmath>

using namespace batch;

namespace {

// Column widths in twips for the grid's ten columns, applied by setfg's loop over c < 10.
const int ColumnWidths[] = {500, 1900, 1500, 1200, 1500, 1000, 800, 1000, 1800, 1500};

// The highest voucher number the screen takes: the old 32-bit argument.
constexpr qint64 MaxVoucherNumber = LargestReceiptNumber;
// A grid row loaded from a receipt voucher carries the register key it was
// loaded with here (on its serial cell), so it moves with the row when rows
// are deleted or printed away, and a save writes it over that row alone.
constexpr int LoadedKeyRole = Qt::UserRole + 1;

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Not an auto-default button, so Return pressed in a box does not click it.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *lineBox(QWidget *parent, const char *name, Qt::Alignment align = Qt::AlignLeft)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(align | Qt::AlignVCenter);
    return e;
}

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *d = new DateBox(parent);
    d->setObjectName(QLatin1String(name));
    // The picker shows dates in GridDateFormat, as the row editor's date box does.
    d->setDisplayFormat(GridDateFormat);
    d->setCalendarPopup(true);
    return d;
}

frmMain *chequeScreen()
{
    // Returns null when the cheque screen is not open; callers check before using it.
    return frmMain::existing();
}

// A number typed into a box, as a whole value (nearest, a half to the even
// neighbour); nothing when it is no number or too long to be one.
std::optional<qint64> wholeNumber(const QString &text)
{
    return SeriesCount(text);
}

} // namespace

frmBPrint::frmBPrint(QWidget *owner)
    : BatchWindow(QStringLiteral("frmBPrint"), owner, QStringLiteral("Batch Printing"), ProgramTimer::BatchPrint)
{
    // Controls come first: m_run.setGrid and the connections below need m_grid, and Form_Load
    // fills the boxes that buildControls made.
    buildControls();
    setFixedSize(px(12135), py(8895));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_run.setGrid(m_grid);
    connect(&m_run, &GridPrintRun::progress, this, &frmBPrint::showProgress);
    connect(&m_run, &GridPrintRun::finished, this, &frmBPrint::runFinished);
    Form_Load();
}

frmBPrint::~frmBPrint()
{
    // m_closing is set before stop(). If stopping leads to finished, runFinished sees the flag and
    // returns without touching controls that are being destroyed.
    m_closing = true;
    m_run.stop();
}

frmBPrint *frmBPrint::instance(QWidget *owner)
{
    // Only one batch window is made; later calls return it, and the owner passed then is ignored.
    if (!existing())
        setInstance(new frmBPrint(owner));
    return existing();
}

void frmBPrint::buildControls()
{
    auto place = [this](QWidget *w, int left, int top, int width, int height) { placeTwips(w, left, top, width, height); };
    // The left column's rows close enough together that the last, the
    // address box, ends above the grid.
    const int x = 2400, labelX = 120, labelW = 2200, w = 2900, h = 315, gap = 30;
    int y = 120;
    // Each row advances y by its height plus the 30 twip gap, so a standard row moves it by 345.
    auto row = [&](const char *labelName, const QString &label, QWidget *input, int height = 315) {
        place(caption(this, labelName, label), labelX, y, labelW, h);
        place(input, x, y, w, height);
        y += height + gap;
    };

    auto *modes = new QWidget(this);
    modes->setObjectName(QStringLiteral("fraMode"));
    m_batchMode = new QRadioButton(QStringLiteral("Batch"), modes);
    m_batchMode->setObjectName(QStringLiteral("optBatch"));
    m_companyMode = new QRadioButton(QStringLiteral("Company"), modes);
    m_companyMode->setObjectName(QStringLiteral("OptCompany"));
    m_batchMode->setGeometry(0, 0, px(1300), py(h));
    m_companyMode->setGeometry(px(1400), 0, px(1500), py(h));
    row("Label1", QStringLiteral("Select"), modes);
    m_buildingBox = EditableCombo(this, "cmbBldg");
    row("Label11", QStringLiteral("Bulding Name"), m_buildingBox);
    m_batchBox = EditableCombo(this, "cmbBatch");
    UseLongList(m_batchBox); // in Company mode it lists every payee of the cheque screen
    row("Label2", QStringLiteral("Select Unit"), m_batchBox);
    m_amountBox = lineBox(this, "txtAmt", Qt::AlignRight);
    m_amountBox->setText(QStringLiteral("0.00"));
    row("Label3", QStringLiteral("Amount"), m_amountBox);
    m_countBox = lineBox(this, "txtNo", Qt::AlignHCenter);
    m_countBox->setText(QStringLiteral("4"));
    m_countCaption = caption(this, "Label5", QStringLiteral("No. of Chqs"));
    // The caption is placed by hand rather than through row(), so it is kept in m_countCaption for
    // modeRefill to hide together with the box.
    place(m_countCaption, labelX, y, labelW, h);
    place(m_countBox, x, y, w, h);
    y += h + gap;
    m_dateBox = datePicker(this, "dt");
    row("Label4", QStringLiteral("Date"), m_dateBox);
    m_ownerBox = lineBox(this, "txtRef");
    row("Label6", QStringLiteral("Owner"), m_ownerBox);
    m_startNumberBox = lineBox(this, "txtCno", Qt::AlignRight);
    row("Label7", QStringLiteral("Starting CNo."), m_startNumberBox);
    m_addToReportBox = new QCheckBox(QStringLiteral("Add to Report"), this);
    m_addToReportBox->setObjectName(QStringLiteral("Check1"));
    m_addToReportBox->setChecked(true);
    // The box is hidden yet checked: startPrinting passes its state as the record flag to
    // settleRegisteredNumbers and to the run.
    m_addToReportBox->hide();
    m_submittedBox = new QCheckBox(QStringLiteral("Document Submitted"), this);
    m_submittedBox->setObjectName(QStringLiteral("chkSubmit"));
    // Under the contract period, which it belongs with (received cheques).
    place(m_submittedBox, 5520, 3420, 2655, h);
    m_customerBox = lineBox(this, "txtRef2");
    row("Label8", QStringLiteral("Ref2/Customer"), m_customerBox);
    m_customerBankBox = lineBox(this, "txtBank");
    row("Label9", QStringLiteral("Bank Name"), m_customerBankBox);
    m_addressBox = new QPlainTextEdit(this);
    m_addressBox->setObjectName(QStringLiteral("Text3"));
    // With the rows above, y reaches 3570 here. The 500 twip address box therefore ends at 4070,
    // above the grid's top at 4140.
    row("Label10", QStringLiteral("Customer Address"), m_addressBox, 500);

    // Mode and period.
    const int rx = 5520;
    m_modeBox = EditableCombo(this, "cmbMode");
    m_modeBox->addItems({QStringLiteral("Custom"), QStringLiteral("Monthly"), QStringLiteral("Quarterly"),
                         QStringLiteral("Half Yearly")});
    // Custom matches no preset, so applyPreset leaves the count and interval boxes as they are.
    m_modeBox->setEditText(QStringLiteral("Custom"));
    place(m_modeBox, rx, 120, 2655, h);
    m_periodFrame = new QGroupBox(QStringLiteral("Period"), this);
    m_periodFrame->setObjectName(QStringLiteral("Frame1"));
    place(m_periodFrame, rx, 540, 2655, 1335);
    m_daysUnit = new QRadioButton(QStringLiteral("Days"), m_periodFrame);
    m_daysUnit->setObjectName(QStringLiteral("Option1"));
    m_monthUnit = new QRadioButton(QStringLiteral("Month"), m_periodFrame);
    m_monthUnit->setObjectName(QStringLiteral("Option2"));
    m_monthUnit->setChecked(true);
    m_daysUnit->setGeometry(px(120), py(300), px(1100), py(h));
    m_monthUnit->setGeometry(px(1320), py(300), px(1200), py(h));
    m_intervalBox = lineBox(m_periodFrame, "txtInt", Qt::AlignRight);
    m_intervalBox->setText(QStringLiteral("3"));
    caption(m_periodFrame, "Label12", QStringLiteral("Interval"))->setGeometry(px(120), py(780), px(1000), py(h));
    m_intervalBox->setGeometry(px(1320), py(780), px(1200), py(h));

    // Contract period.
    m_contractFrame = new QGroupBox(QStringLiteral("Contract Period"), this);
    m_contractFrame->setObjectName(QStringLiteral("Frame3"));
    place(m_contractFrame, rx, 1980, 2655, 1335);
    m_fromBox = datePicker(m_contractFrame, "dtFrom");
    m_toBox = datePicker(m_contractFrame, "dtTo");
    caption(m_contractFrame, "Label13", QStringLiteral("From"))->setGeometry(px(120), py(300), px(600), py(h));
    caption(m_contractFrame, "Label14", QStringLiteral("To"))->setGeometry(px(120), py(780), px(600), py(h));
    m_fromBox->setGeometry(px(840), py(300), px(1700), py(h));
    m_toBox->setGeometry(px(840), py(780), px(1700), py(h));
    m_issuedOption = new QRadioButton(QStringLiteral("Issued"), m_contractFrame);
    m_issuedOption->setObjectName(QStringLiteral("OptIssue"));
    m_receivedOption = new QRadioButton(QStringLiteral("Received"), m_contractFrame);
    m_receivedOption->setObjectName(QStringLiteral("optRec"));
    m_issuedOption->setChecked(true);
    m_issuedOption->hide();
    m_receivedOption->hide();

    // Voucher number and the actions.
    const int ax = 8400;
    place(caption(this, "Label15", QStringLiteral("Voucher No")), ax, 120, 1500, h);
    m_previousButton = button(this, "Command14", QStringLiteral("<<"));
    m_voucherBox = lineBox(this, "txtRV", Qt::AlignHCenter);
    m_nextButton = button(this, "Command15", QStringLiteral(">>"));
    place(m_previousButton, ax, 480, 500, h);
    place(m_voucherBox, ax + 560, 480, 1300, h);
    place(m_nextButton, ax + 1920, 480, 500, h);
    m_setDataButton = button(this, "Command3", QStringLiteral("Set &Data"));
    m_clearButton = button(this, "Command2", QStringLiteral("Clear Data"));
    m_startButton = button(this, "Command1", QStringLiteral("Start &Printing"));
    m_pdcButton = button(this, "Command6", QStringLiteral("Add to PDC"));
    m_saveReceivedButton = button(this, "Command10", QStringLiteral("Save &Received"));
    int by = 960;
    // The five buttons are stacked 435 twips apart from 960, so they start at 960, 1395, 1830,
    // 2265 and 2700.
    for (QPushButton *b : {m_setDataButton, m_clearButton, m_startButton, m_pdcButton, m_saveReceivedButton}) {
        place(b, ax, by, 2420, 375);
        by += 435;
    }
    m_deleteRowButton = button(this, "Command19", QStringLiteral("Delete Row"));
    m_addRowButton = button(this, "Command18", QStringLiteral("Add Row"));
    place(m_deleteRowButton, 9360, 3780, 1260, 315);
    place(m_addRowButton, 10740, 3780, 1260, 315);

    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FG"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are not edited in place; editRow opens the row editor on double-click or Return.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->installEventFilter(this);
    place(m_grid, 120, 4140, 11895, 4035);

    // Bottom bar.
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    // 8895 - 615 = 8280 puts the bar flush with the bottom of the 8895 twip window set in the
    // constructor.
    place(m_bottomBar, 0, 8895 - 615, 12135, 615);
    m_importButton = BarButton(m_bottomBar, "Command9", QString());
    // The button is hidden and has no caption; a click still runs pasteRows.
    m_importButton->hide();
    m_stopButton = BarButton(m_bottomBar, "cmdStop", QStringLiteral("Stop"));
    m_progressLabel = caption(m_bottomBar, "lblProgress", QString());
    m_addNewButton = BarButton(m_bottomBar, "Command16", QStringLiteral("Add New"));
    m_printRvButton = BarButton(m_bottomBar, "Command17", QStringLiteral("Print RV"));
    m_findButton = BarButton(m_bottomBar, "Command13", QStringLiteral("Find"));
    m_deleteVoucherButton = BarButton(m_bottomBar, "Command12", QStringLiteral("Delete Voucher"));
    m_printVoucherButton = BarButton(m_bottomBar, "Command11", QStringLiteral("Print &Voucher"));
    m_closeButton = BarButton(m_bottomBar, "Command5", QStringLiteral("&Close"));
    place(m_stopButton, 120, 150, 900, 330);
    place(m_progressLabel, 1080, 150, 3200, 330);
    int bx = 4400;
    for (QPushButton *b : {m_addNewButton, m_printRvButton, m_findButton, m_deleteVoucherButton, m_printVoucherButton,
                           m_closeButton}) {
        place(b, bx, 150, 1200, 330);
        bx += 1275;
    }
    m_stopButton->hide();
    m_progressLabel->hide();
    // Print RV waits for a voucher: addToPdc, saveReceived and getVData enable it, and addNew
    // disables it again.
    m_printRvButton->setEnabled(false);

    // Never shown.
    m_hiddenClose = button(this, "Command4", QStringLiteral("Command4"));
    m_hiddenClose->hide();
    // The worksheet import panel, mostly outside the window: shown only when
    // the window is opened to import (showWorksheetImport); otherwise its
    // buttons and the clipboard paste are reached by name.
    m_importFrame = new QGroupBox(QStringLiteral("Import From Excel"), this);
    m_importFrame->setObjectName(QStringLiteral("Frame2"));
    place(m_importFrame, -8760, 3240, 9735, 1215);
    caption(m_importFrame, "Label16", QStringLiteral("Excel File"))->setGeometry(px(120), py(300), px(1200), py(h));
    m_workbookBox = lineBox(m_importFrame, "Text1");
    m_workbookBox->setReadOnly(true);
    m_workbookBox->setGeometry(px(1440), py(270), px(8160), py(h));
    caption(m_importFrame, "Label17", QStringLiteral("Worksheet"))->setGeometry(px(120), py(660), px(1200), py(h));
    m_sheetBox = EditableCombo(m_importFrame, "Combo1");
    m_sheetBox->setGeometry(px(1440), py(630), px(3000), py(h));
    QLabel *note = caption(m_importFrame, "Label1",
                           QStringLiteral("Note: Excelt Contain 5 Column (Party Name,Chque Date,Bank Name,Cheque "
                                          "Number,Ref,Amount,Cust Name, Bank Name)"));
    note->setProperty("index", 7);
    note->setWordWrap(true);
    note->setGeometry(px(4560), py(600), px(5055), py(540));
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    m_importFrame->hide();
    m_openButton = button(m_importFrame, "Command8", QStringLiteral("Open"));
    m_openButton->setGeometry(px(9840), py(270), px(1935), py(h));
    m_importSheetButton = button(m_importFrame, "Command7", QStringLiteral("Import Data"));
    m_importSheetButton->setGeometry(px(9840), py(630), px(1935), py(h));
    m_pasteBox = new QPlainTextEdit(this);
    m_pasteBox->setObjectName(QStringLiteral("Text2"));
    m_pasteBox->hide();
    // m_voucherShown holds the number of the voucher loaded or saved, and is empty when there is
    // none. printReceiptVoucher refuses when it is empty, and deleteVoucher compares the box
    // against it.
    m_voucherShown = WordingLabel(this, "lblRef", QString());
    const QStringList wording{
        QStringLiteral("Please check the entries: every row needs an amount and a cheque date (dd-mm-yyyy)."),
        QStringLiteral("There are no cheques in the grid."),
        QStringLiteral("The amount is zero."),
        QString(),
        QStringLiteral("Do you want to record these cheques in the register?"),
        QStringLiteral("The cheques are recorded in the register."),
        QStringLiteral("Please enter the name of the worksheet to import."),
        QStringLiteral("Renumber the serial and cheque numbers of the rows?")};
    // The handlers reach these texts by position. m_wording[0] is the entry check, [1] the
    // no-cheques message, [2] the zero amount, [4] and [5] the record question and its reply, and
    // [7] the renumber question.
    for (int i = 0; i < wording.size(); ++i) {
        QLabel *l = WordingLabel(this, "lbl", wording[i]);
        l->setProperty("index", i);
        m_wording << l;
    }
    m_gridFormat = WordingLabel(
        this, "lbl8",
        QStringLiteral("^S N|<Account|<Unit No|^Cheque Date|<Bank Name|^Cheque#|<Ref|>Amount|<Customer|<Bank Name|"));
    m_noAccountText = WordingLabel(this, "lblAccount",
                                   QStringLiteral("Choose the bank account on the cheque screen first: the cheques print "
                                                  "on the account it shows."));
    m_countRangeText = WordingLabel(this, "lblCount",
                                    QStringLiteral("No. of Chqs must be a whole number from 1 to %1.").arg(MaxSeriesCount));
    m_voucherRangeText = WordingLabel(this, "lblVoucher",
                                      QStringLiteral("A voucher number is a whole number from 1 to %1.").arg(MaxVoucherNumber));
    m_notPrintedText = WordingLabel(this, "lblNotPrinted",
                                    QStringLiteral("These cheques did not print and were not recorded; they stay in the grid:"));
    m_stoppedText = WordingLabel(this, "lblStopped",
                                 QStringLiteral("Printing stopped. The cheques not printed stay in the grid."));
    m_progressText = WordingLabel(this, "lblPrintCount", QStringLiteral("Printed %1, %2 left"));
    m_rowAmountText = WordingLabel(this, "lblRowAmount", QStringLiteral("Row %1: %2"));

    // Reactions.
    auto *modeGroup = new QButtonGroup(this);
    modeGroup->addButton(m_batchMode);
    modeGroup->addButton(m_companyMode);
    // The handlers use clicked rather than toggled, and setChecked from code does not emit
    // clicked, so Form_Load calls modeRefill itself.
    connect(m_batchMode, &QRadioButton::clicked, this, &frmBPrint::modeRefill);
    connect(m_companyMode, &QRadioButton::clicked, this, &frmBPrint::modeRefill);
    // The combo is editable, so typing emits this signal too; applyPreset acts only on an exact
    // preset name.
    connect(m_modeBox, &QComboBox::currentTextChanged, this, &frmBPrint::applyPreset);
    connect(m_setDataButton, &QPushButton::clicked, this, &frmBPrint::setDataClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &frmBPrint::clearData);
    connect(m_startButton, &QPushButton::clicked, this, &frmBPrint::startPrinting);
    connect(m_pdcButton, &QPushButton::clicked, this, &frmBPrint::addToPdc);
    connect(m_openButton, &QPushButton::clicked, this, &frmBPrint::openWorkbook);
    connect(m_importSheetButton, &QPushButton::clicked, this, &frmBPrint::importSheet);
    connect(m_importButton, &QPushButton::clicked, this, &frmBPrint::pasteRows);
    connect(m_saveReceivedButton, &QPushButton::clicked, this, &frmBPrint::saveReceived);
    connect(m_addNewButton, &QPushButton::clicked, this, &frmBPrint::addNew);
    connect(m_findButton, &QPushButton::clicked, this, &frmBPrint::findVoucher);
    connect(m_previousButton, &QPushButton::clicked, this, &frmBPrint::previousVoucher);
    connect(m_nextButton, &QPushButton::clicked, this, &frmBPrint::nextVoucher);
    connect(m_deleteVoucherButton, &QPushButton::clicked, this, &frmBPrint::deleteVoucher);
    connect(m_printRvButton, &QPushButton::clicked, this, &frmBPrint::printReceiptVoucher);
    connect(m_printVoucherButton, &QPushButton::clicked, this, &frmBPrint::printReceiptVoucher);
    connect(m_addRowButton, &QPushButton::clicked, this, &frmBPrint::addRow);
    // The button deletes without asking to renumber; the Delete key in the grid asks.
    connect(m_deleteRowButton, &QPushButton::clicked, this, [this] { deleteRow(false); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_run.stop(); });
    // Close goes through closeAsked, which may ask first; the hidden button closes directly.
    connect(m_closeButton, &QPushButton::clicked, this, &frmBPrint::closeAsked);
    connect(m_hiddenClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &FlexGrid::cellDoubleClicked, this, [this] { editRow(); });

    // Field reactions.
    m_amountBox->installEventFilter(this);
    m_countBox->installEventFilter(this);
    connect(m_intervalBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Any text that does not read as a number, an emptied box included, becomes 1 at once. The
        // new text then reads as a number, so the change stops there.
        if (!entry::ReadNumber(text))
            m_intervalBox->setText(QStringLiteral("1"));
    });
    // Only an emptied box is proposed again; any other text stays as typed
    // for Set Data to take or refuse, never replaced unsaid.
    connect(m_startNumberBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        // GetNewNos blocks the box's signals while it writes the proposal, so this handler does
        // not call itself again.
        if (text.trimmed().isEmpty())
            GetNewNos();
    });
    connect(m_voucherBox, &QLineEdit::editingFinished, this, [this] {
        // This runs quietly: text that is no number, or is out of range, is replaced by the next
        // receipt number without a message.
        if (!voucherNumber(m_voucherBox->text(), true))
            getRVNo();
    });
    connect(m_fromBox, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // A user change of From sets To 365 days later. Code that sets both dates raises
        // m_settingDates, so the To date it sets stays.
        if (!m_settingDates)
            m_toBox->setDate(d.addDays(365));
    });
    new ComboTypeAheadFilter(m_batchBox);
    new ComboTypeAheadFilter(m_buildingBox);
    guardEscape();
}

void frmBPrint::Form_Load()
{
    m_workbookBox->setText(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Excel"), QStringLiteral("name"),
                                        m_workbookBox->text()));
    m_sheetBox->setEditText(RegReadValue(QStringLiteral("Vellumo"), QStringLiteral("Excel"), QStringLiteral("sheet"),
                                         m_sheetBox->currentText()));
    // prepare runs before getRVNo and the list fills below, which all read the company's stored
    // data.
    prepare(LoadStep::Database | LoadStep::Language | LoadStep::Theme, m_bottomBar);
    getRVNo();
    const QDate today = QDate::currentDate();
    // m_settingDates keeps the From handler from moving To a year ahead, so all three dates start
    // at today.
    m_settingDates = true;
    for (QDateEdit *d : {m_dateBox, m_fromBox, m_toBox})
        d->setDate(today);
    m_settingDates = false;
    // setfg leaves the grid with only its header row.
    setfg();
    GetNewNos();
    // Company mode is the starting mode; setChecked emits no clicked signal, hence the explicit
    // modeRefill.
    m_companyMode->setChecked(true);
    modeRefill();
    AddBatch();
    addBldg();
}

void frmBPrint::showWorksheetImport()
{
    // The panel takes the top of the grid's place, inside the window.
    placeTwips(m_importFrame, 120, 4140, 11895, 1215);
    placeTwips(m_grid, 120, 5415, 11895, 2760);
    m_importFrame->show();
}

// ------------------------------------------------------------------ activation

bool frmBPrint::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // Only coming back from another window of the program counts as an
        // activation; a message box or dialog of this one does not.
        const QWidget *now = QApplication::activeWindow();
        // activeWindow is the window taking focus. A window of the program is recognised by an
        // object name starting with frm; a null or unnamed window does not count.
        m_leftForProgramWindow = now && now != this && now->objectName().startsWith(QLatin1String("frm"));
    }
    return BatchWindow::event(e);
}

void frmBPrint::Form_Activate()
{
    // Every activation refreshes a proposal the user has not changed. The colour and amount reset
    // below runs only on the first activation and after a return from another program window.
    refreshProposedNumber();
    if (m_activatedOnce && !m_leftForProgramWindow)
        return;
    m_activatedOnce = true;
    // Cleared so that the next activation runs the reset only after the user leaves again for
    // another program window.
    m_leftForProgramWindow = false;
    const QColor back = palette().color(QPalette::Window);
    for (QWidget *w : std::initializer_list<QWidget *>{m_startButton, m_clearButton, m_setDataButton, m_pdcButton,
                                                       m_periodFrame, m_daysUnit, m_monthUnit, m_batchMode,
                                                       m_companyMode})
        SetBackColour(w, back);
    // The amount box is reset to zero in the places of the account the cheque screen shows now.
    m_amountBox->setText(ZeroAmount(places()));
    modeRefill();
}

void frmBPrint::modeRefill()
{
    // Both the list and the edit text are cleared, so no unit from the other mode stays selected.
    m_batchBox->clear();
    m_batchBox->setEditText(QString());
    const bool batchMode = m_batchMode->isChecked();
    if (batchMode)
        AddBatch();
    else
        addcomp();
    // The count box shows only in Company mode; in Batch mode SetData builds its rows from the
    // batch's members.
    m_countBox->setVisible(!batchMode);
    m_countCaption->setVisible(!batchMode);
}

void frmBPrint::AddBatch()
{
    const Result<QStringList> names = BatchNames(CurrentSession().companyKey);
    m_batchBox->clear();
    // A failed read leaves the list empty and says why.
    AppendComboItems(m_batchBox, names.valueOr({}));
    if (!names.ok())
        ShowMessage(names.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
}

// This does not clear the list itself; modeRefill clears it before calling.
void frmBPrint::addcomp()
{
    // The cheque screen's names in one step, shared with its list, not copied one by one.
    if (frmMain *screen = chequeScreen())
        AppendComboItems(m_batchBox, ComboItems(screen->Combo1()));
}

void frmBPrint::applyPreset(const QString &text)
{
    struct Preset { const char *name; const char *count; const char *interval; };
    // A preset fills the count, the month unit and the interval. For example, Quarterly gives 4
    // cheques three months apart and Half Yearly gives 2 cheques six months apart.
    static const Preset presets[] = {{"Monthly", "12", "1"}, {"Quarterly", "4", "3"}, {"Half Yearly", "2", "6"}};
    for (const Preset &p : presets) {
        if (text == QLatin1String(p.name)) {
            m_countBox->setText(QLatin1String(p.count));
            m_monthUnit->setChecked(true);
            m_intervalBox->setText(QLatin1String(p.interval));
            return;
        }
    }
}

int frmBPrint::places() const
{
    const frmMain *screen = chequeScreen();
    // With no cheque screen open, AmountPlaces is given an empty fraction text.
    return AmountPlaces(screen ? screen->accountOptions().fraction : QString());
}

// ------------------------------------------------------------------ the grid

void frmBPrint::setfg()
{
    // The grid is reset to one fixed header row and no data rows, so every build starts from an
    // empty grid.
    m_grid->clearContents();
    m_grid->setFixedRows(1);
    m_grid->setCols(ColumnCount);
    m_grid->setRows(1);
    // Set once: a style sheet set again, even the same, restyles the whole grid.
    const QString white = QStringLiteral("QTableView { background: white; }");
    if (m_grid->styleSheet() != white)
        m_grid->setStyleSheet(white);
    m_grid->setFormatString(m_gridFormat->text());
    m_grid->horizontalHeader()->setMinimumHeight(py(300));
    for (int c = 0; c < 10; ++c)
        m_grid->setColWidthTwips(c, ColumnWidths[c]);
}

GridRow frmBPrint::gridRow(int row) const
{
    GridRow cells;
    // The result always has ColumnCount cells, empty where the grid holds no text.
    for (int c = 0; c < ColumnCount; ++c)
        cells << m_grid->textMatrix(row, c);
    return cells;
}

void frmBPrint::setGridRow(int row, const GridRow &cells)
{
    // A shorter row sets only its own cells; the remaining cells keep what they held.
    for (int c = 0; c < ColumnCount && c < cells.size(); ++c)
        m_grid->setTextMatrix(row, c, cells[c]);
}

void frmBPrint::setGridRows(const QList<GridRow> &rows)
{
    // Updates are suspended while the rows are written, so the grid repaints once. The row count
    // is one more than the rows, to allow for the header.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRows(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        setGridRow(r + 1, rows[r]);
        m_grid->setCellData(r + 1, ColSerial, LoadedKeyRole, QVariant()); // a new row
    }
    m_grid->setUpdatesEnabled(true);
}

QList<GridRow> frmBPrint::gridRows() const
{
    QList<GridRow> rows;
    // Row 0 is the header, so data rows start at 1.
    for (int r = 1; r < m_grid->rows(); ++r)
        rows << gridRow(r);
    return rows;
}

int frmBPrint::selectedRow() const
{
    const int current = m_grid->currentRow();
    // currentRow counts data rows from 0, so the first data row is 1 here; 0 means nothing is
    // selected.
    return current < 0 ? 0 : current + m_grid->fixedRows();
}

// ------------------------------------------------------------------ Set Data

void frmBPrint::setDataClicked()
{
    if (m_run.isRunning())
        return; // the rows of a run are not rebuilt under it
    // A zero amount is pointed out but does not stop Set Data.
    if (m_amountBox->text() == QLatin1String("0.00"))
        ShowMessage(m_wording[2]->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    if (m_companyMode->isChecked()) {
        const std::optional<qint64> count = WholeCount(m_countBox->text());
        if (!count || *count < 1 || *count > MaxSeriesCount) {
            // The grid is cleared before the message, so no rows remain from an earlier series.
            setfg();
            ShowMessage(m_countRangeText->text(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
            return;
        }
    }
    // A proposal nobody changed is refreshed first, in case another workstation has used that
    // number since it was shown.
    refreshProposedNumber();
    // A starting number that is no cheque number is refused before the grid
    // is touched: nothing typed is lost, no row numbered from another one.
    const std::optional<qint64> first = startNumber();
    // startNumber has already said why and put focus in the box.
    if (!first)
        return;
    setfg();
    if (m_batchMode->isChecked())
        SetData(*first);
    else
        SetData1(*first);
    // setDate then writes every row's date from the Date box, over any date BuildSeriesRows put
    // in.
    setDate();
}

namespace {
SeriesSetup seriesBase(const QString &amount, const QString &divisor, qint64 firstNumber, const QDate &start,
                       const QString &interval, bool months, int places)
{
    SeriesSetup s;
    s.amountText = amount;
    s.divisorText = divisor;
    s.start = start;
    // An interval that does not read as a number counts as 1, and any other value is clamped to
    // ±100000. For example, 3 stays 3 and 250000 becomes 100000.
    s.interval = int(qBound(qint64(-100000), SeriesCount(interval).value_or(1), qint64(100000)));
    s.months = months;
    s.firstNumber = firstNumber;
    s.places = places;
    s.today = QDate::currentDate();
    // The bank label is the account label on the cheque screen, and is left empty when that screen
    // is not open.
    if (const frmMain *screen = frmMain::existing())
        s.bankLabel = screen->Label6()->text();
    return s;
}
} // namespace

// Batch mode builds rows from the selected batch's members, with the count box's text passed as
// the divisor text.
void frmBPrint::SetData(qint64 firstNumber)
{
    SeriesSetup s = seriesBase(m_amountBox->text(), m_countBox->text(), firstNumber, m_dateBox->date(),
                               m_intervalBox->text(), m_monthUnit->isChecked(), places());
    s.batchMode = true;
    const Result<QStringList> members = BatchMembers(CurrentSession().companyKey, m_batchBox->currentText());
    // A failed member read shows a warning but still builds, from an empty member list.
    s.members = members.valueOr({});
    if (!members.ok())
        ShowMessage(members.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    s.reference = m_ownerBox->text();
    s.customer = m_customerBox->text();
    s.customerBank = m_customerBankBox->text();
    setGridRows(BuildSeriesRows(s));
}

// Company mode builds count rows for the unit chosen in the list, using the count box.
void frmBPrint::SetData1(qint64 firstNumber)
{
    SeriesSetup s = seriesBase(m_amountBox->text(), m_countBox->text(), firstNumber, m_dateBox->date(),
                               m_intervalBox->text(), m_monthUnit->isChecked(), places());
    // The count box's whole value, or 0 when it does not read as a number.
    s.count = wholeNumber(m_countBox->text()).value_or(0);
    s.unit = m_batchBox->currentText();
    s.reference = m_ownerBox->text();
    s.customer = m_customerBox->text();
    s.customerBank = m_customerBankBox->text();
    setGridRows(BuildSeriesRows(s));
}

void frmBPrint::setDate()
{
    const int interval = int(qBound(qint64(-100000), SeriesCount(m_intervalBox->text()).value_or(1), qint64(100000)));
    for (int r = 1; r < m_grid->rows(); ++r) {
        // Row r takes step r - 1 of the series from the Date box, so the first row is step 0. A
        // date SeriesDate cannot give leaves the cell empty.
        const QDate d = SeriesDate(m_dateBox->date(), r - 1, interval, m_monthUnit->isChecked());
        m_grid->setTextMatrix(r, ColDate, d.isValid() ? GridDateText(d) : QString());
    }
}

bool frmBPrint::checkValid()
{
    return !FirstInvalidRow(gridRows());
}

void frmBPrint::clearData()
{
    setfg();
    m_amountBox->setText(QStringLiteral("0.00"));
    m_ownerBox->clear();
    m_buildingBox->setEditText(QString());
    m_customerBox->clear();
    m_customerBankBox->clear();
    GetNewNos();
    // The cleared grid becomes the kept state, so Esc closes the window without asking.
    keepRows();
}

// ------------------------------------------------------------------ rows

void frmBPrint::addRow()
{
    if (refusedWhilePrinting())
        return;
    m_grid->setRows(m_grid->rows() + 1);
}

void frmBPrint::deleteRow(bool askRenumber)
{
    const int row = selectedRow();
    // The only data row stays: the grid never loses its last cheque line.
    if (row > 0 && m_grid->rows() > 2)
        m_grid->removeRow(row - m_grid->fixedRows());
    if (askRenumber && row > 0 && AskYesNo(m_wording[7]->text(), QString(), this))
        getSerial();
}

void frmBPrint::getSerial()
{
    QList<GridRow> rows = gridRows();
    if (rows.isEmpty())
        return;
    // Renumbering starts from the starting number box. When the box holds no cheque number,
    // startNumber says so and nothing changes.
    const std::optional<qint64> first = startNumber();
    if (!first)
        return;
    Renumber(rows, *first);
    for (int r = 0; r < rows.size(); ++r) {
        // Only the serial and cheque number cells of each row are written back.
        m_grid->setTextMatrix(r + 1, ColSerial, rows[r][ColSerial]);
        m_grid->setTextMatrix(r + 1, ColNumber, rows[r][ColNumber]);
    }
}

void frmBPrint::editRow()
{
    const int row = selectedRow();
    // While cheques print, rows leave the grid as they are done: the row
    // the editor would write back may no longer be the row it showed.
    if (row <= 0 || m_run.isRunning())
        return;
    frmAmount editor(this, gridRow(row), places());
    // row < rows() guards against a grid that lost rows while the modal editor was open. The
    // serial and bank columns are not written.
    if (editor.exec() == QDialog::Accepted && row < m_grid->rows()) {
        const GridRow edited = editor.editedRow();
        for (int c : {int(ColAccount), int(ColPayee), int(ColAmount), int(ColDate), int(ColNumber), int(ColReference),
                      int(ColCustomer), int(ColCustomerBank)})
            m_grid->setTextMatrix(row, c, edited[c]);
    }
}

bool frmBPrint::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Return edits the selected row and Delete deletes it, asking whether to renumber; both
        // keys are consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editRow();
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteRow(true);
            return true;
        }
    }
    if (watched == m_amountBox) {
        // Focus-in selects all, queued so it runs after the focus change, as in the row editor.
        // Leaving the box rewrites the amount with the account's current places.
        if (e->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(m_amountBox, &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (e->type() == QEvent::FocusOut)
            m_amountBox->setText(NormalizedAmountText(m_amountBox->text(), places()));
    }
    // A count that does not read as a number becomes 10 when the box loses focus.
    if (watched == m_countBox && e->type() == QEvent::FocusOut && !entry::ReadNumber(m_countBox->text()))
        m_countBox->setText(QStringLiteral("10"));
    return BatchWindow::eventFilter(watched, e);
}

// ------------------------------------------------------------------ checks and rows to record

bool frmBPrint::rowsAcceptable(const QString &invalidText)
{
    const QList<GridRow> rows = gridRows();
    // The refusal names the row and the cell, as the checks below do: an
    // imported grid may hold a thousand rows.
    if (const std::optional<UnreadableRow> bad = FirstUnreadableRow(rows, false)) {
        // The general refusal comes first, then the Row %1: %2 wording filled with the row's name
        // and the reason.
        ShowMessage(invalidText + u'\n' + m_rowAmountText->text().arg(bad->name, bad->why), QMessageBox::Ok, QString(),
                    QMessageBox::NoIcon, this);
        return false;
    }
    // No register row carries a negative, zero or unstorable amount, nor a number that is none.
    return rowsPrintable(rows, places(), m_rowAmountText->text());
}

BatchRecordHeader frmBPrint::recordHeader() const
{
    BatchRecordHeader h;
    const Session &s = CurrentSession();
    h.companyKey = s.companyKey;
    h.userKey = s.userKey;
    if (const frmMain *screen = chequeScreen()) {
        h.accountLabel = screen->Label6()->text();
        // The account key is 0 when the cheque screen shows no account label; with no cheque
        // screen, both fields keep their defaults.
        h.accountKey = h.accountLabel.isEmpty() ? 0 : screen->MBankauto;
    }
    // The contract dates, building and address are taken from the window as they stand.
    h.contractFrom = m_fromBox->date();
    h.contractTo = m_toBox->date();
    h.building = m_buildingBox->currentText();
    h.address = m_addressBox->toPlainText();
    return h;
}

QList<BatchChequeRow> frmBPrint::recordRows() const
{
    QList<BatchChequeRow> out;
    const int p = places();
    for (int r = 1; r < m_grid->rows(); ++r) {
        const GridRow row = gridRow(r);
        BatchChequeRow c;
        // The register key that a loaded or saved row carries; an unset role reads as 0, which
        // marks a new row.
        c.loadedKey = m_grid->cellData(r, ColSerial, LoadedKeyRole).toLongLong();
        c.account = row[ColAccount];
        c.party = row[ColPayee];
        c.chequeDate = ParseGridDate(row[ColDate]).value_or(QDate());
        // An unreadable cheque number is recorded as 0, and an unparsed date as an invalid QDate.
        // addToPdc and saveReceived run rowsAcceptable before calling this.
        c.chequeNumber = ChequeNumberIn(row[ColNumber]).value_or(0);
        c.reference = row[ColReference];
        c.amount = Amount::fromDecimalOrZero(entry::ReadNumber(row[ColAmount]), p);
        c.customer = row[ColCustomer];
        c.customerBank = row[ColCustomerBank];
        out << c;
    }
    return out;
}

// ------------------------------------------------------------------ the print run

void frmBPrint::startPrinting()
{
    if (m_run.isRunning())
        return; // a second start would print and record the first rows again
    // The row checks come first, before the empty-grid test and any question.
    if (!rowsAcceptable(m_wording[0]->text()))
        return;
    // Only the header row is left, so there are no cheques to print.
    if (m_grid->rows() <= 1) {
        ShowMessage(m_wording[1]->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // A cheque without a payee can be cashed by anyone: such rows are named
    // and printed only when the user says so.
    QStringList noPayee;
    // Rows without a payee are named by their serial cells.
    for (const GridRow &row : gridRows())
        if (row.value(ColPayee).trimmed().isEmpty())
            noPayee << row.value(ColSerial);
    // Declining the question stops before anything is settled or printed.
    if (!noPayee.isEmpty()
        && !AskYesNo(QStringLiteral("These rows have no payee: %1\nA cheque without a payee can be cashed by anyone. "
                                    "Print them anyway?")
                         .arg(noPayee.join(QStringLiteral(", "))),
                     QString(), this))
        return;
    // Settling may leave rows out, or point them at register rows already recorded. It returns
    // false after saying why.
    if (!settleRegisteredNumbers(m_addToReportBox->isChecked(), places()))
        return;
    // The callback hands the run's running state to setRunControls, which shows Stop and the
    // progress label and holds the other controls.
    m_run.askAndStart(this, m_addToReportBox->isChecked(), m_noAccountText->text(),
                      [this](bool running) { setRunControls(running); });
}

void frmBPrint::showProgress(int printed, int left)
{
    // For example, 3 printed and 9 left give Printed 3, 9 left.
    m_progressLabel->setText(m_progressText->text().arg(printed).arg(left));
}

// runFinished also calls this with false, which gives each held control back its own state.
void frmBPrint::setRunControls(bool running)
{
    m_stopButton->setVisible(running);
    m_progressLabel->setVisible(running);
    // Rebuilding or recording the rows under a run would print or record
    // them twice, or print another voucher's received cheques as ours.
    holdForRun(running, {m_startButton, m_setDataButton, m_pdcButton, m_saveReceivedButton, m_previousButton,
                         m_nextButton, m_findButton, m_addNewButton, m_deleteVoucherButton, m_addRowButton,
                         m_importButton, m_importSheetButton});
}

bool frmBPrint::refusedWhilePrinting()
{
    if (!m_run.isRunning())
        return false;
    ShowMessage(QStringLiteral("Cheques are being printed from this grid. Wait until printing ends, or press Stop."),
                QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    return true;
}

void frmBPrint::runFinished(bool stopped)
{
    // When the window is closing nothing is updated, because its controls may be going away.
    if (m_closing)
        return;
    // The preview is left alone: it may hold a cheque the user composed by
    // hand meanwhile, and the run's own cheques never went through it.
    setRunControls(false);
    // A grid emptied by the run is cleared and kept, so Esc then closes without asking. If rows
    // are left over, the grid stays and only a new cheque number is proposed.
    if (m_grid->rows() <= 1)
        clearData();
    else
        GetNewNos();
    m_run.reportEnd(this, stopped, m_notPrintedText->text(), m_stoppedText->text());
}

// ------------------------------------------------------------------ Add to PDC

void frmBPrint::addToPdc()
{
    // Nothing is said while a run goes on, as with Save Received and Set Data.
    if (m_run.isRunning())
        return;
    if (!rowsAcceptable(m_wording[0]->text()))
        return;
    // With only the header row there is nothing to record, and no message is shown.
    if (m_grid->rows() < 2)
        return;
    // The question is asked only after the rows pass their checks.
    if (!AskYesNo(m_wording[4]->text(), QString(), this))
        return;
    // On failure the error is shown and the grid is left as it was, without being kept.
    if (const Result<void> added = AddBatchToRegister(recordHeader(), recordRows()); !added.ok()) {
        ShowMessage(added.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    // The recorded rows become the kept state, and Print RV can now be used.
    keepRows();
    ShowMessage(m_wording[5]->text(), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    m_printRvButton->setEnabled(true);
}

// ------------------------------------------------------------------ receipt vouchers

std::optional<qint64> frmBPrint::voucherNumber(const QString &text, bool quiet)
{
    const std::optional<qint64> n = wholeNumber(text);
    // Numbers from 1 to MaxVoucherNumber are accepted. A readable number out of range is reported
    // unless quiet; unreadable text returns nothing without a message, leaving the caller to
    // speak.
    if (n && *n >= 1 && *n <= MaxVoucherNumber)
        return n;
    if (!quiet && n)
        ShowMessage(m_voucherRangeText->text(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
    return std::nullopt;
}

void frmBPrint::getRVNo()
{
    // A failed read leaves both the box and the remembered proposal unchanged.
    const Result<qint64> next = NextReceiptNumber(CurrentSession().companyKey);
    if (!next.ok()) {
        ShowMessage(next.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    // Remembered so that saveReceived can tell the proposed number from one the user typed.
    m_proposedVoucher = QString::number(next.value());
    m_voucherBox->setText(m_proposedVoucher);
}

void frmBPrint::addBldg()
{
    // The list is filled with the buildings recorded for the company, and the edit text is left
    // empty.
    m_buildingBox->clear();
    m_buildingBox->addItems(RecordedBuildings(CurrentSession().companyKey).valueOr({})); // none offered when unread
    m_buildingBox->setEditText(QString());
}

void frmBPrint::saveReceived()
{
    if (m_run.isRunning())
        return;
    // The rows are checked with this method's own refusal wording rather than m_wording[0].
    if (!rowsAcceptable(QStringLiteral("Please Check The entries")))
        return;
    if (m_grid->rows() <= 1)
        return;
    const std::optional<qint64> number = voucherNumber(m_voucherBox->text());
    // For example, 0 is readable, so voucherNumber has already reported the range. Blank text or
    // letters are not readable, so the blank message is shown here instead.
    if (!number) {
        if (!wholeNumber(m_voucherBox->text()))
            ShowMessage(QStringLiteral("Voucher number should not be blank"), QMessageBox::Ok, QString(),
                        QMessageBox::Warning, this);
        return;
    }
    if (!AskYesNo(QStringLiteral("Do you want to record"), QString(), this))
        return;
    ReceiptVoucherTarget target;
    target.number = *number;
    // The voucher on screen and its rows as read go with the save, which refuses a number that
    // belongs to another voucher (saved is false below).
    target.loaded = m_voucherShown->text();
    target.read = m_voucherRead;
    // Proposed when the box still holds the number getRVNo put there, and Typed otherwise.
    target.numbering = m_voucherBox->text().trimmed() == m_proposedVoucher ? VoucherNumbering::Proposed
                                                                            : VoucherNumbering::Typed;
    const Result<SavedReceiptVoucher> saved =
        SaveReceiptVoucher(recordHeader(), target, m_submittedBox->isChecked(), recordRows());
    if (!saved.ok()) {
        // The grid keeps what the user typed; nothing of it was stored.
        ShowMessage(saved.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    if (!saved.value().saved) {
        // Saving here would mix this grid into another voucher's cheques.
        ShowMessage(QStringLiteral("The voucher number %1 belongs to another voucher. Load that voucher to change "
                                   "it, or type a number of its own for these cheques.")
                        .arg(*number),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    const QString voucher = QString::number(saved.value().number);
    // The save may store the cheques under another number than the one asked for; the user is
    // told, and the box then shows the number used.
    if (saved.value().number != *number)
        ShowMessage(QStringLiteral("The voucher number %1 was taken by another workstation meanwhile: these cheques "
                                   "are saved as voucher %2.")
                        .arg(*number)
                        .arg(voucher),
                    QMessageBox::Ok, QString(), QMessageBox::Information, this);
    m_voucherBox->setText(voucher);
    ShowMessage(QStringLiteral("Saved Successfully"), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    m_printRvButton->setEnabled(true);
    // The saved number becomes the voucher shown, so Print RV and Delete Voucher act on it.
    m_voucherShown->setText(voucher);
    m_voucherRead = saved.value().rows;
    const QList<qint64> &keys = saved.value().gridKeys;
    // Each saved row's key goes on its grid row in order, so a later save writes over those rows.
    // Rows past the returned keys keep what they had.
    for (int r = 1; r < m_grid->rows() && r <= keys.size(); ++r)
        m_grid->setCellData(r, ColSerial, LoadedKeyRole, keys[r - 1]);
    // The button stays disabled until getVData or addNew enables it again.
    m_saveReceivedButton->setEnabled(false);
    keepRows();
}

void frmBPrint::getVData(qint64 voucherNumber)
{
    // Received cheques loaded into a running grid would print as our own.
    if (refusedWhilePrinting())
        return;
    // The grid is emptied before the read, so a failed read or a missing voucher leaves it empty.
    setfg();
    const int p = places();
    const Result<QList<ReceiptVoucherRow>> read =
        ReadReceiptVoucher(CurrentSession().companyKey, QString::number(voucherNumber), p);
    if (!read.ok()) {
        ShowMessage(read.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    const QList<ReceiptVoucherRow> &rows = read.value();
    // An empty result means a voucher number with no rows, and the grid stays empty.
    if (rows.isEmpty()) {
        ShowMessage(QStringLiteral("Voucher Number not found"), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    QList<GridRow> cells;
    for (int k = 0; k < rows.size(); ++k) {
        const ReceiptVoucherRow &v = rows[k];
        GridRow row = EmptyRow();
        // Serials number the loaded rows from 1 in read order.
        row[ColSerial] = QString::number(k + 1);
        row[ColAccount] = v.cheque.account;
        row[ColPayee] = v.cheque.party;
        row[ColDate] = v.cheque.chequeDate.isValid() ? GridDateText(v.cheque.chequeDate) : QString();
        // The bank column shows the account label stored with the row.
        row[ColBank] = v.accountLabel;
        row[ColNumber] = ChequeNumberText(v.cheque.chequeNumber);
        row[ColReference] = v.cheque.reference;
        row[ColAmount] = v.cheque.amount.text();
        row[ColCustomer] = v.cheque.customer;
        row[ColCustomerBank] = v.cheque.customerBank;
        cells << row;
    }
    setGridRows(cells);
    // setGridRows has cleared every row's key, so each row now gets the key it was read with.
    for (int k = 0; k < rows.size(); ++k)
        m_grid->setCellData(k + 1, ColSerial, LoadedKeyRole, rows[k].key);
    // The header shows the last row's values.
    const ReceiptVoucherRow &last = rows.last();
    m_batchBox->setEditText(last.cheque.party);
    m_ownerBox->setText(last.cheque.reference);
    m_customerBox->setText(last.cheque.customer);
    m_customerBankBox->setText(last.cheque.customerBank);
    m_voucherBox->setText(last.voucherNumber);
    m_voucherShown->setText(last.voucherNumber);
    // The rows are kept as read, for saveReceived and deleteVoucher to pass back with this
    // voucher.
    m_voucherRead = rows;
    m_submittedBox->setChecked(last.submitted);
    // Guarded so the loaded To date is not replaced by From plus 365 days.
    m_settingDates = true;
    if (last.contractFrom)
        m_fromBox->setDate(*last.contractFrom);
    if (last.contractTo)
        m_toBox->setDate(*last.contractTo);
    m_settingDates = false;
    m_buildingBox->setEditText(last.building);
    m_addressBox->setPlainText(last.address);
    // A loaded voucher can be printed and saved again.
    m_printRvButton->setEnabled(true);
    m_saveReceivedButton->setEnabled(true);
    keepRows();
}

void frmBPrint::findVoucher()
{
    if (refusedWhilePrinting())
        return;
    bool ok = false;
    const QString typed = AskText(QStringLiteral("Enter Voucher Number to find"), QStringLiteral("Voucher No"), QString(),
                                  &ok, this);
    if (!ok)
        return;
    // This call is not quiet: an out-of-range number is reported, while a non-number does nothing.
    if (const std::optional<qint64> n = voucherNumber(typed))
        getVData(*n);
}

void frmBPrint::previousVoucher()
{
    if (refusedWhilePrinting())
        return;
    const qint64 v = wholeNumber(m_voucherBox->text()).value_or(0);
    // For example, 7 loads 6; 1, 0 or unreadable text load 1; a number past MaxVoucherNumber loads
    // the maximum.
    getVData(v > MaxVoucherNumber ? MaxVoucherNumber : v > 1 ? v - 1 : 1);
}

void frmBPrint::nextVoucher()
{
    if (refusedWhilePrinting())
        return;
    // For example, 7 loads 8 only when voucher 8 exists; v >= 0 excludes negative numbers typed in
    // the box.
    const qint64 v = wholeNumber(m_voucherBox->text()).value_or(0);
    // A voucher that cannot be looked up is not moved to, as one that is not there.
    if (v + 1 <= MaxVoucherNumber && v >= 0
        && ReceiptVoucherExists(CurrentSession().companyKey, QString::number(v + 1)).valueOr(false)) {
        getVData(v + 1);
        return;
    }
    // Past the last one the screen would otherwise stay as it is without a word.
    ShowMessage(QStringLiteral("This is the last receipt voucher."), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

void frmBPrint::addNew()
{
    if (refusedWhilePrinting())
        return;
    // Nothing is loaded now, so printReceiptVoucher refuses until a save or a load.
    m_voucherShown->clear();
    m_voucherRead.clear();
    getRVNo();
    m_submittedBox->setChecked(false);
    // clearData proposes a new cheque number and keeps the emptied grid.
    clearData();
    m_printRvButton->setEnabled(false);
    m_saveReceivedButton->setEnabled(true);
}

// The question is asked before anything else, even when the box holds no valid number.
void frmBPrint::deleteVoucher()
{
    if (refusedWhilePrinting())
        return;
    if (!AskYesNo(QStringLiteral("Do you want to delete the selected voucher"), QString(), this))
        return;
    // This runs quietly: text that is no voucher number deletes nothing, yet the grid is still
    // cleared and a new number proposed below.
    if (const std::optional<qint64> n = voucherNumber(m_voucherBox->text(), true)) {
        // The voucher shown here goes only as it was loaded; another one by
        // its number, as the user asked.
        const QString number = QString::number(*n);
        const bool shown = number == m_voucherShown->text().trimmed();
        if (const Result<int> deleted =
                DeleteReceiptVoucher(CurrentSession().companyKey, number,
                                     shown ? std::optional<QList<ReceiptVoucherRow>>(m_voucherRead) : std::nullopt);
            !deleted.ok()) {
            ShowMessage(deleted.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
            return;
        }
        // The shown voucher is gone, so its rows as read are dropped.
        if (shown)
            m_voucherRead.clear();
    }
    // setfg empties the grid whether or not a voucher was deleted.
    setfg();
    getRVNo();
    keepRows();
}

void frmBPrint::printReceiptVoucher()
{
    // Nothing has been loaded or saved, so there is no voucher to print.
    if (m_voucherShown->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please select valid entry"), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // The template is named by company; for example, company 3 gives rrv3.rpt in the reports
    // folder.
    const QString path = ReportsFolder() + QStringLiteral("/rrv") + QString::number(CurrentSession().companyKey)
                         + QStringLiteral(".rpt");
    // A template that does not open has said why; no earlier report is shown
    // instead. The company goes with the values, so a template copied from
    // another company's still lists this company's cheques.
    const qint32 company = CurrentSession().companyKey;
    if (!OpenReportTemplate(path, QString(), {m_voucherShown->text(), m_dateBox->date(), company}))
        return;
    // A copy of an older template keeps its company fixed: it would list
    // another company's cheques under this voucher's number.
    if (const QVariant fixed = OpenedReport ? OpenedReport->parameterValue(QStringLiteral("company")) : QVariant();
        fixed.isValid() && fixed.toLongLong() != company) {
        // Reached when OpenedReport is set and its company parameter reads back a company other
        // than this one; the path is shown with native separators.
        ShowMessage(QStringLiteral("The receipt voucher template %1 prints company %2's cheques, not this company's. "
                                   "Make its \"company\" parameter one that takes a value (as in rrv1.rpt).")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(fixed.toLongLong()),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    if (!ShowOpenedReport())
        ShowMessage(QStringLiteral("The receipt voucher could not be shown."), QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
}

QWidget *OpenBatchWindow(QWidget *owner, FormShow how)
{
    frmBPrint *w = frmBPrint::instance(owner);
    // Hidden creates the window without showing it; any other way shows, raises and activates it.
    if (how != FormShow::Hidden) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}
