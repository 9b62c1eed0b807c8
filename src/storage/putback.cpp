#include "storage/putback.h"
#include "storage/foldercopies.h"
#include "storage/folderentries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace pairfiles {
QString keptCopyName(const QString &target)
{
    const QString base = target + KeptSuffix;
    QString name = base;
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
        fileStep("put back: linked");
        if (renameFile(linked, real))
            return true;
        const int why = errno;
        ::unlink(QFile::encodeName(linked).constData());
        errno = why;
        return false;
    }
    return renameFile(kept, real);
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
            if ((isKeptName(path, real) || name == file.fileName() + PuttingBackSuffix) && regularEntry(path)
                && entryId(path, false) == id)
                ::unlink(QFile::encodeName(path).constData());
        }
    }
}
} // namespace pairfiles
