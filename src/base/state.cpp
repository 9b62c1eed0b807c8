/*
 * Puts the session and each process-wide variable of base/state.h back to its start value.
 */
#include "base/state.h"
#include "base/session.h"

void ResetProcessState()
{
    // An empty Session: company and user keys 0, no user type.
    SetSession(Session());
    LanguageIndex = 0;
    LanguageName.clear();
    LanguageTable.clear();
    ThemeName.clear();
    DateDisplayFormat.clear();
    ChequeDateFormat.clear();
    DesignModeFlag = 0;
    DataFolder.clear();
    DataFolderFromFile.clear();
    OpenedReport = nullptr;
    WordsLanguage.clear();
    SavedFieldWndProc = 0;
    ReportCurrencyFraction.clear();
    PickedAccountKey = 0;
    FieldFontSizeChoice.clear();
    LastSelectedListRow = 0;
}
