#include "storage/leftlogs.h"

#include "storage/database.h"
#include "storage/printowners.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// SQLite's own default file layer, under the one that watches this
// program's connections (JudgeJournalsOf); null until that is in place.
sqlite3_vfs *g_realVfs = nullptr;

// The name SQLite gives the file `path` names, by which its layer is asked
// to open it and is watched: absolute, its links followed (a folder
// reached through a symbolic link is named by where the link leads).
QString sqliteFileName(const QString &path)
{
    sqlite3_vfs *vfs = g_realVfs ? g_realVfs : sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->mxPathname <= 0)
        return path;
    QByteArray full(vfs->mxPathname + 1, '\0');
    const int rc = vfs->xFullPathname(vfs, QFile::encodeName(path).constData(), int(full.size()), full.data());
    return (rc & 0xff) == SQLITE_OK ? QFile::decodeName(full.constData()) : path;
}

// The database file opened through SQLite's own file layer, as a
// connection's file is, to take SQLite's locks on it: the layer shares one
// record of each file among the connections of this process, keeps their
// locks in step with it, and keeps a descriptor open while a connection of
// this process still holds a lock, so nothing here drops their locks.
class SqliteFileLock
{
public:
    explicit SqliteFileLock(const QString &path)
    {
        // Not through the watching layer: this is no connection, and what
        // the watch keeps of the file (a log this program left) stays.
        m_vfs = g_realVfs ? g_realVfs : sqlite3_vfs_find(nullptr);
        if (!m_vfs)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_name = sqlite3_create_filename(name.constData(), (name + "-journal").constData(), (name + "-wal").constData(),
                                         0, nullptr);
        m_file = static_cast<sqlite3_file *>(sqlite3_malloc(m_vfs->szOsFile));
        if (!m_name || !m_file)
            return;
        std::memset(m_file, 0, size_t(m_vfs->szOsFile));
        int flags = 0;
        if (m_vfs->xOpen(m_vfs, m_name, m_file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags) != SQLITE_OK)
            return;
        m_open = m_file->pMethods != nullptr;
    }
    ~SqliteFileLock()
    {
        if (m_open) {
            m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
            m_file->pMethods->xClose(m_file);
        }
        sqlite3_free(m_file);
        if (m_name)
            sqlite3_free_filename(m_name);
    }
    SqliteFileLock(const SqliteFileLock &) = delete;
    SqliteFileLock &operator=(const SqliteFileLock &) = delete;

    // The exclusive lock, taken as SQLite takes it (shared, reserved, then
    // exclusive) without waiting: true only when no connection anywhere
    // holds any lock on the file.
    bool takeAlone() { return take(SQLITE_LOCK_EXCLUSIVE); }
    // The reserved lock: true when no connection anywhere is writing the
    // file, and none starts to until it is let go. A connection of this
    // process reading it keeps its own lock.
    bool takeReserved() { return take(SQLITE_LOCK_RESERVED); }
    // Whether the shared lock was granted: no connection anywhere holds the
    // file alone (as one in exclusive locking mode does).
    bool shared() const { return m_held >= SQLITE_LOCK_SHARED; }
    void release()
    {
        if (m_open && m_held > SQLITE_LOCK_NONE)
            m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
        m_held = SQLITE_LOCK_NONE;
    }

private:
    bool take(int wanted)
    {
        if (!m_open)
            return false;
        for (const int level : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
            if (level > wanted)
                break;
            if (m_file->pMethods->xLock(m_file, level) != SQLITE_OK)
                return false;
            m_held = level;
        }
        return true;
    }

    sqlite3_vfs *m_vfs = nullptr;
    sqlite3_filename m_name = nullptr;
    sqlite3_file *m_file = nullptr;
    bool m_open = false;
    int m_held = SQLITE_LOCK_NONE;
};

// A file beside the database read through SQLite's own file layer, as
// SQLite reads its logs (no lock lives on them). Only while no connection
// of this program has the database open: the shared memory's locks would
// go with a descriptor of ours closed on it.
class LogFileReader
{
public:
    explicit LogFileReader(const QString &path)
    {
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        if (!vfs)
            return;
        m_file = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
        if (!m_file)
            return;
        std::memset(m_file, 0, size_t(vfs->szOsFile));
        const QByteArray name = QFile::encodeName(path);
        int flags = 0;
        m_open = vfs->xOpen(vfs, name.constData(), m_file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_JOURNAL, &flags)
                     == SQLITE_OK
                 && m_file->pMethods;
    }
    ~LogFileReader()
    {
        if (m_open)
            m_file->pMethods->xClose(m_file);
        sqlite3_free(m_file);
    }
    LogFileReader(const LogFileReader &) = delete;
    LogFileReader &operator=(const LogFileReader &) = delete;

    sqlite3_file *file() const { return m_open ? m_file : nullptr; }

private:
    sqlite3_file *m_file = nullptr;
    bool m_open = false;
};

bool readAt(sqlite3_file *file, void *into, int size, qint64 offset)
{
    return file && file->pMethods->xRead(file, into, size, offset) == SQLITE_OK;
}

