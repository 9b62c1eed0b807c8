#include "storage/database.h"
#include "storage/liveholds.h"
#include "storage/dataaccess.h"
#include "storage/backup.h"
#include "storage/printowners.h"
#include "storage/leftlogs.h"

#include "base/livefiles.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/state.h"
#include "storage/schema.h"
#include "storage/storedamount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/vfs.h>
#include <sys/statvfs.h>

#include <optional>

namespace {

const QString kMovedMessage = QStringLiteral("The database file '%1' was moved, deleted or replaced while the program "
                                             "was running: nothing more can be saved in it. Close the program and "
                                             "start it again.");

// The file each open connection was opened on, by connection name, so a
// write can tell that the path now leads to another file. SQLite tells it
// by itself only with the rollback journal; with write-ahead logging the
// change would go into a log that the new file would take for its own.
struct OpenedFile
{
    dev_t device = 0;
    ino_t inode = 0;
};
// What the program knows of each connection it opened, by connection name:
// the file (see above) and which opening this is, so statements prepared on
// an earlier opening of the same name are never run on this one.
struct OpenedConnection
{
    std::optional<OpenedFile> file;
    quint64 opening = 0;
    QString path;
};
QHash<QString, OpenedConnection> g_opened;
quint64 g_openings = 0;


std::optional<OpenedFile> fileAt(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return OpenedFile{info.st_dev, info.st_ino};
}


// The databases' names are fixed; the file name part of the path is 11
// characters long ("Vellumo.mdb"), and shorter items are not paths at all.
constexpr int kDatabaseFileNameLength = 11;

// SQLite checkpoints the write-ahead log at every commit once the log holds
// 1,000 pages. While another program keeps reading, the log cannot start
// again from its beginning, so that rule would copy and sync the file at
// every save from then on. A checkpoint is tried again only after another
// 1,000 pages; once the log starts over, the usual pace comes back.
struct CheckpointPace
{
    int due = 1000;
    int last = 0;
};
QHash<sqlite3 *, CheckpointPace> g_checkpointPace;

int checkpointWhenDue(void *, sqlite3 *db, const char *schema, int pages)
{
    constexpr int Step = 1000;
    CheckpointPace &pace = g_checkpointPace[db];
    if (pages < pace.last)
        pace.due = Step;
    pace.last = pages;
    // Never a log a copy or sync tool wrote under the connection.
    if (pages >= pace.due && !IndexWentBackUnder(db) && !LogWrittenBackUnder(db)) {
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        pace.due = pages + Step;
    }
    return SQLITE_OK;
}

void paceCheckpoints(const QSqlDatabase &db)
{
    sqlite3 *connection = SqliteHandle(db);
    if (!connection)
        return;
    g_checkpointPace.insert(connection, CheckpointPace{});
    sqlite3_wal_hook(connection, checkpointWhenDue, nullptr);
}

// Before a connection closes: what was kept for it goes with it. A log a
// copy or sync tool wrote under it is not folded into the file at its close
// (it would put other pages over it): it stays with its index, which the
// next start judges and names. True then.
bool forgetConnection(const QSqlDatabase &db)
{
    ForgetKeptStatements(db.connectionName());
    g_opened.remove(db.connectionName());
    sqlite3 *connection = db.isOpen() ? SqliteHandle(db) : nullptr;
    if (!connection)
        return false;
    g_checkpointPace.remove(connection);
    const bool wentBack = IndexWentBackUnder(connection);
    NoteSeenIndexes();
    if (!wentBack && !LogWrittenBackUnder(connection))
        return false;
    sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return true;
}

QString shown(const QString &path);
QString fileOf(const QSqlDatabase &db);

// The copy identity a backup or restore wrote into the file's header
// (user version, high half; application id, low half; storage/backup.h);
// 0 when none was written or it cannot be read.
quint64 pairIdentity(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version), "
                               "(SELECT application_id FROM pragma_application_id)"))
        || !q.next())
        return 0;
    return (quint64(quint32(q.value(0).toLongLong())) << 32) | quint64(quint32(q.value(1).toLongLong()));
}

