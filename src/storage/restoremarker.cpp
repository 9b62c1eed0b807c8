/*
 * Writes and reads the JSON marker that a restore keeps beside the main database file.
 * Marker::write creates the file exclusively and locks its first byte. It then writes the format,
 * the restore's identity and each replaced file's names relative to the marker's folder, and syncs
 * both the file and its folder. remove unlinks the marker only while the path still names the file
 * this object opened. readMarker reports a lock held elsewhere as a restore at work, and rejects
 * any marker whose format, identity or names it cannot tie to the database's own files.
 */
#include "storage/restoremarker.h"
#include "storage/database.h"
#include "storage/filelocks.h"
#include "storage/foldercopies.h"
#include "storage/folderentries.h"
#include "storage/folderfiles.h"
#include "storage/putback.h"
#include "base/filewrite.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pairfiles {
QString markerPath(const QString &mainReal)
{
    return mainReal + MarkerSuffix;
}

// The marker's form: names relative to its folder, the restore's identity.
constexpr int MarkerFormat = 3;

MarkerFound readMarker(const QString &path, const QStringList &reals)
{
    MarkerFound found;
    const std::vector<LiveFile> database = DatabaseFileIds(reals);
    const OwnFileOpened opened = OpenOwnFile(path, O_RDONLY, &database);
    // Only a plain ENOENT with no foreign file reported means nothing lies there, and `present`
    // stays false.
    if (opened.fd < 0 && opened.notOwnFile.isEmpty() && opened.error == ENOENT)
        return found;
    found.present = true;
    if (opened.fd < 0) {
        if (opened.notOwnFile.isEmpty())
            found.unreadable = QString::fromLocal8Bit(std::strerror(opened.error));
        else
            found.notMarker = QStringLiteral("is %1").arg(opened.notOwnFile);
        return found;
    }
    // Probes the same one-byte lock at offset 0 that write takes through lockFirstByte.
    found.atWork = LockedElsewhere(opened.fd, 0, 1, false);
    QByteArray bytes;
    constexpr qint64 Most = 1 << 16;
    char buffer[4096];
    // The size check runs before each read, so up to 64 KiB plus one 4096-byte chunk is read. A
    // longer marker is cut off, fails to parse, and lands in cannotJudge with format 0.
    for (ssize_t got = 0; bytes.size() <= Most && (got = ::read(opened.fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(opened.fd);
    // Made and not yet written when its restore was killed: nothing was
    // replaced then (the marker is on the disk before the first file is).
    if (found.atWork || bytes.isEmpty())
        return found;
    const QJsonObject marker = QJsonDocument::fromJson(bytes).object();
    const int format = marker.value(QStringLiteral("format")).toInt();
    if (format != MarkerFormat) {
        // Only a lower format that still has a "replacing" list gets the earlier-version reason.
        // Unparsable or unknown content gets the other one.
        found.cannotJudge = marker.contains(QStringLiteral("replacing")) && format < MarkerFormat
                                ? QStringLiteral("it was written by an earlier version, which wrote no identity into "
                                                 "the files it placed")
                                : QStringLiteral("it is no marker this program wrote");
        return found;
    }
    bool read = false;
    // The identity is hex text: "1f" reads as 31. Non-hex text or zero names no restore.
    found.identity = marker.value(QStringLiteral("identity")).toString().toULongLong(&read, 16);
    if (!read || found.identity == 0) {
        found.cannotJudge = QStringLiteral("it names no restore");
        return found;
    }
    const QDir folder(FolderOfPath(path));
    for (const QJsonValue &v : marker.value(QStringLiteral("replacing")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const QString kept = o.value(QStringLiteral("kept")).toString();
        MarkedFile file{QDir::cleanPath(folder.absoluteFilePath(name)),
                        kept.isEmpty() ? QString() : QDir::cleanPath(folder.absoluteFilePath(kept))};
        // Each name must resolve to one of `reals`, and a non-empty kept name must be a kept name
        // of that same file. One stranger clears the whole list, so no partial list is ever
        // returned.
        const bool own = !name.isEmpty() && reals.contains(file.real)
                         && (file.kept.isEmpty() || isKeptName(file.kept, file.real));
        if (!own) {
            found.cannotJudge = QStringLiteral("it names '%1', which is not one of the database's files").arg(name);
            found.files.clear();
            return found;
        }
        found.files << file;
    }
    return found;
}

Marker::~Marker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<void> Marker::write(CopyIdentity identity, const QList<MarkedFile> &files)
{
    const QDir folder(FolderOfPath(m_path));
    QJsonArray list;
    for (const MarkedFile &f : files)
        list.append(QJsonObject{{QStringLiteral("name"), folder.relativeFilePath(f.real)},
                                {QStringLiteral("kept"), f.kept.isEmpty() ? QString() : folder.relativeFilePath(f.kept)}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("format"), MarkerFormat},
                                                       {QStringLiteral("identity"), identityText(identity)},
                                                       {QStringLiteral("replacing"), list}})
                                 .toJson();
    const QByteArray name = QFile::encodeName(m_path);
    // O_EXCL fails if any marker already exists, and O_NOFOLLOW refuses a link at the path. The
    // file starts owner-only.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return Failure{cannotWrite()};
    // Readable by whoever may open the database: other users' programs
    // judge it too.
    struct stat database {};
    // The chopped path is the main database. A database at 0644 gives 0644|0600 = 0644, and one at
    // 0640 stays 0640. A failing stat leaves 0600.
    if (::stat(QFile::encodeName(m_path.chopped(MarkerSuffix.size())).constData(), &database) == 0)
        ::fchmod(m_fd, (database.st_mode & 0666) | 0600);
    // Where the folder allows no locks, holding the files alone is all
    // that tells the restore at work.
    if (!lockFirstByte(m_fd) && (errno == EAGAIN || errno == EACCES)) {
        const QString why = cannotWrite();
        remove();
        return Failure{why};
    }
    QFile out;
    bool whole = out.open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
                 && WriteWhole(out, bytes).ok() && ::fsync(m_fd) == 0;
    // The reason is taken before close and the folder open can change errno.
    const QString why = whole ? QString() : cannotWrite();
    out.close();
    const int dir = ::open(QFile::encodeName(FolderOfPath(m_path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Syncing the folder puts the marker's entry on disk. If either sync fails, the marker is
        // removed.
        whole = ::fsync(dir) == 0 && whole;
        ::close(dir);
    }
    if (!whole) {
        remove();
        return Failure{why.isEmpty() ? cannotWrite() : why};
    }
    return {};
}

void Marker::remove()
{
    if (m_fd < 0)
        return;
    // Unlinks only if the path still names the opened file, so a marker that has since replaced it
    // stays.
    if (sameEntry(m_fd, m_path))
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

QString Marker::cannotWrite() const
{
    // Reads errno at call time, so it must come straight after the failing call.
    return QStringLiteral("\"%1\" cannot be written: %2").arg(native(m_path), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace pairfiles
