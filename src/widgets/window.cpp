/*
 * Runs the load steps a window asks for, each only when its flag is set, in the order database,
 * captions, then theme.
 */
#include "widgets/window.h"

#include "base/state.h"
#include "widgets/databasecheck.h"
#include "widgets/language.h"
#include "widgets/theme.h"

void PrepareForm(QWidget *form, LoadSteps steps, QWidget *bottomBar)
{
    if (steps & LoadStep::Database)
        EnsureDatabaseOpen();
    if (steps & LoadStep::Language)
        ApplyLanguageCaptions(LanguageIndex, form);
    if (steps & LoadStep::Theme)
        ApplyTheme(form, bottomBar, ThemeName);
}
