/*
 * Implements the "Print from Manual Batch." window: a grid of cheque rows typed by hand, filled
 * from a batch list by Set Data, or imported from a worksheet. ManualGridDelegate gives each
 * column its own editor and, after any edit, puts the row's amount and cheque number back into
 * their standard forms. The window exists only once: instance() creates it and runs Form_Load. The
 * batch fields used by Set Data and the import panel lie behind the grid. Rows leave the grid in
 * one of two ways: the timed GridPrintRun prints them through the cheque screen, or Just Add To
 * PDC records them in the register. While a run is active, every action that rebuilds or records
 * the grid returns at once.
 */
#include "batch/frmManual.h"

#include "batch/sheetimport.h"
#include "base/session.h"
#include "base/state.h"
#include "cheque/frmMain.h"
#include "cheque/storedprint.h"
#include "storage/batches.h"
#include "storage/cheques.h"
#include "widgets/controls.h"
#include "widgets/datebox.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using namespace batch;

namespace {

// Column widths (twips) and headers; column 8 has none.
constexpr int ColumnWidths[ManualColumns] = {500, 1200, 2500, 1200, 1000, 1000, 1800, 1500, 2000};
// The delegate's refusal message also names columns from this table, so a bad cheque date is
// reported under "Cheque Date".
const char *const ColumnHeaders[ManualColumns] = {"S N", "Entered Date", "Pay Against", "Cheque Date", "Bank Name",
                                                  "Cheque#", "Ref", "Amount", ""};


// Every caller checks for null and falls back: no payees, two decimal places, an empty bank label.
const frmMain *chequeScreen()
{
    return frmMain::existing();
}

// Auto-default is off so that Enter in a field presses no button.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Every such label has the object name "Label1" and differs only by its "index" property;
// buildControls finds index 0 that way to make it bold.
QLabel *arrayLabel(QWidget *parent, int index, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QStringLiteral("Label1"));
    l->setProperty("index", index);
    return l;
}

} // namespace

// ------------------------------------------------------------------ the grid's cells

namespace batch {

// Blank text gives an empty cell. A plain, non-negative whole number of at most six digits is
// re-formed by ChequeNumberText, so " 42 " becomes ChequeNumberText(42). Anything else comes back
// unchanged and untrimmed.
QString ManualChequeNumberText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    const auto n = entry::ReadNumber(t);
    // Unreadable entries stay as typed, so the checks before printing can still name them.
    if (!n || !n->fraction.isEmpty() || n->negative || n->whole.size() > 6)
        return text;
    return ChequeNumberText(words::digitsValue(n->whole));
}

// Each callback may be empty; every use checks it, falling back to no payees, two places or no
// message.
ManualGridDelegate::ManualGridDelegate(QObject *parent, std::function<QStringList()> payees,
                                       std::function<int()> places, std::function<void(const QString &)> refused)
    : QStyledItemDelegate(parent), m_payees(std::move(payees)), m_places(std::move(places)), m_refused(std::move(refused))
{
}