// The main file and the image file are used together only when they are
// one pair: a backup or restore writes one identity into both, so two that
// carry different identities come from two of them (a sync or a copy put
// one file back beside the other's successor). Files without an identity
// (never backed up or restored) are not judged.
Result<void> checkPair(const QSqlDatabase &db, const QString &path, SchemaDatabase which)
{
    const QSqlDatabase other = which == SchemaDatabase::Main ? ImageConnection() : MainConnection();
    if (!other.isOpen())
        return {};
    const quint64 mine = pairIdentity(db);
    const quint64 theirs = pairIdentity(other);
    if (mine == 0 || theirs == 0 || mine == theirs)
        return {};
    const auto shownId = [](quint64 id) { return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0')); };
    const QString main = which == SchemaDatabase::Main ? path : fileOf(other);
    const QString image = which == SchemaDatabase::Main ? fileOf(other) : path;
    return Failure{QStringLiteral("'%1' and '%2' are not one pair: they were put in place by two different backups or "
                                  "restores (%3 and %4), so the database and its images would not belong together "
                                  "(a copy or folder sync tool may have written one of them back). '%5' was not "
                                  "opened. Put back the file that belongs with the other, or restore both from one "
                                  "backup.")
                       .arg(shown(main), shown(image),
                            shownId(which == SchemaDatabase::Main ? mine : theirs),
                            shownId(which == SchemaDatabase::Main ? theirs : mine), shown(path))};
}

Result<void> openSqlite(QSqlDatabase &db, const QString &path, bool readOnly, SchemaDatabase which)
{
    // A pair a restore was replacing is settled first, and never opened
    // while the restore is at work: the two files may not belong together.
    if (const Result<void> settled = SettleInterruptedRestore(); !settled.ok())
        return settled;
    if (const Result<void> readable = IsReadableDatabaseFile(path); !readable.ok())
        return readable;
    // A log or journal the database did not leave is never read as its own.
    JudgeJournalsOf(path);
    LeftLogs logs;
    Result<void> checked;
    for (int judged = 1;; ++judged) {
        logs = SetAsideLogsNotLeftBySqlite(path);
        if (!logs.refused.isEmpty())
            return Failure{logs.refused};
        OpenStep("logs judged");
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return Failure{DescribeDatabaseError(db.lastError(), db)};
        OpenStep("connection opened");
        // SQLite reads nothing at open: a damaged file or one of the wrong
        // kind would otherwise pass here and fail later in ways that hide
        // the cause.
        checked = CheckDatabaseTables(db, which);
        // Found with no connection on it and nothing left for SQLite, the
        // file had no log to read; one its first read found anyway came
        // after the judging (a sync writing it back between): the
        // connection closes without folding it in and it is judged again.
        // So does one that read another log than the one a program noted
        // it left, which was judged the database's own. A program that
        // began meanwhile keeps the file open, and its log is left to it
        // then.
        sqlite3 *connection = SqliteHandle(db);
        const bool readAsJudged = logs.leftToSqlite.isEmpty() ? !IndexNamesFrames(connection)
                                                              : LeftLogReadAsJudged(connection, logs);
        if (judged == 3 || logs.othersLive || readAsJudged)
            break;
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        CloseAsUnjudged(connection);
        forgetConnection(db);
        db.close();
    }
    if (checked.ok())
        checked = CheckRecoveredDatabase(db, path, logs);
    if (checked.ok())
        checked = checkPair(db, path, which);
    if (!checked.ok()) {
        db.close();
        return checked;
    }
    // Read once, the file is held against a restore starting now; one that
    // began in the moment before has marked the pair by then. A marker is
    // judged, not taken for a restore at work: one this program cannot
    // judge, or one left while it has the file open, is named as such.
    if (RestoreUnderWay()) {
        db.close();
        const Result<void> settled = SettleInterruptedRestore();
        return Failure{settled.ok() ? RestoreUnderWayMessage() : settled.error()};
    }
    g_opened.insert(db.connectionName(), OpenedConnection{fileAt(path), ++g_openings, path});
    static const bool liveFilesKnown = (SetLiveFileSource([] { return LiveDatabaseFiles(); }), true);
    Q_UNUSED(liveFilesKnown);
    if (!readOnly) {
        // Write-ahead logging only where the log can be written beside the
        // file: a file that cannot be changed keeps its journal, so that it
        // still opens for reading.
        const QFileInfo info(path);
        const bool writable = info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
        ApplyJournalMode(db, writable ? JournalModeForPath(path) : JournalMode::Rollback);
        paceCheckpoints(db);
        ForgetStatistics(db);
    }
    AddStoredAmountSums(SqliteHandle(db));
    AddRegisterRowDigest(SqliteHandle(db));
    return checked;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What an office most often finds behind a path that leads nowhere.
QString askIfConnected()
{
    return QStringLiteral(" (is the drive or network share it is on connected?)");
}

QString unreachableLink(const QFileInfo &link)
{
    return QStringLiteral("it is a link to '%1', which cannot be reached%2").arg(shown(link.symLinkTarget()), askIfConnected());
}

// The file a connection is on, also when it was named by a URI.
QString fileOf(const QSqlDatabase &db)
{
    const QString name = db.databaseName();
    return name.startsWith(QLatin1String("file:")) ? QUrl(name).toLocalFile() : name;
}

// The system's words for the last failed call.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

sqlite3 *SqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QStringList ReadDatFileItems(const QString &fileName, bool *readError)
{
    QStringList items;
    if (readError)
        *readError = false;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (readError)
            *readError = true;
        return items;
    }
    const QString text = QString::fromUtf8(f.readAll());
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isLineEnd = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (i < n) {
        // Blanks before an item are skipped.
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n && text[i] != QLatin1Char('"'))
                item += text[i++];
            if (i < n)
                ++i; // closing quote
            // Anything up to the separator after a quoted item is dropped.
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                ++i;
        } else {
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                item += text[i++];
            item = item.trimmed();
        }
        items << item;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
        } else {
            // One line end (CR LF counts as one) ends the item; empty lines give no items.
            while (i < n && isLineEnd(text[i]))
                ++i;
        }
    }
    return items;
}

