#include "base/keyring.h"
#include "base/paths.h"

#include <QEventLoop>
#include <QTimer>

#ifdef VELLUMO_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

const QString kService = ProgramName();
const QString kKey = QStringLiteral("login password");

#ifdef VELLUMO_HAVE_KEYCHAIN
bool keyringReachable()
{
    // Without a session bus there is no keyring to ask, and asking could try
    // to start a bus of its own.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Runs a keyring job and waits for it, at most KeyringTimeoutMs.
bool runJob(QKeychain::Job *job, const std::function<void(QKeychain::Job *)> &onSuccess = {})
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a clear-text file in place of the keyring
    job->setKey(kKey);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = finished && job->error() == QKeychain::NoError;
    if (ok && onSuccess)
        onSuccess(job);
    // A job that has not answered yet is left to finish (and delete itself) on its own.
    if (finished)
        delete job;
    else
        job->setAutoDelete(true);
    return ok;
}

PasswordStore desktopKeyring()
{
    PasswordStore s;
    s.read = []() -> std::optional<QString> {
        if (!keyringReachable())
            return std::nullopt;
        auto *job = new QKeychain::ReadPasswordJob(kService);
        QString text;
        const auto keepText = [&text](QKeychain::Job *done) {
            text = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        };
        if (!runJob(job, keepText))
            return std::nullopt;
        return text;
    };
    s.write = [](const QString &password) {
        if (!keyringReachable())
            return false;
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setTextData(password);
        return runJob(job);
    };
    s.remove = [] {
        if (!keyringReachable())
            return;
        runJob(new QKeychain::DeletePasswordJob(kService));
    };
    return s;
}
#else
PasswordStore desktopKeyring()
{
    return {};
}
#endif

PasswordStore &store()
{
    static PasswordStore s = desktopKeyring();
    return s;
}

} // namespace

std::optional<QString> ReadRememberedPassword()
{
    return store().read ? store().read() : std::nullopt;
}

bool WriteRememberedPassword(const QString &password)
{
    return store().write && store().write(password);
}

void ForgetRememberedPassword()
{
    if (store().remove)
        store().remove();
}

void SetPasswordStore(const PasswordStore &s)
{
    store() = s;
}

void ResetPasswordStore()
{
    store() = desktopKeyring();
}