QWidget *ManualGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    switch (index.column()) {
    case ColSerial:
    case ColBank:
        // Without an editor, Qt leaves these cells read-only; getSerial, newRowFilled and Set Data
        // write them.
        return nullptr; // numbered and filled by the screen
    case ManualColEntered:
    case ColDate: {
        // A date is typed as text and read whole when the edit ends: a date
        // picker takes typed digits section by section and kept only the
        // day of a typed "10-01-2027".
        auto *e = new QLineEdit(parent);
        e->setPlaceholderText(GridDateFormat);
        return e;
    }
    // A fixed list means a payee can only be one of the cheque screen's Combo1 entries, read
    // afresh each time an editor opens.
    case ColPayee: {
        auto *e = new QComboBox(parent);
        e->setEditable(false);
        e->addItems(m_payees ? m_payees() : QStringList());
        return e;
    }
    case ColNumber: {
        auto *e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight);
        // The six-digit limit matches the longest number ManualChequeNumberText re-forms.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), e));
        return e;
    }
    case ColAmount: {
        auto *e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight);
        // At most 9999999, with the account's decimals.
        const int p = m_places ? m_places() : 2;
        // With two places the pattern is \d{0,7}(\.\d{0,2})?, so "1234567.89" can be typed but
        // "12345678" or "1.234" cannot.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,7}(\\.\\d{0,%1})?").arg(p)), e));
        return e;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void ManualGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data().toString();
    if (auto *c = qobject_cast<QComboBox *>(editor)) {
        // A stored payee missing from the list leaves the combo with no selection; setModelData
        // then keeps the old cell.
        c->setCurrentIndex(c->findText(text));
    } else if (auto *l = qobject_cast<QLineEdit *>(editor)) {
        l->setText(text);
        // The text is selected so that typing replaces it.
        l->selectAll();
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void ManualGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const bool dateCell = index.column() == ManualColEntered || index.column() == ColDate;
    if (auto *l = qobject_cast<QLineEdit *>(editor); l && dateCell) {
        // Taken whole, or refused: the cell keeps the date it had.
        const QString typed = l->text().trimmed();
        // A readable date is stored in the grid's own format. An unreadable one leaves the model
        // untouched, and m_refused reports the row, the column, the text typed and the value kept.
        if (const std::optional<QDate> date = ParseGridDate(typed))
            model->setData(index, GridDateText(*date));
        else if (m_refused)
            m_refused(QStringLiteral("Row %1, %2: \"%3\" is not a date. Type the date as day-month-year "
                                     "(31-01-2027); the cell keeps %4.")
                          .arg(index.row() + 1)
                          .arg(QString::fromLatin1(ColumnHeaders[index.column()]), typed,
                               index.data().toString().isEmpty() ? QStringLiteral("no date")
                                                                 : index.data().toString()));
    } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
        // Index -1, meaning nothing was selected, writes nothing.
        if (c->currentIndex() >= 0)
            model->setData(index, c->currentText());
    } else
        QStyledItemDelegate::setModelData(editor, model, index);
    // The end of an edit puts the row's amount and cheque number into their forms.
    const int row = index.row();
    // This runs after an edit in any column, the payee included; empty amount and number cells
    // stay empty.
    const QModelIndex amount = model->index(row, ColAmount);
    const QModelIndex number = model->index(row, ColNumber);
    const int p = m_places ? m_places() : 2;
    const QString amountText = amount.data().toString();
    if (!amountText.isEmpty())
        model->setData(amount, ImportedAmountText(amountText, p, 2));
    const QString numberText = number.data().toString();
    if (!numberText.isEmpty())
        model->setData(number, ManualChequeNumberText(numberText));
}

} // namespace batch

// ------------------------------------------------------------------ the window

frmManual *frmManual::instance()
{
    // The window is registered before Form_Load, and later calls return it without loading it
    // again.
    if (frmManual *w = existing())
        return w;
    auto *w = new frmManual;
    setInstance(w);
    w->Form_Load();
    return w;
}

// The window has no owner and its own program timer.
frmManual::frmManual()
    : BatchWindow(QStringLiteral("frmManual"), nullptr, QStringLiteral("Print from Manual Batch."), ProgramTimer::ManualBatchPrint)
{
    buildControls();
    // The band at the bottom starts at 6045 twips and is 735 high, giving the 6780-twip height.
    setFixedSize(px(11130), py(6780));

    // The run reads and prints the rows of this grid; its two signals drive the progress text and
    // the end of the run.
    m_run.setGrid(m_grid);
    connect(&m_run, &GridPrintRun::progress, this, &frmManual::showProgress);
    connect(&m_run, &GridPrintRun::finished, this, &frmManual::runFinished);
}

frmManual::~frmManual()
{
    // If stopping ends the run with finished, runFinished sees m_closing and returns without
    // touching the controls or reporting.
    m_closing = true;
    m_run.stop();
}