QString FolderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString GetDatabasePath()
{
    const QString datFile = ProgramFolder() + QStringLiteral("/database.dat");
    if (!QFileInfo::exists(datFile)) {
        DataFolder = ProgramFolder();
        return ProgramFolder() + QStringLiteral("/Vellumo.mdb");
    }
    bool readError = false;
    const QStringList items = ReadDatFileItems(datFile, &readError);
    QString result;
    for (const QString &item : items) {
        result = item;
        // An item too short to end in the database's file name is no path:
        // reading stops there and the folders keep what they held.
        if (item.size() < kDatabaseFileNameLength)
            break;
        // A relative path means the same wherever the program is started from.
        if (QDir::isRelativePath(item))
            result = QDir::cleanPath(ProgramFolder() + QLatin1Char('/') + item);
        DataFolderFromFile = FolderOfPath(result);
        DataFolder = DataFolderFromFile;
    }
    return result;
}

QString ImageDatabasePath()
{
    const QString path = GetDatabasePath();
    if (!QFileInfo::exists(ProgramFolder() + QStringLiteral("/database.dat")))
        return ProgramFolder() + QStringLiteral("/imData.mdb");
    return FolderOfPath(path) + QStringLiteral("imData.mdb");
}

QSqlDatabase MainConnection()
{
    if (!QSqlDatabase::contains(QLatin1String(MainConnectionName)))
        return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(MainConnectionName));
    return QSqlDatabase::database(QLatin1String(MainConnectionName), false);
}

QSqlDatabase ImageConnection()
{
    if (!QSqlDatabase::contains(QLatin1String(ImageConnectionName)))
        return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ImageConnectionName));
    return QSqlDatabase::database(QLatin1String(ImageConnectionName), false);
}

Result<void> IsReadableDatabaseFile(const QString &path)
{
    auto fail = [](const QString &why) { return Failure{why}; };
    if (path.isEmpty())
        return fail(QStringLiteral("No database file is named."));
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return fail(QStringLiteral("Could not find file '%1': %2.").arg(shown(path), unreachableLink(info)));
    if (!info.exists()) {
        if (!QFileInfo(info.absolutePath()).isDir())
            return fail(QStringLiteral("Could not find file '%1': the folder '%2' does not exist%3.")
                            .arg(shown(path), shown(info.absolutePath()), askIfConnected()));
        return fail(QStringLiteral("Could not find file '%1'.").arg(shown(path)));
    }
    if (!info.isFile())
        return fail(QStringLiteral("'%1' is a folder, not a database file.").arg(shown(path)));
    // Judged from the file's entry alone. A descriptor of our own, opened
    // and closed on a file that a connection of this process holds, would
    // drop every lock SQLite keeps on it, and with them the other programs'
    // view of what this one writes. Whether the bytes are a database SQLite
    // says itself at the first read through the connection.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) != 0)
        return fail(QStringLiteral("The file '%1' cannot be read: %2.").arg(shown(path), systemError()));
    // An empty file is what SQLite itself would take as a new database; here
    // it is not a database the program made.
    if (info.size() == 0)
        return fail(QStringLiteral("The file '%1' is not a database (unrecognized database format).").arg(shown(path)));
    return {};
}

