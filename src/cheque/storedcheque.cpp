/*
 * Composes a cheque from an account's stored layout and options, the program's choices and one
 * cheque's values, placing and fitting each field as the cheque screen would show it.
 * ReadStoredAccount reads the layout, options row and the account's two-line-payee and line-gap
 * settings; ReadComposeChoices and ReadHeaderChoices gather languages, date format, capitals, the
 * crossing stamp and the primary screen's DPI. ComposeStoredCheque then derives the field fonts
 * and amount options, refuses a bad amount first, and lays out every field in twips through
 * ScreenGrid, which rounds design places to whole pixels and back. Pixel measures come from the
 * running application style, so results follow the current style and screen.
 */
#include "cheque/storedcheque.h"

#include "base/paths.h"
#include "base/settings.h"
#include "base/state.h"
#include "base/twips.h"
#include "cheque/accountoptions.h"
#include "cheque/chequeentry.h"
#include "cheque/chequepictures.h"
#include "cheque/frmFoil.h"
#include "cheque/payee.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "storage/accounts.h"
#include "storage/cheques.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

namespace cheque {

namespace {

// 1 January 2000 stands for "no date": such a cheque prints without one.
const QDate NoDate(2000, 1, 1);
// The dates a date box takes.
const QDate EarliestDate(100, 1, 1), LatestDate(9999, 12, 31);

// Where the cheque screen puts a field before a layout places it (twips:
// left, top, width, height).
struct Place
{
    double left, top, width, height;
};
constexpr Place RefPlace{1200, 600, 2400, 375};
constexpr Place DatePlace{7800, 450, 1935, 375};
constexpr Place PayeePlace{1800, 1200, 6600, 315};
constexpr Place WordsPlace{1800, 1800, 7800, 375};
constexpr Place Words2Place{600, 2250, 7200, 375};
constexpr Place AmountPlace{7500, 2850, 2415, 420};
constexpr Place StampPlace{300, 150, 1950, 510};
constexpr Place LogoPlace{3600, 100, 1200, 450};
// The widths of the field captions beside their fields.
constexpr double PayeeCaptionWidth = 1215, WordsCaptionWidth = 735, AmountCaptionWidth = 855,
                 DateCaptionWidth = 495;

// An absent value reads as an empty string, so every unset option field becomes empty text rather
// than a missing one.
QString text(const std::optional<QString> &v)
{
    return v ? *v : QString();
}

// A text as a several-line box gives it back once it holds it (line breaks
// and non-breaking spaces as the box keeps them).
QString asPlainTextBoxShows(const QString &value)
{
    // A round trip through a plain-text document gives the text as a multi-line box would hold it,
    // so the printed reference and second words line match what the screen would show.
    QTextDocument document;
    document.setPlainText(value);
    return document.toPlainText();
}

MeasureText measureWith(const QFont &font)
{
    // The font is captured by value, so the measure stays valid after the caller's font is gone;
    // each call builds its own measurer.
    return [font](const QString &t) { return FontTextMeasurer(font).textWidth(t); };
}

// The screen holds its fields in whole pixels: positions and widths are
// taken as the screen rounds them, a stored value as it is.
class ScreenGrid
{
public:
    // A zero or negative DPI, as from a missing screen, falls back to 96 so pixel conversions
    // always have a divisor.
    ScreenGrid(double dpiX, double dpiY) : m_dx(dpiX > 0 ? dpiX : 96), m_dy(dpiY > 0 ? dpiY : 96) {}
    int px(double twips) const { return TwipsToPixels(twips, m_dx); }
    int py(double twips) const { return TwipsToPixels(twips, m_dy); }
    double tx(int pixels) const { return PixelsToTwips(pixels, m_dx); }
    double ty(int pixels) const { return PixelsToTwips(pixels, m_dy); }
    // A stored value stays exact; a design value is what its pixels come back to.
    double x(const std::optional<double> &stored, double design) const { return stored ? *stored : tx(px(design)); }
    double y(const std::optional<double> &stored, double design) const { return stored ? *stored : ty(py(design)); }
    // A width as the screen measures it: the field's whole pixels.
    double shownWidth(const std::optional<double> &stored, double design) const
    {
        // Unlike x and y, a width is rounded to whole pixels even when stored, because text is
        // fitted inside the field's pixel width.
        return tx(px(stored ? *stored : design));
    }

private:
    double m_dx, m_dy;
};

// The height the payee box takes for its font, as the box sizes itself.
int payeeBoxHeightPixels(const QFont &font)
{
    // The fallback height is the font's line height rounded up, at least 14, plus 2: a 13.2 height
    // gives 16, a 17.5 height gives 20.
    QSize hint(0, qMax(qCeil(QFontMetricsF(font).height()), 14) + 2);
    const QStyle *style = QApplication::style();
    if (!style)
        return hint.height();
    QStyleOptionComboBox opt;
    opt.editable = true;
    opt.frame = true;
    opt.fontMetrics = QFontMetrics(font);
    opt.iconSize = QSize(0, 0);
    opt.rect = QRect(QPoint(0, 0), hint);
    // The style's size for an editable framed combo box is the height the payee box takes on
    // screen.
    return style->sizeFromContents(QStyle::CT_ComboBox, &opt, hint, nullptr).height();
}

// The width a one-line box of `pixels` shows its text in: inside its frame,
// less the line edit's own margins, the caret and the font's overhangs.
int shownTextPixels(int pixels, int height, const QFont &font)
{
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, pixels, height);
    frame.fontMetrics = QFontMetrics(font);
    frame.state = QStyle::State_Enabled | QStyle::State_Sunken;
    const QStyle *style = QApplication::style();
    // Without a style the frame width is 0, so the contents rect below is the whole box.
    frame.lineWidth = style ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, nullptr) : 0;
    frame.midLineWidth = 0;
    const QRect contents = style ? style->subElementRect(QStyle::SE_LineEditContents, &frame, nullptr)
                                 : frame.rect.adjusted(frame.lineWidth, frame.lineWidth, -frame.lineWidth,
                                                       -frame.lineWidth);
    const QFontMetrics metrics(font);
    // The left overhang counts twice, the right once: a minimum left bearing of -1 and right
    // bearing of -2 give 2 + 2 = 4 pixels.
    const int overhangs = 2 * std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    constexpr int lineEditMargins = 2 * 2, caret = 1, rounding = 1;
    // For example contents 400 pixels wide with no overhang leave 400 - 4 - 1 - 1 = 394 pixels;
    // the result never goes below 0.
    return std::max(0, contents.width() - lineEditMargins - caret - rounding - overhangs);
}

