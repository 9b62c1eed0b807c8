// The preview window driven as a user drives it: Enter prints the copies,
// the record question comes once, Esc closes; batch and reprint runs; the
// printer dialog's Cancel and a failing printer print and record nothing.
#include "storage/dataaccess.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "printing/printerchoice.h"
#include "printing/printgate.h"
#include "samplecheque.h"
#include "otherprocess.h"
#include "testsupport.h"
#include "base/session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QtTest>

// Stands in for the cheque screen: the controls and the operation the preview uses.
class FakeChequeScreen : public QWidget
{
    Q_OBJECT
public:
    // Children are parented to the screen, so they are deleted with it when cleanup resets
    // m_screen.
    FakeChequeScreen()
    {
        combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("Combo1"));
        // setEditText only changes the shown text of an editable combo, so without this the Esc
        // test could not put a payee into it.
        combo->setEditable(true);
        line2 = new QLabel(this);
        line2->setObjectName(QStringLiteral("txtPay2"));
        dt = new QDateEdit(this);
        dt->setObjectName(QStringLiteral("dt"));
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("bank"));
    }
    // Q_INVOKABLE makes clr1 callable by name through the meta-object. Each call is counted and
    // empties the payee combo text and the second payee line.
    Q_INVOKABLE void clr1()
    {
        // Tests compare this count with the copies printed: one per copy after Enter, one for a
        // reprint, and zero when printing fails or is cancelled.
        ++cleared;
        combo->setEditText(QString());
        line2->clear();
    }
    QComboBox *combo;
    QLabel *line2;
    QDateEdit *dt;
    QMenu *menu;
    int cleared = 0;
};

namespace {

// The trailing blanks are part of the text, and texts() comparisons match it character for
// character.
const QString RecordQuestion = QStringLiteral("Do you want to Record this Details?      ");

// Overrides the shared sample with the values the recorded row is checked against. For example,
// amountValue "1234.50" comes back as amt 1234.5, and chequeNumber "000123" comes back as cno 123.
ComposedCheque sampleCheque()
{
    ComposedCheque c = SampleComposedCheque();
    // The printed date is ambiguous on purpose: the record takes the composed date.
    c.date.text = QStringLiteral("05/03/27");
    c.amount.text = QStringLiteral("**1,234.50**");
    c.wordsLine1.text = QStringLiteral("One Thousand Two Hundred");
    // fillsControlsAndFooter expects this caption, trailing blanks included, on Label2.
    c.payeeCaption = {QStringLiteral("Pay Against  "), QPointF(1000, 1028), 285};
    // The record's cdate is compared with this value as 2027-03-05, never with the printed text.
    c.chequeDate = QDate(2027, 3, 5);
    c.amountValue = QStringLiteral("1234.50");
    c.payeeForRecord = QStringLiteral("Harbour Supplies");
    c.chequeNumber = QStringLiteral("000123");
    return c;
}

} // namespace

// init gives every slot a fresh database, session, settings, fake cheque screen and output folder,
// and cleanup tears them down. Each _data slot feeds rows to the slot of the same name.
class tst_preview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fillsControlsAndFooter();
    void enterPrintsCopiesAndAsksOnce_data();
    void enterPrintsCopiesAndAsksOnce();
    void batchRecordsOnlyWithAddToReport_data();
    void batchRecordsOnlyWithAddToReport();
    void reprintRecordsNothingAndCloses();
    void printerDialog();
    void failingPrinterRecordsNothing_data();
    void failingPrinterRecordsNothing();
    void escClosesAndClearsSecondLine();
    void otherKeysAndNoCopies();
    void missingSettingsWarnAndPrintPortrait();
    void referencePrintsOnlyWithSetting_data();
    void referencePrintsOnlyWithSetting();
    void footerBlinks();
    void printedButNotRecorded_data();
    void printedButNotRecorded();
    void onePrintAtATime();

private:
    // Copies the cheque into m_job, then shows the preview for it. A second call while a preview
    // exists returns the same window, as fillsControlsAndFooter checks.
    frmPrevew *showPreview(const ComposedCheque &c = sampleCheque());
    void pressEnter(frmPrevew *p) { QTest::keyClick(p, Qt::Key_Return); }
    // Counts the rows in tblChequeDet, where the preview's records land. 0 means nothing was
    // recorded.
    int rows() { return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt(); }
    // Objects closed with deleteLater are only destroyed when their posted DeferredDelete events
    // are delivered. Sending them here is what makes a QPointer to a closed preview turn null.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<FakeChequeScreen> m_screen;
    PrintJob m_job; // how the next preview prints; its cheque comes with showPreview
    std::unique_ptr<QTemporaryDir> m_out;
    // The file name of each copy sent to the output folder, in print order, so its size is the
    // number of copies printed there.
    QStringList m_copies;
    QString m_failTarget; // when set, copies go to this unwritable file
};

