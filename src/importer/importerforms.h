#pragma once
// Registers the windows of the import from an older database and of the
// template library (frmUpgrade, frmAutoFormat, frmPSeries) by name.
void RegisterImporterForms();
