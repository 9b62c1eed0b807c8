#pragma once
// Opening the shared connections where a failure is the user's business:
// the windows call these; storage itself only reports.
#include "storage/upgrades.h"

// Opens MainConnection when it is closed. On failure shows the connection
// error followed by the reason and ends the program: it never returns after
// a failure.
void EnsureDatabaseOpen();
// At start: when the databases cannot be written, says why and asks whether
// to go on without recording anything. False when the user chose to stop.
bool ConfirmDatabaseWritable();
// Opens ImageConnection when it is closed; a failure is reported and the
// program carries on with the connection closed.
void OpenImageDatabase();

// Runs a start-up probe (and its upgrade) and tells the user what came of
// it; without `sayUpdated`, only a failure (an upgrade made without a word).
void RunSchemaProbeAndReport(SchemaProbe probe, bool sayUpdated = true);
