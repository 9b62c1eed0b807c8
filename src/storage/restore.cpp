#include "storage/backup.h"
#include "storage/database.h"
#include "storage/fileidentity.h"
#include "storage/foldercopies.h"
#include "storage/folderentries.h"
#include "storage/putback.h"
#include "storage/restoremarker.h"
#include "storage/restoresettle.h"
#include "storage/servedwork.h"
#include "storage/soleuse.h"
#include "storage/upgrades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

using namespace pairfiles;

namespace {
// Why a backup is no backup to read: it, or a file SQLite reads with it
// (its log, shared memory or journal), is one of `live` under another name
// (a hard or a symbolic link). Told by the files' entries, never opened:
// reading one would read the database in use and drop the locks on it.
QString liveSourceRefusal(const QString &source, const QList<LiveFile> &live)
{
    for (const char *beside : {"", "-wal", "-shm", "-journal"}) {
        const QString file = source + QLatin1String(beside);
        const std::optional<EntryId> id = entryId(file);
        for (const LiveFile &l : live)
            if (id && id->is(l))
                return QStringLiteral("The file '%1' is the database file '%2' in use under another name, not a "
                                      "backup of it.")
                    .arg(native(file), native(l.name));
    }
    return {};
}

// SQLite's answer to its integrity check of the file: "ok", or the first
// fault found (reason enough; the check stops there).
QString integrityAnswer(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool ran = q.exec(QStringLiteral("PRAGMA integrity_check(1)"));
    QString found;
    if (ran && q.next()) {
        // Its first line may only say which schema; the fault follows.
        QStringList lines = q.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("***")); });
        found = lines.join(QLatin1Char(' ')).trimmed();
    }
    if (!ran || q.lastError().isValid())
        found = q.lastError().databaseText();
    return found;
}

// SQLite's integrity check of a copy (alone, read only), the window told
// while it runs; false when stopped. A failure names the backup, with the
// first fault found. The check runs on a thread of its own: most of it is
// one step of SQLite's in which no progress handler is called (seconds on
// a large file), so this thread only waits for it, telling the window
// every 50 ms, and a Stop interrupts the check's connection.
Result<bool> checkWhole(const QString &copy, const QString &source, const RestoreProgress &progress)
{
    const auto goOn = [&progress] { return !progress || progress(RestoreStep::Checking, 0, 0); };
    if (!goOn())
        return false;
    std::mutex lock;
    sqlite3 *handle = nullptr; // while the check's connection is open
    QString openError, found;
    const bool ran = runServed(
        [&](const std::atomic<bool> &stop) {
            QUrl uri = QUrl::fromLocalFile(copy);
            uri.setQuery(QStringLiteral("immutable=1"));
            // Made, used and closed on this thread alone.
            OwnConnection file(uri.toString(QUrl::FullyEncoded), QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            openError = file.error();
            sqlite3 *opened = openError.isEmpty() ? SqliteHandle(file.db()) : nullptr;
            if (!opened)
                return;
            {
                const std::lock_guard guard(lock);
                handle = opened;
            }
            struct AtWork
            {
                const std::atomic<bool> *stop;
                std::function<void()> told; // tests: once, as the check is at work
            } atWork{&stop, testHooks().checkAtWork};
            sqlite3_progress_handler(
                opened, 20000,
                [](void *context) {
                    auto *work = static_cast<AtWork *>(context);
                    if (work->told)
                        std::exchange(work->told, {})();
                    return work->stop->load() ? 1 : 0;
                },
                &atWork);
            if (!stop)
                found = integrityAnswer(file.db());
            {
                const std::lock_guard guard(lock);
                handle = nullptr;
            }
            sqlite3_progress_handler(opened, 0, nullptr, nullptr);
        },
        goOn,
        [&] {
            // Asked with the lock held: the connection is then open or not yet made.
            const std::lock_guard guard(lock);
            if (handle)
                sqlite3_interrupt(handle);
        });
    const QString damaged = QStringLiteral("The backup '%1' is damaged and cannot be restored: ").arg(native(source));
    if (!openError.isEmpty())
        return Failure{damaged + openError.replace(native(copy), native(source))};
    if (!ran)
        return false;
    if (found != QLatin1String("ok"))
        return Failure{damaged + QStringLiteral("SQLite's integrity check finds: ")
                       + found.replace(native(copy), native(source)) + QLatin1Char('.')};
    return true;
}

// One file of a restore on its way.
struct Staged
{
    RestoreFile file;
    QString real;                     // where the file replaced lies
    std::unique_ptr<SoleUse> held;
    std::unique_ptr<QTemporaryDir> aside; // a copy of the backup, when it cannot be read where it lies
    std::optional<OwnConnection> from; // the backup, read through SQLite
    std::optional<PagesCopy> copy;     // the copy beside the file, removed unless renamed
    QString kept;                      // the replaced file's second name
    bool replaced = false;
};

// Puts back what was replaced; what now stands where, when it cannot.
QString putBack(std::deque<Staged> &files)
{
    QString left;
    for (Staged &s : files) {
        if (!s.replaced)
            continue;
        if (s.kept.isEmpty()) {
            QFile::remove(s.real);
        } else if (putBackFrom(s.kept, s.real)) {
            // Its second name stays until the marker has gone.
        } else {
            left += QStringLiteral(" The restored '%1' stands in place; the file it replaced is kept as '%2'.")
                        .arg(native(s.real), native(s.kept));
            s.kept.clear(); // it stays
            continue;
        }
        s.replaced = false;
        s.held->setReplaced(false);
    }
    return left;
}

const QString NothingReplaced = QStringLiteral(" Nothing was restored: the database in use is as it was.");

// Whether a new file can be made in the folder of `file`.
bool folderWritable(const QString &file)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(FolderOfPath(QFileInfo(file).absoluteFilePath())).constData(), W_OK,
                       AT_EACCESS)
           == 0;
}

