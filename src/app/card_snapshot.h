#pragma once

// "--card-snapshot out [busy]": the AI result card with a sample result and
// one earlier version, drawn into a PNG file; the program then ends.

#include <QStringList>
#include <optional>

namespace nork {

struct CardSnapshotPlan {
  QString out;
  bool busy = false;  // drawn while a revision runs
};
// None without the switch.
std::optional<CardSnapshotPlan> cardSnapshotPlan(const QStringList& args);

// Shows the card off the screen and after a second writes its picture to the
// plan's file and ends the program with status 0.
void runCardSnapshot(const CardSnapshotPlan& plan);

}  // namespace nork
