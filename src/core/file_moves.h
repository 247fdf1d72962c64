#pragma once

// Moving and removing files and folders of the data root without ever losing
// what was there, and without reaching outside the folder an operation is for.

#include <QString>
#include <functional>
#include <optional>

namespace nork {

// The outcome of a file operation: none when it worked, else the Ukrainian
// text shown to the user, beginning with the file's name.
using FileFailure = std::optional<QString>;

// True when anything is at the path, a dangling symbolic link included.
bool entryExists(const QString& path);

// True when `path` lies under `root` through real folders only: every name
// between them passes isSafeName and no folder on the way is a symbolic link,
// so whatever is done at `path` stays inside `root`. The path's parent must
// exist; the path itself need not.
bool staysInside(const QString& path, const QString& root);

// Creates a folder with any missing parents; an existing folder is fine.
[[nodiscard]] FileFailure makeFolder(const QString& path);

// One rename that never replaces what is at `to`: 0, or the errno of the failure.
int renameNoReplace(const QString& from, const QString& to);

// Moves a file or a whole folder to `to` and fails when anything is there.
// Within one file system this is one rename that never replaces; across file
// systems the data is copied and then the source removed, so that a failure
// leaves either the source untouched or the move complete.
[[nodiscard]] FileFailure moveItem(const QString& from, const QString& to);

// Removes a file, a symbolic link (never what it points to) or a folder with
// everything in it.
[[nodiscard]] FileFailure removeItem(const QString& path);

// Sets a file's modification time to now.
bool touchModified(const QString& path);

// Failure texts, for callers that refuse before touching the disk.
QString unsafeNameText(const QString& name);
QString outsideText(const QString& path);

namespace detail {

using CopyFile = std::function<bool(const QString& from, const QString& to)>;

// Copies one regular file's bytes, mode and times to a new file `to`.
bool copyFileData(const QString& from, const QString& to);

// The cross-file-system path of moveItem, reachable so that it can be run and
// made to fail on one file system.
[[nodiscard]] FileFailure copyThenRemove(const QString& from, const QString& to,
                                         const CopyFile& copyFile = copyFileData);

}  // namespace detail

}  // namespace nork
