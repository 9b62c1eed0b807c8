#pragma once
class QWidget;

// Sets the captions of a window's controls from the interface language file
// at the given position of LanguageTable.
void ApplyLanguageCaptions(int languageIndex, QWidget *form);
