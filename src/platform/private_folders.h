#pragma once

// Folders of this process's own (mode 0700) for files that must stay the
// user's: the AI runs' input, the copies that are recognised, hub audio.
// Each is named "nork-<kind>-<pid>-<random>", so that the folders a crashed
// process left behind can be told from those of a process still running and
// removed at the next start.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace nork {

// Where such folders are made: $XDG_RUNTIME_DIR when `runtime` and there is
// one, else the system's temporary folder.
QString privateBase(bool runtime = false);

// "<base>/nork-<kind>-<pid>-XXXXXX", for QTemporaryDir, which makes it 0700.
// `kind` is one of privateKinds().
QString privateFolderTemplate(const QString& kind, bool runtime = false);

// Makes a new folder from the template (mode 0700, a name nobody had); ""
// when it cannot be made.
QString makePrivateFolder(const QString& kind, bool runtime = false);

// "ai", "work", "audio", "update".
const QStringList& privateKinds();

// Removes, from both bases, every such folder of ours whose process is gone.
// Never follows a link; leaves folders of running processes and of other
// users alone. Returns how many were removed.
int removeLeftoverPrivateFolders();

}  // namespace nork
