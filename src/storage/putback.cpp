/*
 * Gives the files a restore replaces a second name, and puts a file back from such a name. It
 * links the kept file, or copies its bytes, to a temporary ".putting-back" name beside the target,
 * then renames that over the target. It can also list the leftover second names for the user to
 * handle by hand. Second names that are the very same file as the target are removed, since
 * nothing is lost with them.
 */
#include "storage/putback.h"
#include "storage/foldercopies.h"
#include "storage/folderentries.h"
#include "storage/folderfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace pairfiles {
namespace {
// A new file `to` holding the bytes of `from`, on the disk before it is
// named anywhere else. `from` is opened as a file of the program's own (no
// link, no database file, never waiting); `to` is made new, never followed.
bool copyWhole(const QString &from, const QString &to)
{
    const OwnFileOpened in = OpenOwnFile(from, O_RDONLY);
    if (in.fd < 0) {
        // When the opener reports no error code, EPERM is set so the caller never sees a false
        // result with errno zero.
        errno = in.error ? in.error : EPERM;
        return false;
    }
    struct stat info {};
    // The new file takes the source's permission bits masked to 0666, so execute and special bits
    // are dropped; O_EXCL makes this fail when `to` already exists.
    const int out = ::fstat(in.fd, &info) == 0
                        ? ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 info.st_mode & 0666)
                        : -1;
    bool whole = out >= 0;
    std::vector<char> buffer(1 << 20);
    for (ssize_t got = 0; whole && (got = ::read(in.fd, buffer.data(), buffer.size())) != 0;) {
        whole = got > 0;
        // Writes may be partial, so each buffer is written until all `got` bytes are out. A failed
        // write (-1) ends both loops through `whole`.
        for (ssize_t done = 0; whole && done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            whole = put > 0;
            done += put;
        }
    }
    // The bytes reach the disk before the caller renames the file over the target.
    whole = whole && ::fsync(out) == 0;
    // errno is saved here because close and unlink below may overwrite it.
    const int why = errno;
    ::close(in.fd);
    if (out >= 0)
        ::close(out);
    if (!whole && out >= 0)
        ::unlink(QFile::encodeName(to).constData());
    errno = why;
    return whole;
}
} // namespace

QString keptCopyName(const QString &target)
{
    const QString base = target + KeptSuffix;
    QString name = base;
    // For target "a" this tries "a.before-restore", then "a.before-restore-2", "-3", and so on.
    // isSymLink is also checked because exists() follows a link, so a dangling link would look
    // free.
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool makeLink(const QString &file, const QString &name)
{
    if (testHooks().link)
        return testHooks().link(file, name);
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
}

bool isKeptName(const QString &kept, const QString &real)
{
    // With real "x", "x.before-restore" and "x.before-restore-12" match, while
    // "x.before-restore-a" and "x.before-restore.old" do not.
    static const QRegularExpression number(QStringLiteral("^(-[0-9]+)?$"));
    const QString base = real + KeptSuffix;
    return kept.startsWith(base) && number.match(kept.mid(base.size())).hasMatch();
}

QString filesToPutBack(const QStringList &reals)
{
    QStringList named;
    for (const QString &real : reals) {
        const QFileInfo file(real);
        QStringList kept;
        for (const QFileInfo &left : file.dir().entryInfoList({file.fileName() + KeptSuffix + QLatin1Char('*')},
                                                              QDir::Files | QDir::Hidden | QDir::System))
            kept << QStringLiteral("'%1'").arg(native(left.absoluteFilePath()));
        named << (kept.isEmpty() ? QStringLiteral("'%1' (no copy of it as it was before the restore is left)").arg(native(real))
                                 : QStringLiteral("'%1' (as it was before the restore: %2)")
                                       .arg(native(real), kept.join(QStringLiteral(", "))));
    }
    return named.join(QStringLiteral("; "));
}

bool putBackFrom(const QString &kept, const QString &real)
{
    const QString linked = real + PuttingBackSuffix;
    ::unlink(QFile::encodeName(linked).constData()); // left by a put back cut short
    if (makeLink(kept, linked)) {
        // A link names the entry as it is, a symbolic link too: one a folder
        // sync put at the second name since it was looked at never takes
        // the file's name.
        if (!regularEntry(linked)) {
            ::unlink(QFile::encodeName(linked).constData());
            errno = ELOOP;
            return false;
        }
        fileStep("put back: linked");
    } else if (copyWhole(kept, linked))
        fileStep("put back: copied");
    else
        return false;
    // Until this rename succeeds, `real` keeps its previous file, so it is never missing.
    if (renameFile(linked, real))
        return true;
    const int why = errno;
    ::unlink(QFile::encodeName(linked).constData());
    errno = why;
    return false;
}

void removeSecondNamesOfTheFiles(const QStringList &reals)
{
    for (const QString &real : reals) {
        const std::optional<EntryId> id = entryId(real);
        if (!id)
            continue;
        const QFileInfo file(real);
        for (const QString &name : file.dir().entryList({file.fileName() + KeptSuffix + QLatin1Char('*'),
                                                         file.fileName() + PuttingBackSuffix},
                                                        QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = file.dir().filePath(name);
            // The name must fit the kept or putting-back pattern, be a regular entry and share the
            // target's entry id. A separate copy with different contents is therefore never
            // removed.
            if ((isKeptName(path, real) || name == file.fileName() + PuttingBackSuffix) && regularEntry(path)
                && entryId(path, false) == id)
                ::unlink(QFile::encodeName(path).constData());
        }
    }
}
} // namespace pairfiles
