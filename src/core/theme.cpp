#include "core/theme.h"

void ApplyTheme(QWidget *, QWidget *, const QString &)
{
    // Themes come with their own change; until then windows keep the desktop palette.
}
