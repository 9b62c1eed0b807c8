// The contract report window (frmContract): the list for a date range and
// its filters, the header-click sort, Print Preview through the shipped
// template Reports/rptCont.rpt, and the start-up reminder.
#include "chequescreen.h"
#include "designer/designerforms.h"
#include "register/registerforms.h"

#include "base/paths.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/state.h"
#include "pdfwords.h"
#include "register/frmContract.h"
#include "reports/frmReport.h"
#include "register/gridexport.h"
#include "reports/reports.h"
#include "shell/reminders.h"
#include "widgets/flexgrid.h"
#include "widgets/forms.h"
#include "widgets/pixels.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {
const QDate kToday = QDate::currentDate();
}

class tst_Contract : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MessageRecorder> messages;
    int company = 0, other = 0, user = 0;

    struct Row
    {
        QString party;
        int days;              // cheque date: today + days
        QString bank = QStringLiteral("A-1");
        qint64 cno = 1;
        double received = 0;
        QString rvno, owner, customer, submitted, status = QStringLiteral("Received");
        QString from, to;      // contract period, ISO; empty for none
    };

    void add(const Row &r, int comp = 0, int userKey = 0)
    {
        SqlValues v{{QStringLiteral("compAutokey"), comp ? comp : company},
                    {QStringLiteral("userAutokey"), userKey ? userKey : user},
                    {QStringLiteral("party"), r.party},
                    {QStringLiteral("cdate"), kToday.addDays(r.days).toString(Qt::ISODate)},
                    {QStringLiteral("bank"), r.bank},
                    {QStringLiteral("cno"), r.cno},
                    {QStringLiteral("amt"), r.received ? 0.0 : 5.0},
                    {QStringLiteral("amtRec"), r.received},
                    {QStringLiteral("status"), r.status}};
        auto opt = [&v](const char *col, const QString &val) {
            if (!val.isEmpty())
                v.append({QLatin1String(col), val});
        };
        opt("rvno", r.rvno);
        opt("ref", r.owner);
        opt("ref2", r.customer);
        opt("isSubmitted", r.submitted);
        opt("fromDate", r.from);
        opt("toDate", r.to);
        const SqlResult res = InsertRow(QStringLiteral("tblChequeDet"), v);
        QVERIFY2(res.ok, qPrintable(res.error));
    }

    // The fixture: four rows of the company in range, one before, one of
    // another company, one of a user who is gone.
    void addFixture()
    {
        add({QStringLiteral("Zeta Rentals"), 3, QStringLiteral("A-1"), 100, 1500.5, QStringLiteral("RV-9"),
             QStringLiteral("Owner Smith"), QStringLiteral("Cust One"), QStringLiteral("1"), QStringLiteral("Received"),
             QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")});
        add({QStringLiteral("O'Neil & Sons"), 1, QStringLiteral("B-2"), 99, 9, QStringLiteral("RV-2"),
             QStringLiteral("Owner Jones"), QStringLiteral("Cust Two"), QStringLiteral("0"), QStringLiteral("Deposited"),
             QStringLiteral("2025-06-01"), QStringLiteral("2026-05-31")});
        add({QStringLiteral("Alpha Stores"), 10, QStringLiteral("A-1"), 5, 10, QString(), QString(), QString(),
             QString(), QStringLiteral("Received")});
        add({QStringLiteral("Issued Payee"), 0, QStringLiteral("A-1"), 12, 0, QString(), QStringLiteral("Owner Smith"),
             QString(), QStringLiteral("1"), QStringLiteral("Printed")});
        add({QStringLiteral("Too Early"), -1});
        add({QStringLiteral("Other Company"), 2}, other);
        add({QStringLiteral("User Gone"), 2}, 0, 999);
    }

    QWidget *openWindow()
    {
        QWidget *w = OpenForm(QStringLiteral("frmContract"), nullptr, FormShow::Modeless);
        if (w)
            QTest::qWaitForWindowExposed(w);
        return w;
    }

    static QStringList column(FlexGrid *g, int c)
    {
        QStringList cells;
        for (int r = 1; r < g->rows(); ++r)
            cells << g->textMatrix(r, c);
        return cells;
    }

    static void clickHeader(FlexGrid *g, int col)
    {
        QHeaderView *h = g->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }

    static void refresh(QWidget *w) { QTest::mouseClick(control<QPushButton>(w, "Command1"), Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        InstallThrowingEndHandler();
        RegisterChequeRegisterForms();
        RegisterDesignerForms(); // asked for at the cheque screen's first load
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
        other = env->addCompany(QStringLiteral("Other Co"));
        company = env->addCompany(QStringLiteral("Acme Trading"));
        user = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {company}).scalar().toInt();
        SetSession({company, qint32(user), QStringLiteral("ADMIN"), QStringLiteral("Admin")});
        addAccount(company, QStringLiteral("A-1"));
        addAccount(company, QStringLiteral("B-2"));
        addAccount(other, QStringLiteral("X-1"));
        addFixture();
        messages = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        delete frmContract::existing();
        delete frmReport::existing();
        closeScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        messages.reset();
        env.reset();
        VerifyNoWindowLeftOpen();
    }

    // The window opens from the cheque screen's menu on today to today + 30
    // with every filter "All": the company's rows of the range, issued ones
    // included, by cheque date, each cell in its form.
    void listsTheRange()
    {
        frmMain *screen = frmMain::instance();
        screen->menu()->item("contReport")->trigger();
        QWidget *w = OpenForm(QStringLiteral("frmContract"), nullptr, FormShow::Hidden);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Contract Report"));
        QCOMPARE(w->parentWidget(), screen);
        QCOMPARE(control<QDateEdit>(w, "dtFrom")->date(), kToday);
        QCOMPARE(control<QDateEdit>(w, "dtTo")->date(), kToday.addDays(30));
        auto *g = control<FlexGrid>(w, "FG");
        QCOMPARE(g->cols(), 16);
        QCOMPARE(column(g, 3), (QStringList{"Issued Payee", "O'Neil & Sons", "Zeta Rentals", "Alpha Stores"}));
        QCOMPARE(column(g, 1), (QStringList{"1", "2", "3", "4"}));
        const QStringList zeta{QString(), "3", "RV-9", "Zeta Rentals", kToday.addDays(3).toString("dd-MM-yyyy"),
                               "A-1", "000100", "1500.50", "01-01-2026", "31-12-2026", "Owner Smith", "ADMIN",
                               "Received", "Cust One", "Yes", ""};
        for (int c = 1; c < 16; ++c)
            QCOMPARE(g->textMatrix(3, c), zeta[c]);
        // No contract data: empty cells; an issued cheque shows 0 received.
        QCOMPARE(g->textMatrix(4, 2), QString());
        QCOMPARE(g->textMatrix(4, 8), QString());
        QCOMPARE(g->textMatrix(4, 14), QString());
        QCOMPARE(g->textMatrix(1, 7), QStringLiteral("0.00"));
        QCOMPARE(g->textMatrix(2, 14), QStringLiteral("No"));
        QCOMPARE(g->textMatrix(0, 7), QStringLiteral("Amount"));
        QVERIFY(messages->seen.isEmpty());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parties");
        const QStringList all{"Issued Payee", "O'Neil & Sons", "Zeta Rentals", "Alpha Stores"};
        QTest::newRow("submitted Yes") << "chkSubmitted" << "Yes" << QStringList{"Issued Payee", "Zeta Rentals"};
        QTest::newRow("submitted No") << "chkSubmitted" << "No" << QStringList{"O'Neil & Sons"};
        QTest::newRow("submitted yes: no filter") << "chkSubmitted" << "yes" << all;
        QTest::newRow("owner anywhere") << "txtRef" << "smith" << QStringList{"Issued Payee", "Zeta Rentals"};
        QTest::newRow("customer") << "txtRef2" << "Two" << QStringList{"O'Neil & Sons"};
        QTest::newRow("status") << "cmbStatus" << "Deposited" << QStringList{"O'Neil & Sons"};
        QTest::newRow("payer with apostrophe") << "cmbPayee" << "O'Neil & Sons" << QStringList{"O'Neil & Sons"};
        QTest::newRow("payer erased") << "cmbPayee" << "" << QStringList{};
        QTest::newRow("bank") << "cmbBank" << "A-1" << QStringList{"Issued Payee", "Zeta Rentals", "Alpha Stores"};
        QTest::newRow("bank partly typed") << "cmbBank" << "A-" << QStringList{};
    }
    // Filters take effect at Refresh; typing into Pay Against or Bank
    // refreshes once the typing pauses.
    void filters()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, parties);
        QWidget *w = openWindow();
        auto *g = control<FlexGrid>(w, "FG");
        QWidget *field = w->findChild<QWidget *>(box);
        QVERIFY(field);
        if (box == QLatin1String("cmbPayee") || box == QLatin1String("cmbBank")) {
            auto *combo = static_cast<QComboBox *>(field);
            combo->lineEdit()->selectAll();
            QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
            QTest::keyClicks(combo->lineEdit(), text);
        } else {
            if (auto *combo = qobject_cast<QComboBox *>(field)) {
                if (combo->isEditable())
                    combo->setEditText(text);
                else
                    combo->setCurrentIndex(combo->findText(text));
                QCOMPARE(combo->currentText(), text);
            } else {
                static_cast<QLineEdit *>(field)->setText(text);
            }
            refresh(w);
        }
        QTRY_COMPARE(column(g, 3), parties);
    }

    // A start after the end lists nothing; both ends are included.
    void dateRange()
    {
        QWidget *w = openWindow();
        auto *g = control<FlexGrid>(w, "FG");
        control<QDateEdit>(w, "dtFrom")->setDate(kToday.addDays(1));
        control<QDateEdit>(w, "dtTo")->setDate(kToday.addDays(3));
        refresh(w);
        QCOMPARE(column(g, 3), (QStringList{"O'Neil & Sons", "Zeta Rentals"}));
        control<QDateEdit>(w, "dtFrom")->setDate(kToday.addDays(4));
        refresh(w);
        QCOMPARE(g->rows(), 1);
        // A header click on an empty list only moves the mark.
        clickHeader(g, 3);
        QCOMPARE(g->textMatrix(0, 3), QStringLiteral("> Pay Against"));
    }

    // Header clicks sort ascending, then descending, with the mark; serials
    // and keys move with their rows; dates sort as dates and read ISO after.
    void sorting()
    {
        QWidget *w = openWindow();
        auto *g = control<FlexGrid>(w, "FG");
        const QStringList keys = column(g, 0);
        clickHeader(g, 6); // Cheque#: 5, 12, 99, 100
        QCOMPARE(g->textMatrix(0, 6), QStringLiteral("> Cheque#"));
        QCOMPARE(column(g, 6), (QStringList{"000005", "000012", "000099", "000100"}));
        QCOMPARE(column(g, 1), (QStringList{"4", "1", "2", "3"}));
        QCOMPARE(column(g, 0), (QStringList{keys[3], keys[0], keys[1], keys[2]}));
        QCOMPARE(column(g, 3), (QStringList{"Alpha Stores", "Issued Payee", "O'Neil & Sons", "Zeta Rentals"}));

        clickHeader(g, 6);
        QCOMPARE(g->textMatrix(0, 6), QStringLiteral("< Cheque#"));
        QCOMPARE(column(g, 1), (QStringList{"3", "2", "1", "4"}));

        clickHeader(g, 7); // Amount: 0, 9, 10, 1500.5 as numbers
        QCOMPARE(g->textMatrix(0, 6), QStringLiteral("Cheque#"));
        QCOMPARE(g->textMatrix(0, 7), QStringLiteral("> Amount"));
        QCOMPARE(column(g, 7), (QStringList{"0.00", "9.00", "10.00", "1500.50"}));

        clickHeader(g, 4);
        QCOMPARE(column(g, 3), (QStringList{"Issued Payee", "O'Neil & Sons", "Zeta Rentals", "Alpha Stores"}));
        // Sorted by date, every date still reads as the lists show dates.
        QCOMPARE(g->textMatrix(1, 4), kToday.toString(QStringLiteral("dd-MM-yyyy")));
        QCOMPARE(column(g, 8), (QStringList{"", "01-06-2025", "01-01-2026", ""}));

        // A refresh clears the marks; the same column then sorts the other way.
        refresh(w);
        QCOMPARE(g->textMatrix(0, 4), QStringLiteral("Cheque Date"));
        QCOMPARE(g->textMatrix(1, 4), kToday.toString(QStringLiteral("dd-MM-yyyy")));
        clickHeader(g, 4);
        QCOMPARE(g->textMatrix(0, 4), QStringLiteral("< Cheque Date"));
        QCOMPARE(column(g, 3), (QStringList{"Alpha Stores", "Zeta Rentals", "O'Neil & Sons", "Issued Payee"}));
    }

    // Amounts follow the fraction of the account last worked on elsewhere.
    void thousandths()
    {
        ReportCurrencyFraction = QStringLiteral("1000");
        QWidget *w = openWindow();
        QCOMPARE(column(control<FlexGrid>(w, "FG"), 7), (QStringList{"0.000", "9.000", "1500.500", "10.000"}));
    }

    // The resize rule: the columns without a width of their own follow the
    // window, the grid's height only while it stays positive; the buttons
    // keep to the right edge. Opening, resizing and refreshing agree.
    void resizeRule()
    {
        QWidget *w = openWindow();
        auto *g = control<FlexGrid>(w, "FG");
        auto widths = [](const FlexGrid *grid) {
            QList<int> all;
            for (int c = 0; c < grid->cols(); ++c)
                all << grid->columnWidth(c);
            return all;
        };
        // As opened, so after a refresh.
        const QList<int> opened = widths(g);
        refresh(w);
        QCOMPARE(widths(g), opened);
        auto twips = [w](int pixels) { return PixelsToTwipsX(pixels, w); };
        w->resize(TwipsToPixelsX(14000, w), TwipsToPixelsX(8000, w));
        QApplication::processEvents();
        QVERIFY(qAbs(twips(g->width()) - 13700) < 30);
        QVERIFY(qAbs(twips(g->height()) - 5100) < 30);
        QVERIFY(qAbs(g->colWidthTwips(5) - 13700 / 13) < 30); // a column without a width of its own
        QVERIFY(g->colWidthTwips(11) < 30); // the User column stays hidden
        auto *close = control<QPushButton>(w, "Command4");
        QVERIFY(qAbs(twips(close->x() + close->width()) - (14000 - 250)) < 30);
        const int height = g->height();
        w->resize(TwipsToPixelsX(9000, w), TwipsToPixelsX(2000, w));
        QApplication::processEvents();
        QCOMPARE(g->height(), height);
        QVERIFY(qAbs(twips(g->width()) - 8700) < 30);
        // The fill's widths stay through a resize, and a refresh changes none.
        QVERIFY(qAbs(g->colWidthTwips(3) - 2500) < 30);
        const QList<int> resized = widths(g);
        refresh(w);
        QCOMPARE(widths(g), resized);
    }

    // Close unloads the window; the next opening starts afresh.
    void closeAndReopen()
    {
        QWidget *w = openWindow();
        control<QComboBox>(w, "chkSubmitted")->setEditText(QStringLiteral("Yes"));
        control<QDateEdit>(w, "dtFrom")->setDate(kToday.addDays(-9));
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmContract::existing());
        w = openWindow();
        QCOMPARE(control<QComboBox>(w, "chkSubmitted")->currentText(), QStringLiteral("All"));
        QCOMPARE(control<QDateEdit>(w, "dtFrom")->date(), kToday);
    }

    // Print Preview opens the shipped template with the dates and company
    // only: the report lists the rows of the range, not the window's filters.
    void printPreview()
    {
        if (!PdfToTextAvailable())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(QDir().mkpath(ProgramFolder() + QStringLiteral("/Reports")));
        QVERIFY(QFile::copy(SourceFolder() + QStringLiteral("/Reports/rptCont.rpt"),
                            ProgramFolder() + QStringLiteral("/Reports/rptCont.rpt")));
        QWidget *w = openWindow();
        control<QDateEdit>(w, "dtTo")->setDate(kToday.addDays(5));
        control<QComboBox>(w, "chkSubmitted")->setEditText(QStringLiteral("No"));
        QTest::mouseClick(control<QPushButton>(w, "Command2"), Qt::LeftButton);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        frmReport *report = frmReport::existing();
        QVERIFY(report && report->isVisible());
        QCOMPARE(report->viewer() != nullptr, true);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("contract.pdf"));
        QVERIFY(report->exportPdf(pdf));
        const PdfText text = ReadPdfWords(pdf);
        QVERIFY2(text.ok, qPrintable(text.error));
        const QString all = text.texts().join(u' ');
        for (const char *shown : {"Acme", "Issued", "O'Neil", "Zeta", "RV-9", "1,500.50", "000100", "Owner", "Yes"})
            QVERIFY2(all.contains(QLatin1String(shown)), shown);
        for (const char *left : {"Alpha", "Too", "Other", "Gone"})
            QVERIFY2(!all.contains(QLatin1String(left)), left);
        QVERIFY(all.contains(kToday.addDays(3).toString(QStringLiteral("dd-MM-yyyy"))));
        // Rows in cheque-date order, on one line each.
        const PdfWord *issued = text.find(QStringLiteral("Issued"));
        const PdfWord *zeta = text.find(QStringLiteral("Zeta"));
        const PdfWord *amount = text.find(QStringLiteral("1,500.50"));
        QVERIFY(issued && zeta && amount);
        QVERIFY(issued->box.top() < zeta->box.top());
        QVERIFY(qAbs(zeta->box.center().y() - amount->box.center().y()) < 2);
        // Each row's Amount is the cheque's own, received or paid, read in
        // the Amount column (7400 to 8700 twips past the 720 margin) on the
        // row's line; the totals received and paid stand apart.
        auto amountOnLineOf = [&](const QString &first) {
            const PdfWord *w = nullptr; // the last such word: the totals' captions come after the rows
            for (const PdfWord &a : text.words)
                if (a.text == first)
                    w = &a;
            if (!w)
                return QStringLiteral("(no %1)").arg(first);
            for (const PdfWord &a : text.words)
                if (qAbs(a.box.center().y() - w->box.center().y()) < 2 && a.box.left() >= (720 + 7400) / 20.0 - 2
                    && a.box.right() <= (720 + 8700) / 20.0 + 2)
                    return a.text;
            return QString();
        };
        const QList<std::pair<QString, QString>> amounts{{"Issued", "5.00"},
                                                          {"O'Neil", "9.00"},
                                                          {"Zeta", "1,500.50"},
                                                          {"Received", "1,509.50"},
                                                          {"Paid", "5.00"}};
        for (const auto &[first, amount] : amounts)
            QCOMPARE(amountOnLineOf(first), amount);
    }

    // To Excel writes the grid as it stands into a workbook and hands it to the desktop.
    void toExcel()
    {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        });
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QWidget *w = openWindow();
        QTest::mouseClick(control<QPushButton>(w, "Command9"), Qt::LeftButton);
        QVERIFY2(messages->seen.isEmpty(), qPrintable(messages->texts().join('|')));
        QCOMPARE(catcher.urls.size(), 1);
        const QString file = catcher.urls.first().toLocalFile();
        QVERIFY2(file.startsWith(home.path()) && file.endsWith(QLatin1String(".xlsx")), qPrintable(file));
        QVERIFY(QFileInfo(file).size() > 0);
    }

    // Where no program opens the workbook, the user learns where it was
    // saved: news, told with the information icon, not a failure.
    void toExcelWithoutASpreadsheetProgram()
    {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
        QWidget *w = openWindow();
        QTest::mouseClick(control<QPushButton>(w, "Command9"), Qt::LeftButton);
        QCOMPARE(messages->seen.size(), 1);
        QVERIFY2(messages->seen[0].text.contains(QStringLiteral("saved as")), qPrintable(messages->seen[0].text));
        QCOMPARE(messages->seen[0].icon, QMessageBox::Information);
        QCOMPARE(GridExportIcon(GridExportError::WriteFailed), QMessageBox::Critical);
    }

    void startupReminder_data()
    {
        QTest::addColumn<QString>("cont"); // Settings/Cont; empty: not stored
        QTest::addColumn<int>("dueIn");    // days from today of the one contract cheque
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Cont 15, due in 45 days") << "15" << 45 << true << true;
        QTest::newRow("Cont 15, due in 46 days") << "15" << 46 << true << false;
        QTest::newRow("nothing stored, due in 30 days") << "" << 30 << true << true;
        QTest::newRow("Cont 0") << "0" << 1 << false << false;
    }
    // At start-up the window comes up, owned by the cheque screen, when its
    // range holds a cheque; otherwise it stays unseen or is not loaded at all.
    void startupReminder()
    {
        QFETCH(QString, cont);
        QFETCH(int, dueIn);
        QFETCH(bool, loaded);
        QFETCH(bool, shown);
        RunSql(QStringLiteral("DELETE FROM tblChequeDet"));
        add({QStringLiteral("Due Tenant"), dueIn});
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), QStringLiteral("0"));
        if (!cont.isEmpty())
            WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Cont"), cont);
        QWidget owner;
        const StartupReminderOutcome out = ShowStartupReminders(kToday, [&] { return &owner; });
        QCOMPARE(out.contractLoaded, loaded);
        QCOMPARE(out.contractShown, shown);
        QWidget *w = frmContract::existing();
        QCOMPARE(w != nullptr, loaded);
        if (!loaded)
            return;
        QCOMPARE(w->isVisible(), shown);
        QCOMPARE(w->parentWidget(), &owner);
        const int extra = cont.isEmpty() ? 0 : cont.toInt();
        QCOMPARE(control<QDateEdit>(w, "dtTo")->date(), kToday.addDays(30 + extra));
        if (shown)
            QCOMPARE(control<FlexGrid>(w, "FG")->textMatrix(1, 3), QStringLiteral("Due Tenant"));
        delete w;
    }

    // The instance the start-up left loaded, opened later from the menu,
    // shows the register as it is then, not as it was at start-up.
    void openedFromTheMenuShowsTheCurrentList()
    {
        RunSql(QStringLiteral("DELETE FROM tblChequeDet"));
        WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("settings"), QStringLiteral("days"), QStringLiteral("0"));
        QWidget owner;
        const StartupReminderOutcome out = ShowStartupReminders(kToday, [&] { return &owner; });
        QVERIFY(out.contractLoaded && !out.contractShown);
        add({QStringLiteral("Later Tenant"), 3});
        QWidget *w = OpenForm(QStringLiteral("frmContract"), &owner, FormShow::Modeless);
        QCOMPARE(w, frmContract::existing());
        QVERIFY(w->isVisible());
        QCOMPARE(control<FlexGrid>(w, "FG")->textMatrix(1, 3), QStringLiteral("Later Tenant"));
        delete w;
    }
};

QTEST_MAIN(tst_Contract)
#include "tst_contract.moc"
