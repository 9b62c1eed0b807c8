#pragma once
// Registers the windows of the master registers (payees, accounts, companies,
// users, password change) by name.
void RegisterMastersForms();