Result<void> CheckDatabaseTables(const QSqlDatabase &db, SchemaDatabase which)
{
    auto fail = [](const QString &why) { return Failure{why}; };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Reading the table list makes SQLite read and parse the whole schema.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return fail(DescribeDatabaseError(q.lastError(), db));
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString().toLower());
    if (q.lastError().isValid())
        return fail(DescribeDatabaseError(q.lastError(), db));
    QStringList required;
    QStringList missing;
    for (const TableDef &t : SchemaTables()) {
        // Tables that an upgrade brings may be missing from an older file.
        if (t.database != which || t.since != SchemaStep::Original)
            continue;
        required << t.name;
        if (!present.contains(t.name.toLower()))
            missing << t.name;
    }
    if (!missing.isEmpty()) {
        const QString kind = which == SchemaDatabase::Main ? QStringLiteral("main") : QStringLiteral("image");
        const QString what = missing.size() == 1
                                 ? QStringLiteral("the table %1 is missing").arg(missing.first())
                                 : QStringLiteral("the tables %1 are missing").arg(missing.join(QStringLiteral(", ")));
        return fail(QStringLiteral("The file '%1' is not the program's %2 database: %3.")
                        .arg(shown(fileOf(db)), kind, what));
    }
    // One row of each table: the table's own pages (never an index), down to
    // its first leaf, whatever the size of the file.
    for (const QString &table : required) {
        if (!q.exec(QStringLiteral("SELECT rowid FROM \"%1\" NOT INDEXED LIMIT 1").arg(table))) // names from the declaration
            return fail(DescribeDatabaseError(q.lastError(), db));
        q.next();
        if (q.lastError().isValid())
            return fail(DescribeDatabaseError(q.lastError(), db));
    }
    return {};
}

