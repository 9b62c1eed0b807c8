#include "base/state.h"
#include "base/session.h"

void ResetProcessState()
{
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
    CurrencyFraction.clear();
    CurrencySymbol.clear();
    ArabicCurrencyName.clear();
    ArabicSubunitName.clear();
    WordsMode.clear();
    SubunitName.clear();
    DecimalPointMode = 0;
    CapsWordsFlag = 0;
    BalanceMode.clear();
    TwoLinePayeeFlag = 0;
    ShowChequeImageFlag = 0;
    WordsLanguage.clear();
    CopiesPerPrint = 0;
    MovePayeeRightFlag = 0;
    SavedFieldWndProc = 0;
    BatchPrintingFlag = 0;
    AddToReportFlag = 0;
    ReprintFlag = 0;
    ReprintBankName.clear();
    SecurityChequeFlag = 0;
    ClosePreviewAfterPrint = 0;
    ReportCurrencyFraction.clear();
    CurrentCopyIndex = 0;
    PrintMethodSelector = 0;
    PickedAccountKey = 0;
    FieldFontSizeChoice.clear();
    LastSelectedListRow = 0;
    AmountFormat.clear();
}
