#pragma once
// The one painter of the cheque: draws a placement on a printer page or on a
// picture of the cheque, converting twips through the device's resolution.
#include "printing/placement.h"
#include "printing/spooler.h"

#include <functional>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;
class QPrinter;

// Draws the placed items; the painter's origin is the page's (or picture's)
// top-left corner and dpiX/dpiY its resolution.
void PaintChequeItems(QPainter &painter, const ChequePlacement &placement, double dpiX, double dpiY);

// Where the ink of a text ends, in twips from where it starts (its blanks
// draw none), as drawn in the font on that device, or at a printer's
// resolution.
double InkEndTwips(const FieldFont &font, const QString &text, const QPaintDevice &device);
double PrintedInkEndTwips(const FieldFont &font, const QString &text);

// Why the amount in figures would run past the page's right edge when drawn
// on that device (twips of the page as placed); empty when it fits.
QString FiguresPastPage(const ChequePlacement &placement, const QSizeF &pageTwips, const QPaintDevice &device);

// Sets the printer up for the feed (full page, no margins, the feed's
// orientation) and returns the page size in twips, whole numbers.
QSizeF PreparePrinterForFeed(QPrinter &printer, const QString &feedText);

// The page a feed puts the paper in: the whole paper, no margins, the feed's orientation.
QPageLayout FeedPageLayout(const QPageSize &paper, const QString &feedText);

// What came of one copy handed to the printer.
struct CopyDocument
{
    bool printed = false; // the spooler took it, or its file is written whole
    bool unknown = false; // not printed as far as is known, yet the spooler may still print it
    bool answerFollows = false; // unknown: the spooler's answer still comes to the late answer
    int spoolJobId = 0;   // the spooler's job (0 for file output)
    SpoolJobIdentity job; // that job beyond doubt, once the spooler made it
    QString queue;        // the printer that took it
    QString error;        // why it did not print
};

// Prints one copy of the print form as one printer document. A printer of
// the system gets it through the spooler: the copy is painted into a PDF in
// memory of the printer's paper and orientation, handed over, and
// printed only when the spooler answers with a job id (its reason otherwise).
// File output (PDF with a file name) is printed when the file is written whole.
// A spooler that keeps the copy waiting shows a window with Stop; a copy
// stopped after it was sent is `unknown`, and `follow` gets the job made
// and what the spooler says should it still answer.
CopyDocument PrintChequeCopy(QPrinter &printer, const PrintForm &form, const QString &feedText,
                             const QString &title = QString(),
                             SpoolFollow follow = {});

// A printer of the system as a copy needs it: no printer object of the
// platform, so nothing here asks the spooler before the hand-over.
struct SpoolTarget
{
    QString queue;       // the spooler's queue ("queue/instance" goes to its queue)
    QPageSize paper;     // its paper, turned by the feed
    QByteArray media;    // the paper's name for the spooler; empty: the paper's own name
    SpoolOptions chosen; // what the printer dialog chose beyond paper, sides and orientation
};

// Prints one copy on that printer as PrintChequeCopy does: painted into a
// PDF in memory, handed over, printed only when the spooler answers with a job id.
CopyDocument PrintChequeToSpooler(const SpoolTarget &target, const PrintForm &form, const QString &feedText,
                                  const QString &title = QString(),
                                  SpoolFollow follow = {});

// The same, saying only whether it printed (*error says why not).
bool PrintChequeDocument(QPrinter &printer, const PrintForm &form, const QString &feedText,
                         QString *error = nullptr);

// One page painted by `paint` (the painter's origin at the paper's corner,
// at the resolution given) into a PDF in memory laid out as `layout`, and
// handed to the target's queue as a cheque copy is; `refusal`, when given,
// may refuse the page on the PDF's device before any ink.
CopyDocument PrintPageToSpooler(const SpoolTarget &target, const QPageLayout &layout, const QString &title,
                                const std::function<void(QPainter &, double dpi)> &paint,
                                const std::function<QString(const QPaintDevice &)> &refusal = {},
                                SpoolFollow follow = {});

// The print form's image at the given resolution: what the portrait feed puts on paper.
QImage RenderChequeImage(const PrintForm &form, double dpi = 96.0);
