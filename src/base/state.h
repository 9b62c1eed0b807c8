#pragma once
// The process-wide state shared by every window. All windows run on one
// thread, so these are plain variables; each has exactly one owner that
// assigns it (see the comment beside it), everyone else only reads.
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

class ReportDocument;

using Flag = qint16; // 0 = off, anything else = on (writers set -1)

// The login state is one value: base/session.h.

// Interface state.
inline qint16 LanguageIndex = 0;                      // position in LanguageTable
inline QString LanguageName;                          // display name of the interface language
inline QList<QPair<QString, QString>> LanguageTable;  // (display name, file name), filled by FillLanguageList
inline QString ThemeName;                             // colour theme
inline QString DateDisplayFormat;                     // set by the splash, always "dd-MM-yyyy"
inline QString ChequeDateFormat;                      // printed cheque date format
inline Flag DesignModeFlag = 0;                       // cheque screen is in layout design mode

// Data access (connections themselves: see storage/database.h).
inline QString DataFolder;          // folder of the database files, set by GetDatabasePath
inline QString DataFolderFromFile;  // the same, only when database.dat exists
inline ReportDocument *OpenedReport = nullptr; // report template last opened

// Chosen on the cheque screen's header bar (the account's own options are a
// value the cheque screen owns: cheque/accountoptions.h).
inline QString WordsLanguage;      // language of the amount in words
inline qint32 SavedFieldWndProc = 0; // stands for the field boxes' saved context-menu state

inline QString ReportCurrencyFraction; // the fraction the register's reports print amounts with
// How a print goes travels in its print job (printing/printjob.h), never in
// process-wide switches here.

// Used within one subsystem each.
inline qint16 PrintMethodSelector = 0;
inline qint32 PickedAccountKey = 0;
inline QString FieldFontSizeChoice;
inline qint32 LastSelectedListRow = 0; // a grid row; lists may pass 32767 rows
inline QString AmountFormat;

// Puts every variable above back to its start value (tests, and a fresh start).
void ResetProcessState();
