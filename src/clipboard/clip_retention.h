#pragma once

// How long unprotected clipboard entries stay: days per kind, at most `keep`
// of them, and no picture file that no entry names.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "clipboard/clip_records.h"

namespace nork {

using ClipKeepDays = QMap<QString, qint64>;

struct ClipKeepChoice {
  int days;
  QString title;
};

const QMap<QString, int>& keepDefaults();
// In the order the settings offer them.
const QList<ClipKeepChoice>& keepChoices();

// The user's days for the kind, else the default, else 30; 0 or less: never.
qint64 clipDays(const ClipKeepDays& keepDays, const QString& kind);

// One pass over the history, newest first: expired unprotected entries go,
// and of the rest only the newest `keep` unprotected ones stay.
void trimClips(QList<ClipItem>& items, const ClipKeepDays& keepDays, const QDateTime& now, int keep);

// Deletes, through `remove`, the pictures of `imgDir` (regular files named as
// clipImageName names them) that `named` does not hold; returns the names
// deleted. A folder that is a link, or cannot be listed, is left.
QStringList sweepClipImages(const QString& imgDir, const QSet<QString>& named,
                            const std::function<bool(const QString& path)>& remove);

// The stored "clipKeepDays": a map whose values are all integers, else empty.
ClipKeepDays readClipKeepDays();
void storeClipKeepDays(const ClipKeepDays& keepDays);

}  // namespace nork