// Whether SQLite would take anything from the log: a rollback journal that
// starts with a journal header, a write-ahead log with its header and at
// least one frame. Anything else it passes over or removes by itself, as
// the header a program in exclusive locking mode leaves zeroed behind it.
bool sqliteWouldRead(const QString &log, bool journal)
{
    static const unsigned char JournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    constexpr qint64 WalHeader = 32, FrameHeader = 24;
    struct stat info {};
    if (::stat(QFile::encodeName(log).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return info.st_mode != 0 && !S_ISREG(info.st_mode); // a pipe or a folder in its place: SQLite would wait or fail
    if (qint64(info.st_size) < (journal ? qint64(sizeof JournalMagic) : WalHeader + FrameHeader))
        return false;
    unsigned char head[8] = {};
    const LogFileReader reader(log);
    if (!readAt(reader.file(), head, sizeof head, 0))
        return true; // not known: judged as a log
    if (journal)
        return std::memcmp(head, JournalMagic, sizeof JournalMagic) == 0;
    const quint32 magic = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | quint32(head[3]);
    return magic == 0x377f0682u || magic == 0x377f0683u;
}

// Whether the write-ahead log holds what the database's index of it (the
// shared memory the connections keep beside the file) says it holds.
// SQLite writes a log's frames before its index names them and rewrites the
// log from its start only under new salts, so while the index is whole,
// every frame it names is in the log with the log's salts and an unbroken
// checksum ending where the index says. A log that differs was not written
// by the connections that wrote the index: a copy or folder sync tool put
// another file in its place. Nothing is judged that the index does not name.
enum class LogAgreement { Agrees, Differs, Unknown };

struct IndexHeader
{
    unsigned char bytes[48];
    quint32 word(int offset) const
    {
        quint32 value = 0;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    quint32 maxFrame() const { return word(16); }
    quint32 pageSize() const
    {
        quint16 code = 0;
        std::memcpy(&code, bytes + 14, sizeof code);
        return (code & 0xfe00u) + ((code & 1u) << 16);
    }
    const unsigned char *salts() const { return bytes + 32; }
};

quint32 bigEndian(const unsigned char *at)
{
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | quint32(at[3]);
}

// SQLite's checksum of the log and its index: pairs of 32-bit words, in
// the machine's order or the other.
void addToSum(bool native, const unsigned char *data, qint64 size, quint32 sum[2])
{
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        quint32 first = 0, second = 0;
        std::memcpy(&first, data + i, 4);
        std::memcpy(&second, data + i + 4, 4);
        if (!native) {
            first = __builtin_bswap32(first);
            second = __builtin_bswap32(second);
        }
        sum[0] += first + sum[1];
        sum[1] += second + sum[0];
    }
}

// The index's header as its writer left it: both copies alike, marked made,
// with its own checksum. Torn by a commit at this moment, it is asked again.
std::optional<IndexHeader> readIndexHeader(const std::function<bool(unsigned char *, int)> &readIndex)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char copies[96] = {};
        if (!readIndex(copies, sizeof copies))
            return std::nullopt;
        if (std::memcmp(copies, copies + 48, 48) != 0)
            continue;
        IndexHeader header{};
        std::memcpy(header.bytes, copies, 48);
        quint32 sum[2] = {0, 0};
        addToSum(true, header.bytes, 40, sum);
        if (header.word(0) != 3007000u || header.bytes[12] != 1 || sum[0] != header.word(40) || sum[1] != header.word(44))
            return std::nullopt;
        return header;
    }
    return std::nullopt;
}

// A write-ahead log's header (its first 32 bytes) checked whole: the order
// its checksums are summed in (true for the machine's own), nothing when
// it is not one; `sum` is left summed over it.
std::optional<bool> logHeaderOrder(const unsigned char *head, quint32 sum[2])
{
    const quint32 magic = bigEndian(head);
    if ((magic | 1u) != 0x377f0683u)
        return std::nullopt;
    const bool native = (magic & 1u) == (Q_BYTE_ORDER == Q_BIG_ENDIAN ? 1u : 0u);
    addToSum(native, head, 24, sum);
    if (sum[0] != bigEndian(head + 24) || sum[1] != bigEndian(head + 28))
        return std::nullopt;
    return native;
}

// Whether a frame (its header, then its page) carries the log's salts and
// goes on from the checksum `sum` of all before it, which it adds to.
bool frameFollows(bool native, const unsigned char *frame, qint64 pageSize, const unsigned char *head, quint32 sum[2])
{
    addToSum(native, frame, 8, sum);
    addToSum(native, frame + 24, pageSize, sum);
    return std::memcmp(frame + 8, head + 16, 8) == 0 && sum[0] == bigEndian(frame + 16)
           && sum[1] == bigEndian(frame + 20);
}

LogAgreement logAgreesWithIndex(sqlite3_file *log, const std::function<bool(unsigned char *, int)> &readIndex)
{
    const std::optional<IndexHeader> index = readIndexHeader(readIndex);
    if (!index || !log)
        return LogAgreement::Unknown;
    const quint32 frames = index->maxFrame();
    const qint64 pageSize = index->pageSize();
    if (frames == 0 || pageSize < 512)
        return LogAgreement::Agrees;
    const LogAgreement seen = [&] {
        sqlite3_int64 size = 0;
        unsigned char head[32] = {};
        if (log->pMethods->xFileSize(log, &size) != SQLITE_OK)
            return LogAgreement::Unknown;
        if (size < 32 + qint64(frames) * (24 + pageSize) || !readAt(log, head, sizeof head, 0))
            return LogAgreement::Differs;
        quint32 sum[2] = {0, 0};
        const std::optional<bool> native = logHeaderOrder(head, sum);
        if (!native || bigEndian(head + 8) != pageSize || std::memcmp(head + 16, index->salts(), 8) != 0)
            return LogAgreement::Differs;
        QByteArray frame(int(24 + pageSize), Qt::Uninitialized);
        auto *bytes = reinterpret_cast<unsigned char *>(frame.data());
        for (quint32 n = 0; n < frames; ++n) {
            if (!readAt(log, bytes, int(frame.size()), 32 + qint64(n) * frame.size()))
                return LogAgreement::Unknown;
            if (!frameFollows(*native, bytes, pageSize, head, sum))
                return LogAgreement::Differs;
        }
        return sum[0] == index->word(24) && sum[1] == index->word(28) ? LogAgreement::Agrees : LogAgreement::Differs;
    }();
    // A log started again meanwhile (new salts) was read half old, half new.
    const std::optional<IndexHeader> after = readIndexHeader(readIndex);
    if (seen == LogAgreement::Differs
        && (!after || std::memcmp(after->salts(), index->salts(), 8) != 0 || after->maxFrame() < frames))
        return LogAgreement::Unknown;
    return seen;
}