// The backup and its log copied into a private temporary folder, where
// SQLite can read the log; the copy's path.
Result<QString> copyAside(const QString &backup, std::unique_ptr<QTemporaryDir> &aside, const std::atomic<bool> &stop)
{
    aside = std::make_unique<QTemporaryDir>();
    if (!aside->isValid())
        return Failure{QStringLiteral("its folder cannot be written, and no temporary folder could be made to read it "
                                      "from: %1")
                           .arg(aside->errorString())};
    const QString copy = aside->filePath(QFileInfo(backup).fileName());
    for (const char *beside : {"", "-wal"}) {
        const QString from = backup + QLatin1String(beside);
        if ((*beside && !QFileInfo::exists(from)))
            continue;
        const Result<bool> copied = copyFile(from, copy + QLatin1String(beside), [&stop](qint64, qint64) { return !stop; });
        if (!copied.ok())
            return Failure{QStringLiteral("its folder cannot be written, and it could not be copied to be read: ")
                           + copied.error()};
        if (!copied.value())
            return Failure{QString()}; // stopped
    }
    return copy;
}

// Why a backup could not be read, naming the file (and what lies beside
// it that SQLite reads with it).
QString unreadableBackup(const QString &source, const QString &why)
{
    QString beside;
    for (const char *companion : {"-wal", "-journal"})
        if (QFileInfo::exists(source + QLatin1String(companion)))
            beside = QStringLiteral(" with '%1' beside it").arg(native(source + QLatin1String(companion)));
    return QStringLiteral("The backup '%1'%2 cannot be restored: %3").arg(native(source), beside, why);
}

// A backup cut off while it put its pair in place may have left only the
// earlier image file, kept aside: the earlier pair is read then.
QList<RestoreFile> pairedSources(QList<RestoreFile> files)
{
    for (RestoreFile &f : files)
        if (f.which == SchemaDatabase::Image && !entryExists(f.source) && regularEntry(f.source + BackupKeptSuffix))
            f.source += BackupKeptSuffix;
    return files;
}

QStringList targetsOf(const QList<RestoreFile> &files)
{
    QStringList targets;
    for (const RestoreFile &f : files)
        targets << f.target;
    return targets;
}

