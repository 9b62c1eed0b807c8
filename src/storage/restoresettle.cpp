#include "storage/restoresettle.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "storage/foldercopies.h"
#include "storage/folderentries.h"
#include "storage/folderfiles.h"
#include "storage/putback.h"
#include "storage/restoremarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace pairfiles {
namespace {
// Whether a connection of this program is open on one of the files.
bool openHere(const QStringList &reals)
{
    const QList<QPair<quint64, quint64>> opened = OpenedDatabaseFiles();
    for (const QString &real : reals) {
        if (const std::optional<EntryId> id = entryId(real); id && opened.contains({id->device, id->inode}))
            return true;
    }
    return false;
}

// How one marked file is found: the new file put in place, the file it was
// to replace (at its name, or only at its second name), or something the
// marker does not account for.
enum class Found { Replaced, NotReplaced, KeptOnly, Unknown };

// Why the marker stops the pair from opening before any file is looked at:
// it is no marker of this program's, cannot be read, or its restore is at work.
Result<void> markerUsable(const MarkerFound &found, const QString &marker, const QStringList &reals)
{
    if (!found.notMarker.isEmpty())
        return Failure{QStringLiteral("'%1' %2, not a marker a restore of this program leaves: the database is not "
                                      "opened while it lies there. Remove it (only that name goes; a file it may lead "
                                      "to stays), then open the database again.")
                           .arg(native(marker), found.notMarker)};
    // Such as one another user's program made: it may be at work.
    if (!found.unreadable.isEmpty())
        return Failure{QStringLiteral("'%1' cannot be read (%2): it marks a restore of the database that this "
                                      "program cannot look into, at work in another program (such as another user's) "
                                      "or left by one that did not end. The database is not opened while it lies "
                                      "there. Once no program is restoring it, start the program as the user who "
                                      "restored (that settles it), or check the files by hand — %3 — and remove '%1'.")
                           .arg(native(marker), found.unreadable, filesToPutBack(reals))};
    if (found.atWork)
        return Failure{RestoringNow};
    return {};
}

// Why a marker that cannot be judged, or does not agree with the files,
// keeps the pair closed, untouched.
Failure keptClosed(const QString &marker, const QString &why, const QStringList &reals)
{
    return Failure{QStringLiteral("A restore of the database that did not end left '%1', which this program cannot "
                                  "judge (%2): the database is not opened and nothing was moved or removed, so "
                                  "that its main file and its image file are never used apart. Put back by hand "
                                  "the files you want to keep — %3 — then remove '%1'.")
                       .arg(native(marker), why, filesToPutBack(reals))};
}

// Each file not held by the caller held here, alone, for as long as `own` lives.
Result<void> holdTheRest(const QStringList &reals, QHash<QString, SoleUse *> &held,
                         std::vector<std::unique_ptr<SoleUse>> &own)
{
    for (const QString &real : reals) {
        if (held.contains(real))
            continue;
        own.push_back(std::make_unique<SoleUse>(real));
        if (const Result<void> free = own.back()->result(); !free.ok())
            return free;
        held.insert(real, own.back().get());
    }
    return {};
}

// How one marked file is found. Not replaced only when its second name
// keeps this very file (the same file, or, where links were not made or the
// folder was copied, the same bytes); only its second name left (a putting
// back cut short), the file as it was; with none, the restore had not made
// the file yet.
Found judgeFile(const MarkedFile &m, CopyIdentity restoreId, SoleUse *h, const std::vector<LiveFile> &database,
                const std::function<bool()> &tick)
{
    const std::optional<CopyIdentity> id = h ? h->identity() : std::nullopt;
    if (id) {
        if (*id == restoreId)
            return Found::Replaced;
        if (m.kept.isEmpty())
            return Found::Unknown;
        const std::optional<EntryId> realId = entryId(m.real);
        if (realId && regularEntry(m.kept) && entryId(m.kept, false) == realId)
            return Found::NotReplaced;
        if (const auto copy = seeOwnFile(m.kept, true, database); copy && copy->identity == *id && h->print(tick) == copy->print)
            return Found::NotReplaced;
        return Found::Unknown;
    }
    if (entryExists(m.real))
        return Found::Unknown;
    if (m.kept.isEmpty())
        return Found::NotReplaced;
    if (const auto copy = seeOwnFile(m.kept, false, database); copy && copy->identity != restoreId)
        return Found::KeptOnly;
    return Found::Unknown;
}

// Every marked file judged before anything is touched; the marker kept,
// the pair closed, when one is neither replaced nor kept.
Result<QList<Found>> judgeFiles(const MarkerFound &found, const QHash<QString, SoleUse *> &held, const QString &marker,
                                const QStringList &reals, const std::function<bool()> &tick)
{
    const std::vector<LiveFile> database = DatabaseFileIds(reals);
    QList<Found> how;
    for (const MarkedFile &m : found.files) {
        how << judgeFile(m, found.identity, held.value(m.real), database, tick);
        if (how.last() == Found::Unknown)
            return keptClosed(marker,
                              QStringLiteral("it does not agree with the files: '%1' is neither a file that restore "
                                             "put in place nor the file it kept as '%2'")
                                  .arg(native(m.real), m.kept.isEmpty() ? QStringLiteral("(none)") : native(m.kept)),
                              reals);
    }
    return how;
}

// Whether the pair is parted: some file was not replaced.
bool parted(const QList<Found> &how)
{
    return std::any_of(how.cbegin(), how.cend(), [](Found f) { return f != Found::Replaced; });
}

// A parted pair put back together: each replaced file (or one found only
// at its second name) put back from its second name, or removed where there
// was none. The files that could not be put back, when any.
Result<void> putPartedBack(const MarkerFound &found, const QList<Found> &how, const QHash<QString, SoleUse *> &held,
                           const QString &marker)
{
    QString stuck;
    for (qsizetype i = 0; i < found.files.size(); ++i) {
        const MarkedFile &m = found.files[i];
        if (how[i] != Found::KeptOnly && !(how[i] == Found::Replaced && parted(how)))
            continue;
        fileStep("settle: put back");
        // A second name that is no regular file (a link) is never put in place.
        const bool back = m.kept.isEmpty() ? QFile::remove(m.real) : regularEntry(m.kept) && putBackFrom(m.kept, m.real);
        if (!back) {
            const QString why = !m.kept.isEmpty() && !regularEntry(m.kept) ? QStringLiteral("it is no regular file")
                                                                            : QString::fromLocal8Bit(std::strerror(errno));
            stuck += QStringLiteral(" '%1' could not be put back from '%2': %3.").arg(native(m.real), native(m.kept), why);
            continue;
        }
        if (SoleUse *h = held.value(m.real))
            h->setReplaced(true); // the file held is no longer at its path
        if (!m.kept.isEmpty())
            putInMode(m.real, modeForNewFile(m.real));
    }
    if (!stuck.isEmpty())
        return Failure{QStringLiteral("A restore that did not end left the database and its images apart:") + stuck
                       + QStringLiteral(" The database is not opened; remove '%1' once the files are put back by hand.")
                             .arg(native(marker))};
    return {};
}

// Each file put back opens whole, before any second name or the marker goes.
Result<void> putBackOpens(const MarkerFound &found, const QHash<QString, SoleUse *> &held, const QStringList &reals)
{
    for (const MarkedFile &m : found.files) {
        SoleUse *h = held.value(m.real);
        if (h && !h->replaced())
            continue;
        if (!entryExists(m.real))
            continue; // there was none before the restore, and there is none
        const SoleUse again(m.real, false);
        if (const Result<void> opens = again.result(); !opens.ok())
            return Failure{QStringLiteral("A restore that did not end was undone, but '%1' does not open now (%2): the "
                                          "database is not opened. %3")
                               .arg(native(m.real), opens.error(), filesToPutBack(reals))};
    }
    return {};
}

// A file that carries the restore's identity proves by itself that it was
// replaced: its second name goes before the marker. A file not replaced, or
// put back, is proved so only by its second name, which goes once the
// marker has gone (left by a kill then, it is the file itself under a
// second name, which the next settle removes).
void markerAndSecondNamesGo(const MarkerFound &found, const QList<Found> &how, const QString &marker,
                            const QStringList &reals)
{
    const bool wholeRestore = !parted(how);
    const auto secondNamesGo = [&](bool replacedOnes) {
        for (qsizetype i = 0; i < found.files.size(); ++i) {
            const MarkedFile &m = found.files[i];
            if ((how[i] == Found::Replaced && wholeRestore) != replacedOnes || m.kept.isEmpty() || !regularEntry(m.kept))
                continue;
            fileStep("settle: second name goes");
            QFile::remove(m.kept);
        }
    };
    secondNamesGo(true);
    fileStep("settle: marker goes");
    QFile::remove(marker);
    secondNamesGo(false);
    removeSecondNamesOfTheFiles(reals);
}
} // namespace

