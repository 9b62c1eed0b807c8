#pragma once
// What a window must carry because another window reaches it by name, not by
// its header (the windows of one level never include another's). Each
// contract names the window, the controls and invokable routines the caller
// uses, and the caller; the callers take their names from here, and a test
// opens every window and checks it still carries what its contract names, so
// a rename fails there instead of silently doing nothing.
#include <QLatin1StringView>
#include <QList>
#include <QStringList>

class QWidget;

namespace contract {

// A payment or receipt voucher screen (frmPV, frmRV) as the register opens it
// for a cheque: the cheque's key goes into the label, then the routines run
// (load the cheque's voucher, or prefill a new one).
inline constexpr QLatin1StringView VoucherChequeKey{"lblRef"};
inline constexpr QLatin1StringView VoucherLoad{"getSub()"};
inline constexpr QLatin1StringView VoucherCheck{"checkPV()"};

// The issued- and received-cheque dialogs (frmAdj, frmRecieve) as the
// register's Edit opens them for a row: its key goes into the label, then
// the row is loaded, before the dialog shows (not left to its activation,
// which another window's closing can take first).
inline constexpr QLatin1StringView EntryRowKey{"Label4"};
inline constexpr QLatin1StringView EntryLoad{"loadEditedRow()"};

// The cheque-with-voucher screen (frmPVCh) as the cheque menu opens it: the
// shown account's fraction goes into the label before the window shows.
inline constexpr QLatin1StringView ChequeVoucherFraction{"lbldec"};

// The batch screen (frmBPrint) as the cheque menu's "Import From Excel"
// opens it: the worksheet import panel shown before the window shows.
inline constexpr QLatin1StringView BatchShowImport{"showWorksheetImport()"};

// The preview's owner, the cheque screen (frmMain): the preview clears its
// second payee line and date, pops up its menu, gives its payee box the focus
// and starts its next cheque.
inline constexpr QLatin1StringView ScreenPayeeBox{"Combo1"};
inline constexpr QLatin1StringView ScreenSecondPayeeLine{"txtPay2"};
inline constexpr QLatin1StringView ScreenDate{"dt"};
inline constexpr QLatin1StringView ScreenMenu{"bank"};
inline constexpr QLatin1StringView ScreenClear{"clr1()"};

} // namespace contract

struct FormContract
{
    QString form;         // the window's name, as OpenForm knows it
    QStringList controls; // object names of children it must carry
    QStringList routines; // invokable routines, with their "()"
    QString caller;       // who reaches it by these names
};

// Every contract between windows of the program.
const QList<FormContract> &FormContracts();

// What of the contract the window lacks (each name as listed); empty when it carries all.
QStringList MissingFromContract(const QWidget *window, const FormContract &contract);

// Invokes a routine of the contract ("getSub()") on the window; false when it has none.
bool InvokeContractRoutine(QWidget *window, QLatin1StringView routine);
