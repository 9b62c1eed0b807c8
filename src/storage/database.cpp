#include "storage/database.h"

#include "storage/schema.h"
#include "base/settings.h"
#include "base/state.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// The databases' names are fixed; the file name part of the path is 11
// characters long ("Vellumo.mdb"), and shorter items are not paths at all.
constexpr int kDatabaseFileNameLength = 11;

bool openSqlite(QSqlDatabase &db, const QString &path, bool readOnly, QString *error)
{
    QString why;
    if (!IsReadableDatabaseFile(path, &why)) {
        if (error)
            *error = why;
        return false;
    }
    db.setDatabaseName(path);
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}
} // namespace

QStringList ReadDatFileItems(const QString &fileName, bool *readError)
{
    QStringList items;
    if (readError)
        *readError = false;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (readError)
            *readError = true;
        return items;
    }
    const QString text = QString::fromUtf8(f.readAll());
    int i = 0;
    const int n = text.size();
    auto isLineEnd = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (i < n) {
        // Blanks before an item are skipped.
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n && text[i] != QLatin1Char('"'))
                item += text[i++];
            if (i < n)
                ++i; // closing quote
            // Anything up to the separator after a quoted item is dropped.
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                ++i;
        } else {
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                item += text[i++];
            item = item.trimmed();
        }
        items << item;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
        } else {
            // One line end (CR LF counts as one) ends the item; empty lines give no items.
            while (i < n && isLineEnd(text[i]))
                ++i;
        }
    }
    return items;
}

QString FolderOfPath(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString GetDatabasePath()
{
    const QString datFile = ProgramFolder() + QStringLiteral("/database.dat");
    if (!QFileInfo::exists(datFile)) {
        DataFolder = ProgramFolder();
        return ProgramFolder() + QStringLiteral("/Vellumo.mdb");
    }
    bool readError = false;
    const QStringList items = ReadDatFileItems(datFile, &readError);
    QString result;
    for (const QString &item : items) {
        result = item;
        // An item too short to end in the database's file name is no path:
        // reading stops there and the folders keep what they held.
        if (item.size() < kDatabaseFileNameLength)
            break;
        DataFolderFromFile = FolderOfPath(item);
        DataFolder = DataFolderFromFile;
    }
    return result;
}

QString ImageDatabasePath()
{
    const QString path = GetDatabasePath();
    if (!QFileInfo::exists(ProgramFolder() + QStringLiteral("/database.dat")))
        return ProgramFolder() + QStringLiteral("/imData.mdb");
    return FolderOfPath(path) + QStringLiteral("imData.mdb");
}

QSqlDatabase MainConnection()
{
    if (!QSqlDatabase::contains(QLatin1String(MainConnectionName)))
        return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(MainConnectionName));
    return QSqlDatabase::database(QLatin1String(MainConnectionName), false);
}

QSqlDatabase ImageConnection()
{
    if (!QSqlDatabase::contains(QLatin1String(ImageConnectionName)))
        return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ImageConnectionName));
    return QSqlDatabase::database(QLatin1String(ImageConnectionName), false);
}

bool IsReadableDatabaseFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        if (error)
            *error = QStringLiteral("Could not find file '%1'.").arg(path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file '%1' cannot be read.").arg(path);
        return false;
    }
    const QByteArray header = f.read(16);
    // An empty file is what SQLite itself would take as a new database; here
    // it is not a database the program made.
    if (!header.startsWith("SQLite format 3")) {
        if (error)
            *error = QStringLiteral("Unrecognized database format '%1'.").arg(path);
        return false;
    }
    return true;
}

namespace {
void reopen(const char *name, const QString &path, bool *ok, QString *error)
{
    if (QSqlDatabase::contains(QLatin1String(name))) {
        {
            QSqlDatabase old = QSqlDatabase::database(QLatin1String(name), false);
            old.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(name));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(name));
    *ok = openSqlite(db, path, false, error);
}
} // namespace

bool OpenMainDatabase(QString *error)
{
    if (MainConnection().isOpen())
        return true;
    bool ok = false;
    reopen(MainConnectionName, GetDatabasePath(), &ok, error);
    return ok;
}

bool OpenImageDatabaseFile(QString *error)
{
    if (ImageConnection().isOpen())
        return true;
    bool ok = false;
    reopen(ImageConnectionName, ImageDatabasePath(), &ok, error);
    return ok;
}

void CloseDatabases()
{
    for (const char *name : {MainConnectionName, ImageConnectionName}) {
        if (QSqlDatabase::contains(QLatin1String(name))) {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
            db.close();
        }
    }
}

QSqlDatabase OpenPrivateConnection(const QString &connectionName, bool readOnly, QString *error)
{
    ClosePrivateConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    openSqlite(db, GetDatabasePath(), readOnly, error);
    return db;
}

void ClosePrivateConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool CreateDatabaseFile(const QString &path, bool imageDatabase, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("The file '%1' already exists.").arg(path);
        return false;
    }
    {
        // Made first with owner-only permissions; SQLite keeps them, and gives
        // its journal the same.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString conn = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = CreateSchema(db, imageDatabase ? SchemaDatabase::Image : SchemaDatabase::Main, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    if (!ok)
        QFile::remove(path);
    return ok;
}

QString DatabasePassword()
{
    return ReadSetting(ProgramName(), QStringLiteral("Settings"), QStringLiteral("dbPassword"));
}
