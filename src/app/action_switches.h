#pragma once

// What the command-line switches ask before the launch decides anything: the
// files "--import" names, a switch that lacks an argument it needs, and the
// switches that act only in a start that becomes the running copy.

#include <QString>
#include <QStringList>
#include <optional>

namespace nork {

// The paths after "--import" up to the next switch, made absolute against the
// folder the program was started in.
QStringList importPaths(const QStringList& args);

// The Ukrainian message for a switch missing an argument it needs; none when
// every switch has its arguments.
std::optional<QString> missingArgument(const QStringList& args);

// The message for switches that only a start of its own can carry out, when
// another copy already runs; none when there are none.
std::optional<QString> onlyInOwnStart(const QStringList& args);

}  // namespace nork