void frmManual::buildControls()
{
    // Behind the grid: the batch fields of the batch screen, which Set Data uses.
    arrayLabel(this, 0, QStringLiteral("Select Batch Name"))->setGeometry(px(480), py(120), px(1800), py(255));
    arrayLabel(this, 1, QStringLiteral("Amount"))->setGeometry(px(480), py(480), px(1800), py(255));
    arrayLabel(this, 2, QStringLiteral("Date"))->setGeometry(px(480), py(840), px(1800), py(255));
    arrayLabel(this, 3, QStringLiteral("Ref"))->setGeometry(px(480), py(1200), px(1800), py(255));
    arrayLabel(this, 4, QStringLiteral("Starting CNo."))->setGeometry(px(480), py(1560), px(1800), py(255));
    // The label is found by its shared name and index 0, the "Select Batch Name" caption.
    if (QLabel *title = qobject_cast<QLabel *>(FindControlElement(this, QStringLiteral("Label1"), 0))) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    m_batchBox = new QComboBox(this);
    m_batchBox->setObjectName(QStringLiteral("cmbBatch"));
    placeTwips(m_batchBox, 10200, 240, 495, 315);
    // Hidden, yet Set Data still reads its current text as the batch name.
    m_batchBox->setVisible(false);
    // setDataClicked compares the text against this exact "0.00" string.
    m_amountBox = new QLineEdit(QStringLiteral("0.00"), this);
    m_amountBox->setObjectName(QStringLiteral("txtAmt"));
    m_amountBox->setAlignment(Qt::AlignRight);
    placeTwips(m_amountBox, 10560, 720, 615, 285);
    // The filter selects the amount on entry and re-forms it on leaving (see eventFilter).
    m_amountBox->installEventFilter(this);
    m_dateBox = new DateBox(QDate::currentDate(), this);
    m_dateBox->setObjectName(QStringLiteral("dt"));
    m_dateBox->setDisplayFormat(GridDateFormat);
    placeTwips(m_dateBox, 2400, 840, 1935, 315);
    m_refBox = new QLineEdit(this);
    m_refBox->setObjectName(QStringLiteral("txtRef"));
    placeTwips(m_refBox, 2400, 1200, 1935, 285);
    m_startNumberBox = new QLineEdit(this);
    m_startNumberBox->setObjectName(QStringLiteral("txtCno"));
    m_startNumberBox->setAlignment(Qt::AlignRight);
    placeTwips(m_startNumberBox, 2400, 1560, 1215, 285);
    m_setDataButton = button(this, "Command3", QStringLiteral("Set Data"));
    placeTwips(m_setDataButton, 10560, 480, 135, 375);
    m_clearButton = button(this, "Command2", QStringLiteral("Clear Data"));
    placeTwips(m_clearButton, 10560, 1440, 375, 375);
    m_hiddenClose = button(this, "Command4", QStringLiteral("Command4"));
    placeTwips(m_hiddenClose, 10320, 4560, 375, 1215);
    m_hiddenClose->setVisible(false);

    m_periodFrame = new QGroupBox(QStringLiteral("Period"), this);
    m_periodFrame->setObjectName(QStringLiteral("Frame1"));
    placeTwips(m_periodFrame, 9600, 3720, 975, 855);
    auto *intervalCaption = new QLabel(QStringLiteral("Interval"), m_periodFrame);
    intervalCaption->setObjectName(QStringLiteral("Label2"));
    intervalCaption->setGeometry(px(60), py(240), px(900), py(240));
    // The interval defaults to 30; setDate reads it even though its frame is hidden.
    m_intervalBox = new QLineEdit(QStringLiteral("30"), m_periodFrame);
    m_intervalBox->setObjectName(QStringLiteral("txtInt"));
    m_intervalBox->setAlignment(Qt::AlignRight);
    m_intervalBox->setGeometry(px(60), py(480), px(855), py(285));
    m_periodFrame->setVisible(false);
    m_daysUnit = new QRadioButton(QStringLiteral("Days"), this);
    m_daysUnit->setObjectName(QStringLiteral("Option1"));
    placeTwips(m_daysUnit, 9240, 6000, 1935, 255);
    // Days is the default unit, so setDate steps by days unless Month is checked.
    m_daysUnit->setChecked(true);
    m_monthUnit = new QRadioButton(QStringLiteral("Month"), this);
    m_monthUnit->setObjectName(QStringLiteral("Option2"));
    placeTwips(m_monthUnit, 9240, 6360, 1935, 255);

    // The worksheet import panel, also behind the grid.
    m_importFrame = new QGroupBox(QStringLiteral("Import From Excel"), this);
    m_importFrame->setObjectName(QStringLiteral("Frame2"));
    placeTwips(m_importFrame, 120, 2280, 9135, 1215);
    arrayLabel(m_importFrame, 5, QStringLiteral("Excel File"))->setGeometry(px(120), py(300), px(1200), py(255));
    m_workbookBox = new QLineEdit(m_importFrame);
    m_workbookBox->setObjectName(QStringLiteral("Text1"));
    // Read-only: only ChooseWorkbookAndListSheets fills it.
    m_workbookBox->setReadOnly(true);
    m_workbookBox->setGeometry(px(1440), py(270), px(7500), py(285));
    arrayLabel(m_importFrame, 6, QStringLiteral("Worksheet"))->setGeometry(px(120), py(660), px(1200), py(255));
    m_sheetBox = new QComboBox(m_importFrame);
    m_sheetBox->setObjectName(QStringLiteral("Combo1"));
    // Not editable, so importSheet can check for a chosen sheet with currentIndex.
    m_sheetBox->setEditable(false);
    m_sheetBox->setGeometry(px(1440), py(630), px(3000), py(315));
    QLabel *note = arrayLabel(m_importFrame, 7,
                              QStringLiteral("Note: Excel File must Contain 5 Column (Party Name,Chque Date,Bank "
                                             "Name,Cheque Number,Ref,Amount)"));
    note->setWordWrap(true);
    note->setGeometry(px(4560), py(600), px(4455), py(540));
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    // Hidden but still connected; setRunControls also holds this button during a run.
    m_importButton = button(this, "Command7", QStringLiteral("Import Data"));
    m_importButton->setVisible(false);
    m_openButton = button(this, "Command8", QStringLiteral("Open"));
    m_openButton->setVisible(false);

    // The grid lies in front of all of the above.
    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("fg"));
    placeTwips(m_grid, 0, 120, 11055, 5895);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press opens the editor, so typing on a selected cell starts an edit at once.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Payees are gathered on each call from the cheque screen's Combo1; the list is empty when
    // that screen does not exist.
    m_grid->setItemDelegate(new ManualGridDelegate(
        m_grid,
        [] {
            QStringList payees;
            if (const frmMain *screen = chequeScreen())
                for (int i = 0; i < screen->Combo1()->count(); ++i)
                    payees << screen->Combo1()->itemText(i);
            return payees;
        },
        [this] { return places(); },
        [this](const QString &why) {
            // Said once the edit has ended, not from inside it.
            QMetaObject::invokeMethod(
                this, [this, why] { ShowMessage(why, QMessageBox::Ok, QString(), QMessageBox::Warning, this); },
                Qt::QueuedConnection);
        }));
    // The grid's keys pass through eventFilter for Delete and for Down on the last row.
    m_grid->installEventFilter(this);
    m_grid->raise();

    // The band at the bottom, with "Add to Report" in front of it.
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("Picture1"));
    m_bottomBar->setAutoFillBackground(true);
    placeTwips(m_bottomBar, 0, 6045, 11130, 735);
    // Form_Activate copies this grey to the buttons and option boxes.
    SetBackColour(m_bottomBar, QColor(0xC0, 0xC0, 0xC0));
    m_addRowButton = button(m_bottomBar, "Command9", QStringLiteral("&Add Row"));
    m_addRowButton->setGeometry(px(3480), py(240), px(1815), py(375));
    m_startButton = button(m_bottomBar, "Command1", QStringLiteral("Start Printing"));
    m_startButton->setGeometry(px(5400), py(240), px(1815), py(375));
    m_pdcButton = button(m_bottomBar, "Command6", QStringLiteral("Just Add To PDC"));
    m_pdcButton->setGeometry(px(7320), py(240), px(1815), py(375));
    m_closeButton = button(m_bottomBar, "Command5", QStringLiteral("&Close"));
    m_closeButton->setGeometry(px(9240), py(240), px(1815), py(375));
    m_stopButton = button(m_bottomBar, "cmdStop", QStringLiteral("Stop"));
    m_stopButton->setGeometry(px(120), py(240), px(975), py(375));
    m_stopButton->setVisible(false);
    m_progressLabel = new QLabel(m_bottomBar);
    m_progressLabel->setObjectName(QStringLiteral("lblProgress"));
    m_progressLabel->setGeometry(px(3480), py(15), px(7575), py(225));
    m_progressLabel->setVisible(false);
    m_addToReportBox = new QCheckBox(QStringLiteral("Add to Report"), this);
    m_addToReportBox->setObjectName(QStringLiteral("Check1"));
    // Checked by default, so a run records what it prints unless the user unticks it.
    m_addToReportBox->setChecked(true);
    placeTwips(m_addToReportBox, 1200, 6360, 2175, 255);
    m_addToReportBox->raise();

    connect(m_addRowButton, &QPushButton::clicked, this, &frmManual::addRow);
    connect(m_startButton, &QPushButton::clicked, this, &frmManual::startPrinting);
    connect(m_pdcButton, &QPushButton::clicked, this, &frmManual::addToPdc);
    connect(m_closeButton, &QPushButton::clicked, this, &frmManual::closeAsked);
    connect(m_hiddenClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_run.stop(); });
    connect(m_setDataButton, &QPushButton::clicked, this, &frmManual::setDataClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &frmManual::clearData);
    connect(m_openButton, &QPushButton::clicked, this, &frmManual::openWorkbook);
    connect(m_importButton, &QPushButton::clicked, this, &frmManual::importSheet);
    // Only an emptied box is proposed again; any other text stays as typed
    // for Set Data to take or refuse, never replaced unsaid.
    connect(m_startNumberBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.trimmed().isEmpty())
            GetNewNos();
    });
    // Empty or unreadable interval text is replaced with "1" at once.
    connect(m_intervalBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!SeriesCount(text))
            m_intervalBox->setText(QStringLiteral("1"));
    });
    guardEscape();
}

