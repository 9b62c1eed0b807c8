#pragma once
// The process-wide state shared by every window. All windows run on one
// thread, so these are plain variables. Beside each: the files that assign
// it (besides ResetProcessState); everyone else only reads.
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

class ReportDocument;

using Flag = qint16; // 0 = off, anything else = on (writers set -1)

// The login state is one value: base/session.h.

// Interface state.
inline qint16 LanguageIndex = 0;                      // position in LanguageTable; set by shell/frmLogin
inline QString LanguageName;                          // display name of the interface language; shell/frmLogin
inline QList<QPair<QString, QString>> LanguageTable;  // (display name, file name); widgets/language (FillLanguageList)
inline QString ThemeName;                             // colour theme; shell/frmLogin, designer/frmSettings
inline QString DateDisplayFormat;                     // always "dd-MM-yyyy"; shell/frmSplash
inline QString ChequeDateFormat;                      // printed cheque date format; shell/frmSplash, cheque/frmMain
inline Flag DesignModeFlag = 0;                       // cheque screen in layout design mode; designer/designmode, cheque/frmMain

// Data access (connections themselves: see storage/database.h).
inline QString DataFolder;          // folder of the database files; storage/database (GetDatabasePath)
inline QString DataFolderFromFile;  // the same, only when database.dat exists; storage/database
inline ReportDocument *OpenedReport = nullptr; // report template last opened; reports/reports

// Chosen on the cheque screen's header bar (the account's own options are a
// value the cheque screen owns: cheque/accountoptions.h).
inline QString WordsLanguage;      // language of the amount in words; cheque/frmFoil
inline qint32 SavedFieldWndProc = 0; // the field boxes' saved context-menu state; widgets/combos

// The fraction of the account the register shows, for its contract report and
// issued dialog; register/frmRep, register/frmAdj (its own account's on lookup).
inline QString ReportCurrencyFraction;
// How a print goes travels in its print job (printing/printjob.h), never in
// process-wide switches here.

// Used within one subsystem each.
inline qint32 PickedAccountKey = 0;      // masters/frmAccList (the picker), designer/designmode
inline QString FieldFontSizeChoice;      // designer/fontsize
inline qint32 LastSelectedListRow = 0;   // a grid row (lists pass 32767 rows); masters/frmAccList, masters/frmPartyLst

// Puts every variable above back to its start value (tests, and a fresh start).
void ResetProcessState();
