#pragma once

// "--qt-snapshot out": the quick task panel with the hub's page, drawn into a
// PNG file about four seconds after the start; the program then ends.

#include <QStringList>
#include <optional>

namespace nork {

class QuickTask;

// The path after the switch; an empty text when the switch has none; none
// without the switch.
std::optional<QString> taskSnapshotPath(const QStringList& args);

// Shows the panel and after four seconds writes the page's picture to `path`
// (a failed write is let go) and ends the program with status 0. An empty
// path ends it with status 2 and a message.
void qtSnapshotTest(QuickTask& task, const QString& path);

}  // namespace nork