// Builds a fresh database with company Acme and user key 7, two active accounts, and both printer
// settings filled. It also installs a hook that sends every print to numbered PDF files.
void tst_preview::init()
{
    m_env = std::make_unique<TestEnvironment>();
    QVERIFY(m_env->createDatabases());
    // The 7 is the user key that recorded rows must carry in userAutokey.
    SetSession({m_env->addCompany(QStringLiteral("Acme")), 7});
    // Two accounts share a label: the record must take the cheque's own by key.
    for (int i = 0; i < 2; ++i)
        QVERIFY(InsertRow(QStringLiteral("tblAccount"), {{"compAutokey", CurrentSession().companyKey},
                                                          {"AccBank", QStringLiteral("NBD-1001")},
                                                          {"active", QStringLiteral("1")}})
                    .ok);
    // Both settings are non-empty, so the warnings that missingSettingsWarnAndPrintPortrait
    // expects for empty values do not show in the other tests.
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"),
                 QStringLiteral("No Such Printer"));
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                 QStringLiteral("Landscape"));
    m_messages = std::make_unique<MessageRecorder>();
    m_screen = std::make_unique<FakeChequeScreen>();
    // Reset so that the kind, copies and record flag set by one test do not carry into the next.
    m_job = PrintJob();
    m_out = std::make_unique<QTemporaryDir>();
    m_copies.clear();
    m_failTarget.clear();
    // Each printer handed to the hook gets a file named after the copies so far plus one, so the
    // third copy goes to copy3.pdf. Letter paper is fixed so page sizes are predictable. With
    // m_failTarget set, every copy goes to that path and is not added to m_copies.
    SetPrintTargetHook([this](QPrinter &printer) {
        const QString file = m_failTarget.isEmpty()
                                 ? m_out->filePath(QStringLiteral("copy%1.pdf").arg(m_copies.size() + 1))
                                 : m_failTarget;
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        if (m_failTarget.isEmpty())
            m_copies << file;
    });
}

// Order matters here. The preview is closed and its deferred deletion delivered before the screen
// it was shown for is reset. The hooks, which capture this, are cleared before the members they
// use go away. The open-window check runs last.
void tst_preview::cleanup()
{
    if (frmPrevew *p = frmPrevew::existing())
        p->close();
    flushDeletes();
    SetPrintTargetHook({});
    SetPrinterDialogHook({});
    m_screen.reset();
    m_messages.reset();
    m_env.reset();
    VerifyNoWindowLeftOpen();
}

frmPrevew *tst_preview::showPreview(const ComposedCheque &c)
{
    m_job.cheque = c;
    frmPrevew *p = ShowChequePreview(m_job, m_screen.get());
    return p;
}

// px turns twips into pixels at the window's dpi, with 1440 twips per inch. At 96 dpi: 9000 gives
// 600, 4000 gives 266.67, which rounds to 267, 2160 gives 144 and 1080 gives 72.
void tst_preview::fillsControlsAndFooter()
{
    frmPrevew *p = showPreview();
    const double dpi = p->logicalDpiY();
    auto px = [dpi](double twips) { return qRound(twips * dpi / 1440.0); };
    QCOMPARE(p->size(), QSize(px(9000), px(4000)));
    auto *payee = p->findChild<QLineEdit *>(QStringLiteral("label8"));
    QCOMPARE(payee->text(), QStringLiteral("Harbour Supplies"));
    QCOMPARE(payee->property("tag").toString(), QStringLiteral("Harbour Supplies"));
    QCOMPARE(payee->pos(), QPoint(px(2160), px(1080)));
    QVERIFY(!payee->isEnabled()); // every key goes to the window
    QCOMPARE(p->findChild<QLineEdit *>(QStringLiteral("label10"))->alignment() & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Pay Against  "));
    // The footer labels sit 280 and 600 twips above the bottom edge; at 96 dpi these are 19 and 40
    // pixels.
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("Label11"))->y(), p->height() - px(280));
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("Label6"))->y(), p->height() - px(600));
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("Label6"))->width(), p->width());

    // Another account's layout: the footer follows the new bottom edge.
    ComposedCheque bigger = sampleCheque();
    bigger.width = 10000;
    bigger.height = 5000;
    // Showing a second cheque reuses the open window and lays it out again at the new size.
    QCOMPARE(showPreview(bigger), p); // one window
    // At 96 dpi this is 333 - 40 = 293.
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("Label6"))->y(), px(5000) - px(600));
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("Label6"))->width(), px(10000));
}

