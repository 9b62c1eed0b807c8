#pragma once
// The second names a restore gives the files it replaces, and putting a
// file back from one (storage only).
#include <QString>
#include <QStringList>

namespace pairfiles {
// The second name of a file a restore replaces.
inline const QString KeptSuffix = QStringLiteral(".before-restore");
// Where a file kept aside is linked while it is put back: a name of the
// pair's own, so a settle cut short finds what it left and removes it.
const QString PuttingBackSuffix = QStringLiteral(".putting-back");

// A name beside `target` that no file has yet.
QString keptCopyName(const QString &target);

// A second name for a file: a hard link, where the file system has them.
bool makeLink(const QString &file, const QString &name);

// A second name the restore gives `real`: its name, ".before-restore" and
// perhaps "-<number>", beside it.
bool isKeptName(const QString &kept, const QString &real);

// The pair's files and the second names a restore left of them, for the user
// to put back by hand.
QString filesToPutBack(const QStringList &reals);

// Puts the file kept as `kept` back at `real`, its kept name staying: where
// links can be made as the same file under two names, elsewhere (a folder
// without hard links, such as exFAT) as a copy of its bytes. So a settle or
// restore cut short right after still finds `real` to be the file its
// second name keeps, and `real` never goes missing meanwhile. False (errno
// set) when it could not be put back.
bool putBackFrom(const QString &kept, const QString &real);

// Removes the second names of a pair's files that are the very file at the
// pair's name (a link a restore or settle cut short left): nothing is lost
// with them. Only while the pair is held, so no restore at work is making one.
void removeSecondNamesOfTheFiles(const QStringList &reals);
} // namespace pairfiles
