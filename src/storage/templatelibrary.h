#pragma once
// The template library: ready-made cheque layouts grouped by printer series,
// in a SQLite file of its own whose path is the setting
// Settings/templateLibrary (by default "ChequeTemplates.db" beside the data
// files). Opening it makes the file and its three tables when missing:
//   tblPrinter        PSAuotkey, series, descr (rows come from outside)
//   tblPBankDet       PDAutokey, PSAutokey, bankname, then positions 3..42
//                     holding what tblBankDetails holds at 2..41
//   tblPBankSettings  PBSAutokey, PDAutokey, then positions 2..12 holding
//                     what tblBankSettings holds at 2..12
// Names are compared without regard to letter case.
#include "base/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>

inline constexpr const char *TemplateLibraryConnectionName = "TemplateLibraryConnection";

QString TemplateLibraryPath();
// Where the templates' sample pictures lie: data/Files/ChequeImage/ under
// the library's folder.
QString TemplatePictureFolder();

// Opens the library connection (making the file and tables when missing);
// an open one is kept. The reason when it cannot be reached.
Result<void> OpenTemplateLibrary();
void CloseTemplateLibrary();
QSqlDatabase TemplateLibraryConnection();

// Series names in the library's order.
Result<QStringList> LibrarySeries();
// The description of the first series of that name; empty when none.
Result<QString> SeriesDescription(const QString &series);
// Names of the series' templates.
Result<QStringList> SeriesTemplateNames(const QString &series);
// Names of every template of every series.
Result<QStringList> LibraryTemplateNames();
// Key of the first series of that name; 0 when there is none.
Result<qint32> SeriesKey(const QString &series);

struct LibraryTemplate
{
    qint32 key = 0;
    qint32 seriesKey = 0;
    QString name;
    QVariantList layout;                 // positions 3..42 (40 values)
    std::optional<QVariantList> options; // positions 2..12 (11 values); none without a settings row
};
// The template of that name; nothing when there is none.
Result<std::optional<LibraryTemplate>> ReadLibraryTemplate(const QString &name);

struct PublishedTemplate
{
    bool ok = false;
    bool replaced = false; // a template of that name was there and was rewritten
    qint32 key = 0;
    QStringList refused;   // values a column could not take
    QString error;
};
// Stores a template under the series: a new one (name upper-cased) or the
// one of that name rewritten, layout and settings row alike, in one
// transaction. `layout` holds positions 3..42 and `options` 2..12; an empty
// entry is a column not written.
PublishedTemplate PublishTemplate(const QString &name, qint32 seriesKey, const QList<std::optional<QVariant>> &layout,
                                  const QList<std::optional<QVariant>> &options);