Result<void> settleLeftovers(const QString &marker, const QStringList &reals, QHash<QString, SoleUse *> held,
                             const std::function<void()> &serve)
{
    const MarkerFound found = readMarker(marker, reals);
    if (const Result<void> usable = markerUsable(found, marker, reals); !usable.ok())
        return usable;
    if (!found.cannotJudge.isEmpty())
        return keptClosed(marker, found.cannotJudge, reals);
    // This program's own connections hold the files: the restore that did
    // not end is settled once they are closed, at the next start.
    if (found.present && held.isEmpty() && openHere(reals))
        return Failure{QStringLiteral("A restore of the database that did not end left '%1', and this program has "
                                      "the database open: it is settled when the program starts again. Close every "
                                      "program using the database, then start this one again.")
                           .arg(native(marker))};
    std::vector<std::unique_ptr<SoleUse>> own;
    if (const Result<void> free = holdTheRest(reals, held, own); !free.ok())
        return free;
    // No marker: nothing is settled, and a second name left without one
    // stays (it may be all that is left of a file) unless it is the file
    // itself under a second name.
    if (!found.present) {
        removeSecondNamesOfTheFiles(reals);
        return {};
    }
    const auto tick = [&serve] {
        if (serve)
            serve();
        return true;
    };
    const Result<QList<Found>> how = judgeFiles(found, held, marker, reals, tick);
    if (!how.ok())
        return Failure{how.error()};
    if (const Result<void> back = putPartedBack(found, how.value(), held, marker); !back.ok())
        return back;
    if (const Result<void> opens = putBackOpens(found, held, reals); !opens.ok())
        return opens;
    markerAndSecondNamesGo(found, how.value(), marker, reals);
    return {};
}
} // namespace pairfiles

