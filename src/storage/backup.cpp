#include "storage/backup.h"

#include "storage/database.h"
#include "base/filewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <unistd.h>

bool SamePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool CopyFileSafely(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!QFileInfo(source).isFile()) {
        *error = QStringLiteral("The file \"%1\" does not exist.").arg(source);
        return false;
    }
    if (SamePath(source, target)) {
        *error = QStringLiteral("\"%1\" and \"%2\" are the same file.").arg(source, target);
        return false;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString());
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = QStringLiteral("\"%1\" cannot be read: %2").arg(source, in.errorString());
            out.cancelWriting();
            out.commit();
            return false;
        }
        QString why;
        if (!WriteWhole(out, chunk, &why)) {
            *error = QStringLiteral("\"%1\" cannot be written: %2").arg(target, why);
            out.cancelWriting();
            out.commit();
            return false;
        }
    }
    if (!out.commit()) {
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString());
        return false;
    }
    // The databases are private to their owner; their copies stay so.
    QFile::setPermissions(target, QFile::permissions(source));
    return true;
}

QString RestoreImageSource(const QString &mainSource)
{
    // Only the file name changes: a folder that happens to carry the name
    // keeps it, so the image comes from beside the chosen file.
    const int slash = int(mainSource.lastIndexOf(QLatin1Char('/')));
    QString name = mainSource.mid(slash + 1);
    name.replace(QStringLiteral("Vellumo.mdb"), QStringLiteral("imData.mdb"), Qt::CaseSensitive);
    return mainSource.left(slash + 1) + name;
}

namespace {
// A name beside `target` that no file has yet.
QString keptCopyName(const QString &target)
{
    const QString base = target + QStringLiteral(".before-restore");
    QString name = base;
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}
} // namespace

bool RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which, QString *error)
{
    if (!CheckDatabaseFile(source, which, error))
        return false;
    // The file in use stays reachable under a second name until its
    // replacement has proved readable: a hard link costs nothing, a copy is
    // the fallback where the file system has no links. A target reached
    // through a symbolic link is replaced and kept where the link leads.
    const QFileInfo targetInfo(target);
    const QString real = targetInfo.exists() ? targetInfo.canonicalFilePath() : target;
    QString kept;
    if (targetInfo.exists()) {
        kept = keptCopyName(real);
        if (::link(QFile::encodeName(real).constData(), QFile::encodeName(kept).constData()) != 0
            && !CopyFileSafely(real, kept, error)) {
            *error = QStringLiteral("The file in use could not be kept as a copy before the restore, so nothing was "
                                    "replaced: ")
                     + *error;
            return false;
        }
    }
    if (!CopyFileSafely(source, real, error)) {
        if (!kept.isEmpty())
            QFile::remove(kept);
        return false;
    }
    QString readBack;
    if (!CheckDatabaseFile(real, which, &readBack)) {
        *error = QStringLiteral("The restored file could not be read back: ") + readBack;
        if (kept.isEmpty())
            QFile::remove(real);
        else if (::rename(QFile::encodeName(kept).constData(), QFile::encodeName(real).constData()) == 0)
            *error += QStringLiteral(" The previous file was put back.");
        else
            *error += QStringLiteral(" The previous file is kept as '%1'.").arg(kept);
        return false;
    }
    if (!kept.isEmpty())
        QFile::remove(kept);
    return true;
}

BackupCheck CheckBackupFolder(const QString &folder)
{
    if (folder.isEmpty())
        return BackupCheck::NoFolder;
    if (SamePath(folder, FolderOfPath(GetDatabasePath())))
        return BackupCheck::DatabaseFolder;
    return BackupCheck::Ok;
}

bool BackupDatabases(const QString &folder, QString *error)
{
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const auto &[source, name] : {std::pair{GetDatabasePath(), QStringLiteral("Vellumo.mdb")},
                                       std::pair{ImageDatabasePath(), QStringLiteral("imData.mdb")}}) {
        if (!CopyFileSafely(source, dir + name, error))
            return false;
    }
    return true;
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
    if (SamePath(source, GetDatabasePath()))
        return RestoreCheck::DatabaseInUse;
    return RestoreCheck::Ok;
}
