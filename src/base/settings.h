#pragma once
// The per-user settings store: text values addressed by application, section
// and key, all three compared without regard to letter case. Each application
// is one INI file under $XDG_CONFIG_HOME/Vellumo/.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QVariant &defaultValue = QVariant());
void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QVariant &value);
// Several keys of one section, in one save of the file.
void WriteSettings(const QString &application, const QString &section,
                   const QList<QPair<QString, QVariant>> &values);

// Registry-style values ("Software\My Company\<application>\<section>\<key>"),
// per user or machine-wide; kept in their own files beside the settings.
QString RegReadValue(const QString &application, const QString &section, const QString &key,
                     const QVariant &defaultValue, bool machineWide = false);
void RegWriteValue(const QString &application, const QString &section, const QString &key,
                   const QVariant &value, bool machineWide = false);

// Folder holding the settings files (created on demand).
QString SettingsFolder();

// Name of the application under which the header bar keeps its settings:
// the executable's name.
QString ExecutableSettingsName();
