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

Result<void> CopyFileSafely(const QString &source, const QString &target)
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
    }
    if (!out.commit())
        return Failure{QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString())};
    // The databases are private to their owner; their copies stay so.
    QFile::setPermissions(target, QFile::permissions(source));
    return {};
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

Result<void> RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which)
{
    if (const Result<void> checked = CheckDatabaseFile(source, which); !checked.ok())
        return checked;
    // The file in use stays reachable under a second name until its
    // replacement has proved readable: a hard link costs nothing, a copy is
    // the fallback where the file system has no links. A target reached
    // through a symbolic link is replaced and kept where the link leads.
    const QFileInfo targetInfo(target);
    const QString real = targetInfo.exists() ? targetInfo.canonicalFilePath() : target;
    QString kept;
    if (targetInfo.exists()) {
        kept = keptCopyName(real);
        if (::link(QFile::encodeName(real).constData(), QFile::encodeName(kept).constData()) != 0) {
            if (const Result<void> copied = CopyFileSafely(real, kept); !copied.ok())
                return Failure{QStringLiteral("The file in use could not be kept as a copy before the restore, so "
                                              "nothing was replaced: ")
                               + copied.error()};
        }
    }
    if (const Result<void> copied = CopyFileSafely(source, real); !copied.ok()) {
        if (!kept.isEmpty())
            QFile::remove(kept);
        return copied;
    }
    if (const Result<void> readBack = CheckDatabaseFile(real, which); !readBack.ok()) {
        QString why = QStringLiteral("The restored file could not be read back: ") + readBack.error();
        if (kept.isEmpty())
            QFile::remove(real);
        else if (::rename(QFile::encodeName(kept).constData(), QFile::encodeName(real).constData()) == 0)
            why += QStringLiteral(" The previous file was put back.");
        else
            why += QStringLiteral(" The previous file is kept as '%1'.").arg(kept);
        return Failure{why};
    }
    if (!kept.isEmpty())
        QFile::remove(kept);
    return {};
}

BackupCheck CheckBackupFolder(const QString &folder)
{
    if (folder.isEmpty())
        return BackupCheck::NoFolder;
    if (SamePath(folder, FolderOfPath(GetDatabasePath())))
        return BackupCheck::DatabaseFolder;
    return BackupCheck::Ok;
}

Result<void> BackupDatabases(const QString &folder)
{
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const auto &[source, name] : {std::pair{GetDatabasePath(), QStringLiteral("Vellumo.mdb")},
                                       std::pair{ImageDatabasePath(), QStringLiteral("imData.mdb")}}) {
        if (const Result<void> copied = CopyFileSafely(source, dir + name); !copied.ok())
            return copied;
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
    if (SamePath(source, GetDatabasePath()))
        return RestoreCheck::DatabaseInUse;
    return RestoreCheck::Ok;
}
