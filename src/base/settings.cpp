#include "base/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Case-folds a name and escapes everything but letters and digits, so that
// blanks, '/', parentheses and trailing blanks survive the INI format intact.
QString escapeName(const QString &name)
{
    const QByteArray utf8 = name.toCaseFolded().toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}

// The settings hold the database password and the login; like the
// databases they are for their owner's eyes only.
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Makes the folder where it is missing and leaves it to its owner alone
// (also narrowing a folder an earlier version made readable to others).
void makeOwnerOnlyFolder(const QString &folder)
{
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, kOwnerOnlyFolder);
}

// Writes through QSettings, whose file exists with owner-only permissions
// before the first value reaches it (its save keeps the file's permissions).
// Values the file already holds are not written again: each save of the
// file is a synced rewrite.
void writeValues(const QString &file, const QList<QPair<QString, QString>> &values)
{
    if (!QFileInfo::exists(file)) {
        makeOwnerOnlyFolder(QFileInfo(file).absolutePath());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.setPermissions(kOwnerOnlyFile);
    }
    bool changed = false;
    {
        QSettings s(file, QSettings::IniFormat);
        for (const auto &[key, value] : values) {
            const QVariant held = s.value(key);
            if (held.isValid() && held.toString() == value)
                continue;
            s.setValue(key, value);
            changed = true;
        }
        if (changed)
            s.sync();
    }
    QFile::setPermissions(file, kOwnerOnlyFile);
}

void writeValue(const QString &file, const QString &key, const QString &value)
{
    writeValues(file, {{key, value}});
}

QString fileFor(const QString &application)
{
    return SettingsFolder() + QLatin1Char('/') + escapeName(application) + QStringLiteral(".ini");
}

QString valueKey(const QString &section, const QString &key)
{
    return escapeName(section) + QLatin1Char('/') + escapeName(key);
}

QString registryFile(bool machineWide)
{
    return SettingsFolder() + (machineWide ? QStringLiteral("/registry-machine.ini")
                                           : QStringLiteral("/registry-user.ini"));
}

QString registryKey(const QString &application, const QString &section, const QString &key)
{
    return escapeName(QStringLiteral("Software\\My Company\\") + application + QLatin1Char('\\') + section)
           + QLatin1Char('/') + escapeName(key);
}

QString asText(const QVariant &v)
{
    return v.isValid() ? v.toString() : QString();
}

// The value of `key` in `file`, through one reader per file kept for the
// program's life: every cheque printed reads several settings, and a reader
// made afresh each time looks the file up again. Before each read it takes in
// what was written since (by another program; this program's own writes go
// through the same file object and are seen at once). The readers are never
// deleted: they write nothing, and Qt's own file cache must outlive them.
QVariant readValue(const QString &file, const QString &key)
{
    static auto *readers = new QHash<QString, QSettings *>;
    QSettings *&reader = (*readers)[file];
    if (!reader)
        reader = new QSettings(file, QSettings::IniFormat);
    else
        reader->sync();
    return reader->value(key);
}

} // namespace

QString SettingsFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString folder = base + QStringLiteral("/Vellumo");
    // Made or narrowed once per folder: settings are read several times for
    // every cheque printed. A write makes it again if it went meanwhile.
    static QSet<QString> ready;
    if (!ready.contains(folder)) {
        makeOwnerOnlyFolder(folder);
        ready.insert(folder);
    }
    return folder;
}

QString ExecutableSettingsName()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("vellumo") : name;
}

QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QVariant &defaultValue)
{
    const QVariant v = readValue(fileFor(application), valueKey(section, key));
    return v.isValid() ? v.toString() : asText(defaultValue);
}

void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QVariant &value)
{
    writeValue(fileFor(application), valueKey(section, key), asText(value));
}

void WriteSettings(const QString &application, const QString &section,
                   const QList<QPair<QString, QVariant>> &values)
{
    QList<QPair<QString, QString>> texts;
    texts.reserve(values.size());
    for (const auto &[key, value] : values)
        texts.append({valueKey(section, key), asText(value)});
    writeValues(fileFor(application), texts);
}

QString RegReadValue(const QString &application, const QString &section, const QString &key,
                     const QVariant &defaultValue, bool machineWide)
{
    const QVariant v = readValue(registryFile(machineWide), registryKey(application, section, key));
    return v.isValid() ? v.toString() : asText(defaultValue);
}

void RegWriteValue(const QString &application, const QString &section, const QString &key,
                   const QVariant &value, bool machineWide)
{
    writeValue(registryFile(machineWide), registryKey(application, section, key), asText(value));
}
