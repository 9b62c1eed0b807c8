/*
 * Holds the fixed table of contracts and two helpers that check or use one through Qt's
 * meta-object system. Controls are looked up by object name among the window's descendants, and
 * routines by their signature with "()". The table is built once, on the first call, and every
 * caller then shares it.
 */
#include "widgets/formcontracts.h"

#include <QMetaObject>
#include <QMenu>
#include <QWidget>

namespace {
QString text(QLatin1StringView name)
{
    // The contract lists hold copies of the same constexpr names the callers use, so a rename in
    // the header reaches both sides.
    return QString(name);
}
} // namespace

const QList<FormContract> &FormContracts()
{
    using namespace contract;
    // A function-local static is built once, thread-safely, on the first call; the returned
    // reference stays valid until the program exits.
    static const QList<FormContract> all{
        {QStringLiteral("frmPV"), {text(VoucherChequeKey)}, {text(VoucherLoad), text(VoucherCheck)},
         QStringLiteral("the register's Create PV")},
        {QStringLiteral("frmRV"), {text(VoucherChequeKey)}, {text(VoucherLoad), text(VoucherCheck)},
         QStringLiteral("the register's Create RV")},
        {QStringLiteral("frmAdj"), {text(EntryRowKey)}, {text(EntryLoad)}, QStringLiteral("the register's Edit")},
        {QStringLiteral("frmRecieve"), {text(EntryRowKey)}, {text(EntryLoad)}, QStringLiteral("the register's Edit")},
        {QStringLiteral("frmPVCh"), {text(ChequeVoucherFraction)}, {}, QStringLiteral("the cheque menu's Print Cheque+ PV")},
        {QStringLiteral("frmBPrint"), {}, {text(BatchShowImport)}, QStringLiteral("the cheque menu's Import From Excel")},
        {QStringLiteral("frmMain"),
         {text(ScreenPayeeBox), text(ScreenSecondPayeeLine), text(ScreenDate), text(ScreenMenu)},
         {text(ScreenClear)},
         QStringLiteral("the cheque preview")},
    };
    return all;
}

QStringList MissingFromContract(const QWidget *window, const FormContract &contract)
{
    QStringList missing;
    // A null window lacks everything, so the result is every control followed by every routine, in
    // the contract's order.
    if (!window)
        return contract.controls + contract.routines;
    // findChild searches all descendants, so a control nested inside a frame or layout still
    // counts.
    for (const QString &name : contract.controls)
        if (!window->findChild<QObject *>(name))
            missing << name;
    // indexOfMethod needs the full signature, as in "getSub()"; a method that is neither a slot
    // nor invokable is not found.
    for (const QString &routine : contract.routines)
        if (window->metaObject()->indexOfMethod(routine.toLatin1().constData()) < 0)
            missing << routine;
    return missing;
}

bool InvokeContractRoutine(QWidget *window, QLatin1StringView routine)
{
    const QByteArray signature = QByteArray(routine.data(), routine.size());
    if (!window || window->metaObject()->indexOfMethod(signature.constData()) < 0)
        return false;
    // invokeMethod takes the bare name, so chopped(2) turns "getSub()" into "getSub".
    // DirectConnection runs the routine at once on this thread, and the result tells whether the
    // call was made.
    return QMetaObject::invokeMethod(window, signature.chopped(2).constData(), Qt::DirectConnection);
}
