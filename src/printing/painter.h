#pragma once
// The one painter of the cheque: draws a placement on a printer page or on a
// picture of the cheque, converting twips through the device's resolution.
#include "printing/placement.h"

#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;
class QPrinter;

// Draws the placed items; the painter's origin is the page's (or picture's)
// top-left corner and dpiX/dpiY its resolution.
void PaintChequeItems(QPainter &painter, const ChequePlacement &placement, double dpiX, double dpiY);

// Sets the printer up for the feed (full page, no margins, the feed's
// orientation) and returns the page size in twips, whole numbers.
QSizeF PreparePrinterForFeed(QPrinter &printer, const QString &feedText);

// Prints one copy of the print form as one printer document. On failure the
// document is aborted, nothing counts as printed and *error says why.
bool PrintChequeDocument(QPrinter &printer, const PrintForm &form, const QString &feedText,
                         QString *error = nullptr);

// The print form's image at the given resolution: what the portrait feed puts on paper.
QImage RenderChequeImage(const PrintForm &form, double dpi = 96.0);
