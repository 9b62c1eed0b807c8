#include "cheque/frmFoil.h"
#include "base/paths.h"

#include "cheque/chequepictures.h"
#include "cheque/frmMain.h"
#include "widgets/theme.h"
#include "widgets/pixels.h"
#include "widgets/language.h"
#include "base/settings.h"
#include "base/state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>

QPointer<frmFoil> frmFoil::s_instance;

namespace {

const QString App = ProgramName();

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

frmFoil::frmFoil(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmFoil"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    UseInstalledFonts();
    if (!s_instance)
        s_instance = this;

    Label1 = make<QLabel>(this, "Label1");
    Label1->setFont(makeFont("Times New Roman", 15.75, true));
    setTextColour(Label1, BgrColor(0x00404040));
    Label1->setAutoFillBackground(true);
    Label1->setGeometry(0, 0, px(6675), px(360));
    Label3 = make<QLabel>(this, "Label3");
    Label3->setFont(makeFont("Times New Roman", 15.75, true));
    setTextColour(Label3, Qt::white);
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label3->move(px(45), -px(15));
    Label4 = make<QLabel>(this, "Label4");
    QPalette dark = Label4->palette();
    dark.setColor(QPalette::Window, BgrColor(0x00404040));
    Label4->setPalette(dark);
    Label4->setAutoFillBackground(true);
    Label4->setGeometry(0, px(340), px(6675), px(50));
    lblTot = make<QLabel>(this, "lblTot");
    lblTot->setFont(makeFont("Arial", 8.25, true));
    lblTot->setGeometry(0, px(360), px(5655), px(255));
    Label7 = make<QLabel>(this, "Label7");
    Label7->setText(QStringLiteral("Amount Lang"));
    Label7->adjustSize();
    // Ends just before the list, however wide the caption's font makes it.
    Label7->move(std::min(px(3120), px(4200) - Label7->width() - 4), px(480) + 3);
    cmbALang = make<QComboBox>(this, "cmbALang");
    cmbALang->setEditable(true);
    cmbALang->setInsertPolicy(QComboBox::NoInsert);
    cmbALang->addItems({QStringLiteral("Arabic"), QStringLiteral("English"), QStringLiteral("French"),
                        QStringLiteral("German"), QStringLiteral("Portuguese"), QStringLiteral("Russian"),
                        QStringLiteral("Spanish")});
    cmbALang->setEditText(QStringLiteral("English"));
    cmbALang->move(px(4200), px(480));
    cmbALang->resize(px(1215), cmbALang->sizeHint().height());
    cmbRuss = make<QComboBox>(this, "cmbRuss");
    cmbRuss->setEditable(true);
    cmbRuss->setInsertPolicy(QComboBox::NoInsert);
    cmbRuss->addItems({QStringLiteral("руб"), QStringLiteral("дол"), QStringLiteral("евр"), QStringLiteral("грив")});
    cmbRuss->move(px(5400), px(480));
    cmbRuss->resize(px(975), cmbRuss->sizeHint().height());
    cmbRuss->hide();
    // Only picking an item from a list chooses it: typing is not completed to
    // an item, and Enter or leaving the box after typing picks nothing.
    for (QComboBox *box : {cmbALang, cmbRuss}) {
        box->setCompleter(nullptr);
        disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
    }
    Image1 = make<QLabel>(this, "Image1");
    Image1->setScaledContents(true);
    Image1->setGeometry(px(6675) - px(2000), px(360), px(1845), px(660));
    Image1->setPixmap(ChequeEmblemPicture(Image1->size()));
    chkArab = make<QCheckBox>(this, "chkArab");
    chkArab->setText(QStringLiteral("Move Payee Right "));
    chkArab->setEnabled(false);
    chkArab->hide();
    txtNo = make<QLineEdit>(this, "txtNo");
    txtNo->setAlignment(Qt::AlignCenter);
    txtNo->setText(QStringLiteral("1"));
    txtNo->hide();

    connect(cmbALang, &QComboBox::editTextChanged, this, &frmFoil::cmbALang_Change);
    connect(cmbALang, &QComboBox::activated, this, &frmFoil::ChooseAmountLanguage);
    connect(cmbRuss, &QComboBox::activated, this, &frmFoil::cmbRuss_Click);
    connect(chkArab, &QCheckBox::toggled, this, &frmFoil::chkArab_Click);
    connect(txtNo, &QLineEdit::textChanged, this, &frmFoil::SavePrintCopyCount);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, lblTot, Image1})
        w->installEventFilter(this);
    resize(px(6675), px(1200));
}