void frmManual::Form_Load()
{
    // setfg leaves the heading and one new row before the numbers and batches are filled.
    prepare(LoadStep::Theme | LoadStep::Database, m_bottomBar);
    m_dateBox->setDate(QDate::currentDate());
    setfg();
    GetNewNos();
    AddBatch();
    keepRows();
}

void frmManual::Form_Activate()
{
    // Runs on each activation, so the proposed starting number is read again every time the window
    // comes forward.
    refreshProposedNumber();
    const QColor band = m_bottomBar->palette().color(QPalette::Window);
    for (QWidget *w : std::initializer_list<QWidget *>{m_startButton, m_clearButton, m_setDataButton, m_openButton,
                                                       m_importButton, m_pdcButton, m_periodFrame, m_daysUnit,
                                                       m_addToReportBox})
        SetBackColour(w, band);
}

int frmManual::places() const
{
    const frmMain *screen = chequeScreen();
    // Without a cheque screen, amounts use two decimal places.
    return screen ? AmountPlaces(screen->accountOptions().fraction) : 2;
}

QString frmManual::bankLabel() const
{
    const frmMain *screen = chequeScreen();
    // An empty label means no account; addToPdc then records an account key of 0.
    return screen ? screen->Label6()->text() : QString();
}

// ------------------------------------------------------------------ grid