// Whether a connection anywhere keeps the index in the shared memory beside
// the file in use: each holds a lock on its byte 128 while it is open. Only
// while no connection of this program has the file open (a descriptor of
// ours closed on it would drop theirs).
bool indexInUse(const QString &index)
{
    const int fd = ::open(QFile::encodeName(index).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock asked {};
    asked.l_type = F_WRLCK;
    asked.l_whence = SEEK_SET;
    asked.l_start = 128;
    asked.l_len = 1;
    const bool used = ::fcntl(fd, F_GETLK, &asked) == 0 && asked.l_type != F_UNLCK;
    ::close(fd);
    return used;
}

// What this program last saw of a judged database's index (the state its
// connections reached, for all of them), so that an index that went back
// to an earlier state under them is told. The index's state only moves on
// while the file is open: a commit adds frames under the same salts, and a
// log started again from its beginning adds one to the first salt (the
// second is drawn anew). Only a copy or folder sync tool writing an earlier
// index back over the one in use makes it go back.
struct IndexState
{
    quint32 salt1 = 0, salt2 = 0, maxFrame = 0;
};

IndexState stateOf(const IndexHeader &header)
{
    return {bigEndian(header.salts()), bigEndian(header.salts() + 4), header.maxFrame()};
}

// Whether `now` is `seen` or a state the index can reach from it. A state
// with no frame yet may be followed by a log under salts drawn anew.
bool reachableFrom(const IndexState &seen, const IndexState &now)
{
    if (seen.maxFrame == 0)
        return true;
    if (now.salt1 == seen.salt1 && now.salt2 == seen.salt2)
        return now.maxFrame >= seen.maxFrame;
    // Each start of the log again takes a whole fold and a save, so between
    // two reads of one program there are never millions of them; a copy of
    // another log (salts drawn anew) passes for a later one only by a chance
    // of 1 in 256, where half of them passed under the whole count's range.
    constexpr quint32 mostRestarts = 1u << 24;
    const quint32 restarts = now.salt1 - seen.salt1; // wraps as SQLite's count does
    return restarts >= 1 && restarts < mostRestarts;
}

// The state SQLite recovers from a write-ahead log read alone: its salts
// and its last commit frame reached through unbroken checksums; nothing
// when it holds no commit.
std::optional<IndexState> recoveredStateOf(sqlite3_file *log)
{
    sqlite3_int64 size = 0;
    unsigned char head[32] = {};
    if (!log || log->pMethods->xFileSize(log, &size) != SQLITE_OK || !readAt(log, head, sizeof head, 0))
        return std::nullopt;
    const quint32 pageSize = bigEndian(head + 8);
    quint32 sum[2] = {0, 0};
    const std::optional<bool> native = logHeaderOrder(head, sum);
    if (!native || bigEndian(head + 4) != 3007000u || pageSize < 512 || pageSize > 65536
        || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    QByteArray frame(int(24 + pageSize), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(frame.data());
    quint32 lastCommit = 0;
    for (quint32 n = 0; 32 + qint64(n + 1) * frame.size() <= size; ++n) {
        if (!readAt(log, bytes, int(frame.size()), 32 + qint64(n) * frame.size()) || bigEndian(bytes) == 0
            || !frameFollows(*native, bytes, pageSize, head, sum))
            break;
        if (bigEndian(bytes + 4) != 0)
            lastCommit = n + 1;
    }
    if (lastCommit == 0)
        return std::nullopt;
    return IndexState{bigEndian(head + 16), bigEndian(head + 20), lastCommit};
}

bool sameState(const IndexState &a, const IndexState &b)
{
    return a.salt1 == b.salt1 && a.salt2 == b.salt2 && a.maxFrame == b.maxFrame;
}

struct IndexSeen
{
    int files = 0; // main files of the database open through the layer here
    std::optional<IndexState> state;
    bool wentBack = false; // once told, until every connection here closed
    std::optional<IndexState> noted; // as last written into the lock file
    bool notedWentBack = false;
};
// Kept alive to the end: the program's lock file is marked, with this
// note, from exit() too (storage/printowners.h).
QMutex &seenGuard()
{
    static auto *guard = new QMutex;
    return *guard;
}
QHash<QString, IndexSeen> &seenIndexes()
{
    static auto *seen = new QHash<QString, IndexSeen>;
    return *seen;
}
// The databases whose index went back under this program, kept once its
// connections closed (the program ending says so in its lock file) until
// it opens the file again.
QSet<QString> &wentBackFiles()
{
    static auto *files = new QSet<QString>;
    return *files;
}

// A log this program's last connection to a file closed in order beside
// (SQLite could not fold it in: another connection held the file at that
// instant), with the main file as it was then. Only that very log, on that
// very main file, is the database's own at a start after every program
// ended: an older copy of it has fewer frames, and a checkpoint since (which
// makes a copy of it stale) changes the main file.
struct LeftLog
{
    IndexState state;
    quint64 inode = 0, size = 0;
    qint64 modified = 0, changed = 0; // nanoseconds
    bool sameFile(const LeftLog &other) const
    {
        return inode == other.inode && size == other.size && modified == other.modified && changed == other.changed;
    }
};
// Kept to the end, as the note is written from exit() too; dropped when
// this program opens the file again.
QHash<QString, LeftLog> &leftLogs()
{
    static auto *left = new QHash<QString, LeftLog>;
    return *left;
}

// The main file's identity and times, for a LeftLog.
std::optional<LeftLog> mainFileNow(const QString &database)
{
    struct stat info {};
    if (::stat(QFile::encodeName(database).constData(), &info) != 0)
        return std::nullopt;
    LeftLog file;
    file.inode = quint64(info.st_ino);
    file.size = quint64(info.st_size);
    file.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    file.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return file;
}

// This program's note of what it saw, one line a database of the folder:
// "index NAME KNOWN SALT1 SALT2 FRAMES WENTBACK", and of each log it left:
// "left NAME SALT1 SALT2 FRAMES INODE SIZE MODIFIED CHANGED". The main file
// is known by its inode, size and times, never by the device number, which
// the same disk may carry another of after a restart (its change time,
// which no copy tool can set, tells a file put in its place).
QByteArray seenNote()
{
    const QMutexLocker guard(&seenGuard());
    QByteArray note;
    for (auto it = leftLogs().cbegin(); it != leftLogs().cend(); ++it)
        note += "left " + QFile::encodeName(QFileInfo(it.key()).fileName()) + ' '
                + QByteArray::number(it->state.salt1) + ' ' + QByteArray::number(it->state.salt2) + ' '
                + QByteArray::number(it->state.maxFrame) + ' '
                + QByteArray::number(it->inode) + ' ' + QByteArray::number(it->size) + ' '
                + QByteArray::number(it->modified) + ' ' + QByteArray::number(it->changed) + '\n';
    QSet<QString> noted;
    const auto line = [&note](const QString &database, const std::optional<IndexState> &state, bool wentBack) {
        const IndexState known = state.value_or(IndexState{});
        note += "index " + QFile::encodeName(QFileInfo(database).fileName()) + ' ' + (state ? '1' : '0') + ' '
                + QByteArray::number(known.salt1) + ' ' + QByteArray::number(known.salt2) + ' '
                + QByteArray::number(known.maxFrame) + ' ' + (wentBack ? '1' : '0') + '\n';
    };
    for (auto it = seenIndexes().cbegin(); it != seenIndexes().cend(); ++it)
        if (it->state || it->wentBack || wentBackFiles().contains(it.key())) {
            line(it.key(), it->state, it->wentBack || wentBackFiles().contains(it.key()));
            noted.insert(it.key());
        }
    for (const QString &database : std::as_const(wentBackFiles()))
        if (!noted.contains(database))
            line(database, std::nullopt, true);
    return note;
}

// What the other programs of the folder noted of the index of `database`.
struct NotedIndex
{
    std::optional<IndexState> state;
    bool wentBack = false;
    bool live = false;
};
QList<NotedIndex> notedIndexes(const QString &database)
{
    const QByteArray name = QFile::encodeName(QFileInfo(database).fileName());
    QList<NotedIndex> found;
    for (const PrintOwnerNote &owner : PrintOwnerNotes())
        for (const QByteArray &text : owner.note.split('\n')) {
            const QList<QByteArray> field = text.split(' ');
            bool ok[3] = {false, false, false};
            if (field.size() != 7 || field[0] != "index" || field[1] != name)
                continue;
            const IndexState state{field[3].toUInt(&ok[0]), field[4].toUInt(&ok[1]), field[5].toUInt(&ok[2])};
            if (!ok[0] || !ok[1] || !ok[2])
                continue;
            found.append({field[2] == "1" ? std::optional<IndexState>(state) : std::nullopt, field[6] == "1",
                          owner.live});
        }
    return found;
}

// The logs programs of the folder (this one among them) noted they left
// beside `database`.
QList<LeftLog> notedLeftLogs(const QString &database)
{
    const QByteArray name = QFile::encodeName(QFileInfo(database).fileName());
    QList<LeftLog> found;
    {
        const QString named = sqliteFileName(database);
        const QMutexLocker guard(&seenGuard());
        if (const auto own = leftLogs().constFind(named); own != leftLogs().cend())
            found << *own;
    }
    for (const PrintOwnerNote &owner : PrintOwnerNotes())
        for (const QByteArray &text : owner.note.split('\n')) {
            const QList<QByteArray> field = text.split(' ');
            if (field.size() != 9 || field[0] != "left" || field[1] != name)
                continue;
            bool ok[7] = {};
            LeftLog left;
            left.state = {field[2].toUInt(&ok[0]), field[3].toUInt(&ok[1]), field[4].toUInt(&ok[2])};
            left.inode = field[5].toULongLong(&ok[3]);
            left.size = field[6].toULongLong(&ok[4]);
            left.modified = field[7].toLongLong(&ok[5]);
            left.changed = field[8].toLongLong(&ok[6]);
            if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
                found << left;
        }
    return found;
}

// Whether the index at the name beside a file that connections elsewhere
// hold is kept by none of them: every connection that reads a file in
// write-ahead mode keeps its index in use from its first read to its close,
// so the name leads to another file than theirs (a copy put it there by
// renaming, as rsync does). A connection takes its index in use a moment
// after its lock on the file; a program starting at this moment has it in
// use when looked at again, so it is looked at for a tenth of a second.
// The hold may also be another program's judging its start (as this one
// does), with no index: the last connection, closing meanwhile, could not
// fold its log in and left it and its index to nobody. Such a hold is let
// go within the look (this program's own before it): a look that finds the
// file held by nobody finds no program on another index.
bool indexLeftByEveryone(const QString &databasePath)
{
    const QString index = databasePath + QStringLiteral("-shm");
    for (int look = 0; look < 20; ++look) {
        struct stat info {};
        if (::lstat(QFile::encodeName(index).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1
            || indexInUse(index) || SqliteFileLock(databasePath).takeAlone())
            return false;
        if (look + 1 < 20)
            ::usleep(5000);
    }
    return true;
}

// Whether the index at the name beside a file that connections elsewhere
// hold shows an earlier state than a program of the folder that runs noted
// it had reached (or that program saw it go back): a copy wrote the log and
// its index back together under them. Read while no connection of this
// program has the file open.
bool indexWentBackUnderOthers(const QString &databasePath)
{
    const QList<NotedIndex> noted = notedIndexes(databasePath);
    if (noted.isEmpty())
        return false;
    const QString index = databasePath + QStringLiteral("-shm");
    struct stat info {};
    if (::lstat(QFile::encodeName(index).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
        return false;
    const LogFileReader indexFile(index);
    const std::optional<IndexHeader> header = readIndexHeader([&](unsigned char *into, int size) {
        return readAt(indexFile.file(), into, size, 0);
    });
    for (const NotedIndex &n : noted)
        if (n.live && (n.wentBack || (header && n.state && !reachableFrom(*n.state, stateOf(*header)))))
            return true;
    return false;
}

// The log beside a file no connection of this program has open, judged
// against the index beside it; with `live`, only an index a connection
// keeps in use (one left from before, as by a program in exclusive
// locking mode that keeps its index in its own memory, is no judge then).
LogAgreement logFileAgreesWithIndex(const QString &databasePath, bool live = false)
{
    const QString index = databasePath + QStringLiteral("-shm");
    struct stat info {};
    if (::lstat(QFile::encodeName(index).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1
        || (live && !indexInUse(index)))
        return LogAgreement::Unknown;
    const LogFileReader indexFile(index), log(databasePath + QStringLiteral("-wal"));
    return logAgreesWithIndex(log.file(), [&](unsigned char *into, int size) {
        return readAt(indexFile.file(), into, size, 0);
    });
}

// A name for the log set aside beside it, which no SQLite file name takes.
QString asideName(const QString &log)
{
    const QString stem = log + QStringLiteral(".set-aside-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 2; entryExists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    return name;
}

QMutex &noticesGuard()
{
    static QMutex guard;
    return guard;
}

QStringList &notices()
{
    static QStringList list;
    return list;
}

QString setAsideNotice(const QString &database, const QString &log, const QString &aside)
{
    return QStringLiteral("The file '%1' was found beside the database '%2' while no program had the database open "
                          "and every program that used it had ended in order: the database did not leave it there (a "
                          "copy or folder sync tool may have written an earlier copy of it back into the data "
                          "folder). Read by the database, it would have put an earlier state back over what was saved "
                          "since. It was set aside as '%3', and the database was opened without it: everything saved "
                          "in the database is kept.")
        .arg(shown(log), shown(database), shown(aside));
}

// What names a log as written back while programs had the file open.
QString writtenBackWhileOpen(const QString &log, const QString &database)
{
    return QStringLiteral("The file '%1' beside the database '%2' is not the log the programs using the database "
                          "wrote: it does not hold what the database's index of it ('%3') lists. It looks written "
                          "back while programs had the database open, by a copy or folder sync tool putting an "
                          "earlier copy of it into the data folder.")
        .arg(shown(log), shown(database), shown(database + QStringLiteral("-shm")));
}

// What names the log and its index as written back together while
// programs had the file open: the two agree with each other.
QString writtenBackTogether(const QString &database)
{
    return QStringLiteral("The files '%1' and '%2' beside the database '%3' look written back while programs had the "
                          "database open, by a copy or folder sync tool putting earlier copies of them into the data "
                          "folder.")
        .arg(shown(database + QStringLiteral("-wal")), shown(database + QStringLiteral("-shm")), shown(database));
}

QString setAsideWrittenBackNotice(const QString &database, const QString &log, const QString &aside)
{
    return writtenBackWhileOpen(log, database)
           + QStringLiteral(" Read by the database, it would have put other pages over the file. It was set aside "
                            "as '%1', and the database was opened without it: what was saved since the database "
                            "last folded its log in may be missing; check the latest entries, or restore the "
                            "database from a backup.")
                 .arg(shown(aside));
}

// Sets the log aside and notes what the user is told of it: the name it
// was set aside under, empty when it could not be.
// What a log set aside is named as: found with nobody on it, written back
// under its index while programs had the file open, or written back with
// its index so (a program using the file saw the index go back).
// Or a log a program noted it left as it ended (or an earlier state of
// one) on a main file that changed since, or beside a later note: its saves
// may be in it alone.
enum class AsideAs { Found, LogWrittenBack, WrittenBackTogether, LeftOnChangedFile };

QString setAside(const QString &database, const QString &log, AsideAs as)
{
    const QString aside = asideName(log);
    if (std::rename(QFile::encodeName(log).constData(), QFile::encodeName(aside).constData()) != 0)
        return {};
    const QMutexLocker guard(&noticesGuard());
    switch (as) {
    case AsideAs::Found:
        notices() << setAsideNotice(database, log, aside);
        break;
    case AsideAs::LogWrittenBack:
        notices() << setAsideWrittenBackNotice(database, log, aside);
        break;
    case AsideAs::LeftOnChangedFile:
        notices() << QStringLiteral("The file '%1' beside the database '%2' holds a log a program left as it "
                                    "ended, but not as it left it on this database file: the database file has "
                                    "changed since (its permissions or links, or another copy of it put in its "
                                    "place), or the log was written back from an earlier moment (a copy or folder "
                                    "sync tool may have put either file into the data folder). Read by the "
                                    "database, it could have put other pages over the file. It was set aside as "
                                    "'%3', and the database was opened without it: what was saved in that log may "
                                    "be missing; check the latest entries, or restore the database from a backup.")
                         .arg(shown(log), shown(database), shown(aside));
        break;
    case AsideAs::WrittenBackTogether:
        notices() << writtenBackTogether(database)
                         + QStringLiteral(" A program using the database saw its index go back to an earlier state. "
                                          "Read by the database, the log would have put that earlier state over the "
                                          "file. It was set aside as '%1', and the database was opened without it: "
                                          "what was saved since that copy was taken may be missing; check the latest "
                                          "entries, or restore the database from a backup.")
                               .arg(shown(aside));
        break;
    }
    return aside;
}

// A rollback journal SQLite is about to take for one a program left
// unfinished, judged first. SQLite rolls such a journal back into the file
// at the start of any connection's next transaction, while programs have
// the file open as well as at a start: one a sync wrote back there would
// put an earlier state over what was saved since. It is SQLite's only when
// no program of the folder ended without ending in order; otherwise it is
// set aside as at a start. Asked while the asking connection holds its
// shared lock: the reserved lock taken beside it keeps every writer (and
// so every journal of a live one) away meanwhile.
bool journalSetAsideBeforeSqliteReadsIt(const QString &database)
{
    const QString journal = database + QStringLiteral("-journal");
    if (!sqliteWouldRead(journal, true))
        return false;
    SqliteFileLock lock(database);
    if (!lock.takeReserved() || !PrintOwnersLeftUnended().isEmpty())
        return false;
    return !setAside(database, journal, AsideAs::Found).isEmpty();
}

// The databases whose journals are judged so: those this program opens.
QMutex &judgedGuard()
{
    static QMutex guard;
    return guard;
}
QSet<QString> &judgedDatabases()
{
    static QSet<QString> set;
    return set;
}

// SQLite's default file layer with one change: asked whether a journal of
// a judged database exists, it judges it first (above).
int judgingAccess(sqlite3_vfs *, const char *path, int flags, int *exists)
{
    sqlite3_vfs *real = g_realVfs;
    const int rc = real->xAccess(real, path, flags, exists);
    if (rc != SQLITE_OK || flags != SQLITE_ACCESS_EXISTS || !*exists)
        return rc;
    const QString name = QFile::decodeName(path);
    if (!name.endsWith(QLatin1String("-journal")))
        return rc;
    const QString database = name.chopped(8);
    {
        const QMutexLocker guard(&judgedGuard());
        if (!judgedDatabases().contains(database))
            return rc;
    }
    if (journalSetAsideBeforeSqliteReadsIt(database))
        *exists = 0;
    return rc;
}

// A judged database's main file, opened through SQLite's default layer and
// watched: its calls go to that file, and the index's state is looked at
// as a connection begins to read (it takes a read lock on the index then,
// the header already read) and as a write ends.
struct WatchedFile
{
    sqlite3_file base;
    QString database;
    volatile void *index = nullptr; // the index's first region as mapped for the connection
    sqlite3_file *real = nullptr;
    bool unjudged = false; // read a log that came after the judging: its close notes none as left
};

WatchedFile *watched(sqlite3_file *file)
{
    return reinterpret_cast<WatchedFile *>(file);
}
sqlite3_file *realOf(sqlite3_file *file)
{
    return watched(file)->real;
}

// Whether the index under the file has not gone back from what this
// program saw of it; what it shows now is noted as seen.
bool indexGoesOn(WatchedFile *file)
{
    const std::optional<IndexHeader> header =
        file->index ? readIndexHeader([file](unsigned char *into, int size) {
            std::memcpy(into, const_cast<const void *>(file->index), size_t(size));
            return true;
        })
                    : std::nullopt;
    const QMutexLocker guard(&seenGuard());
    IndexSeen &seen = seenIndexes()[file->database];
    if (seen.wentBack || !header)
        return !seen.wentBack;
    const IndexState now = stateOf(*header);
    if (seen.state && !reachableFrom(*seen.state, now)) {
        seen.wentBack = true;
        wentBackFiles().insert(file->database);
        return false;
    }
    seen.state = now;
    return true;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Writes what this program saw into its lock file when it differs from
// what was written there (from the main thread, as the lock file is kept).
void noteSeenIfMoved(WatchedFile *file)
{
    if (!onMainThread())
        return;
    {
        const QMutexLocker guard(&seenGuard());
        IndexSeen &seen = seenIndexes()[file->database];
        const auto same = [](const std::optional<IndexState> &a, const std::optional<IndexState> &b) {
            return a.has_value() == b.has_value()
                   && (!a || (a->salt1 == b->salt1 && a->salt2 == b->salt2 && a->maxFrame == b->maxFrame));
        };
        if (same(seen.state, seen.noted) && seen.wentBack == seen.notedWentBack)
            return;
        seen.noted = seen.state;
        seen.notedWentBack = seen.wentBack;
    }
    NotePrintOwnerIndexes();
}

// The index's locks as SQLite numbers them: the writer's, then the readers'.
constexpr int WriterLock = 0, CheckpointLock = 1, FirstReaderLock = 3, ReaderLocks = 5;

int watchedClose(sqlite3_file *file)
{
    WatchedFile *w = watched(file);
    const int rc = w->real->pMethods ? w->real->pMethods->xClose(w->real) : SQLITE_OK;
    bool lastHere = false;
    std::optional<IndexState> reached;
    {
        const QMutexLocker guard(&seenGuard());
        auto found = seenIndexes().find(w->database);
        if (found != seenIndexes().end() && --found->files <= 0) {
            if (!found->wentBack && !wentBackFiles().contains(w->database) && !w->unjudged)
                reached = found->state;
            seenIndexes().erase(found);
            lastHere = true;
        }
    }
    // The log left at the name holding what this program reached (SQLite
    // folds it in and deletes it at the last close, unless another
    // connection held the file then) is noted as left, with the main file.
    // Read once no connection of this program has the file open.
    if (lastHere) {
        const QString wal = w->database + QStringLiteral("-wal");
        std::optional<LeftLog> left;
        if (reached && reached->maxFrame > 0 && entryExists(wal) && sqliteWouldRead(wal, false)) {
            const LogFileReader log(wal);
            const std::optional<IndexState> there = recoveredStateOf(log.file());
            if (there && sameState(*there, *reached))
                left = mainFileNow(w->database);
            if (left)
                left->state = *reached;
        }
        const QMutexLocker guard(&seenGuard());
        if (left)
            leftLogs().insert(w->database, *left);
        else
            leftLogs().remove(w->database);
    }
    // This program's lock file may outlive its connections (a print waiting
    // through the backup's close): a state of a log that may now be deleted
    // would refuse a start beside a new log under salts drawn anew.
    if (lastHere)
        NotePrintOwnerIndexes();
    w->~WatchedFile();
    return rc;
}
// A call the watch leaves alone goes to the default layer's file as it is.
template <auto Method, typename... Args>
int forwarded(sqlite3_file *f, Args... args)
{
    sqlite3_file *real = realOf(f);
    return (real->pMethods->*Method)(real, args...);
}
int watchedShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **at)
{
    sqlite3_file *real = realOf(f);
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    const int rc = real->pMethods->xShmMap(real, region, size, extend, at);
    if (rc == SQLITE_OK && region == 0 && *at)
        watched(f)->index = *at;
    return rc;
}
int watchedShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    sqlite3_file *real = realOf(f);
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmLock)
        return SQLITE_IOERR_SHMLOCK;
    // A read begins on the state the header shows: never on one earlier
    // than this program saw. What it saw goes into its lock file, where a
    // program starting beside it reads it.
    const bool reading = flags == (SQLITE_SHM_LOCK | SQLITE_SHM_SHARED) && offset >= FirstReaderLock
                         && offset < FirstReaderLock + ReaderLocks;
    if (reading && !indexGoesOn(watched(f))) {
        noteSeenIfMoved(watched(f));
        return SQLITE_IOERR_SHMLOCK;
    }
    // Nor is such a log folded into the file, on any road (a paced
    // checkpoint, a connection's close): the checkpoint finds its lock busy
    // and leaves the log where it is.
    if (flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) && offset == CheckpointLock && n == 1
        && !indexGoesOn(watched(f)))
        return SQLITE_BUSY;
    const int rc = real->pMethods->xShmLock(real, offset, n, flags);
    const bool written = flags == (SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE) && offset == WriterLock;
    if (written)
        indexGoesOn(watched(f)); // the state the write left
    if (reading || written)
        noteSeenIfMoved(watched(f));
    return rc;
}
void watchedShmBarrier(sqlite3_file *f)
{
    sqlite3_file *real = realOf(f);
    if (real->pMethods->iVersion >= 2 && real->pMethods->xShmBarrier)
        real->pMethods->xShmBarrier(real);
}
int watchedShmUnmap(sqlite3_file *f, int deleteFlag)
{
    sqlite3_file *real = realOf(f);
    watched(f)->index = nullptr;
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmUnmap)
        return SQLITE_OK;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int watchedFetch(sqlite3_file *f, sqlite3_int64 at, int size, void **into)
{
    sqlite3_file *real = realOf(f);
    if (real->pMethods->iVersion < 3 || !real->pMethods->xFetch) {
        *into = nullptr;
        return SQLITE_OK;
    }
    return real->pMethods->xFetch(real, at, size, into);
}
int watchedUnfetch(sqlite3_file *f, sqlite3_int64 at, void *page)
{
    sqlite3_file *real = realOf(f);
    if (real->pMethods->iVersion < 3 || !real->pMethods->xUnfetch)
        return SQLITE_OK;
    return real->pMethods->xUnfetch(real, at, page);
}

const sqlite3_io_methods WatchedMethods = {
    3,
    watchedClose,
    forwarded<&sqlite3_io_methods::xRead>,
    forwarded<&sqlite3_io_methods::xWrite>,
    forwarded<&sqlite3_io_methods::xTruncate>,
    forwarded<&sqlite3_io_methods::xSync>,
    forwarded<&sqlite3_io_methods::xFileSize>,
    forwarded<&sqlite3_io_methods::xLock>,
    forwarded<&sqlite3_io_methods::xUnlock>,
    forwarded<&sqlite3_io_methods::xCheckReservedLock>,
    forwarded<&sqlite3_io_methods::xFileControl>,
    forwarded<&sqlite3_io_methods::xSectorSize>,
    forwarded<&sqlite3_io_methods::xDeviceCharacteristics>,
    watchedShmMap,
    watchedShmLock,
    watchedShmBarrier,
    watchedShmUnmap,
    watchedFetch,
    watchedUnfetch,
};

constexpr int WatchedSpace = int((sizeof(WatchedFile) + 15) & ~size_t(15));

// Opens a file as the default layer does; a judged database's main file
// is watched (above), any other is the default layer's own.
int watchingOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *real = g_realVfs;
    bool watch = false;
    if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
        const QMutexLocker guard(&judgedGuard());
        watch = judgedDatabases().contains(QFile::decodeName(name));
    }
    if (!watch)
        return real->xOpen(real, name, file, flags, outFlags);
    auto *w = new (file) WatchedFile;
    w->base.pMethods = nullptr;
    w->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + WatchedSpace);
    std::memset(w->real, 0, size_t(real->szOsFile));
    const int rc = real->xOpen(real, name, w->real, flags, outFlags);
    if (!w->real->pMethods) {
        w->~WatchedFile();
        return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    }
    w->database = QFile::decodeName(name);
    {
        const QMutexLocker guard(&seenGuard());
        if (++seenIndexes()[w->database].files == 1) {
            wentBackFiles().remove(w->database); // opened again: judged afresh
            leftLogs().remove(w->database); // its own connections go on from the log
        }
    }
    w->base.pMethods = &WatchedMethods;
    return rc;
}

// The watched file under a connection, if its main file is one.
WatchedFile *watchedFileOf(sqlite3 *connection)
{
    sqlite3_file *main = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &main) != SQLITE_OK
        || !main || main->pMethods != &WatchedMethods)
        return nullptr;
    return watched(main);
}

