/*
 * Gives the program's fixed name and its folder: one set through SetProgramFolder, else the
 * executable's directory.
 */
#include "base/paths.h"

#include <QCoreApplication>

namespace {
QString g_programFolder;
}

QString ProgramName()
{
    return QStringLiteral("Vellumo");
}

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}
