#include "core/language.h"

void ApplyLanguageCaptions(int, QWidget *)
{
    // Language files come with their own change; until then the built-in captions stay.
}

bool FillLanguageList(QWidget *, QComboBox *)
{
    // Language files come with their own change; until then none is listed.
    return false;
}