Result<void> CheckDatabaseFile(const QString &path, SchemaDatabase which)
{
    if (const Result<void> readable = IsReadableDatabaseFile(path); !readable.ok())
        return readable;
    const QString conn = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result<void> checked;
    {
        // The file alone, as a copy of it would be: no journal or write-ahead
        // log beside it is read, and nothing is made beside it.
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("immutable=1"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!db.open()) {
            checked = Failure{DescribeDatabaseError(db.lastError(), db)};
        } else {
            checked = CheckDatabaseTables(db, which);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return checked;
}


QString DatabaseMovedProblem(const QSqlDatabase &db)
{
    const auto opened = g_opened.constFind(db.connectionName());
    if (opened == g_opened.constEnd() || !opened->file || !db.isOpen())
        return QString();
    const std::optional<OpenedFile> now = fileAt(fileOf(db));
    if (now && now->device == opened->file->device && now->inode == opened->file->inode)
        return QString();
    return kMovedMessage.arg(shown(fileOf(db)));
}

namespace {
// The file's disk is mounted read-only (asked of its folder's entry).
bool onReadOnlyDisk(const QString &file)
{
    struct statvfs fs {};
    return !file.isEmpty()
           && ::statvfs(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &fs) == 0
           && (fs.f_flag & ST_RDONLY) != 0;
}
constexpr auto kDiskFull = "The disk that holds the database '%1' is full: make room on it and try again.";
constexpr auto kReadOnlyDisk = "The disk that holds the database '%1' is read-only: changes cannot be saved.";
} // namespace

QString DescribeDatabaseError(const QSqlError &error, const QSqlDatabase &db)
{
    bool isCode = false;
    const int code = error.nativeErrorCode().toInt(&isCode);
    if (!isCode)
        return error.text();
    // SQLite's result codes; the low byte is the kind, the rest the detail.
    constexpr int busy = 5, locked = 6, readOnly = 8, ioError = 10, corrupt = 11, full = 13, cantOpen = 14,
                  notADatabase = 26;
    constexpr int readOnlyMoved = readOnly | (4 << 8), readOnlyDirectory = readOnly | (6 << 8);
    // The system's own cause of a failed read or write, where SQLite kept it.
    sqlite3 *handle = db.isOpen() ? SqliteHandle(db) : nullptr;
    const int systemCause = handle ? sqlite3_system_errno(handle) : 0;
    const bool readOnlyDisk = systemCause == EROFS || onReadOnlyDisk(fileOf(db));
    QString plain;
    switch (code & 0xff) {
    case full:
        plain = QLatin1String(kDiskFull);
        break;
    case readOnly:
        if (code == readOnlyMoved)
            plain = kMovedMessage;
        else if (readOnlyDisk)
            plain = QLatin1String(kReadOnlyDisk);
        else if (code == readOnlyDirectory)
            plain = QStringLiteral("The folder of the database '%1' is read-only: changes cannot be saved.");
        else
            plain = QStringLiteral("The database file '%1' is read-only: changes cannot be saved.");
        break;
    case cantOpen:
        if (readOnlyDisk) {
            plain = QLatin1String(kReadOnlyDisk);
            break;
        }
        plain = QStringLiteral("The database '%1' cannot be written: its folder is read-only or cannot be reached "
                               "(a change needs a journal file beside the database).");
        break;
    case ioError:
        if (readOnlyDisk)
            plain = QLatin1String(kReadOnlyDisk);
        else if (systemCause == EACCES || systemCause == EPERM)
            plain = QStringLiteral("The database file '%1' may not be written (permission denied): changes cannot be "
                                   "saved.");
        else if (systemCause == ENOSPC || systemCause == EDQUOT)
            plain = QLatin1String(kDiskFull);
        else
            plain = QStringLiteral("The database file '%1' could not be read or written: a disk or network error.");
        break;
    case busy:
    case locked:
        plain = QStringLiteral("Another workstation (or another copy of the program) is writing to the database "
                               "'%1': try again in a moment.");
        break;
    case corrupt:
        plain = QStringLiteral("The database file '%1' is damaged.");
        break;
    case notADatabase:
        plain = QStringLiteral("The file '%1' is not a database.");
        break;
    default:
        return error.text();
    }
    // A file that reads wrong under a log a copy or sync tool wrote back is
    // named for that cause, not only as damaged.
    if ((code & 0xff) == ioError && handle && IndexWentBackUnder(handle))
        return IndexWrittenBackMessage(fileOf(db)) + QStringLiteral(" (") + error.text().trimmed() + QLatin1Char(')');
    if ((code & 0xff) == corrupt || (code & 0xff) == notADatabase || (code & 0xff) == ioError)
        if (handle && LogWrittenBackUnder(handle))
            plain = LogWrittenBackMessage(fileOf(db)) + QStringLiteral(" The database '%1' cannot be read whole: "
                                                                       "close the program and start it again.");
    return plain.arg(shown(fileOf(db))) + QStringLiteral(" (") + error.text().trimmed() + QLatin1Char(')');
}

namespace {
Result<void> reopen(const char *name, const QString &path, SchemaDatabase which)
{
    if (QSqlDatabase::contains(QLatin1String(name))) {
        {
            QSqlDatabase old = QSqlDatabase::database(QLatin1String(name), false);
            forgetConnection(old);
            old.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(name));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(name));
    return openSqlite(db, path, false, which);
}
} // namespace

quint64 MainConnectionOpenings()
{
    return ConnectionOpening(QLatin1String(MainConnectionName));
}

QList<QPair<quint64, quint64>> OpenedDatabaseFiles()
{
    QList<QPair<quint64, quint64>> files;
    for (const OpenedConnection &opened : std::as_const(g_opened))
        if (opened.file)
            files.append({quint64(opened.file->device), quint64(opened.file->inode)});
    return files;
}

QList<LiveFile> LiveDatabaseFiles(const QStringList &alsoHeld)
{
    QList<LiveFile> files;
    const auto add = [&files](const QString &path) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            files.append({quint64(info.st_dev), quint64(info.st_ino), path});
    };
    QStringList bases{GetDatabasePath(), ImageDatabasePath()};
    bases << alsoHeld;
    for (const OpenedConnection &opened : std::as_const(g_opened)) {
        // Also a file moved away from its name while a connection holds it.
        if (opened.file)
            files.append({quint64(opened.file->device), quint64(opened.file->inode), opened.path});
        bases.append(opened.path);
    }
    bases.removeAll(QString());
    bases.removeDuplicates();
    for (const QString &base : std::as_const(bases))
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            add(base + QLatin1String(suffix));
    return files;
}

quint64 ConnectionOpening(const QString &connectionName)
{
    return g_opened.value(connectionName).opening;
}

Result<void> OpenMainDatabase()
{
    if (MainConnection().isOpen())
        return {};
    // Its lock file marks this program as using the folder's database from
    // before its connection opens until the program ends, so a log it leaves
    // when it does not end in order is never taken for one written back.
    // Without it (a folder that cannot be written) nothing is saved anyway.
    if (QFileInfo::exists(GetDatabasePath()))
        static_cast<void>(HoldPrintOwnerLock());
    return reopen(MainConnectionName, GetDatabasePath(), SchemaDatabase::Main);
}

QString DatabaseConnectionMessage(const QString &reason)
{
    QString text = QStringLiteral("Database Connection Error") + QString(16, QLatin1Char(' ')) + QStringLiteral("\r\n");
    // Only a database.dat that exists is worth checking.
    if (QFileInfo::exists(ProgramFolder() + QStringLiteral("/database.dat")))
        text += QStringLiteral("Please check the Database.dat file\r\n");
    return text + reason;
}

QString DatabaseWriteQuestion()
{
    const QString problem = DatabaseWriteProblem();
    if (problem.isEmpty())
        return QString();
    return problem
           + QStringLiteral("\r\n\r\nCheques can be looked up and printed, but nothing can be saved, "
                            "and printed cheques will not be recorded in the register."
                            "\r\n\r\nStart the program anyway?");
}

QString DatabaseWriteProblem()
{
    const QString path = GetDatabasePath();
    for (const auto &[file, connection] :
         {std::pair{path, MainConnection()}, std::pair{ImageDatabasePath(), ImageConnection()}}) {
        // Asked of the file's entry and of SQLite, never through a descriptor
        // of our own (see IsReadableDatabaseFile); a missing image database
        // is reported when it is opened.
        if (!QFileInfo::exists(file))
            continue;
        if (::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), W_OK, AT_EACCESS) != 0)
            return QStringLiteral("The database file '%1' cannot be written: %2.").arg(shown(file), systemError());
        // SQLite opens a file it may not write read-only, without a word.
        sqlite3 *handle = connection.isOpen() && fileOf(connection) == file ? SqliteHandle(connection) : nullptr;
        if (handle && sqlite3_db_readonly(handle, "main") == 1)
            return QStringLiteral("The database file '%1' cannot be written: the database opened it read-only.")
                .arg(shown(file));
    }
    // Every change writes a journal file beside the database first.
    const QString folder = QFileInfo(path).absolutePath();
    QTemporaryFile probe(folder + QStringLiteral("/.vellumo-write-check-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("The folder '%1' that holds the database cannot be written: %2. The database keeps a "
                              "journal file beside itself while it records a change.")
            .arg(shown(folder), probe.errorString());
    return QString();
}

