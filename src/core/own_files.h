#pragma once

// Sweeps and purges remove only what the program made, in a folder that
// really is its own: a folder reached through a link, or a file of another
// shape, is never touched.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

#include "core/result.h"

namespace nork {

struct OwnFile {
  QString name;
  QDateTime changed;
};

// The regular files directly in `folder` whose names `ours` accepts. The
// folder is opened without following a link: a link or anything but a folder
// fails with a text that names it; a missing folder gives an empty list.
Result<QList<OwnFile>> ownFiles(const QString& folder, const std::function<bool(const QString& name)>& ours);

// Whether `folder` is a real folder, not a link in its place nor anything
// else; false when it is missing.
bool isOwnFolder(const QString& folder);

// Removes the regular file `name` of `folder`, neither folder nor file
// through a link; false when it is not there or not removed.
bool removeOwnFile(const QString& folder, const QString& name);

}  // namespace nork
