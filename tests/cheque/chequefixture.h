/*
 * Inserts test rows into the account, layout, options and image tables and builds the image bytes
 * they take. addAccount comes first, because its returned key is what addLayout, addOptions and
 * addImage attach their rows to. closeScreens deletes the cheque screen and its header bar between
 * tests, and catchPopup captures a popup menu that an action opens. The probe structs forward to
 * private members of frmMain and frmFoil; those that return references let a test read and
 * overwrite the screen's state directly.
 */
#pragma once
// Accounts, layouts, options and images for the cheque screen's tests.
#include "cheque/frmFoil.h"
#include "cheque/frmMain.h"
#include "widgets/pictures.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "base/state.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace fixture {

// bankCode is the label up to its first '-', so "NB-100" gives "NB" and "A-1" gives "A"; a label
// with no '-' is stored whole. The active flag is written as the text "1" or "0", not as a number.
inline int addAccount(int company, const QString &label, const QString &bank = QStringLiteral("Bank"),
                      const QString &accNo = QStringLiteral("100"), bool active = true)
{
    const SqlResult r = InsertRow(QStringLiteral("tblAccount"),
                                  {{QStringLiteral("compAutokey"), company},
                                   {QStringLiteral("bankCode"), label.section(QLatin1Char('-'), 0, 0)},
                                   {QStringLiteral("Bank"), bank},
                                   {QStringLiteral("AccNo"), accNo},
                                   {QStringLiteral("AccBank"), label},
                                   {QStringLiteral("active"), active ? QStringLiteral("1") : QStringLiteral("0")}});
    // The new row's key, which the other helpers take as their account argument.
    return r.lastInsertId.toInt();
}

// A layout whose every position differs, so a field put in another's place shows.
struct Layout
{
    double chequeWidth = 12000, chequeHeight = 5400;
    double ref[4] = {1500, 300, 900, 450};      // width, height, left, top
    double date[4] = {2100, 390, 9000, 330};
    double pay[4] = {7200, 900, 1650, 1230};    // payHeight deliberately odd
    double words[4] = {8400, 360, 1800, 1860};
    double amount[4] = {2550, 405, 9150, 2700};
    double words2[4] = {7800, 345, 450, 2310};
    double fonts[5] = {11, 12, 10, 14, 9};      // date, pay, words, amount, ref
    QString cno = QStringLiteral("42");
    double apl = 600, apt = 135;
    double logo[4] = {7500, 150, 1200, 600};    // left, top, width, height
};

// Writes one tblBankDetails row for the account. QVERIFY failing here returns from this helper
// only, so the calling test is marked failed but keeps running.
inline void addLayout(int account, const Layout &l = Layout())
{
    SqlValues v{{QStringLiteral("AccAutokey"), account},
                {QStringLiteral("chequeWidth"), l.chequeWidth},
                {QStringLiteral("chequeHeight"), l.chequeHeight}};
    // These three arrays pair by index: "ref" with l.ref and "Width" with element 0, which gives
    // column names such as refWidth, dateLeft and words2Top, 24 in all.
    const char *rects[] = {"ref", "date", "pay", "words", "amount", "words2"};
    const double *vals[] = {l.ref, l.date, l.pay, l.words, l.amount, l.words2};
    const char *parts[] = {"Width", "Height", "Left", "Top"};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            v.append({QString::fromLatin1(rects[i]) + QString::fromLatin1(parts[j]), vals[i][j]});
    // Pairs by index with Layout::fonts, in the order date, pay, words, amount, ref given there.
    const char *fonts[] = {"fontDate", "fontPay", "fontfigurs", "fontAmount", "fontRef"};
    for (int i = 0; i < 5; ++i)
        v.append({QString::fromLatin1(fonts[i]), l.fonts[i]});
    v.append({QStringLiteral("cno"), l.cno});
    v.append({QStringLiteral("apl"), l.apl});
    v.append({QStringLiteral("apt"), l.apt});
    // The logo array is ordered left, top, width, height, unlike the rectangles, so its columns
    // are written one by one.
    v.append({QStringLiteral("lgl"), l.logo[0]});
    v.append({QStringLiteral("lgt"), l.logo[1]});
    v.append({QStringLiteral("lgw"), l.logo[2]});
    v.append({QStringLiteral("lgh"), l.logo[3]});
    QVERIFY(InsertRow(QStringLiteral("tblBankDetails"), v).ok);
}

