/*
 * Test support for the cheque screen. PrintIntoFolder sends each print to the next numbered PDF in
 * a folder. DesignScreen builds an office, shows the screen in open, and takes both down in a set
 * order in close. ChequeScreenProbe gives two cheques to compare: the one the screen's own
 * composer builds, and one rebuilt field by field from the widgets, in twips, with the stored
 * layout's exact values taken back wherever a widget has not moved.
 */
#include "chequescreen.h"
#include "printing/jobprint.h"
#include "base/paths.h"
#include "base/state.h"
#include "base/twips.h"
#include "cheque/storedcheque.h"
#include "storage/layouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <QDir>
#include <QPageSize>
#include <QPrinter>

namespace fixture {

void PrintIntoFolder(const QString &folder, QStringList *printed, const QString &stem)
{
    // The lambda keeps the `printed` pointer, so that list must outlive every print made while
    // this hook is in place; the number comes from the list's size at the moment of printing.
    SetPrintTargetHook([folder, printed, stem](QPrinter &printer) {
        // For example, with stem "copy" and two files already listed, this print goes to copy3.pdf
        // in the folder.
        const QString file = QDir(folder).filePath(stem + QString::number(printed->size() + 1) + QStringLiteral(".pdf"));
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        *printed << file;
    });
}

// The cheque screen is deleted before its header bar.
void closeScreens()
{
    delete frmMain::existing();
    delete frmFoil::existing();
}

void DesignScreen::open()
{
    // The environment comes first; the databases, company, session, setting and account below are
    // all made inside it.
    env = std::make_unique<TestEnvironment>();
    // A failed check returns from open at once, leaving company, account, helpers and screen
    // unset; close still runs through its steps.
    QVERIFY(env->createDatabases());
    company = env->addCompany(QStringLiteral("Acme"));
    SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("PDF"));
    // The key is 0 when nothing was stored.
    account = addEditedAccount(company, QStringLiteral("Able"), QStringLiteral("778"), true, QStringLiteral("Able"));
    picker = std::make_unique<AccountPicker>();
    messages = std::make_unique<MessageRecorder>();
    // The screen is shown only after the session, printer setting and account exist, so it loads
    // with them in place.
    showScreen();
}

void DesignScreen::showScreen()
{
    w = frmMain::instance();
    w->show();
    // Fails the test when the window is never exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

// The teardown runs from the windows inward: the rulers, then the screens, then the toolbar, then
// the helpers, and the environment last. Nothing shown is left alive once the databases go.
void DesignScreen::close()
{
    // The rulers belong to the designer, a level above: found by name.
    if (QWidget *rulers = LoadedForm("frmR1"))
        rulers->close();
    flushDeletes();
    closeScreens();
    // The toolbar the rulers were given as owner lasts, in the program, to its end.
    delete LoadedForm("frmMdi");
    w = nullptr;
    picker.reset();
    messages.reset();
    // The design-mode switcher is emptied so that none set during this test is left for the next
    // one.
    ChequeMenu::SetDesignModeSwitcher({});
    env.reset();
}

} // namespace fixture

// qFail records the failure but does not return from the caller. The test gets an empty cheque and
// goes on unless it checks.
ComposedCheque ChequeScreenProbe::BuildComposedCheque(frmMain *w)
{
    const Result<cheque::StoredComposition> c = w->BuildComposedCheque();
    if (!c.ok()) {
        QTest::qFail(qPrintable(QStringLiteral("the screen's cheque was refused: ") + c.error()), __FILE__, __LINE__);
        return ComposedCheque();
    }
    // The composed cheque held by the stored composition is copied out by value.
    return *c.value().cheque;
}

