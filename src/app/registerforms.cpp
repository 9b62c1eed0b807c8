#include "core/forms.h"

// Each window adds its opener here, one line per window.
void RegisterForms()
{
}
