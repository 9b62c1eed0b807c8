// The voucher windows driven as a user drives them: the road from a printed
// cheque through the register's Create PV to a printed voucher, the lines a
// payment and a receipt store, a second cheque handed to an open screen, the
// printed words and figures read back from the PDF at the form's places,
// the shipped template, and the cheque with its voucher from the cheque
// screen's menu (zero amount, all-or-nothing save, paste, printing).
#include "chequescreen.h"
#include "otherprocess.h"

#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/timers.h"
#include "cheque/chequemenu.h"
#include "cheque/storedprint.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "printing/printgate.h"
#include "register/frmRep.h"
#include "reports/frmReport.h"
#include "shell/frmMdi.h"
#include "storage/cheques.h"
#include "storage/vouchers.h"
#include "vouchers/frmPVCh.h"
#include "vouchers/frmRP.h"
#include "vouchers/voucherformat.h"
#include "vouchers/voucherscreen.h"
#include "widgets/flexgrid.h"
#include "widgets/formcontracts.h"
#include "widgets/forms.h"
#include "widgets/language.h"

#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QWindow>

#include <limits>
#include <QScopeGuard>
#include <QTimer>
#include <csignal>
#include <cups/cups.h>

using namespace vouchers;

namespace {

const QString RecordQuestion = QStringLiteral("Do you want to Record this Details?      ");

int count(const QString &sql, const QVariantList &params = {})
{
    return RunSql(sql, params).scalar().toInt();
}

int addCheque(int company, int account, const QString &party, double paid, double received = 0)
{
    return InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                      {QStringLiteral("compAutokey"), company},
                                                      {QStringLiteral("party"), party},
                                                      {QStringLiteral("odate"), QDate::currentDate().toString(Qt::ISODate)},
                                                      {QStringLiteral("cdate"), QStringLiteral("2026-03-04")},
                                                      {QStringLiteral("amt"), paid},
                                                      {QStringLiteral("amtRec"), received},
                                                      {QStringLiteral("bank"), QStringLiteral("A-1")},
                                                      {QStringLiteral("cno"), 42},
                                                      {QStringLiteral("ref"), QStringLiteral("March rent")},
                                                      {QStringLiteral("status"), QStringLiteral("Printed")}})
        .lastInsertId.toInt();
}

// Twips of the form to PDF points.
double pt(double twips)
{
    return twips / 20.0;
}

} // namespace

class tst_VoucherScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<QTemporaryDir> out;
    QStringList voucherPdfs, chequePdfs;
    int company = 0, admin = 0, account = 0;

    // The register's Create PV / Create RV: the key into lblRef, then its steps, then shown.
    VoucherScreen *openVoucher(const char *name, int chequeKey)
    {
        QWidget *w = OpenForm(QLatin1String(name), nullptr, FormShow::Hidden);
        if (!w)
            return nullptr;
        w->findChild<QLabel *>(contract::VoucherChequeKey)->setText(QString::number(chequeKey));
        // The register's fraction is the register's: opening a voucher leaves it.
        ReportCurrencyFraction = QStringLiteral("register's");
        InvokeContractRoutine(w, contract::VoucherLoad);
        InvokeContractRoutine(w, contract::VoucherCheck);
        if (ReportCurrencyFraction != QLatin1String("register's"))
            QTest::qFail("the voucher screen changed the register's fraction", __FILE__, __LINE__);
        OpenForm(QLatin1String(name), nullptr, FormShow::Modeless);
        return qobject_cast<VoucherScreen *>(w);
    }
    static void clickCell(FlexGrid *g, int row, int col)
    {
        QTableWidgetItem *it = g->item(row - 1, col);
        if (!it) {
            g->setTextMatrix(row, col, QString());
            it = g->item(row - 1, col);
        }
        g->scrollToItem(it);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(it).center());
    }
    // Types a cell as a user does: the first key in the grid opens the editor, the rest go into it.
    static void typeCell(QWidget *screen, int row, int col, const QString &text)
    {
        auto *g = control<FlexGrid>(screen, "FG");
        clickCell(g, row, col);
        if (text.isEmpty())
            return;
        QTest::keyClick(g, text.at(0).toLatin1());
        auto *editor = control<QPlainTextEdit>(screen, "Text1");
        QVERIFY(editor->isVisible());
        QTest::keyClicks(editor, text.mid(1));
    }
    static void click(QWidget *w, const char *button)
    {
        QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton);
    }
    PdfText printVoucherForm(VoucherFormWindow *form)
    {
        const int before = voucherPdfs.size();
        click(form, "Command1");
        if (voucherPdfs.size() != before + 1)
            return {};
        return ReadPdfWords(voucherPdfs.last());
    }
    // The words of a PDF that lie on one line (their tops within a point), left to right.
    static QString lineAt(const PdfText &pdf, double topPt, double fromPt = 0, double toPt = 1e9)
    {
        QList<PdfWord> words;
        for (const PdfWord &w : pdf.words)
            if (qAbs(w.box.top() - topPt) < 3 && w.box.left() >= fromPt - 1 && w.box.right() <= toPt + 1)
                words << w;
        std::sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
        QStringList texts;
        for (const PdfWord &w : words)
            texts << w.text;
        return texts.join(u' ');
    }
    // From the cheque screen's menu, a voucher saved with its cheque 000042
    // (the layout's first) on A-1: Harbour Supplies, 100, for Rent; one bill line.
    // The cheque-with-voucher screen opened from the cheque screen and filled, not saved.
    frmPVCh *filledVoucher()
    {
        chequeScreenReady();
        frmMain *screen = frmMain::instance();
        screen->show();
        screen->findChild<QAction *>(QStringLiteral("chpv"))->trigger();
        frmPVCh *w = frmPVCh::existing();
        if (!w)
            return nullptr;
        control<QComboBox>(w, "txtPay")->setEditText(QStringLiteral("Harbour Supplies"));
        TypeAndLeave(control<QLineEdit>(w, "txtAmount"), QStringLiteral("100"));
        TypeAndLeave(control<QLineEdit>(w, "txtBeing"), QStringLiteral("Rent"));
        return w;
    }
    frmPVCh *savedVoucher()
    {
        frmPVCh *w = filledVoucher();
        if (!w)
            return nullptr;
        messages->clear();
        click(w, "cmd");
        if (messages->texts() != QStringList{QStringLiteral("Record Saved ")}
            || control<QLineEdit>(w, "lblCNo")->text() != QLatin1String("000042"))
            return nullptr;
        return w;
    }
    // The row as its print leaves it: reserved, then "Printed".
    static void markPrinted(int key)
    {
        const qint32 company = RunSql(QStringLiteral("SELECT compAutokey FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toInt();
        const Result<RowReservation> reserved = ReserveRegisterRow(key, company, 1);
        QVERIFY2(reserved.ok() && reserved.value().reserved, qPrintable(reserved.error()));
        QCOMPARE(MarkReservedPrinted(*reserved.value().reserved).valueOr(Settled::Elsewhere), Settled::Done);
    }
    static QString registerRow(int key)
    {
        const SqlRow r = RunSql(QStringLiteral("SELECT status, party, amt, cdate, cno, AccAutokey, bank, ref "
                                               "FROM tblChequeDet WHERE CAutokey = ?"),
                                {key})
                             .first();
        QStringList values;
        for (int c = 0; c < 8; ++c)
            values << r.text(c);
        return values.join(u'|');
    }
    // The register's Create PV / Create RV on the cheque's row, as a user picks it.
    VoucherScreen *fromRegister(int key, bool payment)
    {
        // The register lists a cheque with its user, by its day.
        if (!RunSql(QStringLiteral("UPDATE tblChequeDet SET userAutokey = ? WHERE CAutokey = ?"), {admin, key}).ok)
            return nullptr;
        auto *reg = qobject_cast<frmRep *>(OpenForm(QStringLiteral("frmRep"), nullptr, FormShow::Modeless));
        if (!reg)
            return nullptr;
        control<QDateEdit>(reg, "dt")->setDate(QDate(2026, 3, 4));
        auto *accounts = control<QComboBox>(reg, "Combo2");
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("A-1")));
        emit accounts->activated(accounts->currentIndex());
        auto *regGrid = control<FlexGrid>(reg, "FG");
        int row = 2;
        while (row < regGrid->rows() && regGrid->textMatrix(row, 0) != QString::number(key))
            ++row;
        if (row >= regGrid->rows())
            return nullptr;
        clickCell(regGrid, row, 3);
        click(reg, payment ? "Command12" : "Command2");
        VoucherScreen *v = payment ? static_cast<VoucherScreen *>(frmPV::existing())
                                   : static_cast<VoucherScreen *>(frmRV::existing());
        return v && QTest::qWaitForWindowExposed(v) ? v : nullptr;
    }
    // The voucher tables (and, asked, the register) value by value.
    static QStringList storedValues(bool withRegister)
    {
        QStringList tables{QStringLiteral("tblPV"), QStringLiteral("tblRV"), QStringLiteral("tblPVDet"),
                           QStringLiteral("tblRVDet")};
        if (withRegister)
            tables.prepend(QStringLiteral("tblChequeDet"));
        QStringList all;
        for (const QString &table : tables)
            for (const SqlRow &r : RunSql(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)).rows)
                for (const QVariant &value : r.values())
                    all << table + u':' + value.toString();
        return all;
    }
    // A Save refused with one message that begins so and names the change;
    // the window still open with what was typed ("Typed here", bill B1).
    void refusedKeepingTyped(VoucherScreen *v, const QString &begins, const QString &named)
    {
        QCOMPARE(messages->seen.size(), 1);
        const QString said = messages->texts().first();
        QVERIFY2(said.startsWith(begins) && said.contains(named) && said.contains(QStringLiteral("Nothing was saved")),
                 qPrintable(said));
        QVERIFY(v->isVisible());
        QCOMPARE(control<QLineEdit>(v, "txtBeing")->text(), QStringLiteral("Typed here"));
        QCOMPARE(control<FlexGrid>(v, "FG")->textMatrix(1, 1), QStringLiteral("B1"));
    }
    // Save pressed: nothing said, the window gone, the voucher stored with what was typed.
    void savedAndClosed(VoucherScreen *v, bool payment, int key)
    {
        messages->clear();
        click(v, "cmd");
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join(u'|')));
        QTRY_VERIFY(!(payment ? static_cast<QWidget *>(frmPV::existing()) : frmRV::existing()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE chkAutokey = %2 AND ref = 'Typed here'")
                           .arg(payment ? QStringLiteral("tblPV") : QStringLiteral("tblRV"))
                           .arg(key)),
                 1);
    }
    void chequeScreenReady()
    {
        fixture::addLayout(account);
        const QString app = QStringLiteral("Vellumo"), settings = QStringLiteral("Settings");
        WriteSetting(app, settings, QStringLiteral("Printer"), QStringLiteral("No Such Printer"));
        WriteSetting(app, settings, QStringLiteral("Orintation"), QStringLiteral("Landscape Center"));
        WriteSetting(app, settings, QStringLiteral("bankname"), QStringLiteral("A-1"));
    }

