#pragma once
// The two voucher print forms as pages of items at fixed places in twips:
// the payment form ("PV Print") and the receipt form ("RV Print."). The
// printers fill a page made afresh from its design, the window shows it and
// the printer prints it through one painter, so text stays text on paper.
#include "printing/painter.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;

namespace vouchers {

struct PageItem
{
    enum Kind { Label, Line, RoundedRect, Rect, Image, Bills, Box };
    Kind kind = Label;
    QString name;
    int index = -1;                  // element of a control array, -1 for none
    QRectF rect;                     // twips; a line runs from the top-left to the bottom-right corner
    QString text;                    // labels
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 8.25;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    bool autoSize = false;           // as wide as its caption: never wrapped
    bool visible = true;
    QColor background;               // invalid: transparent
    QColor border;                   // invalid: no border
    QImage picture;                  // Image: stretched into its box, or at its own size
    bool stretch = true;
};

// The bill-lines grid of a voucher screen as its picture shows it: columns at
// their widths, the heading row and the line rows; drawn 1:1 from the top
// left of the picture box and cut off at its edges.
struct BillGrid
{
    QList<double> columnWidths;      // twips
    double headerHeight = 350;
    double rowHeight = 240;
    QStringList headers;
    QList<QStringList> rows;
    QList<Qt::Alignment> alignments; // per column
    QString fontFamily = QStringLiteral("MS Sans Serif");
    double fontSize = 8.25;
    double width = 0, height = 0;    // the screen grid's own size, twips (0: no limit)
};

enum class VoucherForm { Payment, Receipt };

struct VoucherPage
{
    VoucherForm form = VoucherForm::Payment;
    QString caption;                 // the window's caption
    double width = 11610, height = 10080; // client area, twips
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 8.25;
    QList<PageItem> items;
    BillGrid bills;

    PageItem *item(const QString &name, int index = -1);
    const PageItem *item(const QString &name, int index = -1) const;
};

// The design state of each form.
VoucherPage PaymentVoucherPage();
VoucherPage ReceiptVoucherPage();

// What a voucher printer puts on the form.
struct VoucherPrint
{
    QString companyName, companyAddress;
    QString logoPath;                // "None" or empty: no logo
    bool hideCompany = false;        // "Hide Company Name and Address": centred logo, no name
    bool cash = false;
    QString number;                  // voucher number
    QString voucherDate, payee, reference, chequeNumber, chequeDate, bank;
    QString words, figures, total, description;
    BillGrid bills;
};

// Fills a page in its design state: company, logo, cash, the fields, words,
// figures and the bill lines, as the printers do.
void FillVoucherPage(VoucherPage &page, const VoucherPrint &print);

// The signature lines under an empty caption disappear; the amount's shadow
// takes the amount box's width.
void HideEmptySignatureLines(VoucherPage &page);

// Fonts by language: French or Russian interface labels in "MS Sans Serif",
// Arabic ones in "Arabic Transparent" (the payment form also when the words
// are Arabic).
void ApplyVoucherFormFonts(VoucherPage &page, const QString &languageName, const QString &wordsLanguage);

// Draws the page with its top-left corner at the painter's origin, at the
// device's resolution.
void PaintVoucherPage(QPainter &painter, const VoucherPage &page, double dpiX, double dpiY);

// Prints the page as one document, top-left on the paper at its own size.
// False with *error when the printer could not print it.
bool PrintVoucherPage(QPrinter &printer, const VoucherPage &page, QString *error = nullptr);

// Prints the page the same way on a printer of the system without the
// platform's printer object, whose queries wait on the spooler without a
// limit: painted into a PDF in memory of the printer's paper, handed to the
// spooler off the window's thread within its limit (a window with Stop once
// it keeps the user waiting), printed only when the spooler takes the job.
CopyDocument PrintVoucherPageToSpooler(const SpoolTarget &target, const VoucherPage &page);

} // namespace vouchers