// The fonts of the fields as the screen sets them for the account: the
// layout's sizes, the options' name and style, the Arabic words font.
struct FieldFonts
{
    QFont reference, date, payee, payeeLine2, words, amount;
};

FieldFonts fontsFor(const StoredAccount &account, const ComposeChoices &choices)
{
    const QFont base = QGuiApplication::font();
    // Every field starts in the application font; a layout size replaces it only when present and
    // positive.
    FieldFonts f{base, base, base, base, base, base};
    const ChequeLayout &l = account.layout;
    auto size = [](QFont &font, const std::optional<double> &points) {
        if (points && *points > 0)
            font.setPointSizeF(*points);
    };
    // Some interface languages give labels and date boxes a font of their own.
    const QString &language = choices.interfaceLanguage;
    if (language == QLatin1String("Arabic") || language == QLatin1String("Russian")
        || language == QLatin1String("French") || language == QLatin1String("German")) {
        f.date.setFamily(QStringLiteral("MS Sans Serif"));
        f.payeeLine2.setFamily(QStringLiteral("MS Sans Serif"));
    }
    size(f.reference, l.fontRef);
    size(f.date, l.fontDate);
    size(f.payee, l.fontPay);
    size(f.words, l.fontFigures);
    size(f.amount, l.fontAmount);

    const std::optional<AccountOptionsRow> &o = account.options;
    // The options' font name is applied after the language families, so it overrides them on every
    // field.
    if (o && o->fontName)
        for (QFont *font : {&f.payee, &f.payeeLine2, &f.reference, &f.amount, &f.words, &f.date})
            font->setFamily(*o->fontName);
    if (o && o->fontStyle) {
        const QString &s = *o->fontStyle;
        // "Normal" sets neither bold nor italic, "Bold" only bold, "Italic" only italic, and any
        // other text sets both; only words, payee and date take the style.
        const bool bold = s != QLatin1String("Normal") && s != QLatin1String("Italic");
        const bool italic = s != QLatin1String("Normal") && s != QLatin1String("Bold");
        for (QFont *font : {&f.words, &f.payee, &f.date}) {
            font->setBold(bold);
            font->setItalic(italic);
        }
    }
    // Coming after the name and style, a two-line payee's second line copies the payee font whole,
    // dropping its own language family.
    if (account.twoLinePayee)
        f.payeeLine2 = f.payee;
    // Arabic words are applied last, so their family overrides the options' font name; every field
    // but the reference is also made bold.
    if (choices.wordsLanguage == QLatin1String("Arabic")) {
        const QString arabic = QStringLiteral("Arabic Transparent");
        for (QFont *font : {&f.payee, &f.words, &f.amount, &f.date, &f.payeeLine2}) {
            font->setFamily(arabic);
            font->setBold(true);
        }
        f.reference.setFamily(arabic);
    }
    return f;
}

