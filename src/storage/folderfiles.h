#pragma once
// The program's own files in the data folder (a restore's marker, a
// backup's copies and leftovers) are opened only as what they claim to be:
// looked at first without following a link, a regular file with one name
// that is none of the database files, opened without following a link and
// without waiting. A descriptor of this program closed on a database file
// would drop every lock SQLite keeps on it; a named pipe would keep the
// opener waiting; a second name may lead anywhere.
#include "base/livefiles.h"

#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The live database files (storage/database.h's one list of them), in a
// list a worker may be given when it starts.
std::vector<LiveFile> DatabaseFileIds(const QStringList &alsoHeld = {});

// Why the entry described by `info` (lstat) is not a file of the program's
// own ("a named pipe", "a second name of another file", "a database file");
// empty when it may be one.
QString NotAnOwnFile(const struct stat &info, const std::vector<LiveFile> &database);

struct OwnFileOpened
{
    int fd = -1;        // the open file; -1 when not opened
    int error = 0;      // errno of a failed look or open (ENOENT: nothing there)
    QString notOwnFile; // why the entry was refused, unopened
};
// Opens the entry `name` of the folder open as `dir` (AT_FDCWD: `name` is a
// path) with `access` (O_RDONLY or O_RDWR) only when it may be a file of the
// program's own; the caller closes `fd`. `database`: the database files'
// identities, read here (only for an entry that may be such a file) when
// null. A file that turned out to be a database file between the look and
// the open is kept open for good.
OwnFileOpened OpenOwnFile(int dir, const char *name, int access, const std::vector<LiveFile> *database = nullptr);
OwnFileOpened OpenOwnFile(const QString &path, int access, const std::vector<LiveFile> *database = nullptr);
