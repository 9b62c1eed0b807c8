#pragma once
// Design mode of the cheque screen: New Cheque Design picks an account in the
// account list and turns the screen into the editor of its layout (design
// boxes, rulers, the starting cheque number); clicked again it stores the
// layout for that account and puts every field back.
class frmMain;
class QString;

// The Click of `newbank`: enters design mode when the item shows the
// screen's `cap` caption, otherwise leaves it. Admin only.
void SwitchChequeDesignMode(frmMain &screen);

// Makes New Cheque Design run SwitchChequeDesignMode.
void InstallLayoutDesigner();

// "Enter the starting cheque no" ... : the number must be exactly six ASCII digits.
bool IsStartingChequeNumber(const QString &text);
