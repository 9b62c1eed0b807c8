#include "storage/backup.h"
#include "storage/database.h"
#include "storage/fileidentity.h"
#include "storage/foldercopies.h"
#include "storage/folderentries.h"
#include "storage/folderfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using namespace pairfiles;

bool SamePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

Result<void> CopyFileSafely(const QString &source, const QString &target)
{
    const Result<bool> copied = copyFile(source, target, {});
    if (!copied.ok())
        return Failure{copied.error()};
    return {};
}

namespace {
// Whether a journal or log with content lies beside `file` (what SQLite
// would play onto whatever file has that name when it is next opened).
bool companionsLeft(const QString &file)
{
    for (const char *beside : {"-journal", "-wal"}) {
        struct stat info {};
        if (::lstat(QFile::encodeName(file + QLatin1String(beside)).constData(), &info) == 0
            && (!S_ISREG(info.st_mode) || info.st_size > 0))
            return true;
    }
    return false;
}

// A journal or log left beside an earlier backup belongs to that file: it is
// settled there through SQLite (a hot journal rolled back, a log folded in)
// before the new copy takes the name, or SQLite would play it onto the new
// copy. Beside no file it belongs to nothing and goes.
Result<void> settleEarlierCopy(const QString &target)
{
    if (!companionsLeft(target))
        return {};
    if (!entryExists(target)) {
        for (const char *beside : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(beside));
        return {};
    }
    QString why;
    {
        // Never waited for: a journal is left for settling only by a writer
        // that has stopped, and one at work is named instead.
        OwnConnection earlier(target, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        Result<QString> settled = earlier.error().isEmpty() ? earlier.run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))
                                                            : Result<QString>(Failure{earlier.error()});
        if (settled.ok())
            settled = earlier.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (!settled.ok())
            why = settled.error();
    }
    if (why.isEmpty() && companionsLeft(target))
        why = QStringLiteral("another program is writing to it.");
    if (why.isEmpty())
        return {};
    return Failure{QStringLiteral("The earlier backup \"%1\" in the folder has a journal or log beside it that a program "
                                  "writing to it left, and it cannot be settled: %2 Close the program using that backup, "
                                  "or move the earlier backup's files away, then try again.")
                       .arg(QDir::toNativeSeparators(target), why)};
}

// Why a backup is not made while a restore of the database may be half way.
QString restoreAtWorkMessage()
{
    return QStringLiteral("A restore of the database is under way (from this computer or another), or one that did "
                          "not end has not been settled yet: no backup was made, so that the folder never holds a "
                          "main file and an image file of two different states. Try again once the restore has ended.");
}

// A backup cut off while it put its pair in place left the earlier image
// file beside the new one: the folder's pair is made one again (the new
// pair when both its files are in place, else the earlier one) before
// anything else is placed there. Read as files of the program's own.
Result<void> settleBackupFolder(const QString &dir)
{
    const QString main = dir + QStringLiteral("Vellumo.mdb");
    const QString image = dir + QStringLiteral("imData.mdb");
    const QString earlier = image + BackupKeptSuffix;
    if (!entryExists(earlier))
        return {};
    const std::vector<LiveFile> database = DatabaseFileIds();
    const auto kept = seeOwnFile(earlier, false, database);
    const auto mainSeen = seeOwnFile(main, false, database);
    const auto imageSeen = seeOwnFile(image, false, database);
    if (kept && mainSeen && imageSeen && mainSeen->identity == imageSeen->identity) {
        fileStep("backup settle: earlier image goes");
        ::unlink(QFile::encodeName(earlier).constData());
        return {};
    }
    if (kept && mainSeen && kept->identity == mainSeen->identity && (imageSeen || !entryExists(image))) {
        fileStep("backup settle: earlier image back");
        if (renameFile(earlier, image))
            return {};
    }
    return Failure{QStringLiteral("The folder holds '%1', '%2' and '%3', which a backup cut off while it put its copies "
                                  "in place left, and they cannot be made one pair again: nothing was backed up or "
                                  "changed there. Move those files away (or keep the pair you want under the names "
                                  "'Vellumo.mdb' and 'imData.mdb'), then try again.")
                       .arg(native(main), native(image), native(earlier))};
}

// One database file of a backup: read from `source` through a connection of
// the backup's own, copied beside `target`.
struct BackupFile
{
    QString source, target;
    std::optional<EntryId> seen; // the file the source's name led to when its read began
    std::optional<OwnConnection> from;
    std::optional<PagesCopy> copy;
};
// The main file, then the image file.
using BackupPair = std::array<BackupFile, 2>;

