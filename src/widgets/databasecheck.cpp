#include "widgets/databasecheck.h"

#include "base/paths.h"
#include "storage/database.h"
#include "widgets/messages.h"

#include <QFileInfo>

void EnsureDatabaseOpen()
{
    QString reason;
    if (OpenMainDatabase(&reason))
        return;
    QString text = QStringLiteral("Database Connection Error") + QString(16, QLatin1Char(' ')) + QStringLiteral("\r\n");
    // Only a database.dat that exists is worth checking.
    if (QFileInfo::exists(ProgramFolder() + QStringLiteral("/database.dat")))
        text += QStringLiteral("Please check the Database.dat file\r\n");
    ShowMessage(text + reason, QMessageBox::Ok);
    EndProgram(1);
}

bool ConfirmDatabaseWritable()
{
    EnsureDatabaseOpen();
    const QString problem = DatabaseWriteProblem();
    if (problem.isEmpty())
        return true;
    return ShowMessage(problem
                           + QStringLiteral("\r\n\r\nCheques can be looked up and printed, but nothing can be saved, "
                                            "and printed cheques will not be recorded in the register."
                                            "\r\n\r\nStart the program anyway?"),
                       QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::Warning)
           == QMessageBox::Yes;
}

void OpenImageDatabase()
{
    if (ImageConnection().isOpen())
        return;
    QString error;
    if (!OpenImageDatabaseFile(&error))
        ShowMessage(QStringLiteral("Image File Not Found") + QString(15, QLatin1Char(' ')) + error, QMessageBox::Ok);
}

void RunSchemaProbeAndReport(SchemaProbe probe)
{
    const QString message = UpgradeMessage(RunSchemaProbe(probe));
    if (!message.isEmpty())
        ShowMessage(message, QMessageBox::Ok);
}
