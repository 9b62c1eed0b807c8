#include "base/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

} // namespace

QString SettingsFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString folder = base + QStringLiteral("/Vellumo");
    QDir().mkpath(folder);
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
    QSettings s(fileFor(application), QSettings::IniFormat);
    const QVariant v = s.value(valueKey(section, key));
    return v.isValid() ? v.toString() : asText(defaultValue);
}

void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QVariant &value)
{
    QSettings s(fileFor(application), QSettings::IniFormat);
    s.setValue(valueKey(section, key), asText(value));
    s.sync();
}

QString RegReadValue(const QString &application, const QString &section, const QString &key,
                     const QVariant &defaultValue, bool machineWide)
{
    QSettings s(registryFile(machineWide), QSettings::IniFormat);
    const QVariant v = s.value(registryKey(application, section, key));
    return v.isValid() ? v.toString() : asText(defaultValue);
}

void RegWriteValue(const QString &application, const QString &section, const QString &key,
                   const QVariant &value, bool machineWide)
{
    QSettings s(registryFile(machineWide), QSettings::IniFormat);
    s.setValue(registryKey(application, section, key), asText(value));
    s.sync();
}