void tst_preview::enterPrintsCopiesAndAsksOnce_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("yes");
    QTest::newRow("2 copies, Yes") << 2 << true;
    QTest::newRow("2 copies, No") << 2 << false;
    QTest::newRow("3 copies, Yes") << 3 << true;
}

// Enter prints the requested number of copies, asks the record question once after them, then
// closes the preview. Only Yes writes a row.
void tst_preview::enterPrintsCopiesAndAsksOnce()
{
    QFETCH(int, copies);
    QFETCH(bool, yes);
    m_job.copies = copies;
    ComposedCheque cheque = sampleCheque();
    // Both accounts from init carry this label, so only the key tells the row which account it
    // belongs to. Here it must be 2, not the first match.
    cheque.accountKey = 2;
    cheque.accountLabel = QStringLiteral("NBD-1001");
    QPointer<frmPrevew> p = showPreview(cheque);
    // Queues the answer for the next message box shown.
    m_messages->answerButton(yes ? QMessageBox::Yes : QMessageBox::No);

    pressEnter(p);

    QCOMPARE(m_copies.size(), copies);
    for (const QString &file : m_copies) {
        const PdfText pdf = ReadPdfWords(file);
        // Each copy is its own one-page PDF, not pages of one document.
        QCOMPARE(pdf.pages.size(), 1); // each copy its own document
        QVERIFY(pdf.find(QStringLiteral("Harbour")));
    }
    QCOMPARE(m_messages->texts(), QStringList{RecordQuestion});
    QCOMPARE(m_screen->cleared, copies); // the screen is cleared after every copy
    // Closed, but still alive until the key handler has returned.
    QVERIFY(p);
    QVERIFY(p->isUnloaded());
    QVERIFY(!frmPrevew::existing());
    flushDeletes();
    QVERIFY(!p);

    const SqlResult r = RunSql(QStringLiteral("SELECT * FROM tblChequeDet"));
    QCOMPARE(r.count(), yes ? 1 : 0);
    if (!yes)
        return;
    const SqlRow row = r.first();
    QCOMPARE(row.value("AccAutokey").toInt(), 2);
    QCOMPARE(row.value("compAutokey").toInt(), CurrentSession().companyKey);
    QCOMPARE(row.text("party"), QStringLiteral("Harbour Supplies"));
    // odate is the day of printing, while cdate is the cheque's own date.
    QCOMPARE(row.text("odate"), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(row.text("cdate"), QStringLiteral("2027-03-05"));
    QCOMPARE(row.value("amt").toDouble(), 1234.5);
    QCOMPARE(row.text("bank"), QStringLiteral("NBD-1001"));
    // ref comes from the shared sample cheque; it is not set in this file.
    QCOMPARE(row.text("ref"), QStringLiteral("R-77"));
    QCOMPARE(row.value("amtRec").toDouble(), 0.0);
    // The cheque number "000123" is stored as the integer 123.
    QCOMPARE(row.value("cno").toInt(), 123);
    QCOMPARE(row.value("userAutokey").toInt(), 7);
    QCOMPARE(row.text("status"), QStringLiteral("Printed"));
    QCOMPARE(row.text("sec"), QStringLiteral("0"));
    QCOMPARE(row.text("ref2"), QString());
    QCOMPARE(row.text("bankname"), QStringLiteral("-"));
}

void tst_preview::batchRecordsOnlyWithAddToReport_data()
{
    QTest::addColumn<bool>("addToReport");
    QTest::newRow("Add to Report") << true;
    QTest::newRow("without") << false;
}

// In a batch, each cheque is printed through startPrint without pressing Enter. No question is
// asked, and rows are written only when the job's record flag is set. The window stays open after
// each print.
void tst_preview::batchRecordsOnlyWithAddToReport()
{
    QFETCH(bool, addToReport);
    m_job.kind = PrintKind::Batch;
    m_job.record = addToReport;
    m_job.copies = 3; // a direct print is one copy whatever this says
    for (int i = 0; i < 5; ++i) {
        ComposedCheque c = sampleCheque();
        c.accountKey = 1;
        // Sets the printed payee and the record's payee to the same name.
        c.payeeForRecord = c.payee.text = QStringLiteral("Payee%1").arg(i);
        c.chequeNumber = QString::number(100 + i);
        QCOMPARE(showPreview(c)->startPrint(), frmPrevew::CopyResult::Printed);
    }
    QCOMPARE(m_copies.size(), 5);
    QVERIFY(m_messages->seen.isEmpty());
    QCOMPARE(rows(), addToReport ? 5 : 0);
    QVERIFY(frmPrevew::existing()); // the batch screen closes it at the end of its run
}

// A reprint prints one copy although two are asked for, records nothing, and closes the preview.
void tst_preview::reprintRecordsNothingAndCloses()
{
    m_job.kind = PrintKind::Reprint;
    m_job.copies = 2;
    m_screen->show();
    QPointer<frmPrevew> p = showPreview();
    QCOMPARE(p->startPrint(), frmPrevew::CopyResult::Printed);
    QCOMPARE(m_copies.size(), 1);
    QVERIFY(m_messages->seen.isEmpty());
    QCOMPARE(rows(), 0);
    // Closed, so Enter cannot print the reprinted cheque once more.
    QVERIFY(p->isUnloaded());
    QVERIFY(!frmPrevew::existing());
    QCOMPARE(m_screen->cleared, 1);
}

// The "ask" setting makes a printer dialog come before printing. Three phases run on the same
// window: Cancel, an output file that names the database, then acceptance for every copy.
void tst_preview::printerDialog()
{
    WriteSetting(QStringLiteral("vellumo"), QStringLiteral("sec"), QStringLiteral("ask"), 1);
    m_job.copies = 3;

    // Cancel: nothing printed, nothing asked or recorded, the preview stays.
    int asked = 0;
    // Returning false stands for the user pressing Cancel in the dialog.
    SetPrinterDialogHook([&asked](QPrinter &, QWidget *) { ++asked; return false; });
    frmPrevew *p = showPreview();
    pressEnter(p);
    QCOMPARE(asked, 1);
    QVERIFY(m_copies.isEmpty());
    QVERIFY(m_messages->seen.isEmpty());
    QCOMPARE(rows(), 0);
    QCOMPARE(frmPrevew::existing(), p);
    QCOMPARE(m_screen->cleared, 0);

    // A file to print to that is a second name of the database in use:
    // refused by name before anything is written or recorded.
    const QString link = SecondNameOfDatabase(QStringLiteral("cheque.pdf"));
    QVERIFY(!link.isEmpty());
    const qint64 size = QFileInfo(link).size();
    SetPrinterDialogHook([&link](QPrinter &printer, QWidget *) {
        printer.setOutputFileName(link);
        return true;
    });
    pressEnter(p);
    QVERIFY(m_copies.isEmpty());
    QCOMPARE(m_messages->seen.size(), 1);
    // The refusal message must name the refused path.
    QVERIFY2(m_messages->seen.first().text.contains(link), qPrintable(m_messages->seen.first().text));
    QCOMPARE(QFileInfo(link).size(), size);
    QCOMPARE(rows(), 0);
    m_messages->clear();
    // The previous hook left the link's name on the printer, so it is cleared before the next
    // phase prints through the target hook again.
    CurrentChequePrinter().setOutputFileName(QString());

    // Accepted at every copy: the dialog comes once per copy.
    asked = 0;
    // With 3 copies the dialog comes 3 times, and the single Yes writes one row.
    SetPrinterDialogHook([&asked](QPrinter &, QWidget *) { ++asked; return true; });
    m_messages->answerButton(QMessageBox::Yes);
    pressEnter(p);
    QCOMPARE(asked, 3);
    QCOMPARE(m_copies.size(), 3);
    QCOMPARE(rows(), 1);
}

void tst_preview::failingPrinterRecordsNothing_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("Enter") << false;
    QTest::newRow("batch with Add to Report") << true;
}

