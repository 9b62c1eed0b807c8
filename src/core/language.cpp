#include "core/language.h"

void ApplyLanguageCaptions(int, QWidget *)
{
    // Language files come with their own change; until then the built-in captions stay.
}
