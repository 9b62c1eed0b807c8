#include "designer/chequeimage.h"

#include "base/state.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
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

bool ReadPictureFile(const QString &path, QByteArray *bytes, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    bytes->clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(QStringLiteral("The file %1 does not exist.").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("%1 is not a file.").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return fail(f.errorString());
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return fail(QStringLiteral("%1 holds no picture.").arg(path));
    *bytes = data;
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
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true; // already in place
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(QFileInfo(target).absolutePath());
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
