#pragma once
// The batch windows open by name: the batch screen (toolbar "Receipt Entry",
// the cheque menu's "Batch Print", "Enter Receipts", "Import From Excel"),
// the batch list editor (the cheque menu's "Create Batch") and the manual
// batch screen (the cheque menu's hidden "Manual Batch ").
void RegisterBatchForms();