// Every copy goes to a folder that does not exist, and the hook adds none of them to m_copies. The
// batch row changes the window's own job, since showPreview has already copied m_job into it.
void tst_preview::failingPrinterRecordsNothing()
{
    QFETCH(bool, batch);
    m_failTarget = QStringLiteral("/nonexistent-folder/cheque.pdf");
    m_job.copies = 1;
    frmPrevew *p = showPreview();
    if (batch) {
        p->job().kind = PrintKind::Batch;
        p->job().record = true;
        QCOMPARE(p->startPrint(), frmPrevew::CopyResult::Failed);
    } else {
        pressEnter(p);
    }
    // The failure is reported, no record question comes, nothing is recorded.
    QCOMPARE(m_messages->seen.size(), 1);
    QVERIFY(m_messages->seen.first().text.contains(QStringLiteral("could not")));
    QCOMPARE(rows(), 0);
    QCOMPARE(frmPrevew::existing(), p); // still there to try again
    QCOMPARE(m_screen->cleared, 0);     // the cheque screen keeps the cheque
}

// Esc closes the preview without printing. It empties the screen's second payee line but leaves
// the combo's payee text as it was.
void tst_preview::escClosesAndClearsSecondLine()
{
    m_screen->combo->setEditText(QStringLiteral("Harbour Supplies"));
    m_screen->line2->setText(QStringLiteral("Trading LLC"));
    QPointer<frmPrevew> p = showPreview();
    QTest::keyClick(p, Qt::Key_Escape);
    QVERIFY(p && p->isUnloaded());
    QVERIFY(m_screen->line2->text().isEmpty());
    QCOMPARE(m_screen->combo->currentText(), QStringLiteral("Harbour Supplies"));
    QVERIFY(m_copies.isEmpty());
    flushDeletes();
    QVERIFY(!p);
}