// Each override replaces the default whose column name matches regardless of case, and the
// default's spelling of the name is kept. An override that matches no default is dropped without
// notice, and when two overrides name the same column the later one wins.
inline void addOptions(int account, const SqlValues &overrides = {})
{
    SqlValues v{{QStringLiteral("AccAutokey"), account},   {QStringLiteral("fontName"), QStringLiteral("Arial")},
                {QStringLiteral("fontStyle"), QStringLiteral("Normal")}, {QStringLiteral("orient"), QStringLiteral("dd/MM/yyyy")},
                {QStringLiteral("subunit"), QStringLiteral("Cents")}, {QStringLiteral("logo"), QStringLiteral("No")},
                {QStringLiteral("amountAlign"), QStringLiteral("Left")}, {QStringLiteral("lng"), QStringLiteral("E")},
                {QStringLiteral("ar"), QStringLiteral("100")},        {QStringLiteral("symbol"), QStringLiteral("$")},
                {QStringLiteral("curname"), QStringLiteral("Dollars")}, {QStringLiteral("block"), QStringLiteral("0")},
                {QStringLiteral("ar1"), QStringLiteral("dinar")},     {QStringLiteral("Ar2"), QStringLiteral("fils")}};
    for (const auto &o : overrides)
        for (auto &e : v)
            if (e.first.compare(o.first, Qt::CaseInsensitive) == 0)
                e.second = o.second;
    QVERIFY(InsertRow(QStringLiteral("tblBankSettings"), v).ok);
}

// The QBuffer writes straight into bytes, so the return value is the encoded PNG of a solid-colour
// image, 160 by 80 by default.
inline QByteArray pngOf(const QColor &colour, const QSize &size = QSize(160, 80))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

inline void addImage(int account, const QByteArray &bytes)
{
    // Image rows go through ImageConnection rather than the main connection.
    QVERIFY(InsertRow(QStringLiteral("tblimg"), {{QStringLiteral("bankautokey"), account}, {QStringLiteral("imageData"), bytes}},
                      ImageConnection())
                .ok);
}

// Removes the cheque screen and its header bar, so each test starts them anew.
inline void closeScreens()
{
    // existing() may return null, and deleting a null pointer does nothing, so this is harmless
    // when a test never opened either screen.
    delete frmMain::existing();
    delete frmFoil::existing();
}

} // namespace fixture

#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace fixture {

// Runs `open`, which may pop up a menu; returns the menu that popped up (closed
// again at once, after `whileOpen` ran on it), or nullptr when none did.
inline QMenu *catchPopup(const std::function<void()> &open, const std::function<void(QMenu *)> &whileOpen = {})
{
    // A QPointer, so a menu deleted once it closes is seen as null rather than left dangling.
    QPointer<QMenu> seen;
    // Queued before open() runs. If open() blocks in a menu's own event loop, the timer fires
    // inside that loop while the popup is active, and closing the menu lets open() return.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (seen) {
            if (whileOpen)
                whileOpen(seen);
            seen->close();
        }
    });
    open();
    // When open() showed nothing modal, this is where the queued check runs; it then finds no
    // active popup and the function returns nullptr.
    QCoreApplication::processEvents();
    return seen;
}

} // namespace fixture

#include "cheque/accountoptions.h"
#include "printing/composedcheque.h"
#include "cheque/screenprint.h"

// What the cheque screen keeps to itself, reached by the tests that check it.
struct HeaderBarProbe
{
    static void Form_Activate(frmFoil *w) { w->Form_Activate(); }
};

struct ChequeScreenProbe
{
    static void Form_Load(frmMain *w) { w->Form_Load(); }
    static void Form_Activate(frmMain *w) { w->Form_Activate(); }
    static void Form_Resize(frmMain *w) { w->Form_Resize(); }
    static void changeAlign(frmMain *w) { w->changeAlign(); }
    static void chFont(frmMain *w) { w->chFont(); }
    static double formTextWidth(frmMain *w, const QString &text) { return w->formTextWidth(text); }
    static QFont &FormFont(frmMain *w) { return w->FormFont; }
    static qint32 &GCno(frmMain *w) { return w->GCno; }
    static Flag &DesignMode(frmMain *w) { return w->DesignMode; }
    static ComposedCheque BuildComposedCheque(frmMain *w) { return w->BuildComposedCheque(); }
    static ScreenPrintResult lastPrintResult(frmMain *w) { return w->lastPrintResult(); }
    static void SetStatusText(frmMain *w, const QString &text) { w->SetStatusText(text); }
    static void Tray_MouseButton(frmMain *w, int button) { w->Tray_MouseButton(button); }
    static void Tray_Restore(frmMain *w) { w->Tray_Restore(); }
    static cheque::AccountOptions &options(frmMain *w) { return w->m_options; }
};