// What stops a backup into the folder before anything is read; what a
// backup killed part way left there goes first.
Result<void> folderTakesBackup(const QString &folder, const QString &dir)
{
    // A folder nothing can be written to is said first, as the cause of all else.
    if (::faccessat(AT_FDCWD, QFile::encodeName(dir).constData(), W_OK, AT_EACCESS) != 0)
        return Failure{folderNotWritable(dir, QString::fromLocal8Bit(std::strerror(errno)))};
    // The databases' own folder under any path (another mount path of it too).
    if (CheckBackupFolder(folder) == BackupCheck::DatabaseFolder)
        return Failure{QStringLiteral("The folder \"%1\" is the database's own folder: a backup is never made over the "
                                      "database itself.")
                           .arg(QDir::toNativeSeparators(folder))};
    if (const QStringList refused = ClearUnfinishedCopies(dir); !refused.isEmpty())
        return Failure{leftoversRefused(refused)};
    if (RestoreUnderWay())
        return Failure{restoreAtWorkMessage()};
    return {};
}

// Begins the copy of one file under a read held from here to the end: the
// copy, taken in steps, is the database as it stood when this read began,
// whatever other programs commit meanwhile; a restore cannot take the file
// while it is held.
Result<void> beginRead(BackupFile &f)
{
    if (!QFileInfo(f.source).isFile())
        return Failure{QStringLiteral("The file \"%1\" does not exist.").arg(f.source)};
    f.seen = entryId(f.source);
    if (SamePath(f.source, f.target) || (f.seen && f.seen == entryId(f.target)))
        return Failure{QStringLiteral("\"%1\" and \"%2\" are the same file.").arg(f.source, f.target)};
    if (const Result<void> readable = IsReadableDatabaseFile(f.source); !readable.ok())
        return readable;
    if (const Result<void> settled = settleEarlierCopy(f.target); !settled.ok())
        return settled;
    f.from.emplace(f.source, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!f.from->error().isEmpty())
        return Failure{f.from->error()};
    Result<QString> held = f.from->run(QStringLiteral("BEGIN"));
    if (held.ok())
        held = f.from->run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    if (!held.ok() && RestoreUnderWay())
        return Failure{restoreAtWorkMessage()};
    if (!held.ok())
        return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(f.source, held.error())};
    f.copy.emplace(SqliteHandle(f.from->db()), f.source, f.target);
    // A step of no pages learns the size, so the progress has its whole from the start.
    if (!f.copy->step(0))
        return Failure{f.copy->error()};
    return {};
}

// Whether the files read are still those at their names, and no restore
// is under way: then the pair read is one state of the database.
bool sameFilesRead(const BackupPair &files)
{
    if (RestoreUnderWay())
        return false;
    for (const BackupFile &f : files)
        if (!f.seen || entryId(f.source) != f.seen)
            return false;
    return true;
}

// Copies both files whole, a step at a time off the window's thread, so the
// window can show how far it came and stop it; false when it was stopped.
Result<bool> copyPair(BackupPair &files, const BackupProgress &progress)
{
    constexpr int PagesPerStep = 2048;
    const auto goOn = [&] {
        qint64 done = 0, total = 0;
        for (const BackupFile &f : files) {
            done += f.copy->pagesCopied();
            total += f.copy->pageCount();
        }
        return !progress || progress(done, total);
    };
    for (BackupFile &f : files) {
        while (!f.copy->done()) {
            const bool stepped = stepServed(*f.copy, PagesPerStep, goOn);
            if (!f.copy->error().isEmpty())
                return Failure{f.copy->error()};
            if (!stepped || !goOn())
                return false; // both new files go; an earlier backup in the folder stays
        }
    }
    return true;
}

// Why the backup is not whole when a placed file is no longer this
// backup's: another program (a folder sync writing back) put another file
// at its name. `earlierKept`: where the earlier image file still lies.
std::optional<QString> notThisBackups(const QStringList &targets, CopyIdentity backupId, const QString &folder,
                                      const QString &earlierKept)
{
    for (const QString &target : targets) {
        const std::optional<OwnFileSeen> seen = seeOwnFile(target, false, DatabaseFileIds());
        if (seen && seen->identity == backupId)
            continue;
        return QStringLiteral("The backup into \"%1\" was not made whole: while it put its copies in place, another "
                              "program (such as a folder sync) put another file at \"%2\".%3 Restore takes a pair only "
                              "when both files belong to one backup. Try again once that program has ended.")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(target),
                 earlierKept.isEmpty() ? QString()
                                       : QStringLiteral(" The earlier image file stays beside it as \"%1\".")
                                             .arg(QDir::toNativeSeparators(earlierKept)));
    }
    return std::nullopt;
}

