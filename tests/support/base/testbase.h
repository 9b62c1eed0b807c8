#pragma once
// Test helpers of the lowest level (QtCore only): a private program folder
// and settings folder per test, the source tree's folder, file modes
// obeyed by root, and a catcher of addresses handed to the desktop.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGlobal>

// Checks a call's Result<bool>: it succeeded (else the check fails, giving
// its reason) and answered true. A failed result's value is never read.
#define VERIFY_DONE(expression)                                                                          \
    do {                                                                                                 \
        const auto done_ = (expression);                                                                 \
        QVERIFY2(done_.ok(), qPrintable(done_.error()));                                                 \
        QVERIFY2(done_.value(), "it was stopped");                                                       \
    } while (false)

// A temporary program folder and settings folder; resets the process state
// when made and when destroyed.
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders &) = delete;
    TestFolders &operator=(const TestFolders &) = delete;

    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Copies a file the program ships ("LNG/English_lng.ini", "Reports/rrv1.rpt")
    // from the source tree to the same place in the program folder.
    bool copyShipped(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

// Root writes into read-only files and folders regardless; while this object
// lives the calling thread gives that right up, so a test meets a read-only
// file or folder as an office user would. Other users need nothing of it.
class FileModesObeyed
{
public:
    FileModesObeyed();
    ~FileModesObeyed();
    FileModesObeyed(const FileModesObeyed &) = delete;
    FileModesObeyed &operator=(const FileModesObeyed &) = delete;

private:
    bool m_dropped = false;
    unsigned m_savedEffective = 0;
};

// Folder of the source tree (for LNG/ and Reports/ fixtures).
QString SourceFolder();

// The bytes of a file; empty when it cannot be read.
QByteArray FileContents(const QString &path);
// The files of a folder, hidden ones too, by name (shows stray temporary copies);
// the log and index SQLite keeps beside an open database come and go with its
// connections and are left out.
QStringList FilesIn(const QString &folder);

// Puts at `path`, where nothing stands yet, something a reader must refuse
// instead of opening as a file: `kind` "pipe" a named pipe (opened, it would
// wait for a writer), "device" a link to /dev/zero (endless), "folder" a
// folder, "dangling" a link to a file that does not exist. False when it
// could not be made or the kind is none of these.
bool MakeNotAFile(const QString &kind, const QString &path);

// A disk that takes only `bytes` more of any one file, as a nearly full disk
// does: while this object lives, a write past that size is refused by the
// system ("File too large"), part of it taken first.
class DiskNearlyFull
{
public:
    explicit DiskNearlyFull(qint64 bytes);
    ~DiskNearlyFull();
    DiskNearlyFull(const DiskNearlyFull &) = delete;
    DiskNearlyFull &operator=(const DiskNearlyFull &) = delete;

private:
    unsigned long long m_soft = 0, m_hard = 0;
    void (*m_signal)(int) = nullptr;
};

// Catches the addresses the program hands to the desktop (install it with
// QDesktopServices::setUrlHandler(scheme, catcher, "open")).
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
