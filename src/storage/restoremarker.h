#pragma once
// The marker a restore keeps beside the main file while it replaces the
// pair, and the reading of one a killed restore left (storage only).
#include "base/result.h"
#include "storage/fileidentity.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pairfiles {
// Beside the main database while a restore replaces the pair: what is
// being replaced, so a restore killed half way is settled as a pair.
inline const QString MarkerSuffix = QStringLiteral(".restoring");

// One file a restore is replacing, as the marker names it: where it
// stands, and its second name (empty: there was no file). The marker
// itself holds names relative to its folder, so another computer that sees
// the folder under another path (and other device numbers) judges it alike,
// and the identity of the restore, which that restore also wrote into
// every file it put in place.
struct MarkedFile
{
    QString real;
    QString kept;
};

QString markerPath(const QString &mainReal);

// The marker of a restore at work: written whole and on the disk (its
// folder entry too) before the first file is replaced, and locked by the
// restoring program until it is removed, so others tell a restore at work
// from one that was killed. Left in place (its lock gone with this object)
// when the restore could not put the files back.
class Marker
{
public:
    explicit Marker(const QString &path) : m_path(path) {}
    ~Marker();
    Marker(const Marker &) = delete;
    Marker &operator=(const Marker &) = delete;

    Result<void> write(CopyIdentity identity, const QList<MarkedFile> &files);
    void remove();

private:
    QString cannotWrite() const;

    QString m_path;
    int m_fd = -1;
};

// What lies at the marker's name.
struct MarkerFound
{
    bool present = false;
    bool atWork = false;     // a restore holds it now
    QString notMarker;       // why it is no marker of this program's, unopened
    QString unreadable;      // why a regular file there could not be read
    QString cannotJudge;     // why a marker's words cannot be judged here
    CopyIdentity identity = 0; // of the restore that wrote it
    QList<MarkedFile> files; // what a marker left by a killed restore names
};

// Reads the marker as a file of the program's own (never a pipe, a link, a
// second name or a database file; never waiting) and checks what it names:
// only the pair's own files and their second names, in their own folders.
MarkerFound readMarker(const QString &path, const QStringList &reals);
} // namespace pairfiles
