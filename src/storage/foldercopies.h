#pragma once
// The copies a backup or restore writes beside the files they will replace,
// each locked by its writer while it exists, and what killed ones leave
// (storage only).
#include "storage/backup.h"
#include "storage/fileidentity.h"
#include "storage/folderentries.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pairfiles {
// A copy on its way is a hidden file named for what makes it and for the
// program making it, ".vellumo-backup-<pid>@<host>-XXXXXX": never a name a
// restore takes for a backup (no "Vellumo.mdb" in it). Its writer holds a
// lock on it from the moment it exists until it is put in place or
// removed; a copy nobody holds a lock on was left behind, whichever
// computer made it, whatever the clocks say and whatever the names.
inline const QString BackupPart = QStringLiteral(".vellumo-backup-");
inline const QString RestorePart = QStringLiteral(".vellumo-restore-");
// The earlier image file of a backup folder while a backup puts its new
// pair in place (the image file first, then the main file).
inline const QString BackupKeptSuffix = QStringLiteral(".before-backup");

// The hooks the tests set (SetRestoreTestHooks).
RestoreTestHooks &testHooks();
// A step of placing files that a kill may cut short, told to tests.
void fileStep(const char *what);

bool isLeftoverName(const QString &name);

// The writer's lock: the first byte of the file, which SQLite never locks
// (its own locks lie a gigabyte in), an open-file-description lock so no
// other descriptor of the process drops it.
bool lockFirstByte(int fd);

// The copies this program is writing now: never cleared, never opened by
// the clearing (a descriptor of its own closed on one would drop the
// locks SQLite keeps on it). A copy may be made off the window's thread.
class OwnCopies
{
public:
    void insert(const QString &name)
    {
        const std::lock_guard guard(m_lock);
        m_names.insert(name);
    }
    void remove(const QString &name)
    {
        const std::lock_guard guard(m_lock);
        m_names.remove(name);
    }
    bool contains(const QString &name)
    {
        const std::lock_guard guard(m_lock);
        return m_names.contains(name);
    }

private:
    std::mutex m_lock;
    QSet<QString> m_names;
};

OwnCopies &ownCopies();

// Why nothing can be written into a backup's folder, naming it.
QString folderNotWritable(const QString &folder, const QString &why);

// A new copy beside its target, made and locked by this program; removed
// with this object unless it was put in place. Its descriptor is closed
// only when SQLite's connection to it has gone (the owner closes that first).
class PartFile
{
public:
    PartFile(const QString &folder, bool backup);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    QString errorString() const { return m_error; }
    QString fileName() const { return m_name; }
    // Renamed into place: the name is no longer the copy's. Nothing of
    // SQLite's has the file open by then, so the descriptor goes at once.
    void placed();

private:
    int m_fd = -1;
    QString m_name;
    QString m_error;
};

// Removes the copies in the folder that a backup or restore killed part way
// left, and what SQLite kept beside them; a copy its writer still holds
// stays. `held`: database files held through connections of the caller's
// own. What carries a copy's name and is no copy stays, named in the answer.
QStringList ClearUnfinishedCopies(const QString &folder, const QStringList &held = {});

// Why a copy's leftovers stop a backup or restore: each named, with what to do.
QString leftoversRefused(const QStringList &refused);

// Whether another backup is writing its copies into the folder now (it
// holds a lock on each): this program's own copies are not counted.
bool otherBackupAtWork(const QString &folder);

bool HasUnfinishedCopies(const QString &folder);

// CopyFileSafely with the bytes copied shown as they go; false when
// `progress` stopped it (the target is left as it was).
Result<bool> copyFile(const QString &source, const QString &target, const BackupProgress &progress);

// The database of the connection `from` copied through SQLite's online
// backup into a new file made beside `target`, put in place by a rename:
// the file is read only through SQLite, so no lock of this process is
// dropped. The new file goes with this object unless it was put in place.
class PagesCopy
{
public:
    PagesCopy(sqlite3 *from, const QString &source, const QString &target, bool backup = true)
        : m_source(source), m_target(target),
          // Made first, owner-only; SQLite keeps the permissions of a file it finds.
          m_part(FolderOfPath(QFileInfo(target).absoluteFilePath()), backup)
    {
        if (!m_part.isOpen()) {
            // No new file can be made beside the target: the folder is the cause.
            m_error = folderNotWritable(QFileInfo(target).absolutePath(), m_part.errorString());
            return;
        }
        m_to.emplace(m_part.fileName(), QString());
        if (!m_to->error().isEmpty()) {
            m_error = cannotWrite(m_to->error());
            return;
        }
        sqlite3 *into = SqliteHandle(m_to->db());
        m_backup = sqlite3_backup_init(into, "main", from, "main");
        if (!m_backup)
            m_error = cannotWrite(QString::fromUtf8(sqlite3_errmsg(into)));
    }
    ~PagesCopy()
    {
        if (m_backup)
            sqlite3_backup_finish(m_backup);
    }
    PagesCopy(const PagesCopy &) = delete;
    PagesCopy &operator=(const PagesCopy &) = delete;