// Whether a connection of this program has the file open.
bool openHere(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return OpenedDatabaseFiles().contains({quint64(info.st_dev), quint64(info.st_ino)});
}

} // namespace

LeftLogs SetAsideLogsNotLeftBySqlite(const QString &databasePath)
{
    LeftLogs found;
    QStringList logs;
    for (const char *suffix : {"-wal", "-journal"})
        if (const QString log = databasePath + QLatin1String(suffix);
            entryExists(log) && sqliteWouldRead(log, suffix[1] == 'j'))
            logs << log;
    OpenStep("logs listed");
    if (logs.isEmpty())
        return found;
    found.othersLive = openHere(databasePath);
    if (found.othersLive)
        return found;
    SqliteFileLock lock(databasePath);
    // Held by a connection (or not to be asked): the log may be its own,
    // unless it does not hold what those connections' index names.
    found.othersLive = !lock.takeAlone();
    if (found.othersLive) {
        OpenStep("logs held elsewhere");
        const QString notOpened = QStringLiteral(" The database was not opened: read with it, it would show other "
                                                 "pages than were saved. Close the program on every computer that "
                                                 "uses the database, then start it again.");
        if (!logs.contains(databasePath + QStringLiteral("-wal")))
            return found;
        if (logFileAgreesWithIndex(databasePath, true) == LogAgreement::Differs)
            found.refused = writtenBackWhileOpen(databasePath + QStringLiteral("-wal"), databasePath) + notOpened;
        else if (lock.shared() && indexWentBackUnderOthers(databasePath))
            found.refused = writtenBackTogether(databasePath)
                            + QStringLiteral(" A program that has the database open had already reached a later "
                                             "state than they hold.")
                            + notOpened;
        else if (lock.shared() && (lock.release(), indexLeftByEveryone(databasePath)))
            found.refused = writtenBackTogether(databasePath)
                            + QStringLiteral(" Programs have the database open, yet none keeps that index: they "
                                             "go on with the log and index they opened, which a copy put other "
                                             "files in the place of.")
                            + notOpened;
        return found;
    }
    OpenStep("logs locked");
    if (!PrintOwnersLeftUnended().isEmpty()) {
        found.leftToSqlite = logs;
        return found;
    }
    // Nobody reads or writes the file while its lock is held here: the log
    // goes aside before anyone can take it for the database's own.
    // A log whose index was left beside it (a program that found it
    // written back under it did not fold it in) is named for what it is.
    // So is a log whose index a program saw go back under it (it noted so
    // in its lock file as it ended).
    const bool hasWal = logs.contains(databasePath + QStringLiteral("-wal"));
    const QList<NotedIndex> noted = hasWal ? notedIndexes(databasePath) : QList<NotedIndex>();
    AsideAs walAs = !hasWal ? AsideAs::Found
                    : logFileAgreesWithIndex(databasePath) == LogAgreement::Differs ? AsideAs::LogWrittenBack
                    : std::any_of(noted.cbegin(), noted.cend(), [](const NotedIndex &n) { return n.wentBack; })
                        ? AsideAs::WrittenBackTogether
                        : AsideAs::Found;
    // A log a program noted it left as its last connection closed in order,
    // on the main file as it is now, is the database's own: SQLite recovers
    // it (the file is checked after). None noted later (more frames under
    // its salts, or a log started again after it) may stand beside it.
    if (hasWal && walAs == AsideAs::Found) {
        const QString wal = databasePath + QStringLiteral("-wal");
        const LogFileReader log(wal);
        const std::optional<IndexState> there = recoveredStateOf(log.file());
        const std::optional<LeftLog> file = mainFileNow(databasePath);
        QList<LeftLog> left = notedLeftLogs(databasePath);
        const auto isThere = [&](const LeftLog &l) { return there && sameState(l.state, *there); };
        const auto later = [&](const LeftLog &l) {
            return there && !sameState(l.state, *there) && reachableFrom(*there, l.state);
        };
        // Unless kept below, on the file as it is now: its saves may be in it alone.
        if (std::any_of(left.cbegin(), left.cend(), [&](const LeftLog &l) { return isThere(l) || later(l); }))
            walAs = AsideAs::LeftOnChangedFile;
        left.removeIf([&](const LeftLog &l) { return !file || !l.sameFile(*file); });
        if (std::any_of(left.cbegin(), left.cend(), isThere) && std::none_of(left.cbegin(), left.cend(), later)) {
            found.leftToSqlite << wal;
            found.notedLeft = std::array<quint32, 3>{there->salt1, there->salt2, there->maxFrame};
            logs.removeAll(wal);
        }
    }
    for (const QString &log : std::as_const(logs)) {
        const QString aside = setAside(databasePath, log, log.endsWith(QLatin1String("-wal")) ? walAs : AsideAs::Found);
        if (aside.isEmpty())
            found.leftToSqlite << log;
        else
            found.setAside << log + QLatin1Char('\t') + aside;
    }
    return found;
}