// Space, P, a left click, and Enter with 0 or -1 copies print nothing and ask nothing, and the
// preview stays open.
void tst_preview::otherKeysAndNoCopies()
{
    frmPrevew *p = showPreview();
    QTest::keyClick(p, Qt::Key_Space);
    QTest::keyClick(p, Qt::Key_P);
    QTest::mouseClick(p, Qt::LeftButton);
    // The window holds its own copy of the job, so the copy count is changed through job(), not
    // m_job.
    p->job().copies = 0;
    pressEnter(p);
    p->job().copies = -1;
    pressEnter(p);
    QVERIFY(m_copies.isEmpty());
    QVERIFY(m_messages->seen.isEmpty());
    QCOMPARE(frmPrevew::existing(), p);
    // A right click opens the cheque screen's menu.
    QVERIFY(!m_screen->menu->isVisible());
    QTest::mouseClick(p, Qt::RightButton);
    QVERIFY(m_screen->menu->isVisible());
    m_screen->menu->hide();
}

// With both settings empty, two warnings come in this order and the cheque still prints, in
// portrait. The three queued answers match the three messages in turn, and the final No leaves
// nothing recorded.
void tst_preview::missingSettingsWarnAndPrintPortrait()
{
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QString());
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Orintation"), QString());
    m_job.copies = 1;
    m_messages->answerButton(QMessageBox::Ok);
    m_messages->answerButton(QMessageBox::Ok);
    m_messages->answerButton(QMessageBox::No);
    pressEnter(showPreview());
    QCOMPARE(m_messages->texts(), (QStringList{QStringLiteral("Select settings and set printer and try again."),
                                               QStringLiteral("Select settings and set printer orientation and try again."),
                                               RecordQuestion}));
    QCOMPARE(m_copies.size(), 1);
    const PdfText pdf = ReadPdfWords(m_copies.first());
    // Portrait although init wrote Landscape, because the setting was emptied above.
    QVERIFY(pdf.pages.first().height() > pdf.pages.first().width()); // portrait
}

// Only the setting value "1" prints the reference; "0" and "2" both leave it off.
void tst_preview::referencePrintsOnlyWithSetting_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<bool>("printed");
    QTest::newRow("Ref 1") << "1" << true;
    QTest::newRow("Ref 0") << "0" << false;
    QTest::newRow("Ref 2") << "2" << false;
}

void tst_preview::referencePrintsOnlyWithSetting()
{
    QFETCH(QString, ref);
    QFETCH(bool, printed);
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Ref"), ref);
    m_job.kind = PrintKind::Batch;
    ComposedCheque c = sampleCheque();
    // When printed, this reference appears as "Lic No: ABCDE".
    c.reference.text = QStringLiteral("ABCDE");
    QCOMPARE(showPreview(c)->startPrint(), frmPrevew::CopyResult::Printed);
    const PdfText pdf = ReadPdfWords(m_copies.first());
    const QString all = pdf.texts().join(' ');
    QCOMPARE(all.contains(QStringLiteral("Lic No: ABCDE")), printed);
    // The second check proves the bare reference text is absent from the page as well, not only
    // the prefixed form.
    QCOMPARE(all.contains(QStringLiteral("ABCDE")), printed);
}

