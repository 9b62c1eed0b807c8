/*
 * A frameless tool window used as the header bar: it shows the account title and totals, lets the
 * amount-words language and Russian currency be chosen, and keeps a hidden payee-right box and
 * print copy count. At most one instance is registered; instance() creates it, then runs load()
 * before Form_Activate(). Choices are kept through ReadSetting and WriteSetting, and the chosen
 * language also goes to the global WordsLanguage. A right press on the window, its title strip,
 * totals or emblem opens the main screen's bank menu at the header-bar place.
 */
#include "cheque/frmFoil.h"
#include "base/paths.h"

#include "cheque/chequepictures.h"
#include "cheque/frmMain.h"
#include "widgets/theme.h"
#include "base/settings.h"
#include "base/state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace {

// Settings name for the Russian currency and the per-account print copy count, computed once at
// static initialisation.
const QString App = ProgramName();

// Creates a child widget and gives it an object name.
template <class W>
W *make(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QFont makeFont(const char *family, double size, bool bold)
{
    QFont f{QString::fromLatin1(family)};
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

void setTextColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

} // namespace

frmFoil::frmFoil(QWidget *owner)
    : FormBase<QWidget>(QStringLiteral("frmFoil"), owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    UseInstalledFonts();
    if (!existing())
        setInstance(this);

    m_titleStrip = make<QLabel>(this, "Label1");
    m_titleStrip->setFont(makeFont("Times New Roman", 15.75, true));
    setTextColour(m_titleStrip, BgrColor(0x00404040));
    m_titleStrip->setAutoFillBackground(true);
    placeTwips(m_titleStrip, 0, 0, 6675, 360);
    m_titleText = make<QLabel>(this, "Label3");
    m_titleText->setFont(makeFont("Times New Roman", 15.75, true));
    setTextColour(m_titleText, Qt::white);
    m_titleText->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title text sits 15 twips above the top and lets mouse presses through to the strip
    // beneath, whose event filter handles the right press.
    m_titleText->move(px(45), -py(15));
    m_separator = make<QLabel>(this, "Label4");
    QPalette dark = m_separator->palette();
    dark.setColor(QPalette::Window, BgrColor(0x00404040));
    m_separator->setPalette(dark);
    m_separator->setAutoFillBackground(true);
    placeTwips(m_separator, 0, 340, 6675, 50);
    m_totals = make<QLabel>(this, "lblTot");
    m_totals->setFont(makeFont("Arial", 8.25, true));
    // A line of its own under the title's separator, as high as its font and
    // as long as the room before the emblem: a long total ("Total Amount On
    // 14 Dec 2026 988062.40") stays whole and clear of the language row.
    m_totals->setGeometry(px(45), py(390), px(6675 - 2000 - 120 - 45),
                          std::max(py(255), m_totals->fontMetrics().height() + 2));
    // The language row starts at 480 twips or three pixels under the totals, whichever is lower,
    // so a taller totals font pushes it down.
    const int languageTop = std::max(py(480), m_totals->geometry().bottom() + 3);
    m_languageCaption = make<QLabel>(this, "Label7");
    m_languageCaption->setText(QStringLiteral("Amount Lang"));
    m_languageCaption->adjustSize();
    // Ends just before the list, however wide the caption's font makes it.
    m_languageCaption->move(std::min(px(3120), px(4200) - m_languageCaption->width() - 4), languageTop + 3);
    m_languageBox = make<QComboBox>(this, "cmbALang");
    m_languageBox->setEditable(true);
    m_languageBox->setInsertPolicy(QComboBox::NoInsert);
    m_languageBox->addItems({QStringLiteral("Arabic"), QStringLiteral("English"), QStringLiteral("French"),
                             QStringLiteral("German"), QStringLiteral("Portuguese"), QStringLiteral("Russian"),
                             QStringLiteral("Spanish")});
    m_languageBox->setEditText(QStringLiteral("English"));
    m_languageBox->move(px(4200), languageTop);
    m_languageBox->resize(px(1215), m_languageBox->sizeHint().height());
    m_russianCurrencyBox = make<QComboBox>(this, "cmbRuss");
    m_russianCurrencyBox->setEditable(true);
    m_russianCurrencyBox->setInsertPolicy(QComboBox::NoInsert);
    m_russianCurrencyBox->addItems({QStringLiteral("руб"), QStringLiteral("дол"), QStringLiteral("евр"), QStringLiteral("грив")});
    m_russianCurrencyBox->move(px(5400), languageTop);
    m_russianCurrencyBox->resize(px(975), m_russianCurrencyBox->sizeHint().height());
    m_russianCurrencyBox->hide();
    // Only picking an item from a list chooses it: typing is not completed to
    // an item, and Enter or leaving the box after typing picks nothing.
    for (QComboBox *box : {m_languageBox, m_russianCurrencyBox}) {
        box->setCompleter(nullptr);
        disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
    }
    m_emblem = make<QLabel>(this, "Image1");
    m_emblem->setScaledContents(true);
    // Placed from the design width of 6675 twips; Form_Resize later keeps it 2000 twips from the
    // actual right edge.
    m_emblem->setGeometry(px(6675) - px(2000), py(360), px(1845), py(660));
    m_emblem->setPixmap(ChequeEmblemPicture(m_emblem->size()));
    m_movePayeeRightBox = make<QCheckBox>(this, "chkArab");
    m_movePayeeRightBox->setText(QStringLiteral("Move Payee Right "));
    m_movePayeeRightBox->setEnabled(false);
    m_movePayeeRightBox->hide();
    m_copiesBox = make<QLineEdit>(this, "txtNo");
    m_copiesBox->setAlignment(Qt::AlignCenter);
    m_copiesBox->setText(QStringLiteral("1"));
    m_copiesBox->hide();

    // editTextChanged fires on every typed change and only previews the choices; activated, sent
    // when an item is picked, saves the language.
    connect(m_languageBox, &QComboBox::editTextChanged, this, &frmFoil::showLanguageChoices);
    connect(m_languageBox, &QComboBox::activated, this, &frmFoil::chooseAmountLanguage);
    connect(m_russianCurrencyBox, &QComboBox::activated, this, &frmFoil::chooseRussianCurrency);
    connect(m_movePayeeRightBox, &QCheckBox::toggled, this, &frmFoil::saveMovePayeeRight);
    // textChanged fires on each keystroke and on setText too, so an emptied box is put back to "1"
    // at once.
    connect(m_copiesBox, &QLineEdit::textChanged, this, &frmFoil::savePrintCopyCount);
    for (QWidget *w : std::initializer_list<QWidget *>{m_titleStrip, m_totals, m_emblem})
        w->installEventFilter(this);
    resize(px(6675), py(1200));
}

frmFoil::~frmFoil() = default;

frmFoil *frmFoil::instance(QWidget *owner)
{
    if (frmFoil *w = existing())
        return w;
    auto *w = new frmFoil(owner);
    // load() must come first: Form_Activate puts the language box back to WordsLanguage, which
    // load() sets.
    w->load();
    w->Form_Activate();
    return w;
}

void frmFoil::load()
{
    prepare(LoadStep::Language);
    if (frmMain *main = frmMain::existing())
        move(x(), main->y());
    m_languageBox->setEditText(ReadSetting(ExecutableSettingsName(), QStringLiteral("lang"), QStringLiteral("amtLang"),
                                      QStringLiteral("English")));
    m_russianCurrencyBox->setEditText(ReadSetting(App, QStringLiteral("Lang"), QStringLiteral("Russ"), QStringLiteral("руб")));
    // For an editable combo the current text is the edit text, so a stored language not in the
    // list is taken as it stands.
    WordsLanguage = m_languageBox->currentText();
}

void frmFoil::showAccount(const QString &title, const QColor &stripColour)
{
    m_titleStrip->setText(title);
    m_titleText->setText(title);
    m_titleText->adjustSize();
    QPalette p = m_titleStrip->palette();
    p.setColor(QPalette::Window, stripColour);
    p.setColor(m_titleStrip->backgroundRole(), stripColour);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, BgrColor(0x00404040));
    m_titleStrip->setPalette(p);
    m_titleStrip->setAutoFillBackground(true);
    // The strip's text must be set first: this setText fires textChanged, and savePrintCopyCount
    // writes the count under the strip's text.
    m_copiesBox->setText(ReadSetting(App, QStringLiteral("Print"), title, QStringLiteral("1")));
    bool ok = false;
    const double copies = m_copiesBox->text().trimmed().toDouble(&ok);
    // When the text changed, savePrintCopyCount has already put an unusable count back to "1";
    // nearbyint rounds halves to even under the default rounding mode, so "2.5" gives 2.
    m_copies = ok ? int(std::nearbyint(copies)) : 1;
}

