/*
 * Reads the interface language INI files with its own parser and applies them to windows. parseIni
 * turns a file into sections of key/value pairs in file order, and readString answers lookups the
 * way the classic profile functions do, cutting results to IniBufferSize. ApplyLanguageCaptions
 * reads the window's section, sets the title from the first key, then matches every key to
 * controls by object name and "index" property. Each control a file changes keeps its built-in
 * caption in a dynamic property, so a later empty value can restore it. LanguageTable must be
 * filled by FillLanguageList before ApplyLanguageCaptions can find any file.
 */
#include "widgets/language.h"

#include "widgets/controls.h"
#include "base/paths.h"
#include "widgets/messages.h"
#include "base/state.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QWidget>
#include <limits>

namespace {

// Every entry of a section is kept, duplicate keys included, but lookups return the first match.
struct IniSection
{
    QString name;
    QList<QPair<QString, QString>> entries; // key, value, in file order
};

using IniFile = QList<IniSection>;

QString decodeText(const QByteArray &bytes)
{
    // Stateless decoding judges the whole buffer at once: any invalid UTF-8 sequence sends the
    // whole file through Latin-1, which maps every byte to a character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // Without this, a leading byte order mark would become part of the first section's name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

IniFile parseIni(const QString &filePath)
{
    IniFile file;
    QFile f(filePath);
    // An empty path or an unreadable file gives no sections, so every lookup returns its default.
    if (filePath.isEmpty() || !f.open(QIODevice::ReadOnly))
        return file;
    const QString text = decodeText(f.readAll());
    IniSection *current = nullptr;
    // Splitting on CRLF, a lone CR or LF reads files with any line ending the same way.
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Without a "]" the rest of the line is the name: "[Main" gives "Main". Text after the
            // "]" is dropped.
            int end = line.indexOf(QLatin1Char(']'));
            if (end < 0)
                end = line.size();
            file.append(IniSection{line.mid(1, end - 1).trimmed(), {}});
            // Taken again after each append, since appending can move the sections; entries go to
            // the latest section until the next header.
            current = &file.last();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines before the first header, and lines without "=", are skipped.
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Only a matching pair of quotes is removed: 'x' gives x, but "x' is kept whole, and so is
        // a lone quote.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        current->entries.append({key, value});
    }
    return file;
}

// The first section of that name; the later ones are never read.
const IniSection *findSection(const IniFile &file, const QString &name)
{
    for (const IniSection &s : file)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// What fits in the buffer, leaving room for its closing NUL.
QString cutToBuffer(const QString &value)
{
    // With IniBufferSize at 450, at most 449 characters are kept.
    const int limit = IniBufferSize - 1;
    if (value.size() <= limit)
        return value;
    int n = limit;
    // If the 449th character opens a surrogate pair, keeping it would cut the pair in half, so
    // only 448 are kept.
    if (value.at(n - 1).isHighSurrogate())
        --n; // never leave half a character
    return value.left(n);
}

QString readString(const IniFile &file, const QString &section, const QString &key, const QString &defaultValue)
{
    const IniSection *s = findSection(file, section);
    // Only a null key asks for the key list; an empty but non-null key is an ordinary lookup.
    if (key.isNull()) {
        if (!s)
            return cutToBuffer(defaultValue);
        QString list;
        for (const auto &entry : s->entries) {
            // Each name needs its NUL; the list needs one more at its end.
            if (list.size() + entry.first.size() + 1 > IniBufferSize - 1)
                break;
            list += entry.first + QChar(0);
        }
        return list;
    }
    if (s) {
        for (const auto &entry : s->entries)
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return cutToBuffer(entry.second);
    }
    return cutToBuffer(defaultValue);
}

QString languageFolder()
{
    return ProgramFolder() + QStringLiteral("/LNG");
}

} // namespace

QString ReadIniString(const QString &filePath, const QString &section, const QString &key,
                      const QString &defaultValue)
{
    // Every call reads and parses the file again; nothing is cached.
    return readString(parseIni(filePath), section, key, defaultValue);
}

bool FillLanguageList(QWidget *window, QComboBox *combo)
{
    bool result = true;
    // Names match the pattern in any letter case, as they did on the old platform.
    QStringList files;
    // Sorted by name without regard to case, so the combo rows and LanguageTable positions follow
    // the file names in that order.
    for (const QString &name : QDir(languageFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (name.endsWith(QStringLiteral("_lng.ini"), Qt::CaseInsensitive))
            files << name;
    // With no matching file, neither LanguageTable nor the combo changes.
    if (files.isEmpty())
        return false;

    int slot = 0;
    for (const QString &fileName : files) {
        // The table grows one entry ahead; a bad file's entry is reused by the next file.
        LanguageTable.resize(slot + 1);
        LanguageTable[slot].second = fileName;
        const QString displayName = ReadIniString(languageFolder() + QLatin1Char('/') + fileName,
                                                  QStringLiteral("IDENTIFICATION"),
                                                  QStringLiteral("language"), QString());
        LanguageTable[slot].first = displayName;
        // A missing file, key or section, or an empty value, all count as a bad file.
        if (!displayName.isEmpty()) {
            if (combo)
                combo->addItem(displayName);
            ++slot;
        } else {
            ShowMessage(QStringLiteral("The language file ") + fileName + QStringLiteral(" is bad. Skipping."),
                        QMessageBox::Ok, QStringLiteral("Error reading language file"),
                        QMessageBox::Information, window);
        }
    }
    // The result is true only when a combo is given and ends up with at least one row; with a null
    // combo it is false even when good files were found.
    if (!combo || combo->count() == 0)
        result = false;
    return result;
}

bool ParseControlArrayKey(const QString &key, QString *controlName, qint16 *index)
{
    // Cleared first, so every false return leaves the index at 0.
    if (index)
        *index = 0;
    const int open = key.indexOf(QLatin1Char('('));
    if (open < 0) {
        if (controlName)
            *controlName = key;
        return false;
    }
    if (controlName)
        *controlName = key.left(open);
    // The ")" is searched after the "(": "Label2(3" has none and fails, with the name "Label2".
    const int close = key.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return false;
    const QString number = key.mid(open + 1, close - open - 1).trimmed();
    bool ok = false;
    // "Label2( 3 )" gives 3 after trimming; "Label2(x)" fails toInt, and "Label2(40000)" fails
    // because it is outside the qint16 range.
    const int value = number.toInt(&ok);
    if (!ok || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return false;
    if (index)
        *index = qint16(value);
    return true;
}

QString LanguageSectionName(const QWidget *form)
{
    if (!form)
        return QString();
    // A window carries its name as its object name; failing that, its class
    // is named after it.
    if (!form->objectName().isEmpty())
        return form->objectName();
    // Class names include their namespaces, so only the last part is kept: "ui::frmMain" gives
    // "frmMain".
    QString name = QString::fromLatin1(form->metaObject()->className());
    const int scope = name.lastIndexOf(QStringLiteral("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

namespace {

// The caption a control or window had before any language file changed it:
// an empty value in a file stands for no wording, so it never replaces a
// caption or message with nothing but brings the built-in one back (the
// login window applies one file after another).
const char kBuiltInCaption[] = "vellumoBuiltInCaption";

// Reads the same kinds of control that restoreCaption writes back; any other control gives an
// empty text.
QString shownCaption(const QObject *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (const auto *frame = qobject_cast<const QGroupBox *>(control))
        return frame->title();
    if (const auto *menu = qobject_cast<const QMenu *>(control))
        return menu->title();
    if (const auto *action = qobject_cast<const QAction *>(control))
        return action->text();
    return QString();
}

void restoreCaption(QObject *control, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A label showing a picture keeps it, because setting text would replace the pixmap.
        if (label->pixmap().isNull())
            label->setText(caption);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(caption);
    } else if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        frame->setTitle(caption);
    } else if (auto *menu = qobject_cast<QMenu *>(control)) {
        menu->setTitle(caption);
    } else if (auto *action = qobject_cast<QAction *>(control)) {
        action->setText(caption);
    }
}

void setCaptionFromFile(QObject *control, const QString &value)
{
    // An invalid property means no file has changed this control yet.
    const QVariant builtIn = control->property(kBuiltInCaption);
    if (value.isEmpty()) {
        if (builtIn.isValid())
            restoreCaption(control, builtIn.toString());
        return;
    }
    const QString before = shownCaption(control);
    // The built-in caption is stored only once, on the first change SetControlCaption reports as
    // made, so a second file never records the first file's wording as built-in.
    if (SetControlCaption(control, value) && !builtIn.isValid())
        control->setProperty(kBuiltInCaption, before);
}

void setTitleFromFile(QWidget *form, const QString &value)
{
    const QVariant builtIn = form->property(kBuiltInCaption);
    if (value.isEmpty()) {
        if (builtIn.isValid())
            form->setWindowTitle(builtIn.toString());
        return;
    }
    // As with controls, only the first title a file replaces is stored.
    if (!builtIn.isValid())
        form->setProperty(kBuiltInCaption, form->windowTitle());
    form->setWindowTitle(value);
}

} // namespace

void ApplyLanguageCaptions(int languageIndex, QWidget *form)
{
    if (!form || languageIndex < 0 || languageIndex >= LanguageTable.size())
        return;
    const QString fileName = LanguageTable.at(languageIndex).second;
    if (fileName.isEmpty())
        return;
    const IniFile file = parseIni(languageFolder() + QLatin1Char('/') + fileName);
    const QString section = LanguageSectionName(form);
    // The list "Caption\0Label1\0" splits into "Caption", "Label1" and an empty last piece.
    QStringList keys = readString(file, section, QString(), QString()).split(QChar(0));
    keys.removeLast(); // the piece after the last separator is no key
    if (keys.isEmpty())
        return;

    const QList<QObject *> controls = FormControls(form);
    // The first key's value becomes the title whatever that key is named; the same key is still
    // matched to controls in the loop below.
    setTitleFromFile(form, readString(file, section, keys.first(), QString()));
    for (const QString &key : std::as_const(keys)) {
        const QString value = readString(file, section, key, QString());
        QString name;
        qint16 index = 0;
        // For "Label2(x)" the parser leaves the name "Label2"; taking the whole key instead keeps
        // it from captioning the plain Label2.
        const bool element = ParseControlArrayKey(key, &name, &index);
        if (!element)
            name = key; // Label2(x) names no control at all
        // Every control with that name, compared without regard to case, is matched, not just the
        // first.
        for (QObject *control : controls) {
            if (control->objectName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A control array element carries an "index" property: a plain key matches only
            // controls without one, and an element key matches only the control with that index.
            const QVariant controlIndex = control->property("index");
            if (element ? (controlIndex.isValid() && controlIndex.toInt() == index) : !controlIndex.isValid())
                setCaptionFromFile(control, value);
        }
    }
}