    // Why the copy cannot go on; empty while it can.
    QString error() const { return m_error; }
    bool done() const { return m_done; }
    // Pages of the source, and of them copied, as the last step left them
    // (known after the first step). Kept by the step itself: the copy may
    // be stepped on another thread, and SQLite's own counts may be read
    // only by the thread that steps it.
    qint64 pageCount() const { return m_pages; }
    qint64 pagesCopied() const { return m_copied; }

    // Copies up to `pages` more pages (-1: all that are left). Writers in
    // other programs go on meanwhile; only a checkpoint or recovery there
    // can keep the read waiting a moment.
    bool step(int pages)
    {
        if (!m_error.isEmpty() || m_done)
            return m_error.isEmpty();
        const QDeadlineTimer patience(10000);
        int code = SQLITE_OK;
        do {
            code = sqlite3_backup_step(m_backup, pages);
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                QThread::msleep(20);
        } while ((code == SQLITE_BUSY || code == SQLITE_LOCKED) && !patience.hasExpired());
        if (pages != 0 && testHooks().copyStepped)
            testHooks().copyStepped();
        m_pages = sqlite3_backup_pagecount(m_backup);
        m_copied = m_pages - sqlite3_backup_remaining(m_backup);
        if (code == SQLITE_DONE)
            m_done = true;
        else if (code != SQLITE_OK)
            m_error = QStringLiteral("\"%1\" could not be copied to \"%2\": %3")
                          .arg(m_source, m_target, QString::fromUtf8(sqlite3_errstr(code)));
        return m_error.isEmpty();
    }

    // The whole copy, standing alone (in the rollback journal), carrying
    // `identity` (when not 0), its connection closed; it stays beside the
    // target under its own name.
    Result<void> finish(CopyIdentity identity = 0)
    {
        if (m_error.isEmpty() && !m_done)
            m_error = QStringLiteral("\"%1\" was not copied whole.").arg(m_source);
        if (!m_error.isEmpty())
            return Failure{m_error};
        if (!m_to)
            return {};
        sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        // The copy took the source's write-ahead mode with its pages: it is
        // put in the rollback journal, so it stands alone and opens for
        // reading anywhere (a read-only medium has no room for a log).
        Result<QString> mode = m_to->run(QStringLiteral("PRAGMA journal_mode"));
        const Result<QString> alone = mode.ok() ? m_to->run(QStringLiteral("PRAGMA journal_mode = DELETE")) : mode;
        if (const Result<void> marked = identity && alone.ok() ? m_to->setIdentity(identity) : Result<void>();
            !marked.ok()) {
            m_to.reset();
            return Failure{m_error = cannotWrite(marked.error())};
        }
        m_to.reset();
        if (!alone.ok())
            return Failure{m_error = cannotWrite(alone.error())};
        return {};
    }
    QString partName() const { return m_part.fileName(); }
    // The copy's descriptor, kept open by this program until it is put in place.
    int partDescriptor() const { return m_part.descriptor(); }
    // Renamed into place by the caller: the new file is no longer this copy's.
    void placed() { m_part.placed(); }

    // The whole copy, standing alone, put in place of the target.
    Result<void> putInPlace()
    {
        if (const Result<void> finished = finish(); !finished.ok())
            return finished;
        return rename();
    }
    // The finished copy put in place of the target.
    Result<void> rename()
    {
        // The databases are private to their owner; their copies stay so.
        const QString partName = m_part.fileName();
        QFile::setPermissions(partName, QFile::permissions(m_source));
        if (::rename(QFile::encodeName(partName).constData(), QFile::encodeName(m_target).constData()) != 0)
            return Failure{m_error = cannotWrite(QString::fromLocal8Bit(std::strerror(errno)))};
        m_part.placed();
        return {};
    }

private:
    QString cannotWrite(const QString &why) const
    {
        return QStringLiteral("\"%1\" cannot be written: %2").arg(m_target, why);
    }

    QString m_source, m_target;
    PartFile m_part; // before the connection, so it is let go after it
    std::optional<OwnConnection> m_to;
    sqlite3_backup *m_backup = nullptr;
    QString m_error;
    bool m_done = false;
    std::atomic<qint64> m_pages = 0, m_copied = 0;
};

// The database of the connection `from`, which holds it alone, copied
// whole onto `target` in steps, ending early when `stop` is set.
Result<void> CopyPages(sqlite3 *from, const QString &source, const QString &target, const std::atomic<bool> &stop);

// Copies up to `pages` more pages of `copy` off the calling thread (the
// last step writes the whole file to the disk), `tick` told meanwhile as
// in runServed; false when a tick stopped it. A failed step is the copy's error.
bool stepServed(PagesCopy &copy, int pages, const std::function<bool()> &tick);
} // namespace pairfiles
