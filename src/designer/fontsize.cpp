/*
 * Picks and stores the font size of one designed field. AskAndStoreFontSize opens frmSize modally;
 * the picker's constructor clears the shared FieldFontSizeChoice and lists 6 to 24 with none
 * chosen, and Ok copies the list's text into that shared value before accepting. An empty choice
 * afterwards stores nothing. Otherwise upDate turns the column into a LayoutFont and the text into
 * points, and stores them for the screen's account. Any failure is shown in a message box.
 */
#include "designer/fontsize.h"

#include "base/state.h"
#include "cheque/frmMain.h"
#include "storage/accounts.h"
#include "storage/layouts.h"
#include "widgets/forms.h"
#include "widgets/messages.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

frmSize::frmSize(QWidget *owner)
    : FormBase<QDialog>(QStringLiteral("frmSize"), owner,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Select Font Size"));
    setFixedSize(px(3615), py(1095));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    m_caption = new QLabel(QStringLiteral("Select Size"), this);
    m_caption->setObjectName(QStringLiteral("Label1"));
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    m_caption->setFont(bold);
    placeTwips(m_caption, 240, 240, 1095, 255);
    m_sizes = new QComboBox(this); // a list to choose from, no typing
    m_sizes->setObjectName(QStringLiteral("cmbSize"));
    placeTwips(m_sizes, 1440, 120, 735, 315);
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    QFont small(QStringLiteral("Tahoma"));
    small.setPointSizeF(6.75);
    m_ok->setFont(small);
    placeTwips(m_ok, 2280, 120, 1215, 325);
    m_strip = new QLabel(this);
    m_strip->setObjectName(QStringLiteral("Label2"));
    m_strip->setAutoFillBackground(true);
    QPalette sp = m_strip->palette();
    sp.setColor(QPalette::Window, BgrColor(0x008ECD85));
    m_strip->setPalette(sp);
    placeTwips(m_strip, 0, 720, 3615, 375);
    connect(m_ok, &QPushButton::clicked, this, &frmSize::Command1_Click);

    // Load.
    prepare(LoadStep::Language);
    // Cleared for each new picker, so a choice left by an earlier showing never counts when this
    // one is closed without Ok.
    FieldFontSizeChoice.clear();
    addSize();
}

void frmSize::addSize()
{
    for (int size = 6; size <= 24; ++size)
        m_sizes->addItem(QString::number(size));
    // No size starts chosen, so Ok pressed at once gives an empty text, which AskAndStoreFontSize
    // takes as no choice.
    m_sizes->setCurrentIndex(-1);
}

void frmSize::Command1_Click()
{
    // The shared value read by AskAndStoreFontSize once the modal showing returns.
    FieldFontSizeChoice = m_sizes->currentText();
    accept();
}

QWidget *OpenFontSizeWindow(QWidget *owner, FormShow how)
{
    return PresentNewDialog(new frmSize(owner), how);
}

std::optional<QString> FontSizeColumnOf(const QString &boxName)
{
    // Only these five names have a column; the match is exact and case-sensitive, so "text1" or
    // "Text6" gives nullopt.
    static const QList<std::pair<QString, QString>> columns{{QStringLiteral("Text1"), QStringLiteral("fontamount")},
                                                            {QStringLiteral("Text2"), QStringLiteral("fontfigurs")},
                                                            {QStringLiteral("Text3"), QStringLiteral("fontRef")},
                                                            {QStringLiteral("Text4"), QStringLiteral("fontDate")},
                                                            {QStringLiteral("Text5"), QStringLiteral("fontPay")}};
    for (const auto &[box, column] : columns)
        if (box == boxName)
            return column;
    return std::nullopt;
}

void AskAndStoreFontSize(frmMain &screen, const QString &column)
{
    OpenFontSizeWindow(&screen, FormShow::Modal);
    // Both closing the window and Ok with nothing picked leave the choice empty.
    if (!FieldFontSizeChoice.isEmpty())
        upDate(screen, column, FieldFontSizeChoice);
}

void upDate(frmMain &screen, const QString &column, const QString &size)
{
    QString error;
    bool ok = false;
    // A size such as "12" parses to 12.0; a text that is not a number, or a column with no
    // LayoutFont, gives one error naming both, e.g. "No such font size: fontRef abc".
    const double points = size.toDouble(&ok);
    const std::optional<LayoutFont> font = LayoutFontByColumn(column);
    if (!font || !ok)
        error = QStringLiteral("No such font size: %1 %2").arg(column, size);
    else if (const Result<void> stored = StoreLayoutFontSize(screen.MBankauto, *font, points); stored.ok())
        return;
    else
        error = stored.error();
    // Reached only on an error; a successful store returns above.
    ShowMessage(error, QMessageBox::Ok, QString(), QMessageBox::NoIcon, &screen);
}
