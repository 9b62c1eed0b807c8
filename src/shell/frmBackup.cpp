#include "shell/frmBackup.h"
#include "widgets/databasecheck.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include "storage/database.h"
#include "widgets/messages.h"
#include "base/state.h"
#include "widgets/pixels.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

// ---- Copying ------------------------------------------------------------------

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
    if (!out.open(QIODevice::WriteOnly)) {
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
        if (out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("\"%1\" cannot be written: %2").arg(target, out.errorString());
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

// ---- Window -------------------------------------------------------------------

namespace {
QLabel *messageLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

frmBackup::frmBackup(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup & Restore"));

    auto *frameBackup = new QGroupBox(QStringLiteral("Backup"), this);
    frameBackup->setObjectName(QStringLiteral("Frame1"));
    auto *label2 = new QLabel(QStringLiteral("Backup To"), frameBackup);
    label2->setObjectName(QStringLiteral("Label2"));
    Text2 = new QLineEdit(frameBackup);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    auto *command5 = button(frameBackup, "Command5", QStringLiteral("Browse"));
    auto *command4 = button(frameBackup, "Command4", QStringLiteral("Backup"));
    auto *gridBackup = new QGridLayout(frameBackup);
    gridBackup->addWidget(label2, 0, 0);
    gridBackup->addWidget(Text2, 0, 1);
    gridBackup->addWidget(command5, 0, 2);
    gridBackup->addWidget(command4, 0, 3);

    auto *frameRestore = new QGroupBox(QStringLiteral("Restore"), this);
    frameRestore->setObjectName(QStringLiteral("Frame2"));
    auto *label1 = new QLabel(QStringLiteral("Restore From"), frameRestore);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(frameRestore);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    auto *command2 = button(frameRestore, "Command2", QStringLiteral("Browse"));
    auto *command3 = button(frameRestore, "Command3", QStringLiteral("Restore"));
    auto *gridRestore = new QGridLayout(frameRestore);
    gridRestore->addWidget(label1, 0, 0);
    gridRestore->addWidget(Text1, 0, 1);
    gridRestore->addWidget(command2, 0, 2);
    gridRestore->addWidget(command3, 0, 3);

    // lbl1 is a small note above the bottom bar; the others only hold wording.
    lbl1 = new QLabel(QStringLiteral("Restore from a backup copy, not from the database in use."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAttribute(Qt::WA_TranslucentBackground);
    QFont small = lbl1->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lbl1->setFont(small);
    lbl2 = messageLabel(this, "lbl2", QStringLiteral("The file has been restored."));
    lbl3 = messageLabel(this, "lbl3",
                        QStringLiteral("The database files will be copied into the chosen folder. Go on with the backup?"));
    lbl4 = messageLabel(this, "lbl4",
                        QStringLiteral("The chosen folder holds the database itself. Choose another folder for the backup."));
    lbl5 = messageLabel(this, "lbl5", QStringLiteral("Choose the folder to back up into first."));
    lbl6 = messageLabel(this, "lbl6", QStringLiteral("The backup has been made."));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    auto *command1 = button(Picture1, "Command1", QStringLiteral("&Close"));
    auto *bar = new QHBoxLayout(Picture1);
    bar->addStretch();
    bar->addWidget(command1);

    auto *groups = new QVBoxLayout;
    groups->setContentsMargins(8, 8, 8, 0);
    groups->addWidget(frameBackup);
    groups->addWidget(frameRestore);
    groups->addStretch();
    groups->addWidget(lbl1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(groups, 1);
    layout->addWidget(Picture1);
    setFixedSize(TwipsToPixelsX(6480, this), TwipsToPixelsY(2895, this));

    connect(command1, &QPushButton::clicked, this, &QDialog::reject); // Esc does the same
    connect(command2, &QPushButton::clicked, this, &frmBackup::browseFile);
    connect(command3, &QPushButton::clicked, this, &frmBackup::restore);
    connect(command4, &QPushButton::clicked, this, &frmBackup::backup);
    connect(command5, &QPushButton::clicked, this, &frmBackup::browseFolder);

    PrepareForm(this, LoadStep::Theme | LoadStep::Language, Picture1);
}

QString frmBackup::message(QLabel *label) const
{
    return label->text();
}

void frmBackup::done(int result)
{
    // Whatever happened while the window was open, the program goes on with
    // fresh connections to the files as they are now.
    EnsureDatabaseOpen();
    OpenImageDatabase();
    QDialog::done(result);
}

void frmBackup::browseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Click on a directory to Backup "),
                                                             Text2->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        Text2->setText(folder);
}

void frmBackup::browseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), Text1->text(), QStringLiteral("*.mdb"));
    if (!file.isEmpty())
        Text1->setText(file);
}

void frmBackup::backup()
{
    CloseDatabases();
    if (ShowMessage(message(lbl3), QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::NoIcon, this)
        != QMessageBox::Yes)
        return;
    const QString folder = Text2->text();
    if (folder.isEmpty()) {
        ShowMessage(message(lbl5), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    const QString databasePath = GetDatabasePath();
    const QString imagePath = ImageDatabasePath();
    // Compared as canonical paths, so no spelling of the databases' own
    // folder (a trailing slash, "..", a link) lets a copy land on itself.
    if (SamePath(folder, FolderOfPath(databasePath))) {
        ShowMessage(message(lbl4), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const auto &[source, name] : {std::pair{databasePath, QStringLiteral("Vellumo.mdb")},
                                       std::pair{imagePath, QStringLiteral("imData.mdb")}}) {
        QString error;
        if (!CopyFileSafely(source, dir + name, &error)) {
            ShowMessage(QStringLiteral("Error ") + QStringLiteral("\r\n") + error, QMessageBox::Ok, QString(),
                        QMessageBox::Warning, this);
            return;
        }
    }
    ShowMessage(message(lbl6), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

void frmBackup::restore()
{
    const QString source = Text1->text();
    // Only the file's own name counts: a folder that happens to carry the
    // name would give no image database of its own to restore.
    const QString name = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.contains(QStringLiteral("Vellumo.mdb"), Qt::CaseSensitive)) {
        const QString why = source.isEmpty()
                                ? QStringLiteral("Choose the database file to restore from first.")
                                : QStringLiteral("The name of the file to restore from must contain \"Vellumo.mdb\".");
        ShowMessage(QStringLiteral("Error\r\n") + why, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    CloseDatabases();
    const QString databasePath = GetDatabasePath();
    if (SamePath(source, databasePath)) {
        ShowMessage(message(lbl1), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    bool ok = false;
    const QString answer = AskText(QStringLiteral("Type 'Yes' to Restore "), QString(), QString(), &ok, this);
    if (!ok || answer.toUpper() != QLatin1String("YES"))
        return;
    RestoreDbase(source, databasePath, SchemaDatabase::Main);
    RestoreDbase(RestoreImageSource(source), ImageDatabasePath(), SchemaDatabase::Image);
}

void frmBackup::RestoreDbase(const QString &source, const QString &target, SchemaDatabase which)
{
    if (source.isEmpty())
        return;
    QString error;
    // Only a database of the right kind goes over a database: anything else
    // would leave the program unable to use its data when this window closes.
    if (RestoreDatabaseFile(source, target, which, &error))
        ShowMessage(message(lbl2), QMessageBox::Ok, QString(), QMessageBox::Information, this);
    else
        ShowMessage(error, QMessageBox::Ok, QStringLiteral(" "), QMessageBox::Warning, this);
}

QWidget *OpenBackupWindow(QWidget *owner, FormShow how)
{
    return PresentNewDialog(new frmBackup(owner), how);
}