private slots:
    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterForms();
        QVERIFY(PdfToTextAvailable());
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        company = env->addCompany(QStringLiteral("Acme Trading"));
        QVERIFY(UpdateRows(QStringLiteral("tblCompMain"), {{QStringLiteral("address"), QStringLiteral("12 Dock Road")}},
                           QStringLiteral("compAutokey = ?"), {company})
                    .ok);
        admin = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {company}).scalar().toInt();
        SetSession({company, qint16(admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        account = fixture::addAccount(company, QStringLiteral("A-1"), QStringLiteral("First Bank"));
        fixture::addOptions(account);
        QVERIFY(env->copyShipped(QStringLiteral("LNG/English_lng.ini")));
        QComboBox languages;
        QVERIFY(FillLanguageList(nullptr, &languages));
        LanguageIndex = 0;
        WordsLanguage = QStringLiteral("English");
        DateDisplayFormat = QStringLiteral("dd-MM-yyyy");
        messages = std::make_unique<MessageRecorder>();
        out = std::make_unique<QTemporaryDir>();
        voucherPdfs.clear();
        chequePdfs.clear();
        SetVoucherPrintTargetHook([this](QPrinter &printer) {
            const QString file = out->filePath(QStringLiteral("voucher%1.pdf").arg(voucherPdfs.size() + 1));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            voucherPdfs << file;
        });
        SetPrintTargetHook([this](QPrinter &printer) {
            const QString file = out->filePath(QStringLiteral("cheque%1.pdf").arg(chequePdfs.size() + 1));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            chequePdfs << file;
        });
    }

    void cleanup()
    {
        for (QWidget *w : {static_cast<QWidget *>(frmPV::existing()), static_cast<QWidget *>(frmRV::existing()),
                           static_cast<QWidget *>(frmPVCh::existing()), static_cast<QWidget *>(frmRP::existing()),
                           static_cast<QWidget *>(frmRP2::existing()), static_cast<QWidget *>(frmRep::existing()),
                           static_cast<QWidget *>(frmPrevew::existing())})
            if (w)
                w->close();
        if (frmReport *r = frmReport::existing())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture::closeScreens();
        delete frmMdi::existing();
        QVERIFY2(!frmPV::existing() && !frmRV::existing() && !frmPVCh::existing() && !frmRP::existing(),
                 "a voucher window was left open");
        SetVoucherPrintTargetHook({});
        SetPrintTargetHook({});
        WordsLanguage.clear();
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // A new user prints a cheque, opens the register from the toolbar, picks
    // the cheque, Create PV, types three bill lines (one left empty), saves:
    // the voucher is stored, printed on the form and gone; reopening loads it
    // with Delete enabled.
    void paymentVoucherRoad()
    {
        chequeScreenReady();
        auto *mdi = qobject_cast<frmMdi *>(OpenForm(QStringLiteral("frmMdi"), nullptr, FormShow::Modeless));
        QVERIFY(mdi);
        frmMain *screen = frmMain::instance(mdi);
        screen->show();
        screen->Combo1()->setEditText(QStringLiteral("Harbour Supplies"));
        screen->dt()->setDate(QDate::currentDate());
        screen->Text1()->setText(QStringLiteral("150.25"));
        click(screen, "Command1");
        click(screen, "Command2");
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        messages->answerButton(QMessageBox::Yes);
        QTest::keyClick(preview, Qt::Key_Return);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);

        QTest::mouseClick(mdi->launcher(4), Qt::LeftButton); // Reports
        frmRep *reg = frmRep::existing();
        QVERIFY(reg);
        QTRY_VERIFY(reg->isVisible());
        auto *regGrid = control<FlexGrid>(reg, "FG");
        QCOMPARE(regGrid->textMatrix(2, 3), QStringLiteral("Harbour Supplies"));
        clickCell(regGrid, 2, 3);
        click(reg, "Command12"); // Create PV
        frmPV *pv = frmPV::existing();
        QVERIFY(pv);
        QTRY_VERIFY(pv->isVisible());
        QCOMPARE(control<QLineEdit>(pv, "txtNo")->text(), QStringLiteral("00001"));
        QCOMPARE(control<QLineEdit>(pv, "txtPay")->text(), QStringLiteral("Harbour Supplies"));
        QCOMPARE(control<QLineEdit>(pv, "txtAmount")->text(), QStringLiteral("150.25"));
        QCOMPARE(control<QLabel>(pv, "lblBank")->text(), QStringLiteral("First Bank"));
        QCOMPARE(control<QLabel>(pv, "lblDate")->text(), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        QVERIFY(!control<QPushButton>(pv, "Command5")->isEnabled());

        typeCell(pv, 1, 1, QStringLiteral("B1"));
        typeCell(pv, 1, 3, QStringLiteral("Rent"));
        typeCell(pv, 1, 4, QStringLiteral("100"));
        click(pv, "Command6"); // Add Row: row 2 stays empty
        click(pv, "Command6");
        typeCell(pv, 3, 1, QStringLiteral("B3"));
        typeCell(pv, 3, 4, QStringLiteral("50.25"));
        clickCell(control<FlexGrid>(pv, "FG"), 3, 3); // leaves the amount cell
        QCOMPARE(control<FlexGrid>(pv, "FG")->textMatrix(1, 4), QStringLiteral("100"));
        QCOMPARE(control<QLabel>(pv, "lblTotal")->text(), QStringLiteral("150.25"));

        click(pv, "cmd"); // Save: stores, reloads, prints, closes
        QTRY_VERIFY(!frmPV::existing());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), 1);
        const SqlResult lines = RunSql(QStringLiteral("SELECT billno, descr, amount FROM tblPVDet ORDER BY pvkey"));
        QCOMPARE(lines.count(), 3);
        QCOMPARE(lines.rows[1].text(0), QString());
        QCOMPARE(lines.rows[1].at(2).toDouble(), 0.0);
        QCOMPARE(lines.rows[2].at(2).toDouble(), 50.25);

        frmRP *form = frmRP::existing();
        QVERIFY(form && form->isVisible());
        const PdfText pdf = printVoucherForm(form);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QTRY_VERIFY(!frmRP::existing());
        // The company, the voucher number right-aligned in its box, payee and words at their places.
        const PdfWord *companyName = pdf.find(QStringLiteral("Acme"));
        QVERIFY(companyName);
        QVERIFY(qAbs(companyName->box.left() - pt(840)) < 1.5);
        const PdfWord *number = pdf.find(QStringLiteral("00001"));
        QVERIFY(number);
        QVERIFY2(qAbs(number->box.right() - pt(7560 + 3375)) < 3, qPrintable(QString::number(number->box.right())));
        const PdfWord *payee = pdf.find(QStringLiteral("Harbour"));
        QVERIFY(payee);
        QVERIFY(qAbs(payee->box.left() - pt(2160)) < 1.5);
        QCOMPARE(lineAt(pdf, payee->box.top() + pt(3480 - 2760), pt(2160)),
                 QStringLiteral("One Hundred Fifty - 25/100 ***"));
        QVERIFY(pdf.find(QStringLiteral("Rent")));
        QVERIFY(pdf.find(QStringLiteral("Finance")));

        // Opened again from the register: the stored voucher, Delete enabled.
        clickCell(regGrid, 2, 3);
        click(reg, "Command12");
        pv = frmPV::existing();
        QVERIFY(pv);
        QVERIFY(control<QPushButton>(pv, "Command5")->isEnabled());
        QCOMPARE(control<FlexGrid>(pv, "FG")->rows(), 4);
        QCOMPARE(control<FlexGrid>(pv, "FG")->textMatrix(3, 0), QStringLiteral("3"));
        QCOMPARE(control<FlexGrid>(pv, "FG")->textMatrix(3, 4), QStringLiteral("50.25"));
    }

    // A receipt keeps only the rows with an amount; its total follows every
    // cell change. A second cheque handed to an open payment screen starts
    // from an empty grid, an empty description and Delete disabled.
    void linesAndSecondCheque()
    {
        const int received = addCheque(company, account, QStringLiteral("Tenant"), 0, 300);
        VoucherScreen *rv = openVoucher("frmRV", received);
        QVERIFY(rv);
        QCOMPARE(control<QLineEdit>(rv, "txtAmount")->text(), QStringLiteral("300.00"));
        QVERIFY(control<QPushButton>(rv, "Command5")->isEnabled());
        typeCell(rv, 1, 1, QStringLiteral("R1"));
        typeCell(rv, 1, 4, QStringLiteral("120"));
        click(rv, "Command6");
        click(rv, "Command6");
        typeCell(rv, 3, 4, QStringLiteral("80.5"));
        clickCell(control<FlexGrid>(rv, "FG"), 2, 1);
        QCOMPARE(control<QLabel>(rv, "Label3")->text(), QStringLiteral("200.50"));
        QVERIFY(rv->SaveVoucher());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblRVDet WHERE rvauto = ?"), {received}), 2);
        QTRY_VERIFY(frmRP2::existing());
        frmRP2::existing()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const int first = addCheque(company, account, QStringLiteral("Harbour"), 150.25);
        const int second = addCheque(company, account, QStringLiteral("Quay"), 20);
        VoucherScreen *pv = openVoucher("frmPV", first);
        typeCell(pv, 1, 1, QStringLiteral("OLD"));
        clickCell(control<FlexGrid>(pv, "FG"), 1, 3);
        QVERIFY(pv->SaveVoucher());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmRP::existing()->close();
        pv = openVoucher("frmPV", first);
        QVERIFY(control<QPushButton>(pv, "Command5")->isEnabled());
        QCOMPARE(control<FlexGrid>(pv, "FG")->textMatrix(1, 1), QStringLiteral("OLD"));
        // The same open screen handed the second cheque.
        QCOMPARE(openVoucher("frmPV", second), pv);
        QCOMPARE(control<QLineEdit>(pv, "txtPay")->text(), QStringLiteral("Quay"));
        QCOMPARE(control<FlexGrid>(pv, "FG")->rows(), 2);
        QCOMPARE(control<FlexGrid>(pv, "FG")->textMatrix(1, 1), QString());
        QVERIFY(!control<QPushButton>(pv, "Command5")->isEnabled());
        QCOMPARE(control<QLineEdit>(pv, "txtNo")->text(), QStringLiteral("00002"));
        QVERIFY(pv->SaveVoucher());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet WHERE pvauto = ?"), {first}), 1);

        // A negative voucher amount is refused: nothing is stored.
        const int refunded = addCheque(company, account, QStringLiteral("Refund"), 20);
        pv = openVoucher("frmPV", refunded);
        messages->clear();
        control<QLineEdit>(pv, "txtAmount")->setText(QStringLiteral("-20.00"));
        QVERIFY(!pv->SaveVoucher());
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("The voucher amount cannot be negative.")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE chkAutokey = ?"), {refunded}), 0);
        // So is one that is no amount at all.
        messages->clear();
        control<QLineEdit>(pv, "txtAmount")->setText(QStringLiteral("twenty"));
        QVERIFY(!pv->SaveVoucher());
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Cannot Save. Amount Should be numeric")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE chkAutokey = ?"), {refunded}), 0);
        control<QLineEdit>(pv, "txtAmount")->setText(QStringLiteral("20.00"));

        // Delete asks, removes the header, closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pv = openVoucher("frmPV", second);
        messages->answerButton(QMessageBox::Yes);
        click(pv, "Command5");
        QTRY_VERIFY(!frmPV::existing());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE chkAutokey = ?"), {second}), 0);
        // Another company's cheque is refused.
        const int theirs = addCheque(company + 1, account, QStringLiteral("Other"), 5);
        messages->clear();
        pv = openVoucher("frmPV", theirs);
        QCOMPARE(messages->texts().value(0), control<QLabel>(pv, "lbl4")->text());
        QVERIFY(!pv->SaveVoucher());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE chkAutokey = ?"), {theirs}), 0);
    }

    // The number is settled when the voucher is stored: another voucher's
    // number and one past 18 digits are refused with the screen left as
    // typed; a database another workstation is writing says so; a proposal
    // another workstation stored meanwhile is saved as the next number, and
    // the user is told.
    void voucherNumberAtSave_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("payment") << QStringLiteral("frmPV");
        QTest::newRow("receipt") << QStringLiteral("frmRV");
    }
    void voucherNumberAtSave()
    {
        QFETCH(QString, screen);
        const bool payment = screen == QLatin1String("frmPV");
        const VoucherKind kind = payment ? VoucherKind::Payment : VoucherKind::Receipt;
        const QString table = payment ? QStringLiteral("tblPV") : QStringLiteral("tblRV");
        auto chequeOf = [&](const QString &party) {
            return payment ? addCheque(company, account, party, 10) : addCheque(company, account, party, 0, 10);
        };
        const int first = chequeOf(QStringLiteral("First"));
        QVERIFY(openVoucher(qPrintable(screen), first)->SaveVoucher());
        const int second = chequeOf(QStringLiteral("Second"));
        VoucherScreen *v = openVoucher(qPrintable(screen), second);
        auto *number = control<QLineEdit>(v, "txtNo");
        QCOMPARE(number->text(), QStringLiteral("00002"));
        const QStringList refused{QStringLiteral("1"), QStringLiteral("9999999999999999999")};
        const QStringList said{QStringLiteral("belongs to another voucher"), QStringLiteral("at most 18 digits")};
        for (int i = 0; i < refused.size(); ++i) {
            number->setText(refused[i]);
            messages->clear();
            QVERIFY(!v->SaveVoucher());
            QVERIFY2(messages->texts().value(0).contains(said[i]), qPrintable(messages->texts().join('|')));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE chkAutokey = ?").arg(table), {second}), 0);
            QVERIFY(v->isVisible());
            QCOMPARE(number->text(), refused[i]);
        }

        number->setText(QStringLiteral("00002"));
        QVERIFY(RunSql(QStringLiteral("PRAGMA busy_timeout = 50")).ok);
        {
            OtherConnection other(QStringLiteral("otherStation"));
            QVERIFY(other.isOpen());
            QVERIFY(RunSql(QStringLiteral("BEGIN IMMEDIATE"), {}, other.db()).ok);
            messages->clear();
            QVERIFY(!v->SaveVoucher());
            QVERIFY2(messages->texts().value(0).contains(QStringLiteral("could not begin the change"))
                         && messages->texts().value(0).contains(QStringLiteral("Another workstation")),
                     qPrintable(messages->texts().join('|')));
            QVERIFY(RunSql(QStringLiteral("ROLLBACK"), {}, other.db()).ok);
        }
        // Meanwhile another workstation stores the number this screen proposed.
        VoucherHeader theirs;
        theirs.number = QStringLiteral("00002");
        QCOMPARE(::SaveVoucher(kind, chequeOf(QStringLiteral("Theirs")), company, theirs, {}, false).value(),
                 VoucherSaveResult::Saved);
        messages->clear();
        QVERIFY(v->SaveVoucher());
        QVERIFY2(messages->texts().value(0).contains(QStringLiteral("taken by another workstation")),
                 qPrintable(messages->texts().join('|')));
        QCOMPARE(LoadVoucher(kind, second, company, 2).value().header.number, QStringLiteral("00003"));
    }

    // Esc as a typist presses it: in a cell editor it cancels the cell, in an
    // open drop-down it closes the list, on a window with nothing typed it
    // closes the window, and with entries typed it asks first (No, the
    // default, keeps the window and the entries).
    // One of the three voucher screens: payment and receipt on the cheque, or
    // a fresh cheque with voucher.
    QWidget *openScreen(const QString &screen, int cheque)
    {
        if (screen != QLatin1String("frmPVCh"))
            return openVoucher(qPrintable(screen), cheque);
        frmPVCh *w = frmPVCh::instance();
        w->show();
        return w;
    }

    void escapeKeys_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("payment") << QStringLiteral("frmPV");
        QTest::newRow("receipt") << QStringLiteral("frmRV");
        QTest::newRow("cheque with voucher") << QStringLiteral("frmPVCh");
    }
    void escapeKeys()
    {
        QFETCH(QString, screen);
        const int cheque = addCheque(company, account, QStringLiteral("Harbour"), 10, 10);
        auto open = [&] { return openScreen(screen, cheque); };
        auto gone = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return screen == QLatin1String("frmPV")   ? !frmPV::existing()
                   : screen == QLatin1String("frmRV") ? !frmRV::existing()
                                                      : !frmPVCh::existing();
        };
        auto escapeIn = [](QWidget *control) {
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Escape);
        };

        // Nothing typed: closed at once, nothing asked.
        QWidget *w = open();
        QVERIFY(w);
        escapeIn(control<QLineEdit>(w, "txtBeing"));
        QVERIFY(messages->seen.isEmpty());
        QVERIFY(gone());

        // Esc in a closed drop-down is the window's too.
        w = open();
        if (auto *payee = w->findChild<QComboBox *>(QStringLiteral("txtPay"))) {
            escapeIn(payee);
            QVERIFY(messages->seen.isEmpty());
            QVERIFY(gone());
            w = open();
        }

        // In the cell editor: only the cell's typing goes.
        typeCell(w, 1, 1, QStringLiteral("B-77"));
        auto *editor = control<QPlainTextEdit>(w, "Text1");
        QVERIFY(editor->isVisible());
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(control<FlexGrid>(w, "FG")->textMatrix(1, 1), QString());
        QVERIFY(messages->seen.isEmpty());

        // An open drop-down closes alone.
        if (auto *payee = w->findChild<QComboBox *>(QStringLiteral("txtPay"))) {
            payee->addItem(QStringLiteral("Quay"));
            payee->setEditText(QString());
            payee->showPopup();
            QTRY_VERIFY(payee->view()->isVisible());
            QTest::keyClick(payee->view(), Qt::Key_Escape);
            QTRY_VERIFY(!payee->view()->isVisible());
            QVERIFY(w->isVisible());
            QVERIFY(messages->seen.isEmpty());
        }

        // Entries typed: asked, No by default; No keeps them, Yes closes without storing.
        QTest::keyClicks(control<QLineEdit>(w, "txtBeing"), QStringLiteral(" typed"));
        messages->answerButton(QMessageBox::No);
        escapeIn(control<QLineEdit>(w, "txtBeing"));
        QCOMPARE(messages->seen.size(), 1);
        QCOMPARE(messages->seen.first().defaultButton, QMessageBox::No);
        QVERIFY(w->isVisible());
        QVERIFY(control<QLineEdit>(w, "txtBeing")->text().endsWith(QLatin1String(" typed")));
        messages->answerButton(QMessageBox::Yes);
        escapeIn(control<QLineEdit>(w, "txtBeing"));
        QVERIFY(gone());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")) + count(QStringLiteral("SELECT COUNT(*) FROM tblRV")), 0);
    }

    // Close and the close box, with entries typed, ask as Esc does (No by
    // default keeps them); with nothing typed they close at once.
    void closeButtonAsksAsEscape_data() { escapeKeys_data(); }
    void closeButtonAsksAsEscape()
    {
        QFETCH(QString, screen);
        const int cheque = addCheque(company, account, QStringLiteral("Harbour"), 10, 10);
        auto open = [&] { return openScreen(screen, cheque); };
        auto gone = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !frmPV::existing() && !frmRV::existing() && !frmPVCh::existing();
        };

        QWidget *w = open();
        QVERIFY(w);
        click(w, "Command2");
        QVERIFY(messages->seen.isEmpty());
        QVERIFY(gone());

        w = open();
        QTest::keyClicks(control<QLineEdit>(w, "txtBeing"), QStringLiteral(" typed"));
        messages->answerButton(QMessageBox::No);
        click(w, "Command2");
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("The entries on this window are not saved. Close it and lose them?")});
        QCOMPARE(messages->seen.first().defaultButton, QMessageBox::No);
        QVERIFY(w->isVisible());
        QVERIFY(control<QLineEdit>(w, "txtBeing")->text().endsWith(QLatin1String(" typed")));
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command2");
        QCOMPARE(messages->seen.size(), 2);
        QVERIFY(gone());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")) + count(QStringLiteral("SELECT COUNT(*) FROM tblRV")), 0);

        // The window's close box asks the same question: No keeps the window
        // and what was typed, Yes closes it; with nothing typed it just closes.
        // The close event the window system sends to the window when its
        // close box is clicked (QWindow::close() would be the program's own).
        auto closeBox = [](QWidget *window) {
            QVERIFY(window->windowHandle());
            QCloseEvent fromWindowSystem;
            QCoreApplication::sendEvent(window->windowHandle(), &fromWindowSystem);
        };
        w = open();
        QTest::keyClicks(control<QLineEdit>(w, "txtBeing"), QStringLiteral(" typed"));
        messages->clear();
        messages->answerButton(QMessageBox::No);
        closeBox(w);
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("The entries on this window are not saved. Close it and lose them?")});
        QCOMPARE(messages->seen.first().defaultButton, QMessageBox::No);
        QVERIFY(w->isVisible());
        QVERIFY(!gone());
        QVERIFY(control<QLineEdit>(w, "txtBeing")->text().endsWith(QLatin1String(" typed")));
        messages->answerButton(QMessageBox::Yes);
        closeBox(w);
        QCOMPARE(messages->seen.size(), 2);
        QVERIFY(gone());
        w = open();
        messages->clear();
        closeBox(w);
        QVERIFY(messages->seen.isEmpty());
        QVERIFY(gone());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")) + count(QStringLiteral("SELECT COUNT(*) FROM tblRV")), 0);
    }

    // Every caption of the three screens shows whole ("Voucher Number" in bold).
    void captionsShowWhole()
    {
        const int cheque = addCheque(company, account, QStringLiteral("Harbour"), 10);
        QList<QWidget *> screens{openVoucher("frmPV", cheque), openVoucher("frmRV", addCheque(company, account, QStringLiteral("Tenant"), 0, 5)),
                                 frmPVCh::instance()};
        screens.last()->show();
        for (QWidget *screen : screens) {
            QVERIFY(screen);
            for (const QLabel *l : screen->findChildren<QLabel *>())
                if (l->isVisible() && !l->text().isEmpty() && l->window() == screen)
                    QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width(),
                             qPrintable(screen->objectName() + QStringLiteral(": ") + l->text()));
        }
    }

    // Tab and Shift+Tab go cell by cell over the bill lines, in the grid and
    // in its editor, and leave the grid past the last cell; the grid reached
    // by Tab takes typing at once.
    void gridTabsCellByCell()
    {
        VoucherScreen *pv = openVoucher("frmPV", addCheque(company, account, QStringLiteral("Harbour"), 150.25));
        QVERIFY(pv);
        auto *g = control<FlexGrid>(pv, "FG");
        auto *editor = control<QPlainTextEdit>(pv, "Text1");
        click(pv, "Command6"); // a second line row
        pv->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pv));
        auto typeHere = [](const QString &text) {
            for (QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        };
        auto tab = [](Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods); };
        auto at = [g] { return std::pair{g->currentRow() + 1, g->currentColumn()}; };

        g->setFocus(Qt::TabFocusReason);
        QCOMPARE(at(), std::pair(1, 1));
        for (const QString &cell : {QStringLiteral("B-7"), QStringLiteral("01-02-2026"), QStringLiteral("Rent"), QStringLiteral("12.5")}) {
            typeHere(cell);
            QVERIFY(editor->isVisible());
            tab();
        }
        QCOMPARE(at(), std::pair(2, 1));
        QVERIFY(!editor->isVisible());
        QCOMPARE(QApplication::focusWidget(), g);
        QCOMPARE((QStringList{g->textMatrix(1, 1), g->textMatrix(1, 2), g->textMatrix(1, 3), g->textMatrix(1, 4)}),
                 (QStringList{"B-7", "01-02-2026", "Rent", "12.5"}));
        QCOMPARE(control<QLabel>(pv, "lblTotal")->text(), QStringLiteral("12.50"));

        tab(Qt::ShiftModifier);
        QCOMPARE(at(), std::pair(1, 4));
        typeHere(QStringLiteral("9"));
        tab(Qt::ShiftModifier); // back a cell, the amount checked and written
        QCOMPARE(g->textMatrix(1, 4), QStringLiteral("9"));
        QCOMPARE(at(), std::pair(1, 3));

        // Past the last cell the grid is left, the cell written; never for the logo's file chooser.
        g->setCurrentCell(1, 4);
        typeHere(QStringLiteral("5"));
        tab();
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && next != g && next != editor && !g->isAncestorOf(next));
        QCOMPARE(g->textMatrix(2, 4), QStringLiteral("5"));
        tab(Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), g);
        QCOMPARE(at(), std::pair(2, 4));
        QVERIFY(messages->seen.isEmpty());
    }

    // The Total is the sum of the lines shown, however the user leaves a
    // cell: for the next cell, by Tab past the grid's last cell, or for a
    // button; Save with the editor still open stores, shows and prints the
    // lines as typed, the Total with them.
    void totalFollowsTheLines_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("total"); // the total label's name
        QTest::newRow("payment") << QStringLiteral("frmPV") << QStringLiteral("lblTotal");
        QTest::newRow("receipt") << QStringLiteral("frmRV") << QStringLiteral("Label3");
        QTest::newRow("cheque with voucher") << QStringLiteral("frmPVCh") << QStringLiteral("lblTotal");
    }
    void totalFollowsTheLines()
    {
        QFETCH(QString, screen);
        QFETCH(QString, total);
        const bool withCheque = screen == QLatin1String("frmPVCh");
        QWidget *w = nullptr;
        if (withCheque) {
            frmPVCh *c = frmPVCh::instance();
            c->show();
            control<QComboBox>(c, "lblBank")->setEditText(QStringLiteral("A-1"));
            control<QComboBox>(c, "txtPay")->setEditText(QStringLiteral("Harbour Supplies"));
            control<QLineEdit>(c, "txtAmount")->setText(QStringLiteral("750"));
            w = c;
        } else {
            w = openVoucher(qPrintable(screen), addCheque(company, account, QStringLiteral("Harbour"), 750, 750));
        }
        QVERIFY(w);
        auto *g = control<FlexGrid>(w, "FG");
        auto *editor = control<QPlainTextEdit>(w, "Text1");
        auto *shown = control<QLabel>(w, qPrintable(total));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto typeHere = [](const QString &text) {
            for (QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        };
        auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

        // One line: its amount left by Tab, past the grid's last cell.
        g->setFocus(Qt::TabFocusReason);
        g->setCurrentCell(0, 4);
        typeHere(QStringLiteral("750.00"));
        tab();
        QVERIFY(!editor->isVisible() && !g->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(shown->text(), QStringLiteral("750.00"));

        // Two lines, the second's amount again left by Tab.
        click(w, "Command6");
        g->setFocus(Qt::TabFocusReason);
        g->setCurrentCell(0, 4);
        typeHere(QStringLiteral("900000.30"));
        tab(); // on to the second line's bill number
        QCOMPARE(shown->text(), QStringLiteral("900000.30"));
        tab();
        tab();
        tab();
        QCOMPARE(g->currentRow() + 1, 2);
        QCOMPARE(g->currentColumn(), 4);
        typeHere(QStringLiteral("87654.02"));
        tab();
        QCOMPARE(g->textMatrix(2, 4), QStringLiteral("87654.02"));
        QCOMPARE(shown->text(), QStringLiteral("987654.32"));

        // Left for a button (Add Row), the amount is written as typed and counted.
        typeCell(w, 2, 4, QStringLiteral("12.5"));
        click(w, "Command6");
        QVERIFY(!editor->isVisible());
        QCOMPARE(g->textMatrix(2, 4), QStringLiteral("12.5"));
        QCOMPARE(shown->text(), QStringLiteral("900012.80"));
        // A removed line leaves the total.
        typeCell(w, 3, 4, QStringLiteral("5"));
        clickCell(g, 3, 1);
        QCOMPARE(shown->text(), QStringLiteral("900017.80"));
        click(w, "Command7");
        QCOMPARE(g->rows(), 3);
        QCOMPARE(shown->text(), QStringLiteral("900012.80"));

        // Save with the editor open on the second amount.
        typeCell(w, 2, 4, QStringLiteral("99.7"));
        QVERIFY(editor->isVisible());
        messages->clear();
        messages->answerButton(QMessageBox::Ok);
        click(w, "cmd");
        const QString linesTable = screen == QLatin1String("frmRV") ? QStringLiteral("tblRVDet") : QStringLiteral("tblPVDet");
        QCOMPARE(RunSql(QStringLiteral("SELECT SUM(amount) FROM %1").arg(linesTable)).scalar().toDouble(), 900100.0);
        if (withCheque) {
            QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
            QCOMPARE(g->textMatrix(2, 4), QStringLiteral("99.7"));
            QCOMPARE(shown->text(), QStringLiteral("900100.00"));
            click(w, "Command12"); // Print PV
        }
        // The print form (payment) carries the same total.
        if (screen != QLatin1String("frmRV")) {
            QTRY_VERIFY(frmRP::existing());
            const PageItem *printed = frmRP::existing()->page().item(QStringLiteral("lblTotal"));
            QVERIFY(printed);
            QCOMPARE(printed->text, QStringLiteral("900100.00"));
        } else {
            QTRY_VERIFY(frmRP2::existing());
        }
    }

    // The print form takes its captions from the language file each time it
    // is made: a file edited between two vouchers gives the second its new captions.
    void printFormCaptionsFollowTheFile()
    {
        auto heading = [] {
            frmRP *form = frmRP::instance();
            const QString text = form->page().item(QStringLiteral("Label1"), 0)->text + u'|' + form->windowTitle();
            form->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return text;
        };
        QCOMPARE(heading(), QStringLiteral("Payment Voucher|PV Print"));
        QCOMPARE(heading(), QStringLiteral("Payment Voucher|PV Print"));
        QFile file(env->path(QStringLiteral("LNG/English_lng.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY(text.contains(QStringLiteral("Label1(0)=Payment Voucher")));
        text.replace(QStringLiteral("Label1(0)=Payment Voucher"), QStringLiteral("Label1(0)=Bill Payment"));
        text.replace(QStringLiteral("frmRP=PV Print"), QStringLiteral("frmRP=Payment Print"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        QCOMPARE(heading(), QStringLiteral("Bill Payment|Payment Print"));
    }

    // The cell editor: a digit opens it holding the digit, a space with the
    // cell's text; Escape keeps the old text; Down on the last row commits
    // and stays; a text amount left for another cell becomes 0.00, one left
    // for a button stays as typed. Column widths and the company's logo
    // setting outlive the screen.
    void editorWidthsAndLogo()
    {
        const int cheque = addCheque(company, account, QStringLiteral("Harbour"), 10);
        VoucherScreen *pv = openVoucher("frmPV", cheque);
        auto *g = control<FlexGrid>(pv, "FG");
        auto *editor = control<QPlainTextEdit>(pv, "Text1");
        typeCell(pv, 1, 1, QStringLiteral("7"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("7"));
        QCOMPARE(editor->textCursor().position(), 1);
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(g->textMatrix(1, 1), QString());
        typeCell(pv, 1, 1, QStringLiteral("B1"));
        QTest::keyClick(editor, Qt::Key_Down); // the only line row: committed, stays
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("B1"));
        QCOMPARE(g->currentRow(), 0);
        clickCell(g, 1, 1);
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(editor->toPlainText(), QStringLiteral("B1"));
        QTest::keyClick(editor, Qt::Key_Escape);
        typeCell(pv, 1, 2, QStringLiteral("soon"));
        typeCell(pv, 1, 4, QStringLiteral("abc")); // leaves the date cell for another cell
        QCOMPARE(g->textMatrix(1, 2), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        clickCell(g, 1, 3);
        QCOMPARE(g->textMatrix(1, 4), QStringLiteral("0.00"));
        typeCell(pv, 1, 4, QStringLiteral("xyz"));
        click(pv, "Command6"); // a button: written as typed
        QCOMPARE(g->textMatrix(1, 4), QStringLiteral("xyz"));
        click(pv, "Command7"); // the last row goes, the only one would stay
        click(pv, "Command7");
        QCOMPARE(g->rows(), 2);

        g->setColWidthTwips(3, 2500);
        QTest::keyClick(control<QLineEdit>(pv, "txtPath"), Qt::Key_Delete);
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QString::number(company), QStringLiteral("Logo")),
                 QStringLiteral("None"));
        messages->answerButton(QMessageBox::Yes); // the typed lines go unsaved
        click(pv, "Command2"); // Close
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmPV::existing());
        pv = openVoucher("frmPV", cheque);
        QVERIFY(qAbs(control<FlexGrid>(pv, "FG")->colWidthTwips(3) - 2500) < 20);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), 0); // Close stores nothing

        // The receipt screen reads the same company setting; its Delete key stores an empty text.
        VoucherScreen *rv = openVoucher("frmRV", addCheque(company, account, QStringLiteral("Tenant"), 0, 5));
        QCOMPARE(control<QLineEdit>(rv, "txtPath")->text(), QStringLiteral("None"));
        QVERIFY(qAbs(control<FlexGrid>(rv, "FG")->colWidthTwips(3) - 4000) < 20);
        QTest::keyClick(control<QLineEdit>(rv, "txtPath"), Qt::Key_Delete);
        QCOMPARE(ReadSetting(QStringLiteral("Vellumo"), QString::number(company), QStringLiteral("Logo"),
                             QStringLiteral("x")),
                 QString());
    }

    // The real file dialog shown the data folder, where a second name of the
    // database in use waits as a picture: the logo refuses it by name and
    // keeps the one it had; the program keeps its locks and another program
    // saving beside it loses nothing.
    void liveDatabaseAsLogoRefused()
    {
        const QString link = SecondNameOfDatabase(QStringLiteral("logo.jpg"));
        QVERIFY(!link.isEmpty());
        VoucherScreen *pv = openVoucher("frmPV", addCheque(company, account, QStringLiteral("Harbour"), 10));
        QVERIFY(pv);
        const QString before = control<QLineEdit>(pv, "txtPath")->text();
        messages->clear();
        {
            FileDialogUser user(env->folder(), QStringLiteral("logo.jpg"));
            click(pv, "Command4");
            QVERIFY(user.answered);
        }
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen.first().text.contains(link), qPrintable(messages->seen.first().text));
        QCOMPARE(control<QLineEdit>(pv, "txtPath")->text(), before);
        const QString kept = SharingKept(env->folder(), account, company);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }

    // The printed words and figures by fraction, Cash and thousands, at the form's places.
    void printedVoucher_data()
    {
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("figures");
        QTest::newRow("hundredths") << "100" << 150.25 << false << "One Hundred Fifty - 25/100 ***" << "150.25";
        QTest::newRow("thousandths") << "1000" << 250.05 << false << "Two Hundred Fifty - 050/1000 ***" << "250.050";
        QTest::newRow("thousands") << "100" << 1500.0 << false << "One Thousand Five Hundred ***" << "1,500.00";
        QTest::newRow("cash") << "100" << 12.0 << true << "Twelve ***" << "12.00";
    }
    // With no file to print to, the form goes to the printer named for
    // vouchers through the real spooler, never waiting on it on the
    // window's thread: silent (its daemon stopped), the wait shows the
    // window that names the printer, Stop ends it, and the form stays with
    // what was said; answering again, the voucher comes out of the queue.
    void voucherFormOnTheSpooler()
    {
        const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
        const QString outDir = qEnvironmentVariable("VELLUMO_CUPS_PDF_OUT");
        const pid_t cupsd = pid_t(qEnvironmentVariableIntValue("VELLUMO_CUPS_PID"));
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || queue.isEmpty() || outDir.isEmpty() || cupsd <= 0)
            QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
        auto resume = qScopeGuard([cupsd] { ::kill(cupsd, SIGCONT); });
        SetVoucherPrintTargetHook({});
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer1"), queue);
        const QString payee = QStringLiteral("Quokka%1").arg(QCoreApplication::applicationPid());
        VoucherScreen *pv = openVoucher("frmPV", addCheque(company, account, payee, 75));
        QVERIFY(pv->SaveVoucher());
        QPointer<frmRP> form = frmRP::existing();
        QVERIFY(form && form->isVisible());

        QString waitSaid;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&waitSaid] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("SpoolerWait") && w->isVisible())
                    if (auto *stop = w->findChild<QPushButton *>()) {
                        waitSaid = w->findChild<QLabel *>() ? w->findChild<QLabel *>()->text() : QStringLiteral("?");
                        stop->click();
                    }
        });
        user.start(20);
        QVERIFY(::kill(cupsd, SIGSTOP) == 0);
        click(form, "Command1");
        QVERIFY2(!waitSaid.isEmpty(), "no window offered Stop while the spooler was silent");
        QVERIFY2(waitSaid.contains(queue), qPrintable(waitSaid));
        QVERIFY(form && form->isVisible());
        QCOMPARE(messages->seen.size(), 1);
        user.stop();
        messages->clear();

        QVERIFY(::kill(cupsd, SIGCONT) == 0);
        const QString title = form->windowTitle();
        // Other suites print to the same spooler, whose history drops its
        // oldest jobs: the form's job is the one of its name made after this.
        const int lastJobBefore = completedJobsNamed(QString(), 0);
        click(form, "Command1");
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        QTRY_VERIFY(!form || !form->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(completedJobsNamed(title, lastJobBefore), 1, 60000);
    }
    // The jobs the private spooler printed (completed) under that title after
    // job `after`; with no title, the highest job number it knows.
    static int completedJobsNamed(const QString &title, int after)
    {
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                     title.isEmpty() ? "all" : "completed");
        static const char *const wanted[] = {"job-id", "job-name", "job-state"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
        ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        int count = 0, highest = 0, id = 0;
        QString name;
        int state = 0;
        auto keep = [&] { // the end of one job's attributes
            count += id > after && name == title && state == IPP_JSTATE_COMPLETED;
            highest = std::max(highest, id);
            name.clear();
            state = 0;
            id = 0;
        };
        for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            if (ippGetGroupTag(a) != IPP_TAG_JOB || !ippGetName(a))
                keep();
            else if (!qstrcmp(ippGetName(a), "job-id"))
                id = ippGetInteger(a, 0);
            else if (!qstrcmp(ippGetName(a), "job-name"))
                name = QString::fromUtf8(ippGetString(a, 0, nullptr));
            else if (!qstrcmp(ippGetName(a), "job-state"))
                state = ippGetInteger(a, 0);
        }
        keep();
        ippDelete(response);
        return title.isEmpty() ? highest : count;
    }

    void printedVoucher()
    {
        QFETCH(QString, fraction);
        QFETCH(double, amount);
        QFETCH(bool, cash);
        QFETCH(QString, words);
        QFETCH(QString, figures);
        const int acc = fixture::addAccount(company, QStringLiteral("B-") + fraction);
        fixture::addOptions(acc, {{QStringLiteral("ar"), fraction}});
        const int cheque = addCheque(company, acc, QStringLiteral("Harbour Supplies"), amount);
        VoucherScreen *pv = openVoucher("frmPV", cheque);
        control<QCheckBox>(pv, "CheckCash")->setChecked(cash);
        QCOMPARE(control<QLineEdit>(pv, "txtAmount")->text(),
                 fraction == QLatin1String("1000") ? QStringLiteral("250.050") : FormatCell(QString::number(amount), 2));
        QVERIFY(pv->SaveVoucher());
        QCOMPARE(RunSql(QStringLiteral("SELECT amount FROM tblPV")).scalar().toString(),
                 QString(figures).remove(u','));
        frmRP *form = frmRP::existing();
        QVERIFY(form);
        const PdfText pdf = printVoucherForm(form);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        // Words at the words label, figures ending one blank short of the amount box's right border.
        const PdfWord *payee = pdf.find(QStringLiteral("Harbour"));
        QVERIFY(payee);
        QCOMPARE(lineAt(pdf, payee->box.top() + pt(3480 - 2760), pt(2160)), words);
        const PdfWord *shown = pdf.find(figures);
        QVERIFY2(shown, qPrintable(pdf.texts().join(u' ')));
        QVERIFY(shown->box.left() > pt(8640) && shown->box.right() < pt(8640 + 2175));
        QVERIFY(pt(8640 + 2175) - shown->box.right() < 10);
        QCOMPARE(bool(pdf.find(QStringLiteral("Cash"))), cash);
        QCOMPARE(bool(pdf.find(QStringLiteral("Bank"))), !cash);
        QCOMPARE(bool(pdf.find(QStringLiteral("000042"))), !cash);
    }

    // "Custom": the payment voucher prints through the shipped template;
    // another company without its own template gets the runner's message.
    void customTemplate()
    {
        QCOMPARE(company, 1);
        QDir().mkpath(env->path(QStringLiteral("Reports")));
        QVERIFY(QFile::copy(SourceFolder() + QStringLiteral("/Reports/pv1.rpt"), env->path(QStringLiteral("Reports/pv1.rpt"))));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Custom"), QStringLiteral("1"));
        const int cheque = addCheque(company, account, QStringLiteral("Harbour Supplies"), 150.25);
        VoucherScreen *pv = openVoucher("frmPV", cheque);
        typeCell(pv, 1, 3, QStringLiteral("Rent"));
        typeCell(pv, 1, 4, QStringLiteral("150.25"));
        clickCell(control<FlexGrid>(pv, "FG"), 1, 1);
        QVERIFY(pv->SaveVoucher());
        QVERIFY(!frmRP::existing());
        frmReport *report = frmReport::existing();
        QVERIFY(report && report->isVisible());
        const QString file = out->filePath(QStringLiteral("template.pdf"));
        QVERIFY(report->exportPdf(file));
        const PdfText pdf = ReadPdfWords(file);
        QVERIFY(pdf.ok);
        for (const char *word : {"Payment", "00001", "Harbour", "Rent", "150.25", "Acme"})
            QVERIFY2(pdf.find(QLatin1String(word)), word);

        // A receipt of a company without its template: the runner says so.
        const int other = env->addCompany(QStringLiteral("Beta"));
        SetSession({other, qint16(admin), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        const int received = addCheque(other, account, QStringLiteral("Tenant"), 0, 10);
        VoucherScreen *rv = openVoucher("frmRV", received);
        messages->clear();
        QVERIFY(rv->SaveVoucher());
        QVERIFY(!messages->texts().isEmpty());
        QVERIFY2(messages->texts().last().contains(QStringLiteral("rv%1.rpt").arg(other)), qPrintable(messages->texts().last()));
    }

    // The cheque with its voucher: zero amount asks; the first Save writes
    // one register row, its header and lines, all or nothing; a later Save
    // rewrites the voucher and that register row.
    void chequeWithVoucherSaves()
    {
        frmPVCh *w = frmPVCh::instance();
        w->show();
        QCOMPARE(control<QLineEdit>(w, "txtNo")->text(), QStringLiteral("00001"));
        control<QComboBox>(w, "lblBank")->setEditText(QStringLiteral("A-1"));
        QCOMPARE(control<QLineEdit>(w, "lblCNo")->text(), QStringLiteral("000001"));
        messages->answerButton(QMessageBox::No);
        click(w, "cmd");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Amount is Zero. Do you want to continue?")});
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "cmd");
        QCOMPARE(messages->texts().value(1), QStringLiteral("Please select bank name and Party Name"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 0);

        control<QComboBox>(w, "txtPay")->setEditText(QStringLiteral("Harbour Supplies"));
        control<QLineEdit>(w, "txtAmount")->setText(QStringLiteral("162.50"));
        control<QLineEdit>(w, "txtBeing")->setText(QStringLiteral("Rent"));
        // An account label that is none of the company's accounts records nothing.
        control<QComboBox>(w, "lblBank")->setEditText(QStringLiteral("Z-9"));
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("\"Z-9\" is not a bank account of this company.")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 0);
        control<QComboBox>(w, "lblBank")->setEditText(QStringLiteral("A-1"));
        typeCell(w, 1, 4, QStringLiteral("ten"));
        clickCell(control<FlexGrid>(w, "FG"), 1, 3);
        // A text amount written as typed (Save pressed while editing) is refused at the first Save.
        control<FlexGrid>(w, "FG")->setTextMatrix(1, 4, QStringLiteral("ten"));
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Cannot Save. Amount Should be numeric")});
        control<FlexGrid>(w, "FG")->setTextMatrix(1, 4, QStringLiteral("162.50"));

        // A failing line write leaves nothing behind.
        QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER failLines BEFORE INSERT ON tblPVDet BEGIN SELECT RAISE(ABORT, 'forced'); END")).ok);
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY(messages->texts().first().contains(QStringLiteral("forced")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), 0);
        QVERIFY(!control<QPushButton>(w, "Command11")->isVisible());
        QVERIFY(RunSql(QStringLiteral("DROP TRIGGER failLines")).ok);

        messages->clear();
        click(w, "cmd"); // a Save that went through says so
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE status = 'Prepared' AND amtRec = 0 AND sec = '0'")), 1);
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        QVERIFY(key > 0);
        // The row's key stays the screen's own: nothing in the Details frame shows it.
        for (const QLabel *label : control<QGroupBox>(w, "Frame1")->findChildren<QLabel *>())
            QVERIFY2(!label->isVisibleTo(w) || label->text().trimmed() != QString::number(key),
                     qPrintable(label->objectName()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE chkAutokey = ?"), {key}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet WHERE pvauto = ?"), {key}), 1);
        QVERIFY(control<QPushButton>(w, "Command11")->isVisible());
        QVERIFY(control<QPushButton>(w, "Command12")->isVisible());

        // A later Save: the voucher and the same register row change, its status stays.
        control<QComboBox>(w, "txtPay")->setEditText(QStringLiteral("Quay"));
        click(w, "Command6");
        click(w, "cmd");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE CAutokey = ? AND party = 'Quay' "
                                      "AND status = 'Prepared' AND sec = '0'"),
                       {key}),
                 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT party FROM tblPV")).scalar().toString(), QStringLiteral("Quay"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet WHERE pvauto = ?"), {key}), 2);
        // Choosing the account again proposes the saved number plus one.
        control<QComboBox>(w, "lblBank")->setEditText(QStringLiteral("A-"));
        control<QComboBox>(w, "lblBank")->setEditText(QStringLiteral("A-1"));
        QCOMPARE(control<QLineEdit>(w, "lblCNo")->text(), QStringLiteral("000002"));

        // New: a fresh screen with the next voucher number and an empty grid.
        click(w, "Command13");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmPVCh *fresh = frmPVCh::existing();
        QVERIFY(fresh && fresh != w);
        QCOMPARE(control<QLineEdit>(fresh, "txtNo")->text(), QStringLiteral("00002"));
        QCOMPARE(control<FlexGrid>(fresh, "FG")->rows(), 2);
        QVERIFY(control<QLabel>(fresh, "lblRef")->text().isEmpty());
    }

    // A zero amount is asked about once (No writes nothing, Yes saves it); a
    // text that is no number is refused without being offered to go on.
    void chequeWithVoucherAmountAtSave_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("rows");
        const QString zero = QStringLiteral("Amount is Zero. Do you want to continue?");
        const QString saved = QStringLiteral("Record Saved ");
        QTest::newRow("zero, No") << "0.00" << int(QMessageBox::No) << QStringList{zero} << 0;
        QTest::newRow("zero, Yes") << "0" << int(QMessageBox::Yes) << QStringList{zero, saved} << 1;
        QTest::newRow("rounds to zero") << "0.004" << int(QMessageBox::No) << QStringList{zero} << 0;
        QTest::newRow("no number") << "ten" << int(QMessageBox::Yes)
                                   << QStringList{QStringLiteral("Cannot Save. Amount Should be numeric")} << 0;
        QTest::newRow("an amount") << "12.50" << int(QMessageBox::No) << QStringList{saved} << 1;
    }
    void chequeWithVoucherAmountAtSave()
    {
        QFETCH(QString, amount);
        QFETCH(int, answer);
        QFETCH(QStringList, said);
        QFETCH(int, rows);
        frmPVCh *w = frmPVCh::instance();
        w->show();
        control<QComboBox>(w, "lblBank")->setEditText(QStringLiteral("A-1"));
        control<QComboBox>(w, "txtPay")->setEditText(QStringLiteral("Harbour Supplies"));
        TypeAndLeave(control<QLineEdit>(w, "txtAmount"), amount);
        messages->answerButton(QMessageBox::StandardButton(answer));
        click(w, "cmd");
        QCOMPARE(messages->texts(), said);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), rows);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), rows);
    }

    // Print Cheque prints what the register holds. After a Save with 100,
    // entries changed since are saved first (through Save, with its checks)
    // when the user says Yes; No, a refused or failed save prints nothing. An
    // unchanged screen prints at once. A second press asks again only when
    // the first saved nothing.
    void printChequeSavesFirst_data()
    {
        QTest::addColumn<QString>("amount");      // typed over the saved 100; empty leaves it
        QTest::addColumn<QString>("description"); // typed into the first bill line; empty leaves it
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("failRowRewrite");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<double>("registered");
        QTest::addColumn<QString>("figures"); // on the printed cheque
        QTest::newRow("amount changed, Yes") << "1000" << "" << true << false << true << true << 1000.0 << "$1,000.00";
        QTest::newRow("amount changed, No") << "1000" << "" << false << false << true << false << 100.0 << "";
        QTest::newRow("refused amount") << "-5" << "" << true << false << true << false << 100.0 << "";
        QTest::newRow("row rewrite fails") << "1000" << "" << true << true << true << false << 100.0 << "";
        QTest::newRow("bill line changed") << "" << "Deposit" << true << false << true << true << 100.0 << "$100.00";
        QTest::newRow("unchanged") << "" << "" << false << false << false << true << 100.0 << "$100.00";
        QTest::newRow("same amount retyped") << "100.00" << "" << false << false << false << true << 100.0 << "$100.00";
    }
    void printChequeSavesFirst()
    {
        QFETCH(QString, amount);
        QFETCH(QString, description);
        QFETCH(bool, yes);
        QFETCH(bool, failRowRewrite);
        QFETCH(bool, asked);
        QFETCH(bool, printed);
        QFETCH(double, registered);
        QFETCH(QString, figures);
        const QString question =
            QStringLiteral("The entries have changed since the last Save. Save them and print the cheque?");
        chequeScreenReady();
        frmMain *screen = frmMain::instance();
        screen->show();
        screen->findChild<QAction *>(QStringLiteral("chpv"))->trigger();
        frmPVCh *w = frmPVCh::existing();
        QVERIFY(w);
        control<QComboBox>(w, "txtPay")->setEditText(QStringLiteral("Harbour Supplies"));
        TypeAndLeave(control<QLineEdit>(w, "txtAmount"), QStringLiteral("100"));
        click(w, "cmd");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE amt = 100")), 1);

        if (!amount.isEmpty())
            TypeAndLeave(control<QLineEdit>(w, "txtAmount"), amount);
        if (!description.isEmpty()) {
            typeCell(w, 1, 3, description);
            clickCell(control<FlexGrid>(w, "FG"), 1, 1);
        }
        if (failRowRewrite)
            QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER failRow BEFORE UPDATE ON tblChequeDet "
                                          "BEGIN SELECT RAISE(ABORT, 'forced'); END"))
                        .ok);
        messages->clear();
        messages->defaultAnswer.button = QMessageBox::No;
        messages->answerButton(yes ? QMessageBox::Yes : QMessageBox::No);
        click(w, "Command11"); // Print Cheque
        QCOMPARE(messages->texts().value(0) == question, asked);
        QCOMPARE(chequePdfs.size(), printed ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT amt FROM tblChequeDet")).scalar().toDouble(), registered);
        if (printed) {
            QCOMPARE(messages->seen.size(), asked ? 1 : 0);
            // The cheque, the register and the voucher agree.
            const PdfText pdf = ReadPdfWords(chequePdfs.last());
            QVERIFY2(pdf.ok, qPrintable(pdf.error));
            QVERIFY2(pdf.find(figures), qPrintable(pdf.texts().join(u' ')));
            QCOMPARE(RunSql(QStringLiteral("SELECT amount FROM tblPV")).scalar().toDouble(), registered);
            if (!description.isEmpty())
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet WHERE descr = ?"), {description}), 1);
        }
        if (failRowRewrite) {
            QVERIFY(messages->texts().value(1).contains(QStringLiteral("forced")));
            QVERIFY(RunSql(QStringLiteral("DROP TRIGGER failRow")).ok);
        }

        // Again, answered No: asks again when the first press saved nothing
        // (a printed cheque's second press is a reprint: printedChequeAgain).
        if (!printed) {
            messages->clear();
            click(w, "Command11");
            QCOMPARE(messages->texts(), QStringList{question});
            QCOMPARE(chequePdfs.size(), 0);
            QCOMPARE(RunSql(QStringLiteral("SELECT amt FROM tblChequeDet")).scalar().toDouble(), registered);
        }
    }

    // Once the cheque is on paper ("Printed", as its print leaves it), a Save
    // that changes a field the paper carries is refused, naming how to
    // correct it, and writes nothing; a change of the voucher's own entries saves.
    void printedChequeKeepsItsFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("refused");
        QTest::newRow("amount") << "txtAmount" << true;
        QTest::newRow("payee") << "txtPay" << true;
        QTest::newRow("cheque date") << "lblDate" << true;
        QTest::newRow("cheque number") << "lblCNo" << true;
        QTest::newRow("account") << "lblBank" << true;
        QTest::newRow("bill line description") << "FG" << false;
        QTest::newRow("being for") << "txtBeing" << false;
    }
    void printedChequeKeepsItsFields()
    {
        QFETCH(QString, field);
        QFETCH(bool, refused);
        fixture::addAccount(company, QStringLiteral("B-2"), QStringLiteral("Second Bank"));
        frmPVCh *w = savedVoucher();
        QVERIFY(w);
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        markPrinted(key);
        const QString rowBefore = registerRow(key);

        if (field == QLatin1String("txtAmount"))
            TypeAndLeave(control<QLineEdit>(w, "txtAmount"), QStringLiteral("1000"));
        else if (field == QLatin1String("txtPay"))
            control<QComboBox>(w, "txtPay")->setEditText(QStringLiteral("Someone Else"));
        else if (field == QLatin1String("lblDate"))
            control<QDateEdit>(w, "lblDate")->setDate(QDate::currentDate().addDays(3));
        else if (field == QLatin1String("lblCNo"))
            TypeAndLeave(control<QLineEdit>(w, "lblCNo"), QStringLiteral("000049"));
        else if (field == QLatin1String("lblBank"))
            control<QComboBox>(w, "lblBank")->setEditText(QStringLiteral("B-2"));
        else if (field == QLatin1String("txtBeing"))
            TypeAndLeave(control<QLineEdit>(w, "txtBeing"), QStringLiteral("Deposit"));
        else {
            typeCell(w, 1, 3, QStringLiteral("Deposit"));
            clickCell(control<FlexGrid>(w, "FG"), 1, 1);
        }
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->seen.size(), 1);
        if (refused) {
            QCOMPARE(messages->texts().first(),
                     QStringLiteral("Cheque 000042 of this voucher is \"Printed\" in the register: its payee, amount, "
                                    "cheque date, number and account can no longer change. To correct it, cancel "
                                    "the cheque in the register and write a new one (New). The voucher's other "
                                    "entries can still be saved."));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE amount = '100.00' AND party = "
                                          "'Harbour Supplies' AND cno = '000042' AND ref = 'Rent'")),
                     1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet WHERE descr = 'Deposit'")), 0);
        } else {
            QCOMPARE(messages->texts().first(), QStringLiteral("Record Saved "));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE ref = 'Deposit'")
                           + QStringLiteral(" OR chkAutokey IN (SELECT pvauto FROM tblPVDet WHERE descr = 'Deposit')")),
                     1);
        }
        // The register keeps what the paper carries.
        QCOMPARE(registerRow(key), rowBefore);
    }

    // A later Save writes neither the voucher nor its cheque's row while
    // another program prints that row (naming its computer), nor over a
    // change another window made to the row since this screen saved it.
    void chequeWithVoucherSaveLeavesAHeldOrChangedRow_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("held by another program") << true;
        QTest::newRow("changed by another window") << false;
    }
    void chequeWithVoucherSaveLeavesAHeldOrChangedRow()
    {
        QFETCH(bool, held);
        frmPVCh *w = savedVoucher();
        QVERIFY(w);
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        OtherProcess other(env->folder());
        if (held) {
            QVERIFY2(other.open(), qPrintable(other.error()));
            QVERIFY2(other.holdRow(key, company), qPrintable(other.error()));
        } else {
            QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = 5 WHERE CAutokey = ?"), {key}).ok);
        }
        const QString rowBefore = registerRow(key);
        TypeAndLeave(control<QLineEdit>(w, "txtBeing"), QStringLiteral("Deposit"));
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->seen.size(), 1);
        const QString said = messages->texts().first();
        QVERIFY2(held ? said.contains(QStringLiteral("Cheque 000042 is being printed on the computer \"%1\"")
                                          .arg(QSysInfo::machineHostName()))
                      : said.contains(QStringLiteral("changed in the register meanwhile: it is now 000042, 5.00")),
                 qPrintable(said));
        QCOMPARE(registerRow(key), rowBefore);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE ref = 'Deposit'")), 0);
    }

    // Create PV / Create RV from the register, something typed, then another
    // program changes the cheque before Save: the save names what changed,
    // writes nothing (nor over another cheque's lines that came to hold the
    // key) and the window keeps what was typed. Unchanged, or only moved
    // along its life (printed, cleared), it saves.
    void voucherSaveComparesTheChequeAsRead_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named"); // empty: saved
        struct Change
        {
            const char *name;
            QString sql, named;
        };
        for (const bool payment : {true, false}) {
            const QString amount = payment ? QStringLiteral("amt") : QStringLiteral("amtRec");
            const QString amountName = payment ? QStringLiteral("paid amount") : QStringLiteral("received amount");
            const QList<Change> changes{
                {"no change", QString(), QString()},
                {"number", QStringLiteral("cno = 99"), QStringLiteral("number \"000099\" (read \"000042\")")},
                {"account", QStringLiteral("bank = 'K-3'"), QStringLiteral("account \"K-3\" (read \"A-1\")")},
                {"payee", QStringLiteral("party = 'Fabrikam'"),
                 QStringLiteral("payee \"Fabrikam\" (read \"Harbour Supplies\")")},
                {"amount", amount + QStringLiteral(" = 250.5"),
                 amountName + QStringLiteral(" \"250.50\" (read \"250.00\")")},
                // Past the shown places: said as stored, where both read 250.00.
                {"amount past its places", amount + QStringLiteral(" = 250.004"),
                 amountName + QStringLiteral(" 250.004 as stored (read 250)")},
                {"cancelled", QStringLiteral("status = 'Cancelled'"),
                 QStringLiteral("status \"Cancelled\" (read \"Printed\")")},
                {"moved along its life", QStringLiteral("status = 'Cleared'"), QString()},
                // A restore gave the key to another cheque, which has its own voucher lines.
                {"another cheque on the key", QStringLiteral("cno = 7, party = 'Fabrikam', ") + amount + QStringLiteral(" = 90"),
                 QStringLiteral("number \"000007\" (read \"000042\"), payee \"Fabrikam\" (read \"Harbour "
                                "Supplies\"), ")
                     + amountName + QStringLiteral(" \"90.00\" (read \"250.00\")")},
            };
            for (const Change &c : changes)
                QTest::addRow("%s, %s", payment ? "Create PV" : "Create RV", c.name) << payment << c.sql << c.named;
        }
    }
    void voucherSaveComparesTheChequeAsRead()
    {
        QFETCH(bool, payment);
        QFETCH(QString, change);
        QFETCH(QString, named);
        const int key = addCheque(company, account, QStringLiteral("Harbour Supplies"), payment ? 250 : 0,
                                  payment ? 0 : 250);
        VoucherScreen *v = fromRegister(key, payment);
        QVERIFY(v);
        QCOMPARE(control<QLineEdit>(v, "txtPay")->text(), QStringLiteral("Harbour Supplies"));
        TypeAndLeave(control<QLineEdit>(v, "txtBeing"), QStringLiteral("Typed here"));
        typeCell(v, 1, 1, QStringLiteral("B1"));
        typeCell(v, 1, 4, QStringLiteral("250"));
        clickCell(control<FlexGrid>(v, "FG"), 1, 3);

        const QString lines = payment ? QStringLiteral("tblPVDet") : QStringLiteral("tblRVDet");
        const QString lineKey = payment ? QStringLiteral("pvauto") : QStringLiteral("rvauto");
        if (!change.isEmpty()) {
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            QCOMPARE(other.runSql(QStringLiteral("UPDATE tblChequeDet SET %1 WHERE CAutokey = %2").arg(change).arg(key)),
                     std::optional<int>(1));
            if (!named.isEmpty())
                QCOMPARE(other.runSql(QStringLiteral("INSERT INTO %1 (%2, billno, descr, amount) VALUES (%3, "
                                                     "'THEIRS', 'their line', 90)")
                                          .arg(lines, lineKey)
                                          .arg(key)),
                         std::optional<int>(1));
        }
        const QStringList before = storedValues(true);

        if (named.isEmpty()) {
            savedAndClosed(v, payment, key);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3 AND billno = 'B1'").arg(lines, lineKey).arg(key)),
                     1);
            return;
        }
        messages->clear();
        click(v, "cmd");
        refusedKeepingTyped(v,
                            QStringLiteral("Cheque 000042 is no longer as the %1 window read it: ")
                                .arg(payment ? QStringLiteral("Payment Voucher") : QStringLiteral("Receipt Voucher")),
                            named);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storedValues(true), before);
        QCOMPARE(control<FlexGrid>(v, "FG")->textMatrix(1, 4), QStringLiteral("250"));
    }

    // Delete in a voucher window opened from the register deletes the
    // voucher only while the cheque still holds what the window read.
    void voucherDeleteComparesTheChequeAsRead_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("payee changed elsewhere") << true;
        QTest::newRow("unchanged") << false;
    }
    void voucherDeleteComparesTheChequeAsRead()
    {
        QFETCH(bool, changed);
        const int key = addCheque(company, account, QStringLiteral("Harbour Supplies"), 0, 250);
        VoucherHeader h;
        h.number = QStringLiteral("00001");
        h.amount = Amount{25000, 2};
        QCOMPARE(::SaveVoucher(VoucherKind::Receipt, key, company, h, {}, false).value(), VoucherSaveResult::Saved);
        VoucherScreen *v = fromRegister(key, false);
        QVERIFY(v);
        if (changed) {
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            QCOMPARE(other.runSql(QStringLiteral("UPDATE tblChequeDet SET party = 'Fabrikam' WHERE CAutokey = %1").arg(key)),
                     std::optional<int>(1));
        }
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(v, "Command5");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblRV WHERE chkAutokey = %1").arg(key)), changed ? 1 : 0);
        if (!changed) {
            QTRY_VERIFY(!frmRV::existing());
            return;
        }
        QCOMPARE(messages->seen.size(), 2); // the question, then the refusal
        QVERIFY2(messages->texts().at(1).contains(
                     QStringLiteral("payee \"Fabrikam\" (read \"Harbour Supplies\"). Nothing was deleted.")),
                 qPrintable(messages->texts().at(1)));
        QVERIFY(v->isVisible());
    }

    // The voucher as the window read it is what its Save and Delete write
    // over: another program's voucher saved, changed or deleted meanwhile
    // refuses them, named, nothing written and what was typed kept; opened
    // again from the register the window shows the voucher as it now stands
    // and offers what was typed, which then saves.
    void voucherSaveComparesTheVoucherAsRead_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<bool>("storedFirst"); // a voucher is stored when the window opens
        QTest::addColumn<QString>("otherDesk"); // %1 the cheque key, %2 the company
        QTest::addColumn<QString>("named");
        for (const bool payment : {true, false}) {
            const QString header = payment ? QStringLiteral("tblPV") : QStringLiteral("tblRV");
            const QString lines = payment ? QStringLiteral("tblPVDet") : QStringLiteral("tblRVDet");
            const QString number = payment ? QStringLiteral("pvno") : QStringLiteral("rvno");
            const QString lineKey = payment ? QStringLiteral("pvauto") : QStringLiteral("rvauto");
            const char *window = payment ? "Create PV" : "Create RV";
            QTest::addRow("%s, a voucher saved elsewhere meanwhile", window)
                << payment << false
                << QStringLiteral("INSERT INTO %1 (chkAutokey, compautokey, %2, party, amount) VALUES (%3, %4, "
                                  "'00077', 'Other Desk', '250.00')")
                       .arg(header, number, QStringLiteral("%1"), QStringLiteral("%2"))
                << QStringLiteral("a voucher numbered \"00077\" was saved for it");
            QTest::addRow("%s, its voucher changed elsewhere", window)
                << payment << true << QStringLiteral("UPDATE %1 SET party = 'Other Desk' WHERE chkAutokey = %2").arg(header, QStringLiteral("%1"))
                << QStringLiteral("%1 \"Other Desk\" (read \"Harbour Supplies\")")
                       .arg(payment ? QStringLiteral("paid to") : QStringLiteral("received from"));
            // Both read 501.00 at the voucher's places: said as stored.
            QTest::addRow("%s, a line's amount past its places", window)
                << payment << true
                << QStringLiteral("UPDATE %1 SET amount = 501.004 WHERE %2 = %3").arg(lines, lineKey, QStringLiteral("%1"))
                << QStringLiteral("bill line 1 amount 501.004 as stored (read 501)");
            QTest::addRow("%s, its voucher deleted elsewhere", window)
                << payment << true << QStringLiteral("DELETE FROM %1 WHERE chkAutokey = %2").arg(header, QStringLiteral("%1"))
                << QStringLiteral("its voucher was deleted");
        }
    }
    void voucherSaveComparesTheVoucherAsRead()
    {
        QFETCH(bool, payment);
        QFETCH(bool, storedFirst);
        QFETCH(QString, otherDesk);
        QFETCH(QString, named);
        const VoucherKind kind = payment ? VoucherKind::Payment : VoucherKind::Receipt;
        const int key = addCheque(company, account, QStringLiteral("Harbour Supplies"), payment ? 250 : 0,
                                  payment ? 0 : 250);
        if (storedFirst) {
            VoucherHeader h;
            h.number = QStringLiteral("00005");
            h.party = QStringLiteral("Harbour Supplies");
            h.amount = Amount{25000, 2};
            const Result<VoucherSaveResult> saved =
                ::SaveVoucher(kind, key, company, h, {{QStringLiteral("B0"), {}, {}, Amount{50100, 2}, false}}, false);
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
            QCOMPARE(saved.value(), VoucherSaveResult::Saved);
        }
        VoucherScreen *v = fromRegister(key, payment);
        QVERIFY(v);
        TypeAndLeave(control<QLineEdit>(v, "txtBeing"), QStringLiteral("Typed here"));
        typeCell(v, 1, 1, QStringLiteral("B1"));
        clickCell(control<FlexGrid>(v, "FG"), 1, 3);
        {
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            QCOMPARE(other.runSql(otherDesk.arg(key).arg(company)), std::optional<int>(1));
        }
        const QStringList before = storedValues(false);
        const QString caption = payment ? QStringLiteral("Payment Voucher") : QStringLiteral("Receipt Voucher");

        // Delete (where there is a voucher to delete) and Save are refused alike.
        if (storedFirst) {
            messages->clear();
            messages->answerButton(QMessageBox::Yes);
            click(v, "Command5");
            QCOMPARE(messages->seen.size(), 2); // the question, then the refusal
            QVERIFY2(messages->texts().at(1).contains(named + QStringLiteral(". Nothing was deleted.")),
                     qPrintable(messages->texts().at(1)));
        }
        messages->clear();
        click(v, "cmd");
        refusedKeepingTyped(
            v, QStringLiteral("The voucher of cheque 000042 was changed elsewhere since the %1 window read it: ").arg(caption),
            named);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storedValues(false), before);

        // Opened again as the message says: the voucher as it now stands,
        // then what was typed offered and put back.
        v->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (frmRep *reg = frmRep::existing())
            reg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        v = fromRegister(key, payment);
        QVERIFY(v);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->texts().first().contains(QStringLiteral("Put back what you typed then?")),
                 qPrintable(messages->texts().first()));
        QCOMPARE(control<QLineEdit>(v, "txtBeing")->text(), QStringLiteral("Typed here"));
        QCOMPARE(control<FlexGrid>(v, "FG")->textMatrix(1, 1), QStringLiteral("B1"));
        savedAndClosed(v, payment, key);
        if (QTest::currentTestFailed())
            return;
        // Offered once: the next opening shows the voucher as saved, asking nothing.
        messages->clear();
        v = fromRegister(key, payment);
        QVERIFY(v);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join(u'|')));
    }

    // Another program saving the voucher between the window's read of its
    // header and of its lines: the window shows one voucher as it stood
    // (here the one before), never a header of one save with lines of
    // another, and its Save is then refused, naming the change.
    void voucherReadAsOneState()
    {
        for (const bool payment : {true, false}) {
            const VoucherKind kind = payment ? VoucherKind::Payment : VoucherKind::Receipt;
            const int key = addCheque(company, account, QStringLiteral("Harbour Supplies"), payment ? 250 : 0,
                                      payment ? 0 : 250);
            VoucherHeader h;
            h.number = QStringLiteral("00005");
            h.party = QStringLiteral("Harbour Supplies");
            h.amount = Amount{25000, 2};
            const Result<VoucherSaveResult> saved =
                ::SaveVoucher(kind, key, company, h, {{QStringLiteral("B0"), {}, {}, Amount{25000, 2}, false}}, false);
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
            const QString header = payment ? QStringLiteral("tblPV") : QStringLiteral("tblRV");
            const QString lines = payment ? QStringLiteral("tblPVDet") : QStringLiteral("tblRVDet");
            const QString lineKey = payment ? QStringLiteral("pvauto") : QStringLiteral("rvauto");
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            bool wrote = false;
            SetVoucherReadHook([&] {
                if (wrote)
                    return;
                wrote = true;
                QCOMPARE(other.runSql(QStringLiteral("UPDATE %1 SET party = 'Other Desk' WHERE chkAutokey = %2")
                                          .arg(header)
                                          .arg(key)),
                         std::optional<int>(1));
                QCOMPARE(other.runSql(QStringLiteral("UPDATE %1 SET billno = 'B9' WHERE %2 = %3").arg(lines, lineKey).arg(key)),
                         std::optional<int>(1));
            });
            const auto unhook = qScopeGuard([] { SetVoucherReadHook({}); });
            VoucherScreen *v = fromRegister(key, payment);
            QVERIFY(v);
            QVERIFY(wrote);
            const QString payee = control<QLineEdit>(v, "txtPay")->text();
            const QString bill = control<FlexGrid>(v, "FG")->textMatrix(1, 1);
            QVERIFY2((payee == QLatin1String("Harbour Supplies") && bill == QLatin1String("B0"))
                         || (payee == QLatin1String("Other Desk") && bill == QLatin1String("B9")),
                     qPrintable(payee + QLatin1Char('|') + bill));
            messages->clear();
            click(v, "cmd");
            if (payee == QLatin1String("Harbour Supplies")) {
                QCOMPARE(messages->seen.size(), 1);
                QVERIFY2(messages->texts().first().contains(QStringLiteral("was changed elsewhere since")),
                         qPrintable(messages->texts().first()));
            }
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE chkAutokey = %2 AND party = 'Other Desk'")
                               .arg(header)
                               .arg(key)),
                     1);
            v->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (frmRep *reg = frmRep::existing())
                reg->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The cheque-with-voucher screen's later Save writes over its voucher
    // only while it is as this screen last wrote it.
    void chequeWithVoucherSaveComparesItsVoucher()
    {
        frmPVCh *w = savedVoucher();
        QVERIFY(w);
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        {
            OtherProcess other(env->folder());
            QVERIFY2(other.open(), qPrintable(other.error()));
            QCOMPARE(other.runSql(QStringLiteral("UPDATE tblPV SET descr = 'Their words' WHERE chkAutokey = %1").arg(key)),
                     std::optional<int>(1));
        }
        TypeAndLeave(control<QLineEdit>(w, "txtBeing"), QStringLiteral("Deposit"));
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->seen.size(), 1);
        const QString said = messages->texts().first();
        QVERIFY2(said.startsWith(QStringLiteral("The voucher of cheque 000042 was changed elsewhere since the Create "
                                                "Cheque+PV window read it: description \"Their words\""))
                     && said.contains(QStringLiteral("Nothing was saved")),
                 qPrintable(said));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE ref = 'Deposit'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE descr = 'Their words'")), 1);
        QCOMPARE(control<QLineEdit>(w, "txtBeing")->text(), QStringLiteral("Deposit"));
    }

    // Print Cheque on a printed cheque asks, and Yes prints a reprint of its
    // row: one more paper, no new row, still "Printed". Values on the screen
    // that differ from the paper are refused first, nothing printed.
    void printedChequeAgain()
    {
        frmPVCh *w = savedVoucher();
        QVERIFY(w);
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        markPrinted(key);
        const QString question = QStringLiteral("Cheque 000042 has already been printed (\"Printed\" in the "
                                                "register). Print it again? It is a reprint: nothing new is recorded.");
        messages->clear();
        messages->answerButton(QMessageBox::No);
        click(w, "Command11");
        QCOMPARE(messages->texts(), QStringList{question});
        QCOMPARE(chequePdfs.size(), 0);

        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command11");
        QCOMPARE(messages->texts().value(0), question);
        QCOMPARE(chequePdfs.size(), 1);
        const PdfText pdf = ReadPdfWords(chequePdfs.last());
        QVERIFY2(pdf.find(QStringLiteral("Harbour")) && pdf.find(QStringLiteral("$100.00")),
                 qPrintable(pdf.texts().join(u' ')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet")).scalar().toString(), QStringLiteral("Printed"));
        QVERIFY(!PrintAtWork());

        TypeAndLeave(control<QLineEdit>(w, "txtAmount"), QStringLiteral("1000"));
        messages->clear();
        click(w, "Command11");
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->texts().first().contains(QStringLiteral("can no longer change")),
                 qPrintable(messages->texts().first()));
        QCOMPARE(chequePdfs.size(), 1);
    }

    // Print Cheque while another print holds the slot is refused before it
    // saves or asks anything.
    void printChequeWhileAnotherPrints()
    {
        frmPVCh *w = savedVoucher();
        QVERIFY(w);
        TypeAndLeave(control<QLineEdit>(w, "txtAmount"), QStringLiteral("1000"));
        {
            PrintSlot other;
            QVERIFY(other.held());
            messages->clear();
            click(w, "Command11");
            QCOMPARE(messages->texts(), QStringList{BusyPrintMessage()});
        }
        QCOMPARE(chequePdfs.size(), 0);
        QCOMPARE(RunSql(QStringLiteral("SELECT amt FROM tblChequeDet")).scalar().toDouble(), 100.0);
        QCOMPARE(RunSql(QStringLiteral("SELECT amount FROM tblPV")).scalar().toDouble(), 100.0);
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet")).scalar().toString(), QStringLiteral("Prepared"));
    }

    // The voucher's number is taken through the register when it prints:
    // another issued cheque holding it (a run recorded it meanwhile) refuses
    // the print, names that cheque and proposes the next free number; the
    // next Print Cheque saves and prints under it and the row is "Printed";
    // a Save that then changes the amount is refused.
    // Another issued cheque of the account, 75.00 on 04-03-2026, takes number 000042.
    bool issueNumber42(const QString &party)
    {
        return InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                          {QStringLiteral("compAutokey"), company},
                                                          {QStringLiteral("party"), party},
                                                          {QStringLiteral("cdate"), QStringLiteral("2026-03-04")},
                                                          {QStringLiteral("amt"), 75.0},
                                                          {QStringLiteral("amtRec"), 0},
                                                          {QStringLiteral("cno"), 42},
                                                          {QStringLiteral("status"), QStringLiteral("Printed")}})
            .ok;
    }

    void voucherPrintTakesItsNumberThroughTheRegister()
    {
        frmPVCh *w = savedVoucher();
        QVERIFY(w);
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        QVERIFY(issueNumber42(QStringLiteral("Quay Traders")));
        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command11");
        QCOMPARE(chequePdfs.size(), 0);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->texts().first().contains(QStringLiteral("cheque 000042 to Quay Traders, 75.00, dated 04-03-2026")),
                 qPrintable(messages->texts().first()));
        QCOMPARE(control<QLineEdit>(w, "lblCNo")->text(), QStringLiteral("000043"));
        QCOMPARE(RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString(),
                 QStringLiteral("Prepared"));

        messages->clear();
        messages->answerButton(QMessageBox::Yes);
        click(w, "Command11");
        QCOMPARE(messages->texts().value(0),
                 QStringLiteral("The entries have changed since the last Save. Save them and print the cheque?"));
        QCOMPARE(chequePdfs.size(), 1);
        QCOMPARE(registerRow(key).section(u'|', 0, 0), QStringLiteral("Printed"));
        QCOMPARE(RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toInt(), 43);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 2);

        TypeAndLeave(control<QLineEdit>(w, "txtAmount"), QStringLiteral("1000"));
        messages->clear();
        click(w, "cmd");
        QVERIFY(messages->texts().value(0).contains(QStringLiteral("can no longer change")));
        QCOMPARE(RunSql(QStringLiteral("SELECT amt FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toDouble(), 100.0);
        // The voucher of a printed cheque prints as saved, never with the refused amount.
        messages->clear();
        click(w, "Command12");
        QVERIFY2(messages->texts().value(0).contains(QStringLiteral("The voucher was not printed")),
                 qPrintable(messages->texts().join('|')));
        QVERIFY(!frmRP::existing() || !frmRP::existing()->isVisible());
    }

    // A Save under a number another issued cheque of the account took
    // meanwhile (a batch run printed it) is refused, naming that cheque, and
    // the next free number takes its place: a second row under it could
    // never print. The Save after it stores the cheque under that number.
    void saveRefusesAHeldNumber_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("first Save") << false;
        QTest::newRow("a later Save") << true;
    }
    void saveRefusesAHeldNumber()
    {
        QFETCH(bool, saved);
        frmPVCh *w = saved ? savedVoucher() : filledVoucher();
        QVERIFY(w);
        QCOMPARE(control<QLineEdit>(w, "lblCNo")->text(), QStringLiteral("000042"));
        QVERIFY(issueNumber42(QStringLiteral("Run Payee")));
        TypeAndLeave(control<QLineEdit>(w, "txtAmount"), QStringLiteral("120"));
        const int rowsBefore = count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet"));
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->seen.size(), 1); // no question
        QVERIFY2(messages->texts().first().startsWith(
                     QStringLiteral("The cheque was not saved: the register of this account already holds cheque "
                                    "000042 to Run Payee, 75.00, dated 04-03-2026."))
                     && messages->texts().first().endsWith(
                         QStringLiteral("\nThe next free number, 000043, is proposed: press Save again to save the "
                                        "cheque under it.")),
                 qPrintable(messages->texts().first()));
        QCOMPARE(control<QLineEdit>(w, "lblCNo")->text(), QStringLiteral("000043"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), rowsBefore);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE amt = 120")), 0);

        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        const SqlRow row = RunSql(QStringLiteral("SELECT cno, amt FROM tblChequeDet WHERE CAutokey = ?"), {key}).first();
        QCOMPARE(row.at(0).toLongLong(), qint64(43));
        QCOMPARE(row.at(1).toDouble(), 120.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = 42")), 1);
    }

    // Cheque numbers over all 64 bits: proposed past 32 bits, the last one
    // stored exactly, one past it refused with the entries kept.
    void chequeNumbersOver64Bits()
    {
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                           {QStringLiteral("compAutokey"), company},
                                                           {QStringLiteral("amtRec"), 0},
                                                           {QStringLiteral("cno"), qint64(3000000000)},
                                                           {QStringLiteral("status"), QStringLiteral("Printed")}})
                    .ok);
        frmPVCh *w = filledVoucher();
        QVERIFY(w);
        QCOMPARE(control<QLineEdit>(w, "lblCNo")->text(), QStringLiteral("3000000001"));
        control<QLineEdit>(w, "lblCNo")->setText(QStringLiteral("9223372036854775808"));
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("The cheque number 9223372036854775808 is past the last "
                                                               "number a cheque can carry (9223372036854775807).")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);
        control<QLineEdit>(w, "lblCNo")->setText(QStringLiteral("9223372036854775807"));
        messages->clear();
        click(w, "cmd");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        QCOMPARE(RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toLongLong(),
                 std::numeric_limits<qint64>::max());
    }

    // The cheque number as typed: digits 0 to 9 only (blanks around them
    // allowed) are saved as that number; anything else is refused naming the
    // box, nothing written, the entries kept, and Print Cheque prints nothing.
    void chequeWithVoucherNumberTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored"); // -1: refused
        QTest::newRow("digits") << "000077" << qint64(77);
        QTest::newRow("blanks around") << " 78 " << qint64(78);
        QTest::newRow("empty: no number") << "" << qint64(0);
        QTest::newRow("negative") << "-5" << qint64(-1);
        QTest::newRow("inner blank") << "4 2" << qint64(-1);
        QTest::newRow("exponent") << "1e5" << qint64(-1);
        QTest::newRow("point") << "12.0" << qint64(-1);
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0664\u0662") << qint64(-1);
        QTest::newRow("full-width digits") << QString::fromUtf8("\uFF14\uFF12") << qint64(-1);
    }
    void chequeWithVoucherNumberTyped()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        frmPVCh *w = filledVoucher();
        QVERIFY(w);
        auto *box = control<QLineEdit>(w, "lblCNo");
        if (std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 128; })) {
            TypeAndLeave(box, typed);
        } else { // digits of other scripts come as an input method puts them
            box->setFocus();
            box->clear();
            box->insert(typed);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        QCOMPARE(box->text(), typed);
        messages->clear();
        click(w, "cmd");
        if (stored < 0) {
            const QStringList refused{QStringLiteral("The cheque number \"%1\" is not a cheque number: a cheque number "
                                                     "is written with the digits 0 to 9 only.")
                                          .arg(typed.trimmed())};
            QCOMPARE(messages->texts(), refused);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), 0);
            QCOMPARE(control<QLineEdit>(w, "lblCNo")->text(), typed);
            // Print Cheque saves first, through the same refusal.
            messages->clear();
            messages->answerButton(QMessageBox::Yes);
            click(w, "Command11");
            QCOMPARE(messages->texts().mid(1), refused);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 0);
            return;
        }
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Record Saved ")});
        const int key = control<QLabel>(w, "lblRef")->text().toInt();
        QCOMPARE(RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toLongLong(),
                 stored);
    }

    // Paste Excel: TAB cells, lines ending CR LF or LF give the same grid and total.
    void paste_data()
    {
        QTest::addColumn<QString>("clipboard");
        const QString crlf = QStringLiteral("1\t2024-02-01\tRent\t150\r\n2\tx\tWater\t12.5\r\n");
        QTest::newRow("CR LF") << crlf;
        QTest::newRow("LF") << QString(crlf).remove(u'\r');
    }
    void paste()
    {
        QFETCH(QString, clipboard);
        frmPVCh *w = frmPVCh::instance();
        w->show();
        QApplication::clipboard()->setText(clipboard);
        click(w, "Command10");
        auto *g = control<FlexGrid>(w, "FG");
        QCOMPARE(g->rows(), 3);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        const QList<QStringList> want{{"1", "1", "01-02-2024", "Rent", "150.00"}, {"2", "2", today, "Water", "12.50"}};
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(g->textMatrix(r, c), want[r - 1][c]);
        QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("162.50"));
    }

    // Enter in the editor moves on: to the next column, and from the amount
    // of the first of three rows to row 2, column 1, with a fourth row added.
    void chequeWithVoucherEnter()
    {
        frmPVCh *w = frmPVCh::instance();
        w->show();
        QApplication::clipboard()->setText(QStringLiteral("a\t\tx\t1\nb\t\ty\t2\nc\t\tz\t3\n"));
        click(w, "Command10");
        auto *g = control<FlexGrid>(w, "FG");
        auto *editor = control<QPlainTextEdit>(w, "Text1");
        QCOMPARE(g->rows(), 4);
        typeCell(w, 1, 3, QStringLiteral("Rent"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g->textMatrix(1, 3), QStringLiteral("Rent"));
        QCOMPARE(g->currentColumn(), 4);
        typeCell(w, 1, 4, QStringLiteral("10"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g->rows(), 5);
        QCOMPARE(g->currentRow() + 1, 2);
        QCOMPARE(g->currentColumn(), 1);
        QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("15.00"));
    }

    // From the cheque screen's menu: "Print Cheque+ PV", Save, Print Cheque
    // (printed, nothing recorded, no question), Print PV on the form; then the
    // cheque screen's own Print asks the record question again.
    void chequeWithVoucherRoad()
    {
        chequeScreenReady();
        frmMain *screen = frmMain::instance();
        screen->show();
        QCOMPARE(screen->Label6()->text(), QStringLiteral("A-1"));
        screen->findChild<QAction *>(QStringLiteral("chpv"))->trigger();
        frmPVCh *w = frmPVCh::existing();
        QVERIFY(w && w->isVisible());
        QCOMPARE(control<QComboBox>(w, "lblBank")->currentText(), QStringLiteral("A-1"));
        control<QComboBox>(w, "txtPay")->setEditText(QStringLiteral("Harbour Supplies"));
        control<QLineEdit>(w, "txtAmount")->setText(QStringLiteral("1500"));
        typeCell(w, 1, 3, QStringLiteral("Deposit"));
        clickCell(control<FlexGrid>(w, "FG"), 1, 1);
        click(w, "cmd");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);

        messages->clear();
        click(w, "Command11"); // Print Cheque
        QCOMPARE(chequePdfs.size(), 1);
        QVERIFY(!messages->texts().contains(RecordQuestion));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);
        QVERIFY(!PrintAtWork());
        const PdfText cheque = ReadPdfWords(chequePdfs.last());
        QVERIFY(cheque.find(QStringLiteral("Harbour")));

        click(w, "Command12"); // Print PV
        frmRP *form = frmRP::existing();
        QVERIFY(form);
        const PdfText pdf = printVoucherForm(form);
        QVERIFY(pdf.ok);
        const PdfWord *payee = pdf.find(QStringLiteral("Harbour"));
        QVERIFY(payee);
        QCOMPARE(lineAt(pdf, payee->box.top() + pt(3480 - 2760), pt(2160)),
                 QStringLiteral("One Thousand Five Hundred 00/100 Only"));
        QVERIFY(pdf.find(QStringLiteral("1,500.00")));
        QVERIFY(pdf.find(QStringLiteral("Acme")));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A cheque saved by hand next never takes the voucher's number
        // unasked: answered No, no two issued cheques of the account share one.
        screen->Combo1()->setEditText(QStringLiteral("Quay"));
        screen->Text1()->setText(QStringLiteral("20"));
        messages->clear();
        messages->answerButton(QMessageBox::No);
        click(screen, "Command5");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT cno FROM tblChequeDet WHERE amtRec = 0 "
                                      "GROUP BY AccAutokey, cno HAVING COUNT(*) > 1)")),
                 0);
        if (messages->texts().value(0) != QLatin1String("Record Saved "))
            QVERIFY2(messages->texts().value(0).contains(QStringLiteral("to Harbour Supplies, 1500.000")),
                     qPrintable(messages->texts().join(u'|')));

        // The cheque screen's own Print: checks, preview, and the record question.
        screen->Combo1()->setEditText(QStringLiteral("Quay"));
        screen->Text1()->setText(QStringLiteral("20"));
        click(screen, "Command1");
        click(screen, "Command2");
        QPointer<frmPrevew> preview = frmPrevew::existing();
        QVERIFY(preview);
        messages->clear();
        messages->answerButton(QMessageBox::No);
        QTest::keyClick(preview, Qt::Key_Return);
        QVERIFY(messages->texts().contains(RecordQuestion));
    }
};

QTEST_MAIN(tst_VoucherScreens)
#include "tst_voucherscreens.moc"