AccountOptions optionsFor(const StoredAccount &account, const ComposeChoices &choices)
{
    AccountOptions opt;
    const std::optional<AccountOptionsRow> &o = account.options;
    if (o) {
        opt.fraction = text(o->ar);
        opt.symbol = text(o->symbol);
        opt.currencyName = text(o->curname);
        opt.block = text(o->block);
        opt.arabicCurrencyName = text(o->ar1);
        opt.arabicSubunitName = text(o->ar2);
        opt.subunitName = text(o->subunit);
        // The decimal-point alignment is on only when the option reads exactly "Right".
        opt.decimalPoint = o->amountAlign && *o->amountAlign == QLatin1String("Right");
        // A missing or empty words mode becomes "E"; without an options row every option keeps its
        // default and only capitals and the two-line choice are set.
        opt.wordsMode = o->lng && !o->lng->isEmpty() ? *o->lng : QStringLiteral("E");
    }
    opt.capitals = choices.capitals;
    opt.twoLinePayee = account.twoLinePayee;
    return opt;
}

} // namespace

int StoredAccountPlaces(const StoredAccount &account)
{
    // An account without an options row passes an empty fraction to DecimalPlaces.
    return DecimalPlaces(account.options ? text(account.options->ar) : QString());
}

namespace {

AmountOptions amountOptionsFor(const AccountOptions &o, const ComposeChoices &choices)
{
    AmountOptions a;
    a.fraction = o.fraction;
    a.symbol = o.symbol;
    a.wordsLanguage = choices.wordsLanguage;
    a.wordsMode = o.wordsMode;
    a.subunitName = o.subunitName;
    a.capitals = o.capitals;
    a.currencyName = o.currencyName;
    a.block = o.block;
    a.russianCurrency = choices.russianCurrency;
    a.arabicCurrencyName = o.arabicCurrencyName;
    a.arabicSubunitName = o.arabicSubunitName;
    return a;
}

bool isDigits(const QString &t)
{
    // Only ASCII digits count and empty is false, so " 12" or "12a" is not a number.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

CrossingStamp ReadCrossingStamp()
{
    // An unset setting reads as "A"; anything but "B" or "C" prints no stamp.
    const QString s = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    if (s == QLatin1String("B"))
        return CrossingStamp::AccountPayee;
    if (s == QLatin1String("C"))
        return CrossingStamp::NonNegotiable;
    return CrossingStamp::None;
}

QImage CrossingStampImage(CrossingStamp stamp)
{
    switch (stamp) {
    case CrossingStamp::AccountPayee:
        return AccountPayeeStampPicture().toImage();
    case CrossingStamp::NonNegotiable:
        return NonNegotiableStampPicture().toImage();
    case CrossingStamp::None:
        break;
    }
    // No stamp gives an empty image.
    return QImage();
}

Result<std::optional<StoredAccount>> ReadStoredAccount(qint32 accountKey)
{
    const Result<std::optional<ChequeLayout>> layout = ReadAccountLayout(accountKey);
    if (!layout.ok())
        return Failure{layout.error()};
    if (!layout.value())
        return std::optional<StoredAccount>();
    const Result<std::optional<AccountOptionsRow>> options = ReadAccountOptionsRow(accountKey);
    if (!options.ok())
        return Failure{IsDatabaseBusyError(options.error())
                           ? DatabaseBusyText()
                           : QStringLiteral("The account's options could not be read: ") + options.error()};
    StoredAccount a;
    a.key = accountKey;
    a.layout = *layout.value();
    // The label and both settings are keyed by the layout's own account key when it has one, else
    // by the key asked for.
    a.label = GetAccountName(a.layout.accountKey.value_or(accountKey));
    a.options = options.value();
    const QString k = QString::number(a.layout.accountKey.value_or(accountKey));
    bool ok = false;
    // Only a setting that parses to exactly 1 makes the payee two-line; an unparsable one leaves
    // it on one line.
    const int two = ReadSetting(ProgramName(), QStringLiteral("line2"), k, 0).trimmed().toShort(&ok);
    a.twoLinePayee = ok && two == 1;
    // An unparsable gap falls back to 15 twips, as does an unset one.
    const int gap = ReadSetting(ProgramName(), QStringLiteral("height"), k, 15).trimmed().toShort(&ok);
    a.lineGap = ok ? gap : 15;
    return std::optional<StoredAccount>(a);
}

ComposeChoices ReadComposeChoices(const HeaderChoices &header)
{
    ComposeChoices c;
    c.wordsLanguage = WordsLanguage;
    c.interfaceLanguage = LanguageName;
    c.dateFormat = ChequeDateFormat;
    c.russianCurrency = header.russianCurrency;
    c.movePayeeRight = header.movePayeeRight;
    // An unparsable caps setting reads as 0, so capitals stay off.
    c.capitals = ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("caps"), 0).trimmed().toShort() == 1;
    c.stamp = ReadCrossingStamp();
    // Without a primary screen the 96 DPI defaults stay.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        c.dpiX = screen->logicalDotsPerInchX();
        c.dpiY = screen->logicalDotsPerInchY();
    }
    return c;
}