// A backup that is a file in use under another name is refused before
// anything opens it: reading it would read the database being replaced.
Result<void> sourcesReadable(const QList<RestoreFile> &files, const QList<LiveFile> &live)
{
    for (const RestoreFile &f : files) {
        if (const QString refused = liveSourceRefusal(f.source, live); !refused.isEmpty())
            return Failure{refused};
        if (const Result<void> readable = IsReadableDatabaseFile(f.source); !readable.ok())
            return readable;
    }
    return {};
}

// Each backup is read through SQLite, so what its log beside it holds is
// part of the copy, under one read held to the end of the copy. The backup
// itself is left as it was: nothing is folded into it on close.
Result<void> openBackup(Staged &s, const QString &file)
{
    s.from.emplace(file, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!s.from->error().isEmpty())
        return Failure{s.from->error()};
    sqlite3_db_config(SqliteHandle(s.from->db()), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (const Result<QString> begun = s.from->run(QStringLiteral("BEGIN")); !begun.ok())
        return Failure{begun.error()};
    return CheckDatabaseTables(s.from->db(), s.file.which);
}

// A restore on its way: its files, each held from the first step until it
// is let go, and what it has done so far. Each step answers why nothing was
// replaced, or (those that may be stopped) false when `progress` stopped it.
class RestoreRun
{
public:
    RestoreRun(const QList<RestoreFile> &files, const QList<LiveFile> &live, const RestoreProgress &progress)
        : m_progress(progress), m_live(live)
    {
        for (const RestoreFile &f : files) {
            Staged &s = m_staged.emplace_back();
            s.file = f;
            s.real = realPath(f.target);
            m_reals << s.real;
        }
    }

    Result<void> holdTargets();
    Result<void> settleEarlierRestore();
    Result<void> clearBeside();
    Result<bool> openBackups();
    Result<bool> pairBackups();
    Result<bool> copyBackups();
    Result<bool> checkCopies();
    Result<bool> keepReplaced();
    Result<void> replace();
    void letReplacedGo();

private:
    // Told while a step that cannot be stopped reads or writes much.
    bool told(RestoreStep step) const
    {
        if (m_progress)
            static_cast<void>(m_progress(step, 0, 0));
        return true;
    }
    // Told while a step that can be stopped reads or writes much; false: stop.
    bool goOn(RestoreStep step) const { return !m_progress || m_progress(step, 0, 0); }
    void forgetKept();
    Result<void> readBack(Staged &s) const;
    QString undo();

    const RestoreProgress m_progress;
    const QList<LiveFile> m_live; // the database files in use, which no backup may be
    std::deque<Staged> m_staged; // never moved: each holds connections and a backup between them
    QStringList m_reals;
    CopyIdentity m_restoreId = 0;
    std::optional<Marker> m_marker;
};

// Each target held alone, in use by nobody else, and judged: one another
// restore replaced since the user chose, or one another program still
// prints from, is not replaced. Nothing of the files changes until every
// one is held.
Result<void> RestoreRun::holdTargets()
{
    for (Staged &s : m_staged) {
        s.held = std::make_unique<SoleUse>(s.real, false);
        if (const Result<void> free = s.held->result(); !free.ok())
            return free;
    }
    // A file another restore has put in place since the user chose to
    // restore (on this computer or another) is not replaced unseen: each
    // restore writes its own identity into the files it places.
    for (Staged &s : m_staged)
        if (s.file.seen && s.held->identity().value_or(0) != *s.file.seen)
            return Failure{QStringLiteral("Another restore (from this computer or another) replaced '%1' after it was "
                                          "checked here: this one did not replace it in turn. Look at the database "
                                          "as it is now, then restore again if you still want to.")
                               .arg(native(s.file.target))};
    // A program that closed the database while its print waits on the
    // spooler (as through its own backup) still holds that cheque's
    // reservation: the restore would take it out of the register while its
    // paper may still come out.
    for (Staged &s : m_staged)
        if (const QStringList hosts = s.file.which == SchemaDatabase::Main ? s.held->hostsPrintingFromIt() : QStringList();
            !hosts.isEmpty())
            return Failure{QStringLiteral("A cheque is being printed from the database '%1' on %2 %3, by a program that "
                                          "has not stopped (or stopped only seconds ago): restored now, the database "
                                          "would lose that print while its paper may still come out. Restore once that "
                                          "print has ended.")
                               .arg(native(s.file.target),
                                    hosts.size() == 1 ? QStringLiteral("the computer") : QStringLiteral("the computers"),
                                    hosts.join(QStringLiteral(", ")))};
    for (Staged &s : m_staged)
        if (const Result<void> alone = s.held->takeAlone(); !alone.ok())
            return alone;
    return {};
}

// What a restore killed part way left is settled first. A file put back by
// that is held anew: the one held was the discarded one.
Result<void> RestoreRun::settleEarlierRestore()
{
    QHash<QString, SoleUse *> holds;
    for (Staged &s : m_staged)
        holds.insert(s.real, s.held.get());
    // Not stopped part way: a Stop meanwhile is heeded at the copy's first step.
    const auto serve = [this] { told(RestoreStep::Settling); };
    if (const Result<void> settled = settleLeftovers(markerPath(m_reals.first()), m_reals, holds, serve); !settled.ok())
        return settled;
    for (Staged &s : m_staged) {
        if (!s.held->replaced())
            continue;
        s.held = std::make_unique<SoleUse>(s.real);
        if (const Result<void> free = s.held->result(); !free.ok())
            return free;
    }
    return {};
}

Result<void> RestoreRun::clearBeside()
{
    for (Staged &s : m_staged) {
        // Held alone, the file has no log left; whatever log or shared memory
        // still lies beside it (a program that crashed) belongs to the file
        // being replaced, and the next connection would roll it into the new one.
        for (const char *beside : {"-wal", "-shm"})
            QFile::remove(s.real + QLatin1String(beside));
        // Nothing named like a copy is opened that could drop the holds.
        if (const QStringList refused = ClearUnfinishedCopies(FolderOfPath(s.real), m_reals); !refused.isEmpty())
            return Failure{leftoversRefused(refused)};
    }
    return {};
}

// Each backup opened and its copy begun beside the file it replaces.
Result<bool> RestoreRun::openBackups()
{
    for (Staged &s : m_staged) {
        Result<void> readable = openBackup(s, s.file.source);
        // A backup in write-ahead mode on a folder nothing can be written to
        // (a read-only medium): SQLite reads its log only with shared memory
        // made beside it, so it is read from a copy of its own instead.
        if (!readable.ok() && !folderWritable(s.file.source)) {
            s.from.reset();
            // Copied off the window's thread: a large backup takes a while.
            Result<QString> aside = QString();
            if (!runServed([&](const std::atomic<bool> &stop) { aside = copyAside(s.file.source, s.aside, stop); },
                           [this] { return goOn(RestoreStep::Copying); }))
                return false;
            if (aside.ok())
                readable = openBackup(s, aside.value());
            else
                readable = Failure{aside.error()};
        }
        if (!readable.ok())
            return Failure{unreadableBackup(s.file.source, readable.error()) + NothingReplaced};
        s.copy.emplace(SqliteHandle(s.from->db()), s.file.source, s.real, false);
        // A step of no pages learns the size, so the progress has its whole from the start.
        if (!s.copy->step(0))
            return Failure{unreadableBackup(s.file.source, s.copy->error()) + NothingReplaced};
    }
    return true;
}

// Both files of a backup carry the identity of the backup that made them:
// two backups' files are no pair. A backup cut off while it placed its
// copies keeps the earlier image file beside the new one until its folder
// is settled: the earlier pair is read then.
Result<bool> RestoreRun::pairBackups()
{
    if (m_staged.size() != 2 || m_staged[0].file.which == m_staged[1].file.which)
        return true;
    Staged &main = m_staged[0].file.which == SchemaDatabase::Main ? m_staged[0] : m_staged[1];
    Staged &image = &main == &m_staged[0] ? m_staged[1] : m_staged[0];
    const Result<CopyIdentity> mainId = main.from->identity();
    const Result<CopyIdentity> imageId = image.from->identity();
    if (!mainId.ok() || !imageId.ok())
        return Failure{unreadableBackup(main.file.source, mainId.ok() ? imageId.error() : mainId.error())
                       + NothingReplaced};
    if (mainId.value() == imageId.value())
        return true;
    const QString earlier = image.file.source + BackupKeptSuffix;
    bool paired = false;
    if (!image.aside && regularEntry(earlier) && liveSourceRefusal(earlier, m_live).isEmpty()) {
        image.copy.reset();
        image.from.reset();
        if (openBackup(image, earlier).ok()) {
            const Result<CopyIdentity> earlierId = image.from->identity();
            paired = earlierId.ok() && earlierId.value() == mainId.value();
        }
        if (paired) {
            image.file.source = earlier;
            image.copy.emplace(SqliteHandle(image.from->db()), earlier, image.real, false);
            if (!image.copy->step(0))
                return Failure{unreadableBackup(earlier, image.copy->error()) + NothingReplaced};
        }
    }
    if (!paired)
        return Failure{QStringLiteral("'%1' and '%2' are not one backup: they were made by two different "
                                      "backups (%3 and %4), and restored together the database and its "
                                      "images would not belong together.")
                           .arg(native(main.file.source), native(image.file.source), identityText(mainId.value()),
                                identityText(imageId.value()))
                       + NothingReplaced};
    return true;
}

// Copies every backup whole beside its target, a step at a time off the
// window's thread; each copy then carries this restore's identity, which
// its marker names: a file of the pair is told replaced by what it holds,
// whatever marker a folder sync may later put beside it.
Result<bool> RestoreRun::copyBackups()
{
    qint64 total = 0, done = 0;
    for (const Staged &s : m_staged)
        total += s.copy->pageCount();
    constexpr int PagesPerStep = 2048;
    for (Staged &s : m_staged) {
        const qint64 before = done;
        while (!s.copy->done()) {
            // Counted from the pages the copy's own steps have handed over.
            const auto copying = [&] {
                done = before + s.copy->pagesCopied();
                return !m_progress || m_progress(RestoreStep::Copying, done, std::max(total, done));
            };
            const bool stepped = stepServed(*s.copy, PagesPerStep, copying);
            if (!s.copy->error().isEmpty())
                return Failure{unreadableBackup(s.file.source, s.copy->error()) + NothingReplaced};
            done = before + s.copy->pagesCopied();
            if (!stepped || !copying())
                return false;
        }
    }
    m_restoreId = newCopyIdentity();
    for (Staged &s : m_staged) {
        if (const Result<void> finished = s.copy->finish(m_restoreId); !finished.ok())
            return Failure{finished.error() + NothingReplaced};
        s.from.reset(); // the read of the backup ends
    }
    return true;
}

// Each copy checked whole before any is replaced, and put in the mode of
// the file it replaces, never waiting in the rollback journal for a
// program that would hold it unseen.
Result<bool> RestoreRun::checkCopies()
{
    for (Staged &s : m_staged) {
        const QString part = s.copy->partName();
        const Result<bool> whole = checkWhole(part, s.file.source, m_progress);
        if (!whole.ok())
            return Failure{whole.error() + NothingReplaced};
        if (!whole.value())
            return false;
        const QString mode = s.held->modeFound().isEmpty() ? modeForNewFile(s.real) : s.held->modeFound();
        if ((mode == QLatin1String("wal") || mode == QLatin1String("delete")) && !putInMode(part, mode))
            return Failure{QStringLiteral("The backup '%1' could not be prepared beside the database.")
                               .arg(native(s.file.source))
                           + NothingReplaced};
        QFile::setPermissions(part, QFileInfo::exists(s.real) ? QFile::permissions(s.real)
                                                              : QFile::permissions(s.file.source));
    }
    return true;
}

void RestoreRun::forgetKept()
{
    for (Staged &s : m_staged)
        if (!s.kept.isEmpty())
            QFile::remove(s.kept);
}

// Each file in use stays reachable under a second name until all
// replacements have proved readable: a hard link costs nothing, a copy is
// the fallback where the file system has no links. A copy is read or
// written whole, so off the window's thread, told and stopped as the check.
Result<bool> RestoreRun::keepReplaced()
{
    for (Staged &s : m_staged) {
        if (!QFileInfo::exists(s.real))
            continue;
        s.kept = keptCopyName(s.real);
        fileStep("restore: second name");
        if (makeLink(s.real, s.kept))
            continue;
        const Result<bool> copied = s.held->copyTo(s.kept, [this] { return goOn(RestoreStep::Checking); });
        if (!copied.ok())
            s.kept.clear();
        if (!copied.ok() || !copied.value())
            forgetKept();
        if (!copied.ok())
            return Failure{QStringLiteral("The file in use could not be kept as a copy before the restore: ")
                           + copied.error() + NothingReplaced};
        if (!copied.value())
            return false;
    }
    return true;
}

// Puts back what was replaced once a file could not be placed or read back.
// Put back whole, the marker goes, then the second names (which prove the
// files were put back until it has gone); otherwise both stay for the next
// settle. What now stands where, when it could not be put back.
QString RestoreRun::undo()
{
    const QString left = putBack(m_staged);
    if (left.isEmpty()) {
        m_marker->remove();
        forgetKept();
    }
    return left;
}

// Whether the name holds the file this restore placed and it opens, not one
// another program (a folder sync writing back) put there between the two.
// Read as it was read back: the file alone, nothing made beside it.
Result<void> RestoreRun::readBack(Staged &s) const
{
    if (const Result<void> opens = CheckDatabaseFile(s.real, s.file.which); !opens.ok())
        return opens;
    QUrl uri = QUrl::fromLocalFile(s.real);
    uri.setQuery(QStringLiteral("immutable=1"));
    OwnConnection placed(uri.toString(QUrl::FullyEncoded), QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    const Result<CopyIdentity> id = placed.error().isEmpty() ? placed.identity() : Failure{placed.error()};
    if (!id.ok() || id.value() != m_restoreId)
        return Failure{QStringLiteral("another program (such as a folder sync) put another file at '%1' while the "
                                      "restore put the files in place.")
                           .arg(native(s.real))};
    return {};
}

// The marker written, each copy put in place and read back; on any failure
// the files as they were are put back.
Result<void> RestoreRun::replace()
{
    told(RestoreStep::Replacing);
    QList<MarkedFile> marked;
    for (const Staged &s : m_staged)
        marked << MarkedFile{s.real, s.kept};
    fileStep("restore: marker");
    m_marker.emplace(markerPath(m_reals.first()));
    if (const Result<void> written = m_marker->write(m_restoreId, marked); !written.ok()) {
        forgetKept();
        return Failure{written.error() + NothingReplaced};
    }
    for (size_t i = 0; i < m_staged.size(); ++i) {
        Staged &s = m_staged[i];
        fileStep("restore: put in place");
        if (!renameFile(s.copy->partName(), s.real)) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            const QString left = undo();
            return Failure{QStringLiteral("'%1' could not be put in place: %2.").arg(native(s.real), why)
                           + (left.isEmpty() ? NothingReplaced : left)};
        }
        s.copy->placed();
        s.replaced = true;
        s.held->setReplaced(true);
        if (testHooks().replaced)
            testHooks().replaced(int(i) + 1);
    }
    for (Staged &s : m_staged)
        if (const Result<void> back = readBack(s); !back.ok()) {
            const QString left = undo();
            return Failure{QStringLiteral("The restored file could not be read back: ") + back.error()
                           + (left.isEmpty() ? QStringLiteral(" The previous files were put back.") + NothingReplaced
                                             : left)};
        }
    return {};
}

// The replaced files are let go, then their second names go off the
// window's thread (as the last name of a large file goes, its blocks are
// given back to the disk, which takes a while), then the marker.
void RestoreRun::letReplacedGo()
{
    QStringList keptNames;
    for (Staged &s : m_staged) {
        s.held.reset();
        if (!s.kept.isEmpty())
            keptNames << std::exchange(s.kept, QString());
    }
    fileStep("restore: second names go");
    runServed(
        [&keptNames](const std::atomic<bool> &) {
            for (const QString &name : keptNames)
                QFile::remove(name);
        },
        [this] { return told(RestoreStep::Replacing); });
    fileStep("restore: marker goes");
    m_marker->remove();
}
} // namespace