void tst_preview::footerBlinks()
{
    // A 5 ms interval lets the QTRY checks see the footer switch black, then red, then black again
    // within their timeout.
    SetTimerInterval(ProgramTimer::PreviewBlink, 5);
    frmPrevew *p = showPreview();
    auto *footer = p->findChild<QLabel *>(QStringLiteral("Label11"));
    QCOMPARE(footer->palette().color(QPalette::WindowText), QColor(Qt::black));
    QTRY_COMPARE(footer->palette().color(QPalette::WindowText), QColor(Qt::red));
    QTRY_COMPARE(footer->palette().color(QPalette::WindowText), QColor(Qt::black));
    SetTimerInterval(ProgramTimer::PreviewBlink, -1);
}


void tst_preview::printedButNotRecorded_data()
{
    // True means the cause of the failure is removed before the user's retry.
    QTest::addColumn<bool>("mended"); // the cause goes before the user tries again
    QTest::newRow("given up") << false;
    QTest::newRow("recorded on the second try") << true;
}

// The user's own cheque prints, its row cannot be marked printed: the user is
// told and may try again; given up, the row stays "Printing" (in doubt, its
// number taken). Either way the preview goes, so the printed cheque is not
// offered for printing a second time.
void tst_preview::printedButNotRecorded()
{
    QFETCH(bool, mended);
    // The trigger aborts any update that sets status to 'Printed', so the row can be written but
    // never marked printed. Its error text, "database is locked", is what the user is then shown.
    QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblChequeDet WHEN NEW.status = 'Printed' "
                                  "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"))
                .ok);
    int retries = 0;
    // Answers Yes to the record question. To the retry question it answers Retry the first time
    // and Cancel after that. When mended, it drops the trigger before answering, so the one retry
    // succeeds. Given up, the question comes twice.
    SetMessageAnswerer([&](const MessageRequest &req) {
        m_messages->seen.append(req);
        MessageAnswer answer;
        if (req.text.startsWith(QLatin1String("Do you want to Record")))
            answer.button = QMessageBox::Yes;
        if (req.text.contains(QLatin1String("Try recording it again?"))) {
            ++retries;
            if (mended)
                RunSql(QStringLiteral("DROP TRIGGER refuse"));
            answer.button = retries == 1 ? QMessageBox::Retry : QMessageBox::Cancel;
        }
        return answer;
    });
    QPointer<frmPrevew> p = showPreview();
    pressEnter(p);
    flushDeletes();
    QCOMPARE(m_copies.size(), 1);
    QCOMPARE(retries, mended ? 1 : 2);
    QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet")).scalar().toString(),
             mended ? QStringLiteral("Printed") : PrintingStatus());
    // Message 0 is the record question; message 1 reports the failed update with the database's
    // error text.
    QVERIFY(m_messages->texts().at(1).contains(QStringLiteral("database is locked")));
    if (!mended)
        QVERIFY(m_messages->texts().last().contains(QStringLiteral("records it as printed at the next print")));
    // The preview is either deleted or at least hidden.
    QVERIFY(!p || !p->isVisible());
}

// Enter in the preview while another print is at work prints nothing and says why.
void tst_preview::onePrintAtATime()
{
    // While another PrintSlot is held, both Enter and startPrint refuse with the busy message, and
    // a second slot cannot be taken. Once the slot goes out of scope, Enter prints again.
    frmPrevew *p = showPreview();
    {
        PrintSlot other;
        QVERIFY(other.held());
        pressEnter(p);
        QCOMPARE(p->startPrint(), frmPrevew::CopyResult::Failed);
        QCOMPARE(m_messages->texts(), (QStringList{BusyPrintMessage(), BusyPrintMessage()}));
        QVERIFY(m_copies.isEmpty());
        // A second slot cannot be taken while the first is held.
        QVERIFY(!PrintSlot().held());
    }
    QVERIFY(!PrintAtWork());
    m_messages->answerButton(QMessageBox::No);
    pressEnter(p);
    QCOMPARE(m_copies.size(), 1);
}

QTEST_MAIN(tst_preview)
#include "tst_preview.moc"
