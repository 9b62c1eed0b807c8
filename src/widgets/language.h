#pragma once
// Interface language files: LNG/*_lng.ini in the program folder, one per
// language. Section [IDENTIFICATION] key "language" gives the display name;
// each window's section (named after the window) gives the window caption
// (its first key's value) and the captions of the controls its keys name.
//
// The files are read with the rules of the classic private-profile INI
// functions the files were written for: section and key names compare
// without regard to letter case, blanks around names and values are dropped,
// a value in matching quotes loses them, and everything is read through a
// buffer of IniBufferSize characters (values keep at most IniBufferSize - 1).
// Files are UTF-8; a file that is not valid UTF-8 is read as Latin-1.
#include <QString>
#include <QtGlobal>

class QComboBox;
class QWidget;

inline constexpr int IniBufferSize = 450;

// The value of key in section of the file, or defaultValue when there is
// none. With a null key (QString(), not an empty text) the result is the
// list of the section's key names, each followed by a NUL character, as many
// whole names as fit in the buffer.
QString ReadIniString(const QString &filePath, const QString &section, const QString &key,
                      const QString &defaultValue);

// Lists the language files of the program folder's LNG folder into
// LanguageTable and the combo box (display names, in the order the files are
// found). A file without a display name is reported and skipped. Returns
// false when no file was found or none was good.
bool FillLanguageList(QWidget *window, QComboBox *combo);

// Splits a key of the form Name(index). Returns true with the name and the
// index for a well-formed key; false otherwise, the name then being the whole
// key (no "(") or the text before the "(".
bool ParseControlArrayKey(const QString &key, QString *controlName, qint16 *index);

// The section name a window's captions are read from: the window's name
// (its object name, else its class name).
QString LanguageSectionName(const QWidget *form);

// Sets the captions of a window's controls from the interface language file
// at the given position of LanguageTable. Keys that name nothing with a
// caption are skipped silently; an index outside the table changes nothing.
// An empty value never blanks a caption or a message: the window's built-in
// wording stays, or comes back after another file changed it.
void ApplyLanguageCaptions(int languageIndex, QWidget *form);
