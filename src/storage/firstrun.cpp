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

bool CreateFirstRunDatabases(const QString &adminPassword, QString *error)
{
    const QString mainPath = ProgramFolder() + QStringLiteral("/Vellumo.mdb");
    const QString imagePath = ProgramFolder() + QStringLiteral("/imData.mdb");
    // Only what this run made is removed when it fails: an image database
    // left from an earlier install holds the office's pictures.
    QStringList made;
    auto fail = [&made] {
        CloseDatabases();
        for (const QString &file : made)
            QFile::remove(file);
        return false;
    };
    if (!CreateDatabaseFile(mainPath, false, error))
        return fail();
    made << mainPath;
    const QFileInfo image(imagePath);
    if (!image.exists() && !image.isSymLink()) {
        if (!CreateDatabaseFile(imagePath, true, error))
            return fail();
        made << imagePath;
    }
    // Earlier databases were opened with this password; peers that still
    // ask for one (older files, data sources) are given it from here.
    if (DatabasePassword().isEmpty())
        WriteSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("dbPassword"),
                     QStringLiteral("kivor507"));
    if (!OpenMainDatabase(error) || CreateCompanyWithAdmin(QStringLiteral("Default Company"), adminPassword, error) == 0)
        return fail();
    CloseDatabases();
    return true;
}
