/*
 * Opens the main and image databases and reports failures to the user. After every open attempt,
 * including a failed one, any notices about set-aside logs are shown first.
 */
#include "widgets/databasecheck.h"

#include "storage/database.h"
#include "storage/leftlogs.h"
#include "widgets/messages.h"

namespace {
// Logs set aside before an open (storage/leftlogs.h), each named to the user.
void tellLogsSetAside()
{
    // Each notice gets its own warning box, which waits for OK.
    for (const QString &notice : TakeSetAsideLogNotices())
        ShowMessage(notice, QMessageBox::Ok, QString(), QMessageBox::Warning);
}
} // namespace

void EnsureDatabaseOpen()
{
    const Result<void> opened = OpenMainDatabase();
    tellLogsSetAside();
    if (opened.ok())
        return;
    ShowMessage(DatabaseConnectionMessage(opened.error()), QMessageBox::Ok);
    // Exits with code 1 after the connection message.
    EndProgram(1);
}

bool ConfirmDatabaseWritable()
{
    // A failed open ends the program before any question is asked. An empty question means the
    // databases are writable.
    EnsureDatabaseOpen();
    const QString question = DatabaseWriteQuestion();
    if (question.isEmpty())
        return true;
    return ShowMessage(question, QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::Warning)
           == QMessageBox::Yes;
}

void OpenImageDatabase()
{
    // An open connection is left as it is. A failure here is only shown.
    if (ImageConnection().isOpen())
        return;
    const Result<void> opened = OpenImageDatabaseFile();
    tellLogsSetAside();
    if (!opened.ok())
        ShowMessage(ImageDatabaseMessage(opened.error()), QMessageBox::Ok);
}

void RunSchemaProbeAndReport(SchemaProbe probe, bool sayUpdated)
{
    const UpgradeOutcome outcome = RunSchemaProbe(probe);
    const QString message = UpgradeMessage(outcome);
    // A message is shown only when it is non-empty and either `sayUpdated` is set or the outcome
    // is Failed.
    if (!message.isEmpty() && (sayUpdated || outcome.result == UpgradeOutcome::Failed))
        ShowMessage(message, QMessageBox::Ok);
}
