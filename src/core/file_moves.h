#pragma once

// Moving and removing files and folders of the data root without ever losing
// what was there, and without reaching outside the folder an operation is for.

#include <QString>
#include <functional>

#include "core/result.h"

namespace nork {

// A failed file operation's text begins with the file's name, so it can be
// shown to the user as it stands; every failure is also logged in nork.core.

// True when anything is at the path, a dangling symbolic link included.
bool entryExists(const QString& path);

// True when `path` lies under `root` through real folders only: every name
// between them passes isSafeName and no folder on the way is a symbolic link,
// so whatever is done at `path` stays inside `root`. The path's parent must
// exist; the path itself need not.
bool staysInside(const QString& path, const QString& root);

// Creates a folder with any missing parents; an existing folder is fine.
Done makeFolder(const QString& path);

// One rename that never replaces what is at `to`.
Done renameNoReplace(const QString& from, const QString& to);

// Moves a file or a whole folder to `to` and fails when anything is there.
// Within one file system this is one rename that never replaces; across file
// systems the data is copied and then the source removed, so that a failure
// leaves either the source untouched or the move complete.
Done moveItem(const QString& from, const QString& to);

// Removes a file, a symbolic link (never what it points to) or a folder with
// everything in it.
Done removeItem(const QString& path);

// removeItem for the entry `name` of the open folder `dir`, named by its own
// bytes (a name that is not UTF-8 cannot travel as a QString).
Done removeItemAt(int dir, const QByteArray& name);

// Sets a file's modification time to now.
Done touchModified(const QString& path);

// Failure texts, for callers that refuse before touching the disk.
QString unsafeNameText(const QString& name);
QString outsideText(const QString& path);

namespace detail {

// Copies one regular file to a new file `to`; on failure false with errno set,
// which the caller turns into the failure's reason.
using CopyFile = std::function<bool(const QString& from, const QString& to)>;

// Copies one regular file's bytes, mode and times to a new file `to`.
bool copyFileData(const QString& from, const QString& to);

// The cross-file-system path of moveItem, reachable so that it can be run and
// made to fail on one file system.
Done copyThenRemove(const QString& from, const QString& to, const CopyFile& copyFile = copyFileData);

}  // namespace detail

}  // namespace nork