void frmFoil::setTotals(const QString &text)
{
    m_totals->setText(text);
}

QString frmFoil::russianCurrency() const
{
    return m_russianCurrencyBox->currentText();
}

void frmFoil::Form_Activate()
{
    QPalette p = m_movePayeeRightBox->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Window));
    m_movePayeeRightBox->setPalette(p);
    // Any nonzero number read from the setting checks the box; a change there fires toggled, which
    // writes the setting back.
    const int arab = ReadSetting(ExecutableSettingsName(), QStringLiteral("sec"), QStringLiteral("Arab"), 0)
                         .trimmed()
                         .toDouble() != 0;
    m_movePayeeRightBox->setChecked(arab);
    setWindowTitle(QString());
    // Brings the box back to WordsLanguage when they differ, such as after text was typed but
    // never picked from the list.
    if (m_languageBox->currentText() != WordsLanguage)
        m_languageBox->setEditText(WordsLanguage);
}

void frmFoil::Form_Resize()
{
    // Keeps the strip and separator the full width and the emblem 2000 twips from the right edge.
    const int w = width();
    m_titleStrip->resize(w, m_titleStrip->height());
    m_separator->resize(w, m_separator->height());
    m_emblem->move(w - px(2000), m_emblem->y());
}

void frmFoil::showLanguageChoices()
{
    const QString text = m_languageBox->currentText();
    // Checking the box here fires toggled, so typing "Arabic" writes the Arab setting even though
    // the language itself is not saved.
    m_movePayeeRightBox->setChecked(text == QLatin1String("Arabic"));
    m_russianCurrencyBox->setVisible(text == QLatin1String("Russian"));
}