Result<void> CheckRecoveredDatabase(const QSqlDatabase &db, const QString &databasePath, const LeftLogs &logs)
{
    if (logs.leftToSqlite.isEmpty() && logs.setAside.isEmpty())
        return {};
    QSqlQuery q(db);
    QString fault;
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(1)")) || !q.next())
        fault = q.lastError().text();
    else if (const QString said = q.value(0).toString(); said != QLatin1String("ok"))
        fault = said;
    if (fault.isEmpty())
        return {};
    fault = fault.trimmed();
    QStringList names;
    for (const QString &log : logs.leftToSqlite)
        names << QLatin1Char('\'') + shown(log) + QLatin1Char('\'');
    if (!names.isEmpty())
        return Failure{QStringLiteral("The database file '%1' is damaged: a program that used it did not end in order, "
                                      "and the file, read with what was left beside it (%2), fails the database's own "
                                      "check (%3). It was not opened. Restore it from a backup.")
                           .arg(shown(databasePath), names.join(QStringLiteral(", ")), fault)};
    // Set aside though the file needed it: only a tool other than this
    // program, stopped in the middle of a change, leaves that without a word.
    QStringList moved;
    for (const QString &entry : logs.setAside)
        moved << QStringLiteral("'%1' (set aside as '%2')").arg(shown(entry.section(QLatin1Char('\t'), 0, 0)),
                                                                  shown(entry.section(QLatin1Char('\t'), 1)));
    return Failure{QStringLiteral("The database file '%1' is damaged: it fails the database's own check (%2). It was "
                                  "not opened. %3 was found beside it while no program had it open, and set aside: "
                                  "if another tool was writing to the database when it stopped, put that file back "
                                  "under its name and start again; otherwise restore the database from a backup.")
                       .arg(shown(databasePath), fault, moved.join(QStringLiteral(", ")))};
}

