#pragma once
// Registers the layout designer's windows by name: design mode (New Cheque
// Design), the font-size picker and the settings dialog.
void RegisterDesignerForms();
