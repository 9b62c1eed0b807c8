#pragma once
// Settling what a restore killed part way left beside the pair (storage only).
#include "base/result.h"
#include "storage/soleuse.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace pairfiles {
// Why a pair is not settled while the restore that marked it is at work.
inline const QString RestoringNow = QStringLiteral("Another program is restoring it now.");

// Settles what a restore killed part way left beside the files, each held
// alone meanwhile (by `held`, keyed by where it stands, or here). Nothing is
// moved or removed unless the marker and the files agree: each file either
// carries the identity the marker names (the restore put it in place) or is
// the file its second name keeps (it was not replaced). Where the pair is
// parted (one file replaced, the other not), the replaced one is put back
// from its second name; a pair wholly replaced stays restored. The second
// names and the marker go only once both files open whole. The reason when
// a file is in use, when the marker cannot be judged or does not agree with
// the files (it stays, so no program opens a pair that may be parted), or
// when a file cannot be put back. Only the pair's own names are ever
// renamed or removed. The files are read whole off the calling thread,
// `serve` called meanwhile.
Result<void> settleLeftovers(const QString &marker, const QStringList &reals, QHash<QString, SoleUse *> held,
                             const std::function<void()> &serve = {});
} // namespace pairfiles
