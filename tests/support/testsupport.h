#pragma once
// Shared helpers for the QtTest suites: a private program folder and
// settings folder per test run, a recorder that answers message boxes, an
// end-of-program handler that throws instead of exiting, and fixture data.
#include "widgets/messages.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QObject>
#include <memory>

// Thrown by the test end handler in place of ending the process.
struct ProgramEnded
{
    int code;
};

// Records every message shown and answers from a queue (then the default).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    QList<MessageRequest> seen;
    QList<MessageAnswer> answers;
    MessageAnswer defaultAnswer;

    void answerButton(QMessageBox::StandardButton b);
    void answerText(const QString &text, bool accepted = true);
    QStringList texts() const;
    void clear() { seen.clear(); }
};

// A temporary program folder and settings folder; resets the process state
// and closes the shared connections when made and when destroyed.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Makes Vellumo.mdb and imData.mdb in the program folder (no rows but
    // the template row) and opens both connections.
    bool createDatabases();
    // Adds a company with an Admin user ADMIN (password "secret") and returns its key.
    int addCompany(const QString &name, const QString &password = QStringLiteral("secret"));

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

// Makes EndProgram throw ProgramEnded for the rest of the test process.
void InstallThrowingEndHandler();

// A caption as a button or menu draws it: each "&" marks the next
// character as the access key and is not drawn, "&&" draws one "&".
QString ShownCaption(const QString &caption);

// Folder of the source tree (for LNG/ and Reports/ fixtures).
QString SourceFolder();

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

// Passes a model on and counts how many item texts are read through it.
class TextReadCounter : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    mutable int reads = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            ++reads;
        return QIdentityProxyModel::data(index, role);
    }
};
