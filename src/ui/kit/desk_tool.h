#pragma once

// What a desk tool (the floating bar, the clipboard panel, screenshots, the
// updater) offers the program: the host makes each with its collaborators and
// then only iterates, so a new tool brings its own keys, settings and tile.

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

namespace nork {

// A system-wide key the tool answers, by its hot-key id.
struct DeskKey {
  quint32 id = 0;
  std::function<void()> press;
};

// What the settings sheet gives a block it hosts.
struct SheetContext {
  // Closes the sheet.
  std::function<void()> close;
  // A meeting records now.
  std::function<bool()> recording;
};

// A block of the settings sheet, at the sheet's place of that name.
struct SettingsBlock {
  QString place;
  std::function<QWidget*(const SheetContext& sheet)> make;
};

// A tile of the floating bar that the tool answers, by the tile's id.
struct BarTile {
  QString id;
  std::function<void()> act;
};

class DeskTool {
 public:
  virtual ~DeskTool() = default;
  // Once the program has launched: the tool's own work begins.
  virtual void start() {}
  // The program ends: what the tool still owes is finished by `deadline`, the
  // part of the quit's bound left to it; what cannot be is left for the next
  // start. The process ends soon after the deadline, whatever still runs.
  virtual void finish(QDeadlineTimer deadline) { Q_UNUSED(deadline); }
  virtual QList<DeskKey> hotKeys() { return {}; }
  virtual QList<SettingsBlock> settingsBlocks() { return {}; }
  virtual QList<BarTile> barTiles() { return {}; }
};

}  // namespace nork
