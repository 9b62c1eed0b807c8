#include "storage/foldercopies.h"
#include "storage/folderfiles.h"
#include "storage/servedwork.h"
#include "storage/filelocks.h"
#include "base/offthread.h"
#include "base/filewrite.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pairfiles {
namespace {
QString hostTag()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return host;
}

// Only these names are ever cleared away: the copies (this version's and
// the older ".Vellumo.mdb-XXXXXX"), and the journal, log or shared memory
// SQLite keeps beside one while it is written.
const QRegularExpression &leftoverName()
{
    static const QRegularExpression name(
        QStringLiteral("^(\\.vellumo-(backup|restore)-[0-9]+@[^-@/]*-[A-Za-z0-9]{6}|\\.(Vellumo|imData)\\.mdb-[A-Za-z0-9]{6})"
                       "(-journal|-wal|-shm)?$"));
    return name;
}

// The copy a companion file (journal, log, shared memory) belongs to; the
// name itself for a copy.
QString copyOf(const QString &name)
{
    return leftoverName().match(name).captured(1);
}

// Removes a copy nobody holds: its lock is taken first, so a writer that
// has just made the file fails to lock it and makes another. Opened only as
// a file of the program's own: what is not one (a second name of a database
// file among them) is left unopened, and said why.
QString removeIfLeft(const QString &path, const std::vector<LiveFile> &database)
{
    if (ownCopies().contains(path))
        return {};
    const OwnFileOpened opened = OpenOwnFile(path, O_RDWR, &database);
    if (opened.fd < 0)
        return opened.notOwnFile.isEmpty() ? QString()
                                            : QStringLiteral("'%1' is %2").arg(QDir::toNativeSeparators(path), opened.notOwnFile);
    if (lockFirstByte(opened.fd) && sameEntry(opened.fd, path))
        ::unlink(QFile::encodeName(path).constData());
    ::close(opened.fd);
    return {};
}
} // namespace

RestoreTestHooks &testHooks()
{
    static RestoreTestHooks hooks;
    return hooks;
}

void fileStep(const char *what)
{
    if (testHooks().fileStep)
        testHooks().fileStep(QString::fromLatin1(what));
}

bool isLeftoverName(const QString &name)
{
    return leftoverName().match(name).hasMatch();
}

bool lockFirstByte(int fd)
{
    return TakeFileLock(fd, F_WRLCK, 0, 1);
}

OwnCopies &ownCopies()
{
    static OwnCopies copies;
    return copies;
}

QString folderNotWritable(const QString &folder, const QString &why)
{
    return QStringLiteral("The folder \"%1\" cannot be written (no new file can be made in it): %2")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), why);
}

QStringList ClearUnfinishedCopies(const QString &folder, const QStringList &held)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const std::vector<LiveFile> database = DatabaseFileIds(held);
    QStringList refused;
    for (const QString &name : names)
        if (isLeftoverName(name) && copyOf(name) == name)
            if (const QString why = removeIfLeft(dir.filePath(name), database); !why.isEmpty())
                refused << why;
    // A journal, log or shared memory whose copy has gone belongs to nobody.
    for (const QString &name : names) {
        const QString copy = copyOf(name);
        if (isLeftoverName(name) && copy != name && !QFileInfo(dir.filePath(copy)).isSymLink()
            && !QFileInfo::exists(dir.filePath(copy)))
            QFile::remove(dir.filePath(name));
    }
    return refused;
}

QString leftoversRefused(const QStringList &refused)
{
    return QStringLiteral("%1 (named like a copy a backup or restore left, but not one): it is left as it is. "
                          "Remove or rename it, then try again.")
        .arg(refused.join(QStringLiteral("; ")));
}

bool otherBackupAtWork(const QString &folder)
{
    const QDir dir(folder);
    const std::vector<LiveFile> database = DatabaseFileIds();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (!name.startsWith(BackupPart) || !isLeftoverName(name) || copyOf(name) != name || ownCopies().contains(path))
            continue;
        const OwnFileOpened opened = OpenOwnFile(path, O_RDONLY, &database);
        if (opened.fd < 0)
            continue;
        const bool held = LockedElsewhere(opened.fd, 0, 1, false);
        ::close(opened.fd);
        if (held)
            return true;
    }
    return false;
}

bool HasUnfinishedCopies(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.cbegin(), names.cend(), isLeftoverName);
}

Result<bool> copyFile(const QString &source, const QString &target, const BackupProgress &progress)
{
    QFile in(source);
    if (!QFileInfo(source).isFile())
        return Failure{QStringLiteral("The file \"%1\" does not exist.").arg(source)};
    if (SamePath(source, target))
        return Failure{QStringLiteral("\"%1\" and \"%2\" are the same file.").arg(source, target)};
    if (!in.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString())};
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure{QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString())};
    const qint64 total = in.size();
    qint64 done = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            out.commit();
            return Failure{QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString())};
        }
        if (const Result<void> written = WriteWhole(out, chunk); !written.ok()) {
            out.cancelWriting();
            out.commit();
            return Failure{QStringLiteral("\"%1\" cannot be written: %2").arg(target, written.error())};
        }
        done += chunk.size();
        if (progress && !progress(done, std::max(total, done))) {
            out.cancelWriting();
            out.commit();
            return false;
        }
    }
    if (!out.commit())
        return Failure{QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString())};
    // The databases are private to their owner; their copies stay so.
    QFile::setPermissions(target, QFile::permissions(source));
    return true;
}

Result<void> CopyPages(sqlite3 *from, const QString &source, const QString &target, const std::atomic<bool> &stop)
{
    PagesCopy copy(from, source, target, false);
    while (!copy.done() && copy.step(2048))
        if (stop)
            return Failure{QStringLiteral("\"%1\" was not copied: the program is ending.").arg(source)};
    return copy.putInPlace();
}

bool stepServed(PagesCopy &copy, int pages, const std::function<bool()> &tick)
{
    return runServed([&copy, pages](const std::atomic<bool> &) { copy.step(pages); }, tick);
}

PartFile::PartFile(const QString &folder, bool backup)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QString stem = folder + (backup ? BackupPart : RestorePart)
                         + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('@') + hostTag()
                         + QLatin1Char('-');
    for (int attempt = 0; attempt < 20 && m_fd < 0; ++attempt) {
        QString name = stem;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::system()->bounded(62)]);
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            if (errno != EEXIST)
                return;
            continue;
        }
        // Another program clearing the folder may have taken the new
        // file for a leftover between its making and this lock. Where
        // the folder allows no locks at all, nobody can clear it either.
        const bool locked = lockFirstByte(fd) || (errno != EAGAIN && errno != EACCES);
        if (locked && sameEntry(fd, name)) {
            m_fd = fd;
            m_name = name;
            ownCopies().insert(name);
            m_error.clear();
        } else {
            ::close(fd);
            m_error = QStringLiteral("the new file was taken away");
        }
    }
}

PartFile::~PartFile()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_name).constData());
    ownCopies().remove(m_name);
    // The last reference to a large file gives its blocks back to the
    // disk, which takes a while: not on the window's thread.
    RunOffThread([fd = m_fd](const std::atomic_bool *) { ::close(fd); });
}

void PartFile::placed()
{
    if (m_fd < 0)
        return;
    ownCopies().remove(m_name);
    ::close(m_fd);
    m_fd = -1;
}
} // namespace pairfiles

void SetRestoreTestHooks(RestoreTestHooks hooks)
{
    pairfiles::testHooks() = std::move(hooks);
}