HeaderChoices ReadHeaderChoices()
{
    HeaderChoices h;
    // With no header bar open the defaults stand: payee not moved, no Russian currency.
    if (const frmFoil *foil = frmFoil::existing()) {
        h.movePayeeRight = foil->movePayeeRight();
        h.russianCurrency = foil->russianCurrency();
    }
    return h;
}

StoredComposition ComposeStoredCheque(const StoredAccount &account, const ComposeChoices &choices,
                                      const StoredValues &values)
{
    StoredComposition out;
    const ChequeLayout &l = account.layout;
    const ScreenGrid g(choices.dpiX, choices.dpiY);
    const FieldFonts fonts = fontsFor(account, choices);
    const AccountOptions opt = optionsFor(account, choices);
    const AmountOptions amountOptions = amountOptionsFor(opt, choices);

    // The amount is checked before anything else; a refused amount returns only the refusal, with
    // no cheque and number 0.
    const AmountCheck check = CheckChequeAmount(values.amount, amountOptions);
    if (!check.ok()) {
        out.refusal = check.message;
        return out;
    }
    out.amount = Amount::fromDecimalOrZero(check.value, DecimalPlaces(opt.fraction));

    // Field places: stored twips, else where the screen puts the field.
    const double payLeft = g.x(l.payLeft, PayeePlace.left), payTop = g.y(l.payTop, PayeePlace.top);
    const double payWidth = g.shownWidth(l.payWidth, PayeePlace.width);
    // The payee box height comes from its font, as the style would size the box.
    const int payeeHeight = payeeBoxHeightPixels(fonts.payee);
    auto rectOf = [&](const TwipsRect &s, const Place &p) {
        return QRectF(g.x(s.left, p.left), g.y(s.top, p.top), g.x(s.width, p.width), g.y(s.height, p.height));
    };

    ComposedCheque c;
    // A stored size is taken as a 16-bit value; an absent width is 0, which later skips the
    // right-edge check.
    c.width = l.chequeWidth ? double(qint16(*l.chequeWidth)) : 0;
    c.height = l.chequeHeight ? double(qint16(*l.chequeHeight)) : 0;

    const int wordsHeight = g.py(l.words.height.value_or(WordsPlace.height));
    PayeeLines fit{values.payee, QString()};
    QString payee, payeeLine2, words1, words2, figures;
    // Shown texts print exactly as given: no fitting, padding or wrapping, and no converter error
    // is reported.
    if (values.shown) {
        // Fitted, wrapped and filled out where they are shown.
        payee = values.shown->payee;
        payeeLine2 = values.shown->payeeLine2;
        words1 = values.shown->wordsLine1;
        words2 = values.shown->wordsLine2;
        figures = values.shown->figures;
    } else {
        // The payee fitted on the box and its second line.
        if (opt.twoLinePayee)
            fit = FitPayee(values.payee, true, measureWith(fonts.payee), payWidth);
        payee = fit.first;
        payeeLine2 = fit.rest;

        // Words wrapped at the width the first words line shows its text in.
        const int wordsPixels = g.px(l.words.width.value_or(WordsPlace.width));
        const ComposedAmount composed = ComposeAmount(check.value, amountOptions, measureWith(fonts.words),
                                                      g.tx(shownTextPixels(wordsPixels, wordsHeight, fonts.words)));
        out.converterError = composed.converterError;
        figures = composed.figures;
        // With decimal-point alignment the figures are aligned within the amount field's shown
        // width.
        if (opt.decimalPoint)
            figures = AlignOnDecimalPoint(figures, measureWith(fonts.amount),
                                          g.shownWidth(l.amount.width, AmountPlace.width))
                          .text;
        words1 = composed.firstLine;
        words2 = asPlainTextBoxShows(composed.secondLine);

        // Filled out to the printed width: the payee moved right, Arabic words starred.
        if (choices.movePayeeRight) {
            const MeasureText measure = measureWith(fonts.payee);
            payee = PadBefore(payee, u' ', 600, payWidth, measure);
            if (!payeeLine2.isEmpty())
                payeeLine2 = PadBefore(payeeLine2, u' ', 100, payWidth, measure);
        }
        // Arabic words are padded with stars within each words line's own shown width; an empty
        // line stays empty.
        if (choices.wordsLanguage == QLatin1String("Arabic")) {
            const MeasureText measure = measureWith(fonts.words);
            if (!words1.isEmpty())
                words1 = PadBefore(words1, u'*', 400, g.shownWidth(l.words.width, WordsPlace.width), measure);
            if (!words2.isEmpty())
                words2 = PadBefore(words2, u'*', 400, g.shownWidth(l.words2.width, Words2Place.width), measure);
        }
    }

    c.reference.rect = rectOf(l.ref, RefPlace);
    c.reference.font = FieldFontOf(fonts.reference);
    c.reference.text = asPlainTextBoxShows(values.reference);

    // An invalid date means today; a valid one is clamped into the range a date box takes. A
    // security cheque always takes SecurityChequeDate instead.
    QDate date = values.date.isValid() ? qBound(EarliestDate, values.date, LatestDate) : QDate::currentDate();
    if (values.security)
        date = SecurityChequeDate;
    // The account's own date format comes first, then the program's, then the locale's short
    // format.
    QString dateFormat = account.options && account.options->orient ? *account.options->orient : choices.dateFormat;
    if (dateFormat.isEmpty())
        dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // Only the date's position is used; its width and height stay 0.
    c.date.rect = QRectF(g.x(l.date.left, DatePlace.left), g.y(l.date.top, DatePlace.top), 0, 0);
    c.date.font = FieldFontOf(fonts.date);
    // The no-date sentinel prints an empty date.
    c.date.text = date == NoDate ? QString() : date.toString(dateFormat);

    c.payee.text = payee;
    c.payee.rect = QRectF(payLeft, payTop, payWidth, 0);
    c.payee.font = FieldFontOf(fonts.payee);
    // The register keeps the payee's name, not the blanks that moved it right.
    c.payeeForRecord = values.shown ? values.payee.trimmed() : PayeeToFit(payee, payeeLine2, fit).trimmed();

    c.wordsLine1.text = words1;
    c.wordsLine1.rect = rectOf(l.words, WordsPlace);
    c.wordsLine1.font = FieldFontOf(fonts.words);
    c.wordsLine2.text = words2;
    c.wordsLine2.rect = rectOf(l.words2, Words2Place);
    c.wordsLine2.font = FieldFontOf(fonts.words);

    c.amount.text = figures;
    c.amount.rect = QRectF(g.x(l.amount.left, AmountPlace.left), g.y(l.amount.top, AmountPlace.top), 0, 0);
    c.amount.font = FieldFontOf(fonts.amount);
    c.amount.alignment = Qt::AlignLeft;
    // The figures print whole from their field's left edge, never wrapped:
    // figures that would end past the cheque's right edge would be cut, so
    // they are refused here, before any number is taken for them.
    if (c.width > 0) {
        // The ink end is the field's left plus the printed figures' ink width: a left of 7500 and
        // an ink width of 2000 end at 9500 twips, which FiguresPastEdge compares with the cheque
        // width.
        const double inkEnd = c.amount.rect.left() + PrintedInkEndTwips(c.amount.font, PrintedFigures(figures));
        const QString cut = FiguresPastEdge(figures, inkEnd, c.width, QStringLiteral("cheque"));
        if (!cut.isEmpty()) {
            out.refusal = cut;
            return out;
        }
    }

    // The second payee line stands under the payee box, 400 twips further left.
    c.payeeLine2.text = payeeLine2;
    c.payeeLine2.font = FieldFontOf(fonts.payeeLine2);
    if (opt.twoLinePayee)
        c.payeeLine2.rect = QRectF(g.tx(g.px(payLeft) - g.px(400)),
                                   g.ty(g.py(payTop) + payeeHeight + g.py(account.lineGap)), 0, 0);

    // Captions (the preview shows them) just left of their fields.
    auto caption = [&](const QString &t, double fieldLeft, double fieldTop, double captionWidth, int heightPixels,
                       double raise) {
        ChequeCaption cap;
        cap.text = t;
        // A caption stands its width left of its field and 100 twips below the field's top, in
        // whole pixels, then is raised by `raise` twips.
        cap.pos = QPointF(g.tx(g.px(fieldLeft) - g.px(captionWidth)), g.ty(g.py(fieldTop) + g.py(100)) - raise);
        cap.height = g.ty(heightPixels);
        return cap;
    };
    // The payee caption is 50 twips' pixels shorter than the payee box.
    c.payeeCaption = caption(QStringLiteral("Pay Against  "), payLeft, payTop, PayeeCaptionWidth,
                             payeeHeight - g.py(50), 52);
    c.wordsCaption = caption(QStringLiteral("Words  "), c.wordsLine1.rect.left(), c.wordsLine1.rect.top(),
                             WordsCaptionWidth, wordsHeight, 50);
    c.amountCaption = caption(QStringLiteral("Amount  "), c.amount.rect.left(), c.amount.rect.top(), AmountCaptionWidth,
                              g.py(l.amount.height.value_or(AmountPlace.height)), 50);
    c.dateCaption = caption(QStringLiteral("Date "), c.date.rect.left(), c.date.rect.top(), DateCaptionWidth, 0, 50);

    // The stamp image is set only for a crossed cheque; its position is set either way.
    if (values.crossed)
        c.stamp = CrossingStampImage(choices.stamp);
    c.stampPos = QPointF(g.x(l.stampLeft, StampPlace.left), g.y(l.stampTop, StampPlace.top));
    // A logo is loaded only when the option is exactly "Yes", from a file named by the account
    // key; a failed load leaves a null image and no file name.
    if (account.options && account.options->logo && *account.options->logo == QLatin1String("Yes")) {
        const QString file = DataFolder + QStringLiteral("/Files/Logo/") + QString::number(account.key)
                             + QStringLiteral(".jpg");
        if (c.logo.load(file))
            c.logoFile = file;
        else
            c.logo = QImage();
    }
    c.logoRect = rectOf(l.logo, LogoPlace);

    c.accountKey = account.key;
    c.accountLabel = account.label;
    // A given number is kept as it stands; otherwise the account's next number is read, and a
    // failed read gives 1.
    if (values.chequeNumber) {
        c.chequeNumber = *values.chequeNumber;
    } else {
        const Result<qint64> next = NextChequeNumber(account.key);
        c.chequeNumber = FormatChequeNumber(next.valueOr(1));
    }
    // The number is 0 unless the trimmed text is all digits.
    out.number = isDigits(c.chequeNumber.trimmed()) ? c.chequeNumber.trimmed().toLongLong() : 0;
    c.chequeDate = date;
    c.securityCheque = values.security;
    c.currencySymbol = opt.symbol;
    c.currencyFraction = opt.fraction;
    out.cheque = c;
    return out;
}

FieldFont FieldFontOf(const QFont &f)
{
    FieldFont ff;
    ff.name = f.family();
    // A font with no point size (sized in pixels gives -1) is carried as 8.25 points.
    ff.size = f.pointSizeF() > 0 ? f.pointSizeF() : 8.25;
    ff.bold = f.bold();
    ff.italic = f.italic();
    return ff;
}

} // namespace cheque
