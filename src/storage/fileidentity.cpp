/*
 * Reads and makes the copy identities of database files and prints their bytes. newCopyIdentity
 * draws a nonzero random identity, and identityInHeader decodes one from the first 100 header
 * bytes. printOf hashes a file in 1 MiB chunks through a reader callback, which printOfDescriptor
 * supplies with pread. seeOwnFile opens a path as the program's own file and combines both.
 * DatabaseCopyIdentity instead asks SQLite through a read-only connection, so a log's newer header
 * page counts.
 */
#include "storage/fileidentity.h"
#include "storage/backup.h"
#include "storage/folderfiles.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace pairfiles {
CopyIdentity newCopyIdentity()
{
    CopyIdentity id = 0;
    // 0 means no identity written, so it is drawn again until nonzero.
    while (id == 0)
        id = QRandomGenerator::system()->generate64();
    return id;
}

QString identityText(CopyIdentity id)
{
    // Sixteen zero-padded hex digits, e.g. 255 gives "00000000000000ff".
    return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}

CopyIdentity identityInHeader(const char *header)
{
    const auto field = [header](int at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | quint32(quint8(header[at + i]));
        return v;
    };
    // Offset 60 (user version) is the high half and offset 68 (application id) is the low half.
    return (CopyIdentity(field(60)) << 32) | CopyIdentity(field(68));
}

FilePrint printOf(qint64 size, const ReadAt &read)
{
    QCryptographicHash sum(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += chunk.size()) {
        const qint64 length = std::min<qint64>(chunk.size(), size - at);
        // Any failed read makes the print unknown (empty sum).
        if (!read(chunk.data(), length, at))
            return {};
        // Only the first chunk holds the header; the `i < length` bound keeps a file shorter than
        // 100 bytes in range.
        if (at == 0)
            for (const auto &[from, to] : {std::pair{18, 20}, std::pair{24, 28}, std::pair{40, 44}, std::pair{92, 100}})
                for (int i = from; i < to && i < length; ++i)
                    chunk[i] = 0;
        sum.addData(QByteArrayView(chunk.constData(), length));
    }
    return FilePrint{size, sum.result().toHex()};
}

FilePrint printOfDescriptor(int fd, const std::atomic<bool> *stop, std::atomic<qint64> *read)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return {};
    return printOf(info.st_size, [fd, stop, read](char *buffer, qint64 length, qint64 offset) {
        if (stop && *stop)
            return false;
        // This reports the offset of the chunk about to be read, which is the count of bytes
        // already read.
        if (read)
            *read = offset;
        for (qint64 done = 0; done < length;) {
            const ssize_t got = ::pread(fd, buffer + done, size_t(length - done), off_t(offset + done));
            // A return of 0 (the file shrank below its stat size) fails instead of looping
            // forever.
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    });
}

std::optional<OwnFileSeen> seeOwnFile(const QString &path, bool wholePrint, const std::vector<LiveFile> &database)
{
    const OwnFileOpened opened = OpenOwnFile(path, O_RDONLY, &database);
    if (opened.fd < 0)
        return std::nullopt;
    OwnFileSeen seen;
    char header[100];
    // A file shorter than the 100-byte header gives nothing.
    const bool read = ::pread(opened.fd, header, sizeof header, 0) == ssize_t(sizeof header);
    if (read) {
        seen.identity = identityInHeader(header);
        if (wholePrint)
            seen.print = printOfDescriptor(opened.fd);
    }
    ::close(opened.fd);
    if (!read || (wholePrint && !seen.print.known()))
        return std::nullopt;
    return seen;
}
} // namespace pairfiles

using namespace pairfiles;

std::optional<quint64> DatabaseCopyIdentity(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    // A busy timeout of 0 makes a locked file fail at once instead of waiting.
    OwnConnection file(path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
    if (!file.error().isEmpty())
        return std::nullopt;
    const Result<CopyIdentity> id = file.identity();
    return id.ok() ? std::optional<quint64>(id.value()) : std::nullopt;
}