QStringList TakeSetAsideLogNotices()
{
    const QMutexLocker guard(&noticesGuard());
    QStringList taken;
    taken.swap(notices());
    return taken;
}

namespace {
// The connection's own log file and its own mapping of the index: nothing
// is opened or closed for them.
struct ConnectionLog
{
    sqlite3_file *log = nullptr;
    volatile void *index = nullptr;
};
ConnectionLog connectionLog(sqlite3 *connection)
{
    sqlite3_file *main = nullptr, *log = nullptr;
    volatile void *index = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &main) != SQLITE_OK
        || sqlite3_file_control(connection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !main
        || !log || !log->pMethods || !main->pMethods || main->pMethods->iVersion < 2 || !main->pMethods->xShmMap
        || main->pMethods->xShmMap(main, 0, 32 * 1024, 0, &index) != SQLITE_OK || !index)
        return {};
    return {log, index};
}

// Whether a pragma that only reads a setting of the connection says `value`.
bool settingIs(sqlite3 *connection, const char *pragma, const char *value)
{
    sqlite3_stmt *statement = nullptr;
    bool is = false;
    if (sqlite3_prepare_v2(connection, pragma, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        is = sqlite3_stricmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), value) == 0;
    sqlite3_finalize(statement);
    return is;
}

// The header of the index as the connection maps it, in write-ahead mode.
std::optional<IndexHeader> connectionIndexHeader(sqlite3 *connection)
{
    if (!connection || !settingIs(connection, "PRAGMA main.journal_mode", "wal"))
        return std::nullopt;
    const ConnectionLog found = connectionLog(connection);
    if (!found.index)
        return std::nullopt;
    return readIndexHeader([&](unsigned char *into, int size) {
        std::memcpy(into, const_cast<const void *>(found.index), size_t(size));
        return true;
    });
}
} // namespace

