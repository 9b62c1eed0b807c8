#include "storage/soleuse.h"
#include "storage/backup.h"
#include "storage/printowners.h"

#include <QDir>
#include <QFileInfo>

namespace pairfiles {
QStringList hostsPrinting(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failed query gives no names, so the caller adds no text.
    if (!q.exec(QStringLiteral("SELECT DISTINCT host, owner FROM tblPrintReserve WHERE host <> '' ORDER BY host")))
        return {};
    const QString own = OwnPrintOwnerToken();
    QStringList hosts;
    while (q.next()) {
        const QString host = q.value(0).toString();
        const QString owner = q.value(1).toString();
        // This program, and a program that has stopped, hold nothing.
        if ((!own.isEmpty() && owner == own) || !PrintOwnerRunning(owner))
            continue;
        const QString named = QLatin1Char('"') + host + QLatin1Char('"');
        // A host reserved under several owners is named once.
        if (!hosts.contains(named))
            hosts << named;
    }
    return hosts;
}

QString workstationsNamed(const QString &path)
{
    // With no busy wait, a file another program has locked yields no names at once instead of a
    // delay.
    OwnConnection reader(path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
    if (!reader.error().isEmpty())
        return {};
    const QStringList hosts = hostsPrinting(reader.db());
    if (hosts.isEmpty())
        return {};
    return hosts.size() == 1 ? QStringLiteral(" (the computer %1 has a cheque printing from it)").arg(hosts.first())
                             : QStringLiteral(" (the computers %1 have cheques printing from it)")
                                   .arg(hosts.join(QStringLiteral(", ")));
}

bool putInMode(const QString &path, const QString &mode)
{
    OwnConnection file(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!file.error().isEmpty())
        return false;
    const Result<QString> set = file.run(QStringLiteral("PRAGMA journal_mode = ") + mode); // one of two fixed words
    return set.ok() && set.value().compare(mode, Qt::CaseInsensitive) == 0;
}

QString modeForNewFile(const QString &target)
{
    return JournalModeForPath(target) == JournalMode::WriteAhead ? QStringLiteral("wal") : QStringLiteral("delete");
}
} // namespace pairfiles

using namespace pairfiles;

Result<void> CheckNotInUse(const QString &path)
{
    return SoleUse(path, false).result();
}
