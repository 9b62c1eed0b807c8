#pragma once
// Registers the cheque register's windows by name: the register (also the
// start-up reminder), the issued and received cheque dialogs and the
// contract report (also its reminder).
void RegisterChequeRegisterForms();