QString LogWrittenBackMessage(const QString &databasePath)
{
    return writtenBackWhileOpen(databasePath + QStringLiteral("-wal"), databasePath);
}

bool LogWrittenBackUnder(sqlite3 *connection)
{
    // Only a log whose index lives in the shared memory beside the file.
    if (!connection || !settingIs(connection, "PRAGMA main.journal_mode", "wal")
        || !settingIs(connection, "PRAGMA main.locking_mode", "normal"))
        return false;
    const ConnectionLog found = connectionLog(connection);
    return found.index && found.log
           && logAgreesWithIndex(found.log,
                                 [&](unsigned char *into, int size) {
                                     std::memcpy(into, const_cast<const void *>(found.index), size_t(size));
                                     return true;
                                 })
                  == LogAgreement::Differs;
}

bool IndexWentBackUnder(sqlite3 *connection)
{
    // A connection that never mapped the index (no write-ahead log read
    // yet, or the rollback journal) has nothing to judge it by.
    WatchedFile *file = watchedFileOf(connection);
    return file && !indexGoesOn(file);
}

void CloseAsUnjudged(sqlite3 *connection)
{
    if (WatchedFile *file = watchedFileOf(connection))
        file->unjudged = true;
}

bool LeftLogNotedFor(const QStringList &databasePaths)
{
    QStringList names;
    for (const QString &path : databasePaths)
        names << sqliteFileName(path);
    const QMutexLocker guard(&seenGuard());
    return std::any_of(names.cbegin(), names.cend(), [](const QString &name) { return leftLogs().contains(name); });
}

