// The cheque printer and paper feed chosen in the settings dialog are the
// ones a print from the cheque screen goes to: a real CUPS queue (the
// private daemon that scripts/test.sh starts; skipped without it).
#include "chequescreen.h"
#include "designer/designerforms.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/timers.h"
#include "designer/frmSettings.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "widgets/forms.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

#include <signal.h>

using namespace fixture;

class tst_SettingsPrinter : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void chosenQueueAndFeedPrintTheCheque();
    void silentSpoolerNeverHoldsTheDialog();
};

void tst_SettingsPrinter::chosenQueueAndFeedPrintTheCheque()
{
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    const QString outDir = qEnvironmentVariable("VELLUMO_CUPS_PDF_OUT");
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || queue.isEmpty() || outDir.isEmpty())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    InstallThrowingEndHandler();
    RegisterDesignerForms();
    TestEnvironment env;
    QVERIFY(env.createDatabases());
    const int company = env.addCompany(QStringLiteral("Acme"));
    SetSession({company, 7, {}, QStringLiteral("Admin")});
    const int a1 = addAccount(company, QStringLiteral("A-1"));
    // The job's title, and so its file's name in the folder every spooler of
    // the machine shares, carries a cheque number of this run's own.
    Layout layout;
    layout.cno = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    addLayout(a1, layout);
    addOptions(a1);
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("bankname"), QStringLiteral("A-1"));
    MessageRecorder messages;
    messages.defaultAnswer.button = QMessageBox::No;

    // No printer yet: the cheque screen opens the dialog as it loads.
    frmMain *w = frmMain::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    frmSettings *d = frmSettings::existing();
    QVERIFY(d);
    d->activateWindow();
    QVERIFY(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }));
    auto *printers = control<QComboBox>(d, "cmbPrinter");
    QTRY_VERIFY_WITH_TIMEOUT(printers->findText(queue) >= 0, 20000); // the spooler's answer, come meanwhile
    const int i = printers->findText(queue);
    QVERIFY2(i >= 0, qPrintable(QPrinterInfo::availablePrinterNames().join(QLatin1Char(','))));
    printers->setCurrentIndex(i);
    auto *feeds = control<QComboBox>(d, "cmbOrient");
    feeds->setCurrentIndex(feeds->findText(QStringLiteral("Landscape Center")));
    QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
    QTRY_VERIFY([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); return !frmSettings::existing(); }());

    const PdfOutputWatch output(outDir);
    w->Combo1()->setEditText(QStringLiteral("Quokka%1").arg(QCoreApplication::applicationPid()));
    w->Text1()->setText(QStringLiteral("500"));
    QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton);
    QVERIFY(frmPrevew::existing());
    QTest::keyClick(frmPrevew::existing(), Qt::Key_Return);
    QCOMPARE(CurrentChequePrinter().printerName(), queue);
    QCOMPARE(CurrentChequePrinter().pageLayout().orientation(), QPageLayout::Landscape);

    QString made;
    QTRY_VERIFY_WITH_TIMEOUT(!(made = output.newFile(QStringLiteral("Cheque_") + layout.cno)).isEmpty(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(ReadPdfWords(made).pages.size() == 1, 20000);
    // The queue puts the landscape page upright on its paper, so the
    // cheque's lines of text run down the sheet: one column of glyphs per
    // line. A portrait feed prints the cheque as a picture, without text.
    const PdfText pdf = ReadPdfWords(made);
    QVERIFY(!pdf.words.isEmpty());
    QSet<int> columns, rows;
    for (const PdfWord &word : pdf.words) {
        columns.insert(qRound(word.box.left()));
        rows.insert(qRound(word.box.top()));
    }
    QVERIFY2(columns.size() * 3 < rows.size(), qPrintable(QStringLiteral("%1 columns, %2 rows").arg(columns.size()).arg(rows.size())));
    QFile::remove(made);
    delete frmPrevew::existing();
    closeScreens();
}

// The spooler falls silent (its daemon stopped): the dialog opens at once
// with what is stored, takes a typed printer, and says in its boxes that
// the list could not be read once the spooler's limit is over. Opened again
// with the spooler back, it lists the queue.
void tst_SettingsPrinter::silentSpoolerNeverHoldsTheDialog()
{
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    const pid_t cupsd = pid_t(qEnvironmentVariableIntValue("VELLUMO_CUPS_PID"));
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || queue.isEmpty() || cupsd <= 0)
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    InstallThrowingEndHandler();
    RegisterDesignerForms();
    TestEnvironment env;
    QVERIFY(env.createDatabases());
    SetSession({env.addCompany(QStringLiteral("Acme")), 7, {}, QStringLiteral("Admin")});
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("Stored"));
    MessageRecorder messages;
    SetTimerInterval(ProgramTimer::SpoolerAnswerLimit, 1500);
    auto resume = qScopeGuard([cupsd] {
        ::kill(cupsd, SIGCONT);
        SetTimerInterval(ProgramTimer::SpoolerAnswerLimit, -1);
    });

    QVERIFY(::kill(cupsd, SIGSTOP) == 0);
    QPointer<QWidget> d = OpenForm(QStringLiteral("frmSettings"), nullptr, FormShow::Modeless);
    QVERIFY(d && d->isVisible());
    auto *printers = control<QComboBox>(d, "cmbPrinter");
    QCOMPARE(printers->currentText(), QStringLiteral("Stored"));
    QCOMPARE(printers->count(), 0); // not answered yet
    d->activateWindow();
    QVERIFY(QTest::qWaitFor([&d] { return QApplication::activeWindow() == d; }));
    QCOMPARE(printers->count(), 0);
    printers->lineEdit()->selectAll();
    QTest::keyClicks(printers->lineEdit(), QStringLiteral("Typed"));
    QTRY_VERIFY_WITH_TIMEOUT(!printers->toolTip().isEmpty(), 20000);
    QVERIFY2(printers->toolTip().contains(QStringLiteral("did not answer")), qPrintable(printers->toolTip()));
    QCOMPARE(printers->currentText(), QStringLiteral("Typed"));
    QCOMPARE(printers->count(), 0);
    delete d.data();

    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    d = OpenForm(QStringLiteral("frmSettings"), nullptr, FormShow::Modeless);
    QVERIFY(d);
    printers = control<QComboBox>(d, "cmbPrinter");
    QTRY_VERIFY_WITH_TIMEOUT(printers->findText(queue) >= 0, 20000);
    QCOMPARE(printers->currentText(), QStringLiteral("Stored"));
    QVERIFY(printers->toolTip().isEmpty());
    delete d.data();
    QVERIFY(messages.seen.isEmpty());
}

QTEST_MAIN(tst_SettingsPrinter)
#include "tst_settingsprinter.moc"
