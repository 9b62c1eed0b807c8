#include "storage/firstrun.h"

#include "base/paths.h"
#include "base/settings.h"
#include "storage/companies.h"
#include "storage/database.h"

#include <QFile>
#include <QFileInfo>

bool IsFirstRun()
{
    const QString folder = ProgramFolder();
    // A link named Vellumo.mdb is the office's database even while its target
    // cannot be reached (a share not mounted): the start reports it instead.
    const QFileInfo main(folder + QStringLiteral("/Vellumo.mdb"));
    return !QFileInfo::exists(folder + QStringLiteral("/database.dat")) && !main.exists() && !main.isSymLink();
}

Result<void> CreateFirstRunDatabases(const QString &adminPassword)
{
    const QString mainPath = ProgramFolder() + QStringLiteral("/Vellumo.mdb");
    const QString imagePath = ProgramFolder() + QStringLiteral("/imData.mdb");
    // Only what this run made is removed when it fails: an image database
    // left from an earlier install holds the office's pictures.
    QStringList made;
    auto fail = [&made](const QString &why) {
        CloseDatabases();
        for (const QString &file : made)
            QFile::remove(file);
        return Failure{why};
    };
    if (const Result<void> created = CreateDatabaseFile(mainPath, false); !created.ok())
        return fail(created.error());
    made << mainPath;
    const QFileInfo image(imagePath);
    if (!image.exists() && !image.isSymLink()) {
        if (const Result<void> created = CreateDatabaseFile(imagePath, true); !created.ok())
            return fail(created.error());
        made << imagePath;
    }
    // Earlier databases were opened with this password; peers that still
    // ask for one (older files, data sources) are given it from here.
    if (DatabasePassword().isEmpty())
        WriteSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("dbPassword"),
                     QStringLiteral("kivor507"));
    if (const Result<void> opened = OpenMainDatabase(); !opened.ok())
        return fail(opened.error());
    if (const Result<qint32> company = CreateCompanyWithAdmin(QStringLiteral("Default Company"), adminPassword);
        !company.ok())
        return fail(company.error());
    CloseDatabases();
    return {};
}
