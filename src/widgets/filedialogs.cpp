#include "widgets/filedialogs.h"

#include <QFileDialog>

namespace {
FileDialogAnswerer g_fileAnswerer;
}

void SetFileDialogAnswerer(FileDialogAnswerer answerer)
{
    g_fileAnswerer = std::move(answerer);
}

QString AskOpenFileName(const QString &title, const QString &folder, const QStringList &filters, QWidget *parent)
{
    if (g_fileAnswerer)
        return g_fileAnswerer({title, folder, filters});
    return QFileDialog::getOpenFileName(parent, title, folder, filters.join(QStringLiteral(";;")));
}