ComposedCheque ChequeScreenProbe::ShownCheque(frmMain *w)
{
    // A screen reporting zero or a negative DPI is treated as 96, so the conversions below never
    // divide by it.
    const int dx = w->logicalDpiX() > 0 ? w->logicalDpiX() : 96;
    const int dy = w->logicalDpiY() > 0 ? w->logicalDpiY() : 96;
    // Where a field still sits where the stored layout put it, the layout's
    // own twips are taken: the screen holds whole pixels.
    const std::optional<ChequeLayout> layout = w->m_layoutKey ? ReadChequeLayout(w->m_layoutKey) : std::nullopt;
    // A stored value is kept when it converts back to the widget's pixel. For example, at 96 dpi a
    // stored left of 1447 twips with the widget still at that value's pixel gives 1447, not the
    // twips of the whole pixel.
    auto exact = [](int pixels, int dpi, const std::optional<double> &stored) {
        if (stored && TwipsToPixels(*stored, dpi) == pixels)
            return *stored;
        return PixelsToTwips(pixels, dpi);
    };
    auto x = [&](int pixels, const std::optional<double> &stored = std::nullopt) { return exact(pixels, dx, stored); };
    auto y = [&](int pixels, const std::optional<double> &stored = std::nullopt) { return exact(pixels, dy, stored); };
    // When no stored rect is given, a default TwipsRect stands in, so one path serves both cases.
    auto rectOf = [&](const QWidget *box, const TwipsRect *stored) {
        const QRect g = box->geometry();
        const TwipsRect none;
        const TwipsRect &s = stored ? *stored : none;
        return QRectF(x(g.x(), s.left), y(g.y(), s.top), x(g.width(), s.width), y(g.height(), s.height));
    };
    // Keeps only the horizontal part, right before centre. For example, AlignRight|AlignVCenter
    // gives AlignRight, and AlignJustify gives AlignLeft.
    auto horizontal = [](Qt::Alignment a) -> Qt::Alignment {
        if (a & Qt::AlignRight)
            return Qt::AlignRight;
        if (a & Qt::AlignHCenter)
            return Qt::AlignHCenter;
        return Qt::AlignLeft;
    };
    const ChequeLayout *l = layout ? &*layout : nullptr;

    ComposedCheque c;
    c.width = w->mWidth;
    c.height = w->mHight;
    c.reference.rect = rectOf(w->m_referenceBox, l ? &l->ref : nullptr);
    c.reference.font = cheque::FieldFontOf(w->m_referenceBox->font());
    c.reference.text = w->m_referenceBox->toPlainText();

    // Captions have no stored place. Each is converted from pixels and moved up by `raise` twips
    // from the label's top.
    auto caption = [&](const QLabel *label, double raise, bool withHeight) {
        ChequeCaption cap;
        cap.text = label->text();
        cap.pos = QPointF(x(label->x()), y(label->y()) - raise);
        cap.height = withHeight ? y(label->height()) : 0.0;
        return cap;
    };
    // The payee caption is raised 52 twips and the others 50; only the date caption carries no
    // height.
    c.payeeCaption = caption(w->m_payeeCaption, 52, true);
    c.wordsCaption = caption(w->m_wordsCaption, 50, true);
    c.amountCaption = caption(w->m_amountCaption, 50, true);
    c.dateCaption = caption(w->m_dateCaption, 50, false);

    const QDate date = w->m_dateBox->date();
    // The date and the amount are places only; their width and height stay 0.
    c.date.rect = QRectF(x(w->m_dateBox->x(), l ? l->date.left : std::nullopt),
                         y(w->m_dateBox->y(), l ? l->date.top : std::nullopt), 0, 0);
    c.date.font = cheque::FieldFontOf(w->m_dateBox->font());
    // A non-empty ChequeDateFormat overrides the date box's own display format.
    const QString dateFormat = ChequeDateFormat.isEmpty() ? w->m_dateBox->displayFormat() : ChequeDateFormat;
    // A date of 1 Jan 2000 gives empty text. chequeDate below still keeps the raw date.
    c.date.text = date == QDate(2000, 1, 1) ? QString() : date.toString(dateFormat);

    c.payee.text = w->m_payeeBox->currentText();
    // The payee has a width but a height of 0.
    c.payee.rect = QRectF(x(w->m_payeeBox->x(), l ? l->payLeft : std::nullopt),
                          y(w->m_payeeBox->y(), l ? l->payTop : std::nullopt),
                          x(w->m_payeeBox->width(), l ? l->payWidth : std::nullopt), 0);
    c.payee.font = cheque::FieldFontOf(w->m_payeeBox->font());
    // The payee kept for the record is the screen's whole payee with outer spaces trimmed.
    c.payeeForRecord = w->wholePayee().trimmed();

    c.wordsLine1.text = w->m_wordsLine1->text();
    c.wordsLine1.rect = rectOf(w->m_wordsLine1, l ? &l->words : nullptr);
    c.wordsLine1.font = cheque::FieldFontOf(w->m_wordsLine1->font());
    c.amount.text = w->m_amountBox->text();
    c.amount.rect = QRectF(x(w->m_amountBox->x(), l ? l->amount.left : std::nullopt),
                           y(w->m_amountBox->y(), l ? l->amount.top : std::nullopt), 0, 0);
    c.amount.alignment = horizontal(w->m_amountBox->alignment());
    c.amount.font = cheque::FieldFontOf(w->m_amountBox->font());
    c.wordsLine2.text = w->m_wordsLine2->toPlainText();
    c.wordsLine2.rect = rectOf(w->m_wordsLine2, l ? &l->words2 : nullptr);
    c.wordsLine2.font = cheque::FieldFontOf(w->m_wordsLine2->font());

    c.stamp = w->m_stamp->pixmap().toImage();
    c.stampPos = QPointF(x(w->m_stamp->x(), l ? l->stampLeft : std::nullopt),
                         y(w->m_stamp->y(), l ? l->stampTop : std::nullopt));
    c.logo = w->m_logo->pixmap().toImage();
    c.logoRect = rectOf(w->m_logo, l ? &l->logo : nullptr);
    // A logo file is named only when a logo picture is shown. Its name comes from MBankauto, for
    // example .../Files/Logo/7.jpg.
    if (!c.logo.isNull())
        c.logoFile = DataFolder + QStringLiteral("/Files/Logo/") + QString::number(w->MBankauto) + QStringLiteral(".jpg");
    c.payeeLine2.text = w->m_payeeLine2->text();
    // The second payee line has no stored layout, so it always comes from pixels.
    c.payeeLine2.rect = QRectF(x(w->m_payeeLine2->x()), y(w->m_payeeLine2->y()), 0, 0);
    c.payeeLine2.font = cheque::FieldFontOf(w->m_payeeLine2->font());

    c.accountLabel = w->m_accountLabel->text();
    c.accountKey = w->shownAccountKey();
    c.chequeNumber = w->m_chequeNumberBox->text();
    c.chequeDate = date;
    c.securityCheque = w->m_securityBox->isChecked();
    c.currencySymbol = w->m_options.symbol;
    c.currencyFraction = w->m_options.fraction;
    return c;
}