void frmManual::setfg()
{
    // Every reset goes through here: Clear Data, Set Data, import and a successful Just Add To PDC
    // all drop the typed rows.
    m_grid->setFixedRows(1);
    m_grid->setCols(ManualColumns);
    m_grid->clearRows();
    m_grid->setRows(2); // the heading and one empty row
    QPalette white = m_grid->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_grid->setPalette(white);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    m_grid->setFont(tahoma);
    m_grid->horizontalHeader()->setFont(tahoma);
    m_grid->horizontalHeader()->setFixedHeight(py(350));
    for (int c = 0; c < ManualColumns; ++c) {
        m_grid->setTextMatrix(0, c, QString::fromLatin1(ColumnHeaders[c]));
        m_grid->setColWidthTwips(c, ColumnWidths[c]);
    }
    newRowFilled(1); // the row the user starts in is a new row like any other
}

// Row 0 is the heading and is skipped, so a grid of three rows gives two GridRows, each with
// ManualColumns cells.
QList<GridRow> frmManual::gridRows() const
{
    QList<GridRow> rows;
    rows.reserve(m_grid->rows() - 1);
    for (int r = 1; r < m_grid->rows(); ++r) {
        GridRow row;
        for (int c = 0; c < ManualColumns; ++c)
            row << m_grid->textMatrix(r, c);
        rows << row;
    }
    return rows;
}

void frmManual::newRowFilled(int row)
{
    // The serial is the row's position, so row 1 reads "1".
    m_grid->setTextMatrix(row, ColSerial, QString::number(row));
    m_grid->setTextMatrix(row, ManualColEntered, GridDateText(QDate::currentDate()));
    m_grid->setTextMatrix(row, ColBank, bankLabel());
}