QString ImageDatabaseMessage(const QString &reason)
{
    return QStringLiteral("Image File Not Found") + QString(15, QLatin1Char(' ')) + reason;
}

Result<void> OpenImageDatabaseFile()
{
    if (ImageConnection().isOpen())
        return {};
    return reopen(ImageConnectionName, ImageDatabasePath(), SchemaDatabase::Image);
}

void ForgetStatistics(QSqlDatabase db)
{
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    bool removed = false;
    for (const char *table : {"sqlite_stat1", "sqlite_stat4"}) {
        const QString name = QLatin1String(table);
        if (!q.exec(QStringLiteral("SELECT 1 FROM ") + name + QStringLiteral(" LIMIT 1")) || !q.next())
            continue;
        q.finish();
        removed = q.exec(QStringLiteral("DELETE FROM ") + name) || removed;
    }
    q.finish();
    // The connection loaded them at open: it reads the emptied tables again.
    if (removed)
        q.exec(QStringLiteral("ANALYZE sqlite_master"));
}

JournalMode JournalModeForFileSystem(qint64 type)
{
    switch (quint32(type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x564C:     // NCP
    case 0x73757245: // Coda
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x00C36400: // Ceph
    case 0x01021997: // 9P
    case 0x0BD00BD0: // Lustre
    case 0x01161970: // GFS2
    case 0x7461636F: // OCFS2
    case 0x65735546: // FUSE: sshfs and other remote mounts among them
        return JournalMode::Rollback;
    default:
        return JournalMode::WriteAhead;
    }
}

JournalMode JournalModeForPath(const QString &path)
{
    struct statfs info {};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (statfs(folder.constData(), &info) != 0)
        return JournalMode::WriteAhead;
    return JournalModeForFileSystem(qint64(info.f_type));
}

bool ApplyJournalMode(QSqlDatabase db, JournalMode mode)
{
    const QString wanted = mode == JournalMode::WriteAhead ? QStringLiteral("wal") : QStringLiteral("delete");
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return false;
    const QString now = q.value(0).toString().toLower();
    q.finish();
    // A memory or other special journal is left as the file has it.
    if (now == wanted || (now != QLatin1String("wal") && now != QLatin1String("delete")))
        return now == wanted;
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = ") + wanted) || !q.next())
        return false;
    return q.value(0).toString().toLower() == wanted;
}

namespace {
void closeDatabases(bool toRollback)
{
    QStringList closed;
    for (const char *name : {MainConnectionName, ImageConnectionName}) {
        if (QSqlDatabase::contains(QLatin1String(name))) {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
            closed << fileOf(db);
            // Left with the rollback journal, the file opens again for reading
            // where its folder cannot be written (a log needs a file beside
            // it); the next program to write puts it back. Another program
            // still on the file keeps it in its mode.
            if (!forgetConnection(db) && toRollback && db.isOpen()) {
                QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 0")); // closing never waits on the others
                ApplyJournalMode(db, JournalMode::Rollback);
            }
            db.close();
        }
    }
    // The print owner's lock file belongs to the open database: kept open
    // after it, it would hold the disk (a read-only remount fails). A print
    // waiting on the spooler keeps it through a close (the backup's): let
    // go, other programs would soon take its cheque for one left behind. The
    // lock needs no open database. Let go only once the connections closed:
    // a program cut off before that leaves its file unmarked beside the log
    // it still had. Nor is it let go while it carries the note of a log this
    // program left as it closed (a report tool held the file then): a
    // program starting meanwhile would take that log for one written back.
    if (!AnyHoldWaiting() && !LeftLogNotedFor(closed))
        ReleasePrintOwnerLock();
}
} // namespace

void CloseDatabases()
{
    closeDatabases(true);
}

void CloseDatabasesInTheirMode()
{
    closeDatabases(false);
}

Result<QSqlDatabase> OpenPrivateConnection(const QString &connectionName, bool readOnly)
{
    ClosePrivateConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (const Result<void> opened = openSqlite(db, GetDatabasePath(), readOnly, SchemaDatabase::Main); !opened.ok())
        return Failure{opened.error()};
    return db;
}

void ClosePrivateConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        forgetConnection(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

Result<void> CreateDatabaseFile(const QString &path, bool imageDatabase)
{
    const QFileInfo info(path);
    // A link whose target cannot be reached is there too: nothing is made through it.
    if (info.exists() || info.isSymLink())
        return Failure{info.exists() ? QStringLiteral("The file '%1' already exists.").arg(shown(path))
                                     : QStringLiteral("The database file '%1' cannot be created: %2.")
                                           .arg(shown(path), unreachableLink(info))};
    {
        // Made first with owner-only permissions; SQLite keeps them, and gives
        // its journal the same.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Failure{
                QStringLiteral("The database file '%1' cannot be created: %2.").arg(shown(path), f.errorString())};
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString conn = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result<void> created;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open()) {
            created = Failure{DescribeDatabaseError(db.lastError(), db)};
        } else {
            const Result<void> schema = CreateSchema(db, imageDatabase ? SchemaDatabase::Image : SchemaDatabase::Main);
            if (!schema.ok())
                created = Failure{
                    QStringLiteral("The database file '%1' cannot be created: %2").arg(shown(path), schema.error())};
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    if (!created.ok())
        QFile::remove(path);
    return created;
}

QString DatabasePassword()
{
    return ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("dbPassword"));
}
