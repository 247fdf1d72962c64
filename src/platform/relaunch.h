#pragma once

// The relaunch that switches workspaces: the running process saves the choice,
// starts its own program anew after a short delay and quits.

#include <QProcessEnvironment>
#include <QString>

namespace nork {

// Names the quitting copy's lock in the relaunched program's environment.
inline constexpr char quittingLockVariable[] = "NORK_QUITTING_LOCK";

// The relaunched program's environment: this one without the workspace and hub
// overrides, which would otherwise win over the workspace just saved, and with
// the lock of this quitting copy, which the new one waits for. NORK_HOME stays.
QProcessEnvironment relaunchEnvironment(QProcessEnvironment env, const QString& quittingLock);

// Starts `program` detached, 0.7 s from now, through /bin/sh with the path as the
// script's $0 (never part of the script text). False when it could not start.
bool startRelaunch(const QString& program, const QProcessEnvironment& env);

}  // namespace nork
