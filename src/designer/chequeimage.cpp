/*
 * Finds where the account's logo and its copied cheque picture live under the data folder, and
 * reads or copies picture files with checks. ReadPictureFile refuses a missing path, anything that
 * is not a file, a file that LiveFileRefusal names, an oversized file, or one that DecodePicture
 * cannot read; it hands back the bytes that PictureBytesToKeep chooses. CopyPictureFile reads the
 * source through ReadPictureFile first, so a target is written only with a picture that passed
 * those checks, and it replaces the target through QSaveFile.
 */
#include "designer/chequeimage.h"

#include "base/filewrite.h"
#include "base/livefiles.h"
#include "base/state.h"
#include "widgets/picturefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Never a folder at the root of the disk: no data folder, no path.
QString pictureIn(const QString &dataFolder, const char *folder, qint32 key)
{
    if (dataFolder.isEmpty())
        return QString();
    return dataFolder + QStringLiteral("/Files/") + QLatin1String(folder) + QLatin1Char('/') + QString::number(key)
           + QStringLiteral(".jpg");
}
} // namespace

QString LogoFilePath(qint32 key)
{
    return pictureIn(DataFolder, "Logo", key);
}

QString ChequePictureCopyPath(qint32 key)
{
    // Without database.dat the old name began at the root of the disk.
    return pictureIn(DataFolderFromFile.isEmpty() ? DataFolder : DataFolderFromFile, "Cheque", key);
}

bool ReadPictureFile(const QString &path, QByteArray *bytes, QString *error, QImage *image)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Cleared first, so a failed read never leaves bytes behind from an earlier call.
    bytes->clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(QStringLiteral("The file %1 does not exist.").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("%1 is not a file.").arg(path));
    if (const QString live = LiveFileRefusal(path); !live.isEmpty())
        return fail(live);
    // Told before anything is read: a picture for a cheque is far smaller.
    if (info.size() > MaxPictureFileBytes)
        return fail(QStringLiteral("%1 is larger than %2 (%3).")
                        .arg(path, PictureSizeText(MaxPictureFileBytes), PictureSizeText(info.size())));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    // One byte past the limit is read, so a file that grew after the size check shows up as too
    // large instead of being cut short.
    const QByteArray data = f.read(MaxPictureFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return fail(f.errorString());
    if (data.size() > MaxPictureFileBytes) // grew while being read
        return fail(QStringLiteral("%1 is larger than %2.").arg(path, PictureSizeText(MaxPictureFileBytes)));
    QImage decoded;
    QString why;
    if (!DecodePicture(data, &decoded, &why))
        return fail(QStringLiteral("%1: %2").arg(path, why));
    *bytes = PictureBytesToKeep(data, decoded);
    if (image)
        *image = decoded;
    return true;
}

bool CopyPictureFile(const QString &source, const QString &target, QString *error)
{
    QByteArray bytes;
    if (!ReadPictureFile(source, &bytes, error))
        return false;
    if (target.isEmpty()) {
        if (error)
            *error = QStringLiteral("The data folder is not known.");
        return false;
    }
    // When both names lead to the same existing file, nothing is written. A target that does not
    // exist has an empty canonical path, so it cannot match an existing source.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true; // already in place
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(QFileInfo(target).absolutePath());
        return false;
    }
    // QSaveFile writes the data beside the target and renames it only on commit, so an earlier
    // file stays as it was if the write or the commit fails.
    QSaveFile out(target);
    QString why;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        why = out.errorString();
    else if (const Result<void> written = WriteWhole(out, bytes); !written.ok()) {
        why = written.error();
        // The partial file is dropped and the target is left untouched.
        out.cancelWriting();
    }
    else if (!out.commit())
        why = out.errorString();
    if (why.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("%1 cannot be written: %2.").arg(target, why);
    return false;
}
