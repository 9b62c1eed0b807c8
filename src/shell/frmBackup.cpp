#include "shell/frmBackup.h"
#include "storage/liveholds.h"
#include "storage/registerquery.h"
#include "widgets/controls.h"
#include "widgets/databasecheck.h"
#include "widgets/filedialogs.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include "storage/database.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// One of the two frames: a caption, the read-only path box, Browse and the
// frame's action, side by side.
struct PathFrame
{
    QGroupBox *frame;
    QLineEdit *path;
    QPushButton *browse;
    QPushButton *action;
};
PathFrame pathFrame(QWidget *parent, const char *frameName, const QString &title, const char *labelName,
                    const QString &caption, const char *pathName, const char *browseName, const char *actionName,
                    const QString &action)
{
    PathFrame f{new QGroupBox(title, parent), nullptr, nullptr, nullptr};
    f.frame->setObjectName(QString::fromLatin1(frameName));
    auto *label = new QLabel(caption, f.frame);
    label->setObjectName(QString::fromLatin1(labelName));
    f.path = new QLineEdit(f.frame);
    f.path->setObjectName(QString::fromLatin1(pathName));
    // Chosen with Browse only, and drawn so: no typing field's white ground.
    f.path->setReadOnly(true);
    QPalette locked = f.path->palette();
    locked.setColor(QPalette::Base, locked.color(QPalette::Window));
    f.path->setPalette(locked);
    f.browse = button(f.frame, browseName, QStringLiteral("Browse"));
    f.action = button(f.frame, actionName, action);
    auto *grid = new QGridLayout(f.frame);
    grid->addWidget(label, 0, 0);
    grid->addWidget(f.path, 0, 1);
    grid->addWidget(f.browse, 0, 2);
    grid->addWidget(f.action, 0, 3);
    return f;
}
// A copy's progress shown in `window` (in per cent), which shows itself once
// the copy takes a while; its Stop button ends the copy.
BackupProgress showProgressIn(QProgressDialog &window)
{
    window.setWindowModality(Qt::WindowModal);
    window.setMinimumDuration(300);
    window.setAutoClose(false);
    window.setAutoReset(false);
    return [&window](qint64 done, qint64 total) {
        window.setValue(total > 0 ? int(done * 100 / total) : 0);
        QCoreApplication::processEvents();
        return !window.wasCanceled();
    };
}
} // namespace