QString RestoreImageSource(const QString &mainSource)
{
    // Only the file name changes: a folder that happens to carry the name
    // keeps it, so the image comes from beside the chosen file.
    const int slash = int(mainSource.lastIndexOf(QLatin1Char('/')));
    QString name = mainSource.mid(slash + 1);
    name.replace(QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb"), Qt::CaseSensitive);
    return mainSource.left(slash + 1) + name;
}

Result<bool> RestoreDatabaseFiles(const QList<RestoreFile> &given, const RestoreProgress &progress)
{
    const QList<RestoreFile> files = pairedSources(given);
    const QList<LiveFile> live = LiveDatabaseFiles(targetsOf(files));
    if (const Result<void> readable = sourcesReadable(files, live); !readable.ok())
        return Failure{readable.error() + NothingReplaced};
    RestoreRun run(files, live, progress);
    // Each target held alone and checked before anything of the files
    // changes, then settled, cleared beside and read from its backup.
    Result<void> ready = run.holdTargets();
    if (ready.ok())
        ready = run.settleEarlierRestore();
    if (ready.ok())
        ready = run.clearBeside();
    if (!ready.ok())
        return Failure{ready.error() + NothingReplaced};
    for (const auto &step : {&RestoreRun::openBackups, &RestoreRun::pairBackups, &RestoreRun::copyBackups,
                             &RestoreRun::checkCopies, &RestoreRun::keepReplaced}) {
        const Result<bool> done = (run.*step)();
        if (!done.ok() || !done.value())
            return done;
    }
    // From here nothing stops it: the files are replaced together or not at
    // all. The window is told so at once, and while the replaced files go.
    if (const Result<void> replaced = run.replace(); !replaced.ok())
        return Failure{replaced.error()};
    run.letReplacedGo();
    return true;
}

Result<bool> RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which,
                                 const RestoreProgress &progress)
{
    return RestoreDatabaseFiles({RestoreFile{source, target, which}}, progress);
}