void frmManual::addRow()
{
    m_grid->setRows(m_grid->rows() + 1);
    newRowFilled(m_grid->rows() - 1);
}

void frmManual::deleteCurrentRow()
{
    const int current = m_grid->currentRow();
    // An out-of-range current row, such as -1 when no cell is current, deletes nothing.
    if (current < 0 || current >= m_grid->rowCount())
        return;
    m_grid->removeRow(current);
    // The remaining rows are renumbered, and their cheque numbers too when a starting number is
    // readable.
    getSerial();
}

void frmManual::getSerial()
{
    const std::optional<qint64> start = startNumber();
    for (int r = 1; r < m_grid->rows(); ++r) {
        // With a starting number of 100, row 1 gets SeriesChequeNumberText(100, 0) and row 3 gets
        // SeriesChequeNumberText(100, 2).
        m_grid->setTextMatrix(r, ColSerial, QString::number(r));
        // Without a starting number the rows keep the numbers they have.
        if (start)
            m_grid->setTextMatrix(r, ColNumber, SeriesChequeNumberText(*start, r - 1));
    }
}

bool frmManual::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_grid && e->type() == QEvent::KeyPress) { // an open editor has the keys itself
        const auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Delete) {
            deleteCurrentRow(); // a run finds its rows by their marks, wherever they move
            return true;
        }
        // Moving down past the last row makes a new one.
        if (key->key() == Qt::Key_Down && m_grid->currentRow() == m_grid->rowCount() - 1) {
            // The column is kept on the new row; with no current column it is 0.
            const int column = qMax(0, m_grid->currentColumn());
            addRow();
            m_grid->setCurrentCell(m_grid->rowCount() - 1, column);
            return true;
        }
    }
    if (watched == m_amountBox) {
        // The selection is queued so that it runs after the focus change has been handled.
        if (e->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(m_amountBox, &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (e->type() == QEvent::FocusOut)
            m_amountBox->setText(NormalizedAmountText(m_amountBox->text(), 2));
    }
    // Handled amount-box events are passed on as well; only the two grid keys are consumed.
    return BatchWindow::eventFilter(watched, e);
}

// ------------------------------------------------------------------ Set Data, Clear Data

void frmManual::AddBatch()
{
    m_batchBox->clear();
    m_batchBox->addItems(BatchNames(CurrentSession().companyKey).valueOr({})); // none offered when unread
    // No batch is left chosen after the list is filled.
    m_batchBox->setCurrentIndex(-1);
}

void frmManual::setDataClicked()
{
    if (m_run.isRunning())
        return;
    if (m_amountBox->text() == QLatin1String("0.00"))
        ShowMessage(QStringLiteral("Please check the amount "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    // The proposal is refreshed before the starting number is read.
    refreshProposedNumber();
    // A starting number that is no cheque number is refused before the grid
    // is touched: nothing typed is lost, no row numbered from another one.
    const std::optional<qint64> first = startNumber();
    if (!first)
        return;
    // Order matters: setfg empties the grid, SetData adds one row per member, and setDate then
    // dates every row it made.
    setfg();
    SetData(*first);
    setDate();
}

void frmManual::SetData(qint64 first)
{
    const Result<QStringList> read = BatchMembers(CurrentSession().companyKey, m_batchBox->currentText());
    // On a failed read the grid keeps the single empty row setfg left.
    if (!read.ok()) {
        ShowMessage(read.error(), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        return;
    }
    const QStringList &members = read.value();
    // The amount is formed once and given to every row.
    const QString amount = ImportedAmountText(m_amountBox->text(), 2, 2);
    QList<GridRow> rows;
    for (int i = 0; i < members.size(); ++i) {
        GridRow row;
        for (int c = 0; c < ManualColumns; ++c)
            row << QString();
        row[ColSerial] = QString::number(i + 1);
        row[ManualColEntered] = GridDateText(QDate::currentDate());
        row[ColPayee] = members[i];
        row[ColBank] = bankLabel();
        // Member i gets the number i steps after the first, so the first member gets the starting
        // number itself.
        row[ColNumber] = SeriesChequeNumberText(first, i);
        row[ColReference] = m_refBox->text();
        row[ColAmount] = amount;
        rows << row;
    }
    FillGridRows(m_grid, rows);
}

void frmManual::setDate()
{
    // Unreadable interval text counts as 1.
    const int interval = int(SeriesCount(m_intervalBox->text()).value_or(1));
    const bool months = m_monthUnit->isChecked();
    for (int r = 1; r < m_grid->rows(); ++r) {
        // Row r takes step r - 1 of the series from the date box, so row 1 carries the box's date;
        // an invalid result leaves the cell empty.
        const QDate d = SeriesDate(m_dateBox->date(), r - 1, interval, months);
        m_grid->setTextMatrix(r, ColDate, d.isValid() ? GridDateText(d) : QString());
    }
}

// The batch choice and the date box are kept; the grid, amount and reference are reset, and new
// numbers are proposed.
void frmManual::clearData()
{
    if (m_run.isRunning())
        return;
    setfg();
    m_amountBox->setText(QStringLiteral("0.00"));
    m_refBox->clear();
    GetNewNos();
    keepRows();
}

// ------------------------------------------------------------------ the check

bool frmManual::checkValid() const
{
    // Each row needs a readable amount, a readable cheque date and a non-blank payee; the entered
    // date is not checked here. A grid with no rows passes.
    for (const GridRow &row : gridRows()) {
        if (!entry::ReadNumber(row[ColAmount]) || !ParseGridDate(row[ColDate]) || row[ColPayee].trimmed().isEmpty())
            return false;
    }
    return true;
}

void frmManual::refuseUnreadableRow()
{
    // The fixed refusal, then the row and the cell that made it.
    QString text = QStringLiteral("Cannot Continue\r\nCheck Date and the Amount Column");
    // The detail is added only when FirstUnreadableRow names a row.
    if (const std::optional<UnreadableRow> bad = FirstUnreadableRow(gridRows(), true))
        text += QStringLiteral("\r\nRow %1: %2").arg(bad->name, bad->why);
    ShowMessage(text, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

bool frmManual::rowsAcceptable(bool adding, bool recording)
{
    const QList<GridRow> rows = gridRows();
    // A row printed without "Add to Report" needs no number of its own.
    if (!rowsPrintable(rows, places(), QStringLiteral("Row %1: %2"), !adding && !recording))
        return false;
    // Printing stops here; only an add also checks the entered dates.
    if (!adding)
        return true;
    // Only Just Add To PDC stores the entered date.
    for (int i = 0; i < rows.size(); ++i) {
        if (!ParseGridDate(rows[i][ManualColEntered])) {
            ShowMessage(QStringLiteral("Row %1: the entered date is not a date (dd-MM-yyyy).").arg(i + 1), QMessageBox::Ok,
                        QString(), QMessageBox::Warning, this);
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ Just Add To PDC

void frmManual::addToPdc()
{
    if (m_run.isRunning())
        return; // the run records the rows it prints
    if (!checkValid()) {
        refuseUnreadableRow();
        return;
    }
    // Reached only after checkValid, so an empty grid returns without a message.
    if (m_grid->rows() <= 1)
        return;
    if (!rowsAcceptable(true))
        return;
    if (!AskYesNo(QStringLiteral("Do you want to Add these cheques"), QString(), this))
        return;
    BatchRecordHeader header;
    const Session &s = CurrentSession();
    header.companyKey = s.companyKey;
    header.userKey = s.userKey;
    header.accountLabel = bankLabel();
    if (const frmMain *screen = chequeScreen())
        header.accountKey = header.accountLabel.isEmpty() ? 0 : screen->MBankauto;
    QList<BatchChequeRow> rows;
    const int p = places();
    for (const GridRow &row : gridRows()) {
        BatchChequeRow c;
        c.party = row[ColPayee];
        c.entryDate = ParseGridDate(row[ManualColEntered]).value_or(QDate());
        c.chequeDate = ParseGridDate(row[ColDate]).value_or(QDate());
        // The rows have already passed the checks; an unreadable number would be stored as 0 and
        // an unreadable amount as zero.
        c.chequeNumber = ChequeNumberIn(row[ColNumber]).value_or(0);
        c.reference = row[ColReference];
        c.amount = Amount::fromDecimalOrZero(entry::ReadNumber(row[ColAmount]), p);
        rows << c;
    }
    // On failure the grid is kept, so the rows can be added again.
    if (const Result<void> added = AddBatchToRegister(header, rows); !added.ok()) {
        ShowMessage(QStringLiteral("The cheques could not be added:\n%1").arg(added.error()), QMessageBox::Ok, QString(),
                    QMessageBox::Critical, this);
        return;
    }
    ShowMessage(QStringLiteral("Successfully copied "), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
    // Only a successful add empties the grid.
    setfg();
    keepRows();
}

// ------------------------------------------------------------------ the print run

void frmManual::startPrinting()
{
    if (m_run.isRunning())
        return; // a second start would print and record the first rows again
    if (!checkValid()) {
        refuseUnreadableRow();
        return;
    }
    // Checked after checkValid, so an empty grid gets this message rather than a refusal.
    if (m_grid->rows() <= 1) {
        ShowMessage(QStringLiteral("No Cheques to Print           "), QMessageBox::Ok, QString(), QMessageBox::NoIcon,
                    this);
        return;
    }
    // Without "Add to Report" nothing is recorded, so a number the account
    // already issued would be a second paper the register never hears of:
    // such rows are named and left out either way.
    if (!rowsAcceptable(false, m_addToReportBox->isChecked())
        || !settleRegisteredNumbers(m_addToReportBox->isChecked(), places()))
        return;
    // The run records its rows only when "Add to Report" is checked; the callback turns the run
    // controls on and off as the run starts and ends.
    m_run.askAndStart(this, m_addToReportBox->isChecked(),
                      QStringLiteral("Select a bank account on the cheque screen first."),
                      [this](bool running) { setRunControls(running); });
}

void frmManual::showProgress(int printed, int left)
{
    // For example, "Printed 3, 2 to go".
    m_progressLabel->setText(QStringLiteral("Printed %1, %2 to go").arg(printed).arg(left));
}

void frmManual::setRunControls(bool running)
{
    m_stopButton->setVisible(running);
    m_progressLabel->setVisible(running);
    // Rebuilding or recording the rows under a run would print or record them twice.
    holdForRun(running, {m_startButton, m_pdcButton, m_setDataButton, m_clearButton, m_importButton});
}

void frmManual::runFinished(bool stopped)
{
    if (m_closing)
        return;
    setRunControls(false);
    // Only the heading left means every row went; otherwise the unprinted rows stay and new
    // numbers are proposed for them.
    if (m_grid->rows() <= 1)
        clearData();
    else
        GetNewNos();
    m_run.reportEnd(this, stopped, QStringLiteral("These rows were not printed and stay in the grid:"),
                    QStringLiteral("Printing was stopped; the rows not yet printed stay in the grid."));
}

// ------------------------------------------------------------------ worksheet import

void frmManual::openWorkbook()
{
    // Here the chosen path is not stored in the settings.
    ChooseWorkbookAndListSheets(this, m_workbookBox, m_sheetBox, QStringLiteral("Cancel was pressed"));
}

void frmManual::importSheet()
{
    if (m_run.isRunning())
        return;
    if (m_sheetBox->currentIndex() < 0) {
        ShowMessage(QStringLiteral("Select the worksheet!"), QMessageBox::Ok, QString(), QMessageBox::Critical, this);
        m_sheetBox->setFocus();
        return;
    }
    ImportSetup setup;
    setup.target = ImportTarget::ManualScreen;
    setup.today = QDate::currentDate();
    setup.bankLabel = bankLabel();
    setup.places = places();
    // Import is capped at ManualMaxRows rows.
    setup.maxRows = ManualMaxRows;
    const std::optional<ImportedRows> rows =
        ImportWorksheetRows(this, m_workbookBox->text(), m_sheetBox->currentText(), setup);
    // When nothing is imported, the grid is left as it was.
    if (!rows)
        return;
    // Imported rows replace the grid's rows; they are not appended.
    setfg();
    FillGridRows(m_grid, rows->rows);
}

QWidget *OpenManualBatchWindow(QWidget *, FormShow how)
{
    // The owner argument is ignored: the single window has none. Hidden creates and loads the
    // window without showing it.
    frmManual *w = frmManual::instance();
    if (how != FormShow::Hidden) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}