frmFoil::~frmFoil() = default;

frmFoil *frmFoil::instance(QWidget *owner)
{
    if (!s_instance) {
        auto *w = new frmFoil(owner);
        w->Form_Load();
        w->Form_Activate();
        return w;
    }
    return s_instance;
}

frmFoil *frmFoil::existing()
{
    return s_instance;
}

int frmFoil::px(double twips) const
{
    return TwipsToPixelsX(twips, this);
}

void frmFoil::Form_Load()
{
    ApplyLanguageCaptions(LanguageIndex, this);
    if (frmMain *main = frmMain::existing())
        move(x(), main->y());
    cmbALang->setEditText(ReadSetting(ExecutableSettingsName(), QStringLiteral("lang"), QStringLiteral("amtLang"),
                                      QStringLiteral("English")));
    cmbRuss->setEditText(ReadSetting(App, QStringLiteral("Lang"), QStringLiteral("Russ"), QStringLiteral("руб")));
    WordsLanguage = cmbALang->currentText();
}

void frmFoil::Form_Activate()
{
    QPalette p = chkArab->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Window));
    chkArab->setPalette(p);
    const int arab = ReadSetting(ExecutableSettingsName(), QStringLiteral("sec"), QStringLiteral("Arab"), 0)
                         .trimmed()
                         .toDouble() != 0;
    chkArab->setChecked(arab);
    setWindowTitle(QString());
    if (cmbALang->currentText() != WordsLanguage)
        cmbALang->setEditText(WordsLanguage);
}

void frmFoil::Form_Resize()
{
    const int w = width();
    Label1->resize(w, Label1->height());
    Label4->resize(w, Label4->height());
    Image1->move(w - px(2000), Image1->y());
}

void frmFoil::cmbALang_Change()
{
    const QString text = cmbALang->currentText();
    chkArab->setChecked(text == QLatin1String("Arabic"));
    cmbRuss->setVisible(text == QLatin1String("Russian"));
}

void frmFoil::ChooseAmountLanguage()
{
    const QString text = cmbALang->currentText();
    WriteSetting(ExecutableSettingsName(), QStringLiteral("lang"), QStringLiteral("amtLang"), text);
    WordsLanguage = text;
    cmbRuss->setVisible(text == QLatin1String("Russian"));
    chkArab->setChecked(text == QLatin1String("Arabic"));
}

void frmFoil::cmbRuss_Click()
{
    WriteSetting(App, QStringLiteral("Lang"), QStringLiteral("Russ"), cmbRuss->currentText());
}

void frmFoil::chkArab_Click()
{
    m_movePayeeRight = chkArab->isChecked();
    WriteSetting(ExecutableSettingsName(), QStringLiteral("sec"), QStringLiteral("Arab"),
                 chkArab->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmFoil::SavePrintCopyCount()
{
    const QString title = Label1->text();
    bool ok = false;
    const double value = txtNo->text().trimmed().toDouble(&ok);
    // Halves go to the even neighbour; a count that prints nothing or does not
    // fit is as unusable as one that is not a number.
    const double rounded = ok ? std::nearbyint(value) : 0;
    if (!ok || rounded < 1 || rounded > 32767) {
        txtNo->setText(QStringLiteral("1"));
        WriteSetting(App, QStringLiteral("Print"), title, QStringLiteral("1"));
        m_copies = 1;
        return;
    }
    WriteSetting(App, QStringLiteral("Print"), title, txtNo->text());
    m_copies = int(rounded);
}

bool frmFoil::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void frmFoil::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmFoil::popupMenu(const QPoint &globalPos)
{
    if (frmMain *main = frmMain::existing())
        main->menu()->PopupBankMenu(ChequeMenu::MenuPlace::HeaderBar, globalPos);
}

void frmFoil::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        popupMenu(e->globalPosition().toPoint());
    QWidget::mousePressEvent(e);
}

bool frmFoil::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) {
        popupMenu(static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