Result<void> UpgradeRestoredDatabase()
{
    const QList<SchemaProbe> probes = QList<SchemaProbe>{SchemaProbe::ChequeStatus, SchemaProbe::SecurityCheque,
                                                         SchemaProbe::AmountBlock, SchemaProbe::VoucherDetailTables,
                                                         SchemaProbe::CurrencyNames}
                                      + QuietSchemaProbes();
    for (const SchemaProbe probe : probes) {
        const UpgradeOutcome outcome = RunSchemaProbe(probe);
        if (outcome.result == UpgradeOutcome::Failed)
            return Failure{outcome.error};
    }
    return {};
}

RestoreCheck CheckRestoreSource(const QString &source)
{
    if (source.isEmpty())
        return RestoreCheck::NoSource;
    // Only the file's own name counts: a folder that happens to carry the
    // name would give no image database of its own to restore.
    const QString name = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.contains(QStringLiteral("Vellumo.mdb"), Qt::CaseSensitive))
        return RestoreCheck::NotMainFile;
    if (isLeftoverName(name))
        return RestoreCheck::Unfinished;
    // Either file of the backup, or one read with it, may be a file in use
    // under another name: told by the files themselves, never opened.
    const QList<LiveFile> live = LiveDatabaseFiles();
    if (SamePath(source, GetDatabasePath()) || !liveSourceRefusal(source, live).isEmpty()
        || !liveSourceRefusal(RestoreImageSource(source), live).isEmpty())
        return RestoreCheck::DatabaseInUse;
    return RestoreCheck::Ok;
}
