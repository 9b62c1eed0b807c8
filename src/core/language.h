#pragma once
class QComboBox;
class QWidget;

// Sets the captions of a window's controls from the interface language file
// at the given position of LanguageTable.
void ApplyLanguageCaptions(int languageIndex, QWidget *form);

// Lists the interface language files in LanguageTable and in the window's
// drop-down list; false when none was found or none was valid.
bool FillLanguageList(QWidget *form, QComboBox *combo);