bool LeftLogReadAsJudged(sqlite3 *connection, const LeftLogs &logs)
{
    if (!logs.notedLeft)
        return true;
    const std::optional<IndexHeader> header = connectionIndexHeader(connection);
    const auto &[salt1, salt2, frames] = *logs.notedLeft;
    return header && sameState(stateOf(*header), IndexState{salt1, salt2, frames});
}

QString IndexWrittenBackMessage(const QString &databasePath)
{
    return writtenBackTogether(databasePath)
           + QStringLiteral(" They hold an earlier state than this program had already read from them: what was saved "
                            "since that copy was taken may be missing. Nothing more is read from or saved in the "
                            "database '%1' here: close the program on every computer that uses the database, then "
                            "start it again.")
                 .arg(shown(databasePath));
}

bool IndexNamesFrames(sqlite3 *connection)
{
    const std::optional<IndexHeader> header = connectionIndexHeader(connection);
    return header && header->maxFrame() > 0;
}

namespace {
std::function<void(const char *)> &openStepHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}
} // namespace

void SetOpenStepHook(std::function<void(const char *step)> hook)
{
    openStepHook() = std::move(hook);
}

void OpenStep(const char *step)
{
    if (openStepHook())
        openStepHook()(step);
}

void JudgeJournalsOf(const QString &databasePath)
{
    static sqlite3_vfs judging = [] {
        // A copy of the default layer (its own data kept, which its calls
        // read), answering whether a file exists through the judging.
        g_realVfs = sqlite3_vfs_find(nullptr);
        sqlite3_vfs layer = *g_realVfs;
        layer.zName = "vellumo-judging";
        layer.xAccess = judgingAccess;
        layer.xOpen = watchingOpen;
        layer.szOsFile = WatchedSpace + g_realVfs->szOsFile;
        return layer;
    }();
    static const bool registered = sqlite3_vfs_register(&judging, 1) == SQLITE_OK;
    Q_UNUSED(registered);
    static const bool noted = (SetPrintOwnerNoteSource(seenNote), true);
    Q_UNUSED(noted);
    const QMutexLocker guard(&judgedGuard());
    judgedDatabases().insert(sqliteFileName(databasePath));
}

void NoteSeenIndexes()
{
    NotePrintOwnerIndexes();
}
