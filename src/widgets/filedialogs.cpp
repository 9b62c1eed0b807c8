#include "widgets/filedialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {
FileDialogAnswerer g_fileAnswerer;

// Icons and type names from each entry's name and kind alone. Qt's own
// provider guesses the type of a file whose name it does not know (the
// database's "-wal" and "-shm" among them) by reading its first bytes.
class NameOnlyIconProvider : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return m_icons.icon(type); }
    QIcon icon(const QFileInfo &info) const override { return m_icons.icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.isDefault() ? QStringLiteral("File") : mime.comment();
    }

private:
    QFileIconProvider m_icons; // its icons by kind read no file
};

// Gives every file dialog that is about to show for the first time the
// provider above, unless it has one of that kind already.
class FileDialogGuard : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                if (!dynamic_cast<NameOnlyIconProvider *>(dialog->iconProvider())) {
                    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
                    dialog->setIconProvider(&m_icons);
                }
        return false;
    }

private:
    NameOnlyIconProvider m_icons;
};

QString askUser(const FileDialogRequest &request, QWidget *parent)
{
    if (g_fileAnswerer)
        return g_fileAnswerer(request);
    NameOnlyIconProvider icons;
    // The provider goes in before the dialog is shown any folder. The
    // desktop's own dialog (a native one) is never used: it reads the files
    // in this process by its own rules.
    QFileDialog dialog(parent, request.title);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons
                      | (request.kind == FileDialogRequest::Folder ? QFileDialog::ShowDirsOnly
                                                                    : QFileDialog::Options()));
    dialog.setIconProvider(&icons);
    switch (request.kind) {
    case FileDialogRequest::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        break;
    }
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    // A folder is shown; a file's path (or a bare name) is shown selected
    // in its folder, as Qt's own static functions take it.
    const QFileInfo start(request.folder);
    if (start.isDir()) {
        dialog.setDirectory(start.filePath());
    } else if (!request.folder.isEmpty()) {
        if (start.path() != QLatin1String("."))
            dialog.setDirectory(start.path());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
} // namespace

void GuardAllFileDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    static const bool installed = [] {
        auto *guard = new FileDialogGuard;
        guard->setParent(qApp); // goes with the application
        qApp->installEventFilter(guard);
        return true;
    }();
    Q_UNUSED(installed);
}

void SetFileDialogAnswerer(FileDialogAnswerer answerer)
{
    g_fileAnswerer = std::move(answerer);
}

QString AskOpenFileName(const QString &title, const QString &folder, const QStringList &filters, QWidget *parent)
{
    return askUser({title, folder, filters, FileDialogRequest::OpenFile}, parent);
}

QString AskSaveFileName(const QString &title, const QString &suggested, const QStringList &filters, QWidget *parent)
{
    return askUser({title, suggested, filters, FileDialogRequest::SaveFile}, parent);
}

QString AskExistingFolder(const QString &title, const QString &folder, QWidget *parent)
{
    return askUser({title, folder, {}, FileDialogRequest::Folder}, parent);
}