void frmFoil::chooseAmountLanguage()
{
    const QString text = m_languageBox->currentText();
    // Saved before WordsLanguage is set; the Russian box and payee-right box then follow the
    // picked language.
    WriteSetting(ExecutableSettingsName(), QStringLiteral("lang"), QStringLiteral("amtLang"), text);
    WordsLanguage = text;
    m_russianCurrencyBox->setVisible(text == QLatin1String("Russian"));
    m_movePayeeRightBox->setChecked(text == QLatin1String("Arabic"));
}

void frmFoil::chooseRussianCurrency()
{
    // Saved only when an item is picked; typed text is never saved.
    WriteSetting(App, QStringLiteral("Lang"), QStringLiteral("Russ"), m_russianCurrencyBox->currentText());
}

void frmFoil::saveMovePayeeRight()
{
    // Kept as a member and written to the settings as "1" or "0".
    m_movePayeeRight = m_movePayeeRightBox->isChecked();
    WriteSetting(ExecutableSettingsName(), QStringLiteral("sec"), QStringLiteral("Arab"),
                 m_movePayeeRightBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmFoil::savePrintCopyCount()
{
    const QString title = m_titleStrip->text();
    bool ok = false;
    const double value = m_copiesBox->text().trimmed().toDouble(&ok);
    // Halves go to the even neighbour; a count that prints nothing or does not
    // fit is as unusable as one that is not a number.
    const double rounded = ok ? std::nearbyint(value) : 0;
    // For example "0.4" rounds to 0 and "40000" is past 32767, so both go back to "1"; "2.6" is
    // stored as typed while m_copies becomes 3.
    if (!ok || rounded < 1 || rounded > 32767) {
        m_copiesBox->setText(QStringLiteral("1"));
        WriteSetting(App, QStringLiteral("Print"), title, QStringLiteral("1"));
        m_copies = 1;
        return;
    }
    WriteSetting(App, QStringLiteral("Print"), title, m_copiesBox->text());
    m_copies = int(rounded);
}

void frmFoil::popupMenu(const QPoint &globalPos)
{
    if (frmMain *main = frmMain::existing())
        main->menu()->PopupBankMenu(ChequeMenu::MenuPlace::HeaderBar, globalPos);
}

void frmFoil::mousePressEvent(QMouseEvent *e)
{
    // The press still goes on to the base handler after the menu.
    if (e->button() == Qt::RightButton)
        popupMenu(e->globalPosition().toPoint());
    QWidget::mousePressEvent(e);
}

bool frmFoil::eventFilter(QObject *watched, QEvent *e)
{
    // Consumes a right press on the title strip, totals or emblem so it goes no further.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) {
        popupMenu(static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