using namespace pairfiles;

void ClearRestoreLeftovers(const QString &mainTarget, const QString &imageTarget)
{
    const QStringList reals{realPath(mainTarget), realPath(imageTarget)};
    const QString marker = markerPath(reals.first());
    bool anyLeft = entryExists(marker);
    for (const QString &real : reals) {
        const QFileInfo file(real);
        anyLeft |= !file.dir().entryList({file.fileName() + KeptSuffix + QLatin1Char('*')},
                                         QDir::Files | QDir::Hidden | QDir::System).isEmpty();
        anyLeft |= HasUnfinishedCopies(FolderOfPath(real));
    }
    if (!anyLeft)
        return;
    // Only while no other program has the database open: another one may be restoring.
    if (!settleLeftovers(marker, reals, {}).ok())
        return;
    for (const QString &real : reals)
        ClearUnfinishedCopies(FolderOfPath(real));
}

Result<void> SettleInterruptedRestore()
{
    const QString main = GetDatabasePath();
    const QString marker = markerPath(realPath(main));
    if (!entryExists(marker))
        return {};
    if (const Result<void> settled = settleLeftovers(marker, {realPath(main), realPath(ImageDatabasePath())}, {});
        !settled.ok())
        return Failure{settled.error() == RestoringNow
                           ? RestoreUnderWayMessage() + QLatin1Char(' ') + settled.error()
                           : settled.error()};
    return {};
}

bool RestoreUnderWay()
{
    return entryExists(markerPath(realPath(GetDatabasePath())));
}

QString RestoreUnderWayMessage()
{
    return QStringLiteral("A restore of the database '%1' has not ended (another program may be restoring it now): "
                          "the database is not opened until the restore is finished or undone.")
        .arg(native(GetDatabasePath()));
}
