#pragma once
// Where each part of a cheque lands on the printer page. Pure functions:
// no printer, no window, no settings; the painter draws what they return.
//
// Two steps, as the printing has always worked: the print form takes from
// the composed cheque what is printed (the reference with its "Lic No: "
// prefix only when asked, the amount's " . " as a gap), then the paper feed
// places that form on the page at one offset for the whole cheque.
#include "printing/composedcheque.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

enum class PaperFeed { Portrait, LandscapeCenter, Landscape, VistaLandscape, ExLandscapeCenter, ExLandscape };

// The paper-feed setting's text, compared exactly (letter case included);
// any text not named falls to "Landscape Center".
PaperFeed PaperFeedFromText(const QString &feedText);
QPageLayout::Orientation FeedOrientation(PaperFeed feed);

// One control of the print form: a label with its caption or a picture.
struct PrintControl
{
    enum Kind { Label, Picture };
    Kind kind = Label;
    QString name;             // Label8, Image1, Logo...
    QString caption;          // labels: the text that prints
    QRectF rect;              // twips of the cheque; a picture is stretched into it
    FieldFont font;           // labels only
    Qt::Alignment alignment = Qt::AlignLeft; // honoured only by the portrait image
    bool sizedToText = false; // labels: as wide as their caption, so never wrapped or clipped
    // Labels: aligned in their box while the caption fits it; a wider caption
    // prints whole on one line from the box's left edge (the figures: a cut
    // digit would change the amount).
    bool neverCut = false;
    QImage picture;           // pictures only; null = nothing prints
};

// The print form: the cheque's size and its printed controls in the order
// the landscape walk visits them (later output stands over earlier).
struct PrintForm
{
    double width = 9135;
    double height = 3240;
    QList<PrintControl> controls;
};

// The amount in figures as the print form prints it: in decimal-point mode
// the bar drawn on the cheque stands for the point, so " . " is left as a gap.
QString PrintedFigures(const QString &amountText);

// The figures are never cut: why figures ending `inkEnd` twips from the
// left cannot print where `edgeName` ("cheque", "paper") ends at `edge`
// twips; empty when they fit.
QString FiguresPastEdge(const QString &figures, double inkEnd, double edge, const QString &edgeName);

// The copy step: what of the composed cheque is printed, and how.
// printReference is the Settings/Ref switch (1 prints "Lic No: " + reference).
PrintForm MakePrintForm(const ComposedCheque &cheque, bool printReference);

// A picture's own size in twips (from its stored resolution, else 96 dpi).
QSizeF PictureSizeTwips(const QImage &image);

struct PlacedItem
{
    enum Kind { Text, Picture };
    Kind kind = Text;
    QString name;        // the print form control it comes from
    QString text;        // Text: drawn whole from its top-left unless boxed
    FieldFont font;
    QRectF rect;         // page twips: top-left is where it lands; the box when boxed; a picture's rectangle
    bool boxed = false;  // portrait image: aligned within its box and clipped to it
    bool neverCut = false; // boxed only while it fits; whole from the box's left edge when wider
    Qt::Alignment alignment = Qt::AlignLeft;
    QImage picture;
};

struct ChequePlacement
{
    PaperFeed feed = PaperFeed::Portrait;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPointF offset;            // where the cheque's top-left corner lands on the page, twips
    QList<PlacedItem> items;   // in drawing order
};

// Places the print form on a page of the given size (twips, in the feed's
// orientation). The offset of each feed:
//   "Landscape Center" and any other text: (PW - FW, (PH - FH) / 2 - 100)
//   "Landscape", "Vista Landscape":         (0, PH - FH)
//   "Ex-Landscape Center":                  (0, (PH - FH) / 2)
//   "Ex-Landscape":                         (PW - FW, 0)
//   "Portrait": the form's image at the page's top-left corner, (0, 0)
// Landscape feeds print every caption whole from its label's left edge;
// the portrait image keeps each label's alignment within its box.
ChequePlacement PlaceCheque(const PrintForm &form, const QString &feedText, const QSizeF &pageTwips);
ChequePlacement PlaceCheque(const ComposedCheque &cheque, const QString &feedText, const QSizeF &pageTwips,
                            bool printReference = false);