// Puts the pair in place: the image file first, the earlier one kept aside
// meanwhile, then the main file, so that cut off in between the folder's
// main file still goes with the kept image file. Each placed file must
// still be this backup's once both are placed, and again after the last
// step (the earlier image file's going), or the backup is not whole.
Result<void> placePair(BackupPair &files, CopyIdentity backupId, const QString &folder)
{
    BackupFile &main = files[0], &image = files[1];
    const QString earlier = image.target + BackupKeptSuffix;
    const bool hadImage = entryExists(image.target);
    if (hadImage) {
        fileStep("backup: earlier image kept");
        if (!renameFile(image.target, earlier))
            return Failure{QStringLiteral("\"%1\" cannot be written: %2")
                               .arg(image.target, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    // The earlier pair again, should the new one not be placed whole.
    const auto earlierBack = [&] {
        if (hadImage)
            renameFile(earlier, image.target);
    };
    fileStep("backup: image in place");
    if (const Result<void> placed = image.copy->rename(); !placed.ok()) {
        earlierBack();
        return placed;
    }
    const QString kept = hadImage ? earlier : QString();
    fileStep("backup: main in place");
    if (const auto over = notThisBackups({image.target}, backupId, folder, kept))
        return Failure{*over};
    if (const Result<void> placed = main.copy->rename(); !placed.ok()) {
        earlierBack();
        return placed;
    }
    const QStringList both{image.target, main.target};
    if (const auto over = notThisBackups(both, backupId, folder, kept))
        return Failure{*over};
    if (!hadImage)
        return {};
    fileStep("backup: earlier image goes");
    ::unlink(QFile::encodeName(earlier).constData());
    // A file written back while the earlier one went leaves no less a mixed pair.
    if (const auto over = notThisBackups(both, backupId, folder, QString()))
        return Failure{*over};
    return {};
}
} // namespace

BackupCheck CheckBackupFolder(const QString &folder)
{
    if (folder.isEmpty())
        return BackupCheck::NoFolder;
    const QString own = FolderOfPath(GetDatabasePath());
    const auto chosen = entryId(folder);
    if (SamePath(folder, own) || (chosen && chosen == entryId(own)))
        return BackupCheck::DatabaseFolder;
    return BackupCheck::Ok;
}

Result<bool> BackupDatabases(const QString &folder, const BackupProgress &progress)
{
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (const Result<void> usable = folderTakesBackup(folder, dir); !usable.ok())
        return Failure{usable.error()};
    BackupPair files{BackupFile{GetDatabasePath(), dir + QStringLiteral("Vellumo.mdb"), {}, {}, {}},
                     BackupFile{ImageDatabasePath(), dir + QStringLiteral("imData.mdb"), {}, {}, {}}};
    for (BackupFile &f : files)
        if (const Result<void> begun = beginRead(f); !begun.ok())
            return Failure{begun.error()};
    // Both reads held: the files read are those at their names, of one
    // state, or a restore placed one of them meanwhile.
    if (!sameFilesRead(files))
        return Failure{restoreAtWorkMessage()};
    // Two backups into one folder at once would each put its pair in place,
    // the one begun first (the older) perhaps last. Looked for once this
    // one's copies are made and held, so of two begun together neither
    // misses the other.
    if (otherBackupAtWork(dir))
        return Failure{QStringLiteral("Another backup into the folder \"%1\" is under way (from this computer or "
                                      "another): this one was not made, so that an older copy never replaces a "
                                      "newer one. Try again once that backup has ended.")
                           .arg(QDir::toNativeSeparators(folder))};
    if (const Result<bool> copied = copyPair(files, progress); !copied.ok() || !copied.value())
        return copied;
    // Both copied whole, and marked as one pair, before either is put in place.
    const CopyIdentity backupId = newCopyIdentity();
    for (BackupFile &f : files)
        if (const Result<void> finished = f.copy->finish(backupId); !finished.ok())
            return Failure{finished.error()};
    if (!sameFilesRead(files))
        return Failure{restoreAtWorkMessage()};
    for (BackupFile &f : files)
        f.from.reset(); // the reads end
    if (const Result<void> settled = settleBackupFolder(dir); !settled.ok())
        return Failure{settled.error()};
    if (const Result<void> placed = placePair(files, backupId, folder); !placed.ok())
        return Failure{placed.error()};
    return true;
}