frmBackup::frmBackup(QWidget *owner)
    : FormBase(QStringLiteral("frmBackup"), owner,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Backup & Restore"));

    const PathFrame backupFrame = pathFrame(this, "Frame1", QStringLiteral("Backup"), "Label2",
                                            QStringLiteral("Backup To"), "Text2", "Command5", "Command4",
                                            QStringLiteral("Backup"));
    Text2 = backupFrame.path;
    const PathFrame restoreFrame = pathFrame(this, "Frame2", QStringLiteral("Restore"), "Label1",
                                             QStringLiteral("Restore From"), "Text1", "Command2", "Command3",
                                             QStringLiteral("Restore"));
    Text1 = restoreFrame.path;

    // lbl1 is a small note above the bottom bar; the others only hold wording.
    lbl1 = new QLabel(QStringLiteral("Restore from a backup copy, not from the database in use."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAttribute(Qt::WA_TranslucentBackground);
    QFont small = lbl1->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lbl1->setFont(small);
    lbl2 = WordingLabel(this, "lbl2", QStringLiteral("The file has been restored."));
    lbl3 = WordingLabel(this, "lbl3",
                        QStringLiteral("The database files will be copied into the chosen folder. Go on with the backup?"));
    lbl4 = WordingLabel(this, "lbl4",
                        QStringLiteral("The chosen folder holds the database itself. Choose another folder for the backup."));
    lbl5 = WordingLabel(this, "lbl5", QStringLiteral("Choose the folder to back up into first."));
    lbl6 = WordingLabel(this, "lbl6", QStringLiteral("The backup has been made."));
    lbl7 = WordingLabel(this, "lbl7", QStringLiteral("Backing up the database..."));
    lbl8 = WordingLabel(this, "lbl8", QStringLiteral("Restoring the database..."));
    lbl9 = WordingLabel(this, "lbl9", QStringLiteral("Checking the backup before it replaces the database..."));
    lbl10 = WordingLabel(this, "lbl10", QStringLiteral("Stop"));
    lbl11 = WordingLabel(this, "lbl11", QStringLiteral("The backup was stopped; nothing in the folder was changed."));
    lbl12 = WordingLabel(this, "lbl12",
                         QStringLiteral("The restore was stopped; nothing was replaced: the database and its images are "
                                        "as they were."));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    auto *command1 = button(Picture1, "Command1", QStringLiteral("&Close"));
    auto *bar = new QHBoxLayout(Picture1);
    bar->addStretch();
    bar->addWidget(command1);

    auto *groups = new QVBoxLayout;
    groups->setContentsMargins(8, 8, 8, 0);
    groups->addWidget(backupFrame.frame);
    groups->addWidget(restoreFrame.frame);
    groups->addStretch();
    groups->addWidget(lbl1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(groups, 1);
    layout->addWidget(Picture1);
    setFixedSize(px(6480), py(2895));

    connect(command1, &QPushButton::clicked, this, &QDialog::reject); // Esc does the same
    connect(restoreFrame.browse, &QPushButton::clicked, this, &frmBackup::browseFile);
    connect(restoreFrame.action, &QPushButton::clicked, this, &frmBackup::restore);
    connect(backupFrame.action, &QPushButton::clicked, this, &frmBackup::backup);
    connect(backupFrame.browse, &QPushButton::clicked, this, &frmBackup::browseFolder);

    prepare(LoadStep::Theme | LoadStep::Language, Picture1);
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
    // A backup made by an older version is brought up to date before
    // anything reads or saves through it; a file that cannot be is not
    // worked with half way.
    if (m_restored) {
        m_restored = false;
        if (const Result<void> upgraded = UpgradeRestoredDatabase(); !upgraded.ok()) {
            ShowMessage(QStringLiteral("The restored database could not be brought up to date for this version of "
                                       "the program: ")
                            + upgraded.error() + QStringLiteral(" The program ends now; start it again."),
                        QMessageBox::Ok, QString(), QMessageBox::Critical, this);
            EndProgram(1);
        }
    }
    OpenImageDatabase();
    QDialog::done(result);
}

void frmBackup::browseFolder()
{
    const QString folder = AskExistingFolder(QStringLiteral("Click on a directory to Backup "), Text2->text(), this);
    if (!folder.isEmpty())
        Text2->setText(folder);
}

void frmBackup::browseFile()
{
    const QString file = AskOpenFileName(QString(), Text1->text(), {QStringLiteral("*.mdb")}, this);
    if (file.isEmpty())
        return;
    // A second name of a file in use is no backup, and reading it would drop
    // the program's locks on it.
    if (const QString live = LiveFileRefusal(file); !live.isEmpty()) {
        ShowMessage(live, QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    Text1->setText(file);
}

void frmBackup::backup()
{
    CloseDatabasesInTheirMode();
    // A folder that cannot take the backup is said before anything is asked.
    const QString folder = Text2->text();
    switch (CheckBackupFolder(folder)) {
    case BackupCheck::NoFolder:
        ShowMessage(message(lbl5), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    case BackupCheck::DatabaseFolder:
        ShowMessage(message(lbl4), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    case BackupCheck::Ok:
        break;
    }
    if (ShowMessage(message(lbl3), QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::NoIcon, this)
        != QMessageBox::Yes)
        return;
    // A large register takes a while to copy: the window shows how far the
    // copy has come and Stop ends it, leaving the folder as it was.
    QProgressDialog progress(message(lbl7), message(lbl10), 0, 100, this);
    progress.setObjectName(QStringLiteral("backupProgress"));
    const Result<bool> copied = BackupDatabases(folder, showProgressIn(progress));
    progress.close();
    if (!copied.ok()) {
        ShowMessage(QStringLiteral("Error ") + QStringLiteral("\r\n") + copied.error(), QMessageBox::Ok, QString(),
                    QMessageBox::Warning, this);
        return;
    }
    if (!copied.value()) {
        ShowMessage(message(lbl11), QMessageBox::Ok, QString(), QMessageBox::Information, this);
        return;
    }
    ShowMessage(message(lbl6), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
}

void frmBackup::restore()
{
    // A cheque this program still waits on belongs to the file as it is: a
    // restore would take its row away while the paper may come out.
    if (const QList<WaitingPrint> waiting = LiveHoldsWaiting(); !waiting.isEmpty()) {
        QStringList named;
        for (const WaitingPrint &w : waiting)
            named << DescribeWaitingPrint(w);
        ShowMessage(QStringLiteral("The database cannot be restored now: this program still waits for the printer's "
                                   "spooler to answer about %1.\nOnce the answer has come (this program says what "
                                   "became of the cheque), restore again. Nothing was restored.")
                        .arg(named.join(QStringLiteral("; "))),
                    QMessageBox::Ok, QString(), QMessageBox::Warning, this);
        return;
    }
    const QString source = Text1->text();
    const RestoreCheck check = CheckRestoreSource(source);
    if (check == RestoreCheck::NoSource || check == RestoreCheck::NotMainFile || check == RestoreCheck::Unfinished) {
        const QString why =
            check == RestoreCheck::NoSource      ? QStringLiteral("Choose the database file to restore from first.")
            : check == RestoreCheck::NotMainFile ? QStringLiteral("The name of the file to restore from must contain \"Vellumo.mdb\".")
                                                 : QStringLiteral("The file is an unfinished copy left by a backup or "
                                                                  "restore that did not end, not a backup.");
        ShowMessage(QStringLiteral("Error\r\n") + why, QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // The files stay in their mode: in write-ahead mode every program that
    // has them open holds a lock the checks below can see. A register list
    // of this program still being read has the file open too: it is
    // stopped first (the list reads its rest later as it then stands).
    StopRegisterReaders();
    CloseDatabasesInTheirMode();
    if (check == RestoreCheck::DatabaseInUse) {
        ShowMessage(message(lbl1), QMessageBox::Ok, QString(), QMessageBox::NoIcon, this);
        return;
    }
    // Files another program or workstation has open are not replaced: its
    // log would be rolled into a file it does not belong to. Asked before
    // the confirmation, and again when the files are taken to be replaced.
    // Each file's copy identity is noted as the user is asked: a file
    // another restore replaces meanwhile is not replaced in turn unseen.
    std::optional<quint64> seen[2];
    int at = 0;
    for (const QString &target : {GetDatabasePath(), ImageDatabasePath()}) {
        if (const Result<void> free = CheckNotInUse(target); !free.ok()) {
            ShowMessage(free.error(), QMessageBox::Ok, QString(), QMessageBox::Warning, this);
            return;
        }
        seen[at++] = DatabaseCopyIdentity(target);
    }
    bool ok = false;
    const QString answer = AskText(QStringLiteral("Type 'Yes' to Restore "), QString(), QString(), &ok, this);
    if (!ok || answer.toUpper() != QLatin1String("YES"))
        return;
    // The main file and its images go together or not at all. The window
    // shows the copy and the check made before anything is replaced; Stop
    // (or the close box) ends the restore until then, and is not asked
    // once the files are being replaced.
    QProgressDialog progress(message(lbl8), message(lbl10), 0, 100, this);
    progress.setObjectName(QStringLiteral("restoreProgress"));
    const BackupProgress copying = showProgressIn(progress);
    bool replacing = false;
    const Result<bool> restored = RestoreDatabaseFiles(
        {RestoreFile{source, GetDatabasePath(), SchemaDatabase::Main, seen[0]},
         RestoreFile{RestoreImageSource(source), ImageDatabasePath(), SchemaDatabase::Image, seen[1]}},
        [&](RestoreStep step, qint64 done, qint64 total) {
            if (step == RestoreStep::Copying)
                return copying(done, total);
            if (step == RestoreStep::Settling) {
                // Settled whole once begun: served, not stopped.
                QCoreApplication::processEvents();
                return true;
            }
            if (step == RestoreStep::Replacing) {
                // Nothing stops the files being replaced: Stop goes.
                if (!replacing) {
                    replacing = true;
                    progress.setCancelButton(nullptr);
                }
                QCoreApplication::processEvents();
                return true;
            }
            if (progress.maximum() != 0) {
                progress.setLabelText(message(lbl9));
                progress.setRange(0, 0); // no measure of a check: the bar only shows it is at work
                progress.show();
            }
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.close(); // never over the messages that follow
    if (!restored.ok()) {
        ShowMessage(restored.error(), QMessageBox::Ok, QStringLiteral(" "), QMessageBox::Warning, this);
        return;
    }
    if (!restored.value()) {
        ShowMessage(message(lbl12), QMessageBox::Ok, QString(), QMessageBox::Information, this);
        return;
    }
    // The pair was restored as one: said once.
    m_restored = true;
    ShowMessage(message(lbl2), QMessageBox::Ok, QString(), QMessageBox::Information, this);
}

QWidget *OpenBackupWindow(QWidget *owner, FormShow how)
{
    return PresentNewDialog(new frmBackup(owner), how);
}
