/*
 * Test fixtures that change process-wide conditions and put them back: temporary program and
 * config folders, root's file permission bypass switched off, and a lowered file-size limit. Each
 * fixture saves what it changes in its constructor and restores it in its destructor, so it should
 * live exactly as long as the test that needs it. Small file helpers for reading, listing and
 * copying files sit alongside.
 */
#include "testbase.h"

#include "base/paths.h"
#include "base/state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

TestFolders::TestFolders()
{
    // Reset before the folders are set so state left by an earlier test cannot leak into this one.
    ResetProcessState();
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    SetProgramFolder(m_dir.path());
}

TestFolders::~TestFolders()
{
    ResetProcessState();
    SetProgramFolder(QString());
}

namespace {
// The capabilities that let root pass file permission checks.
constexpr unsigned kFileModeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Reads (set false) or writes (set true) the calling thread's capability sets; version 3 uses two
// data words, and pid 0 names the calling thread.
bool threadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

FileModesObeyed::FileModesObeyed()
{
    __user_cap_data_struct data[2] = {};
    // A run without either override, as a normal user's, changes nothing.
    if (!threadCapabilities(data, false) || (data[0].effective & kFileModeOverrides) == 0)
        return;
    m_savedEffective = data[0].effective;
    // Only the effective set loses the bits; the permitted set keeps them, so the destructor can
    // raise them again.
    data[0].effective &= ~kFileModeOverrides;
    m_dropped = threadCapabilities(data, true);
}

FileModesObeyed::~FileModesObeyed()
{
    if (!m_dropped)
        return;
    // Reads the current sets again so only the effective word is put back.
    __user_cap_data_struct data[2] = {};
    if (threadCapabilities(data, false)) {
        data[0].effective = m_savedEffective;
        threadCapabilities(data, true);
    }
}

bool TestFolders::copyShipped(const QString &relative) const
{
    const QString target = path(relative);
    // Parent folders are made first; QFile::copy fails if the target already exists.
    return QDir().mkpath(QFileInfo(target).path())
           && QFile::copy(SourceFolder() + QLatin1Char('/') + relative, target);
}

QString SourceFolder()
{
    const QString s = qEnvironmentVariable("VELLUMO_SOURCE_DIR");
    // Falls back to the working folder when the variable is unset or empty.
    return s.isEmpty() ? QDir::currentPath() : s;
}

QByteArray FileContents(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FilesIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Listings then compare equal whether or not those side files exist at that moment.
    files.removeIf([](const QString &f) { return f.endsWith(QLatin1String("-wal")) || f.endsWith(QLatin1String("-shm")); });
    return files;
}

bool MakeNotAFile(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("dangling"))
        return QFile::link(path + QStringLiteral(".never-made"), path);
    // Any other kind makes nothing.
    return false;
}

DiskNearlyFull::DiskNearlyFull(qint64 bytes)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    m_soft = old.rlim_cur;
    m_hard = old.rlim_max;
    // The refusal comes as an error, not as the signal that ends the process.
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops, with the hard limit kept, so the destructor may raise it back;
    // with bytes 4096, a write past 4096 bytes fails.
    rlimit limit{rlim_t(bytes), old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

DiskNearlyFull::~DiskNearlyFull()
{
    rlimit old{rlim_t(m_soft), rlim_t(m_hard)};
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, m_signal);
}
