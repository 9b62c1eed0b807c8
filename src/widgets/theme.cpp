#include "widgets/theme.h"

#include "widgets/controls.h"
#include "widgets/language.h"
#include "base/state.h"
#include "widgets/pixels.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

const QColor kWhite(255, 255, 255);

double relativeLuminance(const QColor &c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// White text reads better on this colour than black.
bool isDark(const QColor &c)
{
    return ContrastRatio(c, kWhite) > ContrastRatio(c, QColor(Qt::black));
}

bool isPushLike(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

bool isTextBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QAbstractItemView *>(w);
}

} // namespace

ThemeColours DisabledButtonColours(const QColor &button)
{
    // Most of the colour gives way to grey, so a disabled button reads as
    // off beside its enabled neighbours in every theme.
    const QColor grey(200, 200, 200);
    constexpr double keep = 0.3;
    const QColor back(int(button.red() * keep + grey.red() * (1 - keep)),
                      int(button.green() * keep + grey.green() * (1 - keep)),
                      int(button.blue() * keep + grey.blue() * (1 - keep)));
    // Greyed text, dimmer than enabled text but still readable.
    QColor text = isDark(back) ? QColor(225, 225, 225) : QColor(72, 72, 72);
    if (ContrastRatio(text, back) < kDisabledTextContrast)
        text = isDark(back) ? kWhite : QColor(Qt::black);
    return {back, text};
}

void SetBackColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    if (isPushLike(w)) {
        p.setColor(QPalette::Button, c);
        p.setColor(QPalette::ButtonText, isDark(c) ? kWhite : QColor(Qt::black));
        const ThemeColours disabled = DisabledButtonColours(c);
        p.setColor(QPalette::Disabled, QPalette::Button, disabled.background);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled.accent);
    } else if (qobject_cast<QComboBox *>(w)) {
        p.setColor(QPalette::Button, c);
        p.setColor(QPalette::Base, c);
    } else if (isTextBox(w)) {
        p.setColor(QPalette::Base, c);
    } else {
        // Check boxes and option buttons fill with their own background role.
        p.setColor(QPalette::Window, c);
        p.setColor(w->backgroundRole(), c);
        // White text stays only while the colour is dark: "System" may move
        // from a dark desktop palette to a light one.
        const bool dark = isDark(c);
        if (dark || w->property("themeWhiteText").toBool()) {
            const QColor text = dark ? kWhite : QColor(Qt::black);
            p.setColor(QPalette::WindowText, text);
            p.setColor(w->foregroundRole(), text);
            w->setProperty("themeWhiteText", dark);
        }
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

namespace {

void themeGrid(QWidget *w, const ThemeColours &colours)
{
    QFont font = w->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setBold(true);
    w->setFont(font);
    auto *view = qobject_cast<QTableView *>(w);
    if (!view)
        return;
    QPalette p = view->palette();
    p.setColor(QPalette::Highlight, colours.accent);
    // A light accent (Sky, or the desktop's) takes dark text.
    p.setColor(QPalette::HighlightedText, ReadableTextOn(kWhite, colours.accent));
    view->setPalette(p);
    for (QHeaderView *header : {view->horizontalHeader(), view->verticalHeader()}) {
        QPalette hp = header->palette();
        hp.setColor(QPalette::Button, colours.accent);
        hp.setColor(QPalette::Window, colours.accent);
        hp.setColor(QPalette::ButtonText, colours.background);
        hp.setColor(QPalette::WindowText, colours.background);
        header->setPalette(hp);
        header->setFont(font);
    }
    QHeaderView *rowsHeader = view->verticalHeader();
    const int minimum = TwipsToPixelsY(320, view);
    // The default size goes up first: that lifts every shown row in one
    // pass. Raising the minimum first would resize the rows one at a time,
    // and each resize recomputes the positions of all the rows below it.
    if (rowsHeader->defaultSectionSize() < minimum)
        rowsHeader->setDefaultSectionSize(minimum);
    rowsHeader->setMinimumSectionSize(minimum);
    // Left now: hidden rows (their size when shown again) and rows made
    // shorter than a default that was already tall enough.
    for (int row = 0; row < rowsHeader->count(); ++row)
        if (rowsHeader->sectionSize(row) < minimum)
            rowsHeader->resizeSection(row, minimum);
}

void setBorderColour(QWidget *w, const QColor &c)
{
    if (w->metaObject()->indexOfProperty("borderColor") >= 0 || w->property("borderColor").isValid()) {
        w->setProperty("borderColor", c);
        w->update();
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Dark, c);
    p.setColor(QPalette::Light, c);
    p.setColor(QPalette::Mid, c);
    w->setPalette(p);
}

bool takesLanguageFont(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QGroupBox *>(w)
           || qobject_cast<const QDateTimeEdit *>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

void applyControlRules(QWidget *w, const ThemeColours &colours, bool languageFont, bool chequeScreen)
{
    const QString name = w->objectName();
    if (languageFont && takesLanguageFont(w)) {
        QFont f = w->font();
        f.setFamily(QStringLiteral("MS Sans Serif"));
        w->setFont(f);
    }
    // Name tests are case-sensitive on purpose: "check" or "Cmmand5" match nothing.
    if (name.contains(QLatin1String("Command")))
        SetBackColour(w, colours.accent);
    if (name.contains(QLatin1String("Frame")))
        SetBackColour(w, colours.background);
    // The rule was written for the cheque screen's bottom bar, which is named
    // Label17. On the preview, Label17 is the cheque's date and keeps its look.
    if (name.contains(QLatin1String("label17")) || (chequeScreen && name == QLatin1String("Label17")))
        SetBackColour(w, colours.accent);
    if (name.contains(QLatin1String("Shape1")))
        setBorderColour(w, colours.accent);
    if (name.contains(QLatin1String("Check")))
        SetBackColour(w, colours.background);
    if (name == QLatin1String("chSec"))
        SetBackColour(w, colours.accent);
    if (name.contains(QLatin1String("Option")))
        SetBackColour(w, colours.background);
    if (name == QLatin1String("FG") || name == QLatin1String("fg") || name == QLatin1String("FG1"))
        themeGrid(w, colours);
}

// Re-applies the "System" theme when the desktop's colours change.
class SystemThemeFollower : public QObject
{
public:
    SystemThemeFollower(QWidget *form, QWidget *bottomBar) : QObject(form), m_form(form), m_bar(bottomBar)
    {
        setObjectName(QStringLiteral("qt_systemThemeFollower"));
        // The application hears of every change of the desktop's colours,
        // hidden windows included.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_busy && m_form) {
            m_busy = true;
            ApplyTheme(m_form, m_bar, QStringLiteral("System"));
            m_busy = false;
        }
        return false;
    }

private:
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_bar;
    bool m_busy = false;
};

// Marks a window that took a theme, with the bottom bar it was given, so a
// new theme can be put on every open window.
class ThemedFormMark : public QObject
{
public:
    explicit ThemedFormMark(QWidget *form) : QObject(form) {}
    QPointer<QWidget> bar;
};

ThemedFormMark *findMark(QWidget *form)
{
    for (QObject *child : form->children())
        if (auto *m = dynamic_cast<ThemedFormMark *>(child))
            return m;
    return nullptr;
}

SystemThemeFollower *findFollower(QWidget *form)
{
    for (QObject *child : form->children())
        if (auto *f = dynamic_cast<SystemThemeFollower *>(child))
            return f;
    return nullptr;
}

} // namespace

QStringList ThemeNames()
{
    return {QStringLiteral("Olive"), QStringLiteral("Blue"), QStringLiteral("Dark"), QStringLiteral("System"),
            QStringLiteral("Classic"), QStringLiteral("Brown"), QStringLiteral("Sky")};
}

ThemeColours ThemeColoursFor(const QString &themeName)
{
    if (themeName == QLatin1String("Olive"))
        return {BgrColor(0x00C6FBE4), BgrColor(0x00098C54)};
    if (themeName == QLatin1String("Blue"))
        return {BgrColor(0x00F1DCDE), BgrColor(0x00C1686F)};
    if (themeName == QLatin1String("Dark"))
        return {BgrColor(0x00E0E0E0), BgrColor(0x00646464)};
    if (themeName == QLatin1String("System")) {
        const QPalette desktop = QApplication::palette();
        return {desktop.color(QPalette::Active, QPalette::Window),
                desktop.color(QPalette::Active, QPalette::Highlight)};
    }
    if (themeName == QLatin1String("Classic"))
        return {BgrColor(0x00FFFFFF), BgrColor(0x00000000)};
    if (themeName == QLatin1String("Brown"))
        return {BgrColor(0x00B0C0D0), BgrColor(0x00141E56)};
    if (themeName == QLatin1String("Sky"))
        return {BgrColor(0x00FFEBBF), BgrColor(0x00FF9224)};
    return {BgrColor(0x009FB9F4), BgrColor(0x001445B6)};
}

void ApplyTheme(QWidget *form, QWidget *bottomBar, const QString &themeName)
{
    if (!form)
        return;
    const ThemeColours colours = ThemeColoursFor(themeName);
    const bool languageFont = LanguageName == QLatin1String("Arabic") || LanguageName == QLatin1String("Russian")
                              || LanguageName == QLatin1String("French") || LanguageName == QLatin1String("German");

    const bool chequeScreen = LanguageSectionName(form) == QLatin1String("frmMain");
    for (QObject *control : FormControls(form)) {
        // Menus and menu items have no colours of their own here.
        auto *w = qobject_cast<QWidget *>(control);
        if (w && !w->isWindow())
            applyControlRules(w, colours, languageFont, chequeScreen);
    }

    if (LanguageSectionName(form) == QLatin1String("frmPrevew")) {
        // The print preview stays white so the cheque looks as it will print.
        if (auto *label = qobject_cast<QWidget *>(FindControl(form, QStringLiteral("Label6"))))
            SetBackColour(label, colours.accent);
        SetBackColour(form, kWhite);
    } else {
        SetBackColour(form, colours.background);
        if (bottomBar)
            SetBackColour(bottomBar, colours.accent);
    }

    ThemedFormMark *mark = findMark(form);
    if (!mark)
        mark = new ThemedFormMark(form);
    mark->bar = bottomBar;

    SystemThemeFollower *follower = findFollower(form);
    if (themeName == QLatin1String("System")) {
        if (!follower)
            new SystemThemeFollower(form, bottomBar);
    } else {
        delete follower;
    }
}

void ApplyThemeToOpenWindows(const QString &themeName)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (!w->isWindow())
            continue;
        if (ThemedFormMark *mark = findMark(w))
            ApplyTheme(w, mark->bar, themeName);
    }
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor &text, const QColor &back)
{
    constexpr double readable = 4.5;
    if (text.isValid() && ContrastRatio(text, back) >= readable)
        return text;
    return isDark(back) ? kWhite : QColor(Qt::black);
}

QColor BgrColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
