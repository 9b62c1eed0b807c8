/*
 * Implements the shared test helpers. MessageRecorder installs itself as the program's message
 * answerer for as long as it lives, logging each request and replying from its queue.
 * TestEnvironment points the program and its settings at private temporary folders and resets
 * process state at both ends. FileModesObeyed clears the calling thread's file-permission override
 * capabilities and puts them back when it is destroyed. The remaining functions are small
 * stand-alone helpers.
 */
#include "testsupport.h"
#include "widgets/databasecheck.h"

#include "storage/database.h"
#include "storage/companies.h"
#include "base/state.h"

#include <QDir>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

MessageRecorder::MessageRecorder()
{
    // The answerer captures this, so the recorder must outlive every message shown while it is
    // installed; queued answers are used first, in order, and once they run out each message gets
    // defaultAnswer.
    SetMessageAnswerer([this](const MessageRequest &req) {
        seen.append(req);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultAnswer;
    });
}

MessageRecorder::~MessageRecorder()
{
    // Replaces the answerer that captures this with an empty one before the recorder goes.
    SetMessageAnswerer({});
}

void MessageRecorder::answerButton(QMessageBox::StandardButton b)
{
    MessageAnswer a;
    a.button = b;
    answers.append(a);
}

void MessageRecorder::answerText(const QString &text, bool accepted)
{
    MessageAnswer a;
    a.text = text;
    a.accepted = accepted;
    a.button = accepted ? QMessageBox::Ok : QMessageBox::Cancel;
    answers.append(a);
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const MessageRequest &r : seen)
        t << r.text;
    return t;
}

TestEnvironment::TestEnvironment()
{
    CloseDatabases();
    ResetProcessState();
    // Settings go under the private temporary folder instead of the user's own, by the XDG
    // base-directory rule.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    SetProgramFolder(m_dir.path());
}

TestEnvironment::~TestEnvironment()
{
    CloseDatabases();
    ResetProcessState();
    SetProgramFolder(QString());
}

bool TestEnvironment::createDatabases()
{
    if (!CreateDatabaseFile(path(QStringLiteral("Vellumo.mdb")), false)
        || !CreateDatabaseFile(path(QStringLiteral("imData.mdb")), true))
        return false;
    EnsureDatabaseOpen();
    OpenImageDatabase();
    return MainConnection().isOpen() && ImageConnection().isOpen();
}

int TestEnvironment::addCompany(const QString &name, const QString &password)
{
    return CreateCompanyWithAdmin(name, password);
}

namespace {
// The capabilities that let root pass file permission checks.
constexpr unsigned kFileModeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool threadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

FileModesObeyed::FileModesObeyed()
{
    __user_cap_data_struct data[2] = {};
    // When the capabilities cannot be read, or neither override is in effect (an ordinary user),
    // nothing is dropped and the destructor does nothing.
    if (!threadCapabilities(data, false) || (data[0].effective & kFileModeOverrides) == 0)
        return;
    m_savedEffective = data[0].effective;
    data[0].effective &= ~kFileModeOverrides;
    // m_dropped stays false when capset fails, so the destructor then restores nothing.
    m_dropped = threadCapabilities(data, true);
}

FileModesObeyed::~FileModesObeyed()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2] = {};
    if (threadCapabilities(data, false)) {
        data[0].effective = m_savedEffective;
        threadCapabilities(data, true);
    }
}

void InstallThrowingEndHandler()
{
    SetEndProgramHandler([](int code) { throw ProgramEnded{code}; });
}

QString ShownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

QString SourceFolder()
{
    const QString s = qEnvironmentVariable("VELLUMO_SOURCE_DIR");
    return s.isEmpty() ? QDir::currentPath() : s;
}
