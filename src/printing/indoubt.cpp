#include "printing/indoubt.h"

#include "printing/printhold.h"
#include "storage/database.h"
#include "widgets/messages.h"

#include <QDateTime>
#include <QSet>
#include <QSysInfo>

namespace {

// Reservations asked about and left in doubt since the user's last new
// print, by database and row.
QSet<QString> &leftInDoubt()
{
    static QSet<QString> left;
    return left;
}

// Unreadable rows already named, so a run names each once.
QSet<QString> &namedUnreadable()
{
    static QSet<QString> named;
    return named;
}

QString doubtKey(const InDoubtCheque &c)
{
    return GetDatabasePath() + QLatin1Char('#') + QString::number(c.reserved.key);
}

QString numberOf(const InDoubtCheque &c)
{
    return QStringLiteral("%1").arg(c.number, 6, 10, QLatin1Char('0'));
}

} // namespace

QString InDoubtQuestion(const InDoubtCheque &c)
{
    HeldNumber held;
    held.party = c.party;
    held.amount = c.amount;
    held.chequeDate = c.chequeDate;
    QString cheque = DescribeHeldNumber(held, c.number);
    cheque[0] = cheque[0].toUpper();
    // An existing row (a voucher's cheque, a reprint) keeps its number either
    // way: No gives it back its earlier status.
    const QString no =
        c.reserved.newRow ? QStringLiteral("No: it did not print; its row goes and its number is given out again.")
        : c.reserved.addedUnprinted
            ? QStringLiteral("No: it did not print; its row goes back to a cheque added to the register without "
                             "printing, keeping its number, to be printed later.")
            : QStringLiteral("No: it did not print; its row goes back to \"%1\", keeping its number.")
                  .arg(c.reserved.previousStatus);
    return QStringLiteral("A print stopped before it was known whether its paper came out:\n"
                          "%1 of %2, printing since %3 on the computer \"%4\".\n\n"
                          "Did this cheque print?\n"
                          "Yes: it printed; it is recorded as printed.\n"
                          "%5\n"
                          "Cancel: decide later; it stays in doubt and its number stays taken.")
        .arg(cheque,
             c.accountLabel.isEmpty() ? QStringLiteral("the account") : c.accountLabel,
             c.reservedOn.isValid() ? c.reservedOn.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"))
                                    : QStringLiteral("-"),
             c.host, no);
}

bool SettleChequesInDoubt(qint32 companyKey, qint32 accountKey, QWidget *parent, QSet<qint64> *answeredPrinted)
{
    const Result<QList<InDoubtCheque>> found = ChequesInDoubt(companyKey, accountKey);
    if (!found.ok()) {
        ShowMessage(QStringLiteral("The cheques left printing could not be read from the register: %1").arg(found.error()),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
        return false;
    }
    bool allSettled = true;
    for (const InDoubtCheque &c : found.value()) {
        if (c.ownerRunning)
            continue;
        if (!c.unreadable.isEmpty()) {
            allSettled = false;
            if (!namedUnreadable().contains(doubtKey(c))) {
                namedUnreadable().insert(doubtKey(c));
                ShowMessage(QStringLiteral("A cheque left printing (register row %1, cheque %2) could not be read and "
                                           "is not asked about: %3\nThe other cheques left printing are.")
                                .arg(c.reserved.key)
                                .arg(numberOf(c), c.unreadable),
                            QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
            }
            continue;
        }
        if (leftInDoubt().contains(doubtKey(c))) {
            allSettled = false;
            continue;
        }
        const QMessageBox::StandardButton answer =
            ShowMessage(InDoubtQuestion(c), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QString(),
                        QMessageBox::Question, parent);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            leftInDoubt().insert(doubtKey(c));
            allSettled = false;
            continue;
        }
        const bool printed = answer == QMessageBox::Yes;
        const HoldEnding ended = SettleAnsweredInDoubt(c, printed);
        if (ended.end == HoldEnd::Open || ended.end == HoldEnd::InDoubt) {
            ShowMessage(QStringLiteral("Cheque %1 could not be settled in the register: %2\nIt stays in doubt; its "
                                       "number stays taken.")
                            .arg(numberOf(c), ended.note),
                        QMessageBox::Ok, QString(), QMessageBox::Critical, parent);
            leftInDoubt().insert(doubtKey(c));
            allSettled = false;
            continue;
        }
        if (printed && answeredPrinted)
            answeredPrinted->insert(c.reserved.key);
        if (ended.elsewhere && printed) {
            // Another workstation answered first, and said it did not
            // print: the paper is recorded now, and a second paper named.
            ShowMessage(ended.note, QMessageBox::Ok, QString(), QMessageBox::Warning, parent);
        } else if (ended.elsewhere) {
            ShowMessage(QStringLiteral("Cheque %1 was answered for on another workstation meanwhile; this answer "
                                       "changed nothing. Its register row is %2.")
                            .arg(numberOf(c), RegisterRowStanding(c.reserved.key)),
                        QMessageBox::Ok, QString(), QMessageBox::Information, parent);
        }
    }
    return allSettled;
}

void AskAgainAboutLeftInDoubt()
{
    leftInDoubt().clear();
}
