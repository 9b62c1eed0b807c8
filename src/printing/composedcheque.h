#pragma once
// The cheque as the cheque screen composed it: everything the preview shows,
// the print run prints and the register records. The cheque screen's Print
// fills one of these from its controls and hands it to ShowChequePreview;
// from then on the cheque screen may be cleared without touching the print.
#include <QDate>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QtGlobal>

struct FieldFont
{
    QString name = QStringLiteral("Arial"); // family as the layout names it
    double size = 8.25;                     // points
    bool bold = false;
    bool italic = false;
};

// One text field of the cheque: what it says, where it sits and how it looks.
struct ChequeField
{
    QString text;                         // the text as the screen shows it
    QRectF rect;                          // left, top, width, height in twips of the cheque
    FieldFont font;
    Qt::Alignment alignment = Qt::AlignLeft; // only the amount may be right-aligned or centred
};

// A field caption ("Pay Against  ", "Words  "...) shown on the preview only.
struct ChequeCaption
{
    QString text;
    QPointF pos;      // top-left in twips, already raised as the preview wants it
    double height = 0; // twips; 0 = sized to the text
};

struct ComposedCheque
{
    double width = 9135;  // cheque width in twips (the layout's mWidth)
    double height = 3240; // cheque height in twips (the layout's mHight)

    ChequeField reference;   // Label1: reference box Text3 (rect, font, text)
    ChequeField payee;       // label8: payee combo Combo1 (left, top, width; font; text)
    ChequeField payeeLine2;  // txtPay2: second payee line (left, top; font; caption)
    ChequeField wordsLine1;  // label9: first words line Text2 (rect, font, text)
    ChequeField wordsLine2;  // Label12: second words line Text6 (rect, font, text)
    ChequeField amount;      // label10: amount in figures Text1 (left, top, font, alignment, text)
    ChequeField date;        // Label17: date picker dt (left, top, font; text in ChequeDateFormat, empty for 1 Jan 2000)

    ChequeCaption payeeCaption;  // Label2: caption of the payee field
    ChequeCaption wordsCaption;  // Label3: caption of the words field
    ChequeCaption amountCaption; // Label4: caption of the amount field
    ChequeCaption dateCaption;   // Label5: caption of the date field

    QImage stamp;         // Image1: the crossing stamp; null when the screen shows none (a cash cheque)
    QPointF stampPos;     // top-left of the stamp in twips; it prints at the picture's own size
    QString logoFile;     // file the logo was loaded from (empty when the account has none)
    QImage logo;          // Logo: the account's logo picture, null when none
    QRectF logoRect;      // the logo's rectangle in twips; the picture is stretched into it

    qint32 accountKey = 0;    // MBankauto: the account the cheque is composed on (0 = none)
    QString accountLabel;     // Label6: that account's label (AccBank), recorded in tblChequeDet.bank
    QString chequeNumber;     // txtCno: cheque number text, six digits
    QDate chequeDate;         // the date picker's date when Print was pressed
    QString amountValue;      // the amount as an exact decimal text ("1234.50"); empty when none
    QString payeeForRecord;   // label8's tag: the payee as the screen had it, recorded as party
    bool securityCheque = false; // the "Security Cheque" box was ticked when Print was pressed
    QString currencySymbol;   // the account's amount symbol, taken off the amount before recording
    QString currencyFraction; // the account's fraction: "1000" records three decimals, else two
};
