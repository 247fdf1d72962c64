#pragma once

// The command-line switches, in one table: each with the values it needs, the
// Ukrainian message when they are missing, and what runs it. The command line
// is read against the table once; `main` and the launch act on what it found.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/snapshots/switch_scene.h"

namespace nork {

// When a switch acts.
enum class SwitchPhase {
  picture,     // draws a picture instead of the program and ends it; the first in the table wins
  ownStart,    // acts on this copy once launched; refused when another copy runs
  handedOver,  // acts on this copy once launched, or is handed to the copy that runs
};

struct Switch {
  const char* name;
  int values;     // how many values it cannot do without
  QString usage;  // said when they are missing; empty when it needs none
  SwitchPhase phase;
  // The values are the words after the switch, to the end of the line.
  void (*run)(const SwitchScene& scene, const QStringList& values);
};

// The table, in the order the launch looks at it.
const QList<Switch>& switches();

// A switch found on the command line.
struct SwitchCall {
  const Switch* row = nullptr;
  QStringList values;
  void run(const SwitchScene& scene) const { row->run(scene, values); }
};

// What a command line asks, read against the table.
struct CommandLine {
  // The usage of a switch that lacks a value it needs.
  std::optional<QString> lacking;
  // The picture switch that runs alone: of several, the first in the table.
  std::optional<SwitchCall> picture;
  // The switches that act on the launched program, in the table's order.
  QList<SwitchCall> onLaunch;
  // The paths after "--import" up to the next switch, absolute against the
  // folder the program was started in.
  QStringList imports;
  // What to say when another copy runs and a switch needs a start of its own.
  std::optional<QString> refusal;
};
CommandLine readCommandLine(const QStringList& args);

// The words after `name` on the command line (the program's own name is not
// looked at); none without the switch.
std::optional<QStringList> switchValues(const QStringList& args, QLatin1String name);

}  // namespace nork
