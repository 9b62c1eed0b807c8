#include "widgets/databasecheck.h"

#include "storage/database.h"
#include "widgets/messages.h"

void EnsureDatabaseOpen()
{
    QString error;
    if (OpenMainDatabase(&error))
        return;
    ShowMessage(QStringLiteral("Database Connection Error") + QString(16, QLatin1Char(' '))
                    + QStringLiteral("\r\nPlease check the Database.dat file"),
                QMessageBox::Ok);
    EndProgram(1);
}

void OpenImageDatabase()
{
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
