#include "storage/odbc.h"

#include <odbcinst.h>

namespace {
QString effectiveUser(const QString &user)
{
    return user.isEmpty() ? QStringLiteral("Admin") : user;
}

// Restores the installer's configuration mode however the caller leaves.
class ConfigModeScope
{
public:
    explicit ConfigModeScope(UWORD mode)
    {
        SQLGetConfigMode(&m_previous);
        SQLSetConfigMode(mode);
    }
    ~ConfigModeScope() { SQLSetConfigMode(m_previous); }

private:
    UWORD m_previous = ODBC_BOTH_DSN;
};

bool writeValue(const QByteArray &dsn, const QString &key, const QString &value)
{
    return SQLWritePrivateProfileString(dsn.constData(), key.toUtf8().constData(), value.toUtf8().constData(),
                                        "odbc.ini");
}
} // namespace

QStringList AccessDsnAttributes(const QString &dsnName, const QString &databasePath, const QString &user)
{
    return {QStringLiteral("DSN=") + dsnName,
            QStringLiteral("Description=Microsoft Access Database (") + databasePath + QLatin1Char(')'),
            QStringLiteral("UID = ") + effectiveUser(user),
            QStringLiteral("DefaultDir=") + databasePath,
            QStringLiteral("DBQ=") + databasePath};
}

QByteArray AccessDsnAttributeBlock(const QString &dsnName, const QString &databasePath, const QString &user)
{
    QByteArray block;
    for (const QString &entry : AccessDsnAttributes(dsnName, databasePath, user)) {
        block += entry.toUtf8();
        block += '\0';
    }
    return block;
}

bool RegisterAccessDsn(int request, const QString &dsnName, const QString &databasePath, const QString &user,
                       const QString &extra)
{
    Q_UNUSED(extra);
    if (dsnName.isEmpty())
        return false;
    const QByteArray dsn = dsnName.toUtf8();
    ConfigModeScope mode(ODBC_USER_DSN);

    switch (request) {
    case OdbcRemoveDsn:
    case OdbcRemoveSystemDsn:
        return SQLRemoveDSNFromIni(dsn.constData());
    case OdbcAddDsn:
    case OdbcConfigDsn:
    case OdbcAddSystemDsn:
    case OdbcConfigSystemDsn:
        break;
    default:
        return false;
    }

    // Writing the data source anew drops whatever an earlier start left in it.
    if (!SQLWriteDSNToIni(dsn.constData(), AccessDsnDriver))
        return false;
    bool ok = true;
    for (const QString &entry : AccessDsnAttributes(dsnName, databasePath, user)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString key = entry.left(eq).trimmed();
        if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            continue; // the section name already is the data source name
        ok = writeValue(dsn, key, entry.mid(eq + 1).trimmed()) && ok;
    }
    // The SQLite3 driver finds its file under this key; the entries above
    // keep the names other tools know the data source by.
    ok = writeValue(dsn, QStringLiteral("Database"), databasePath) && ok;
    return ok;
}
