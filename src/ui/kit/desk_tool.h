#pragma once

// What a desk tool (the floating bar, the clipboard panel, screenshots, the
// updater) offers the program: the host makes each with its collaborators and
// then only iterates, so a new tool brings its own keys, settings and tiles,
// each with its face, heading and place. The bar and the settings sheet lay
// out what they are given.

#include <QDeadlineTimer>
#include <QIcon>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QWidget;

namespace nork {

class BarModel;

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

enum class SheetColumn { left, right };

// A block of the settings sheet. Blocks of one heading in a column share one
// titled card, in their order; the cards stand in the order of their first
// block.
struct SettingsBlock {
  // The block's place in the sheet, found by this name.
  QString name;
  QString heading;
  SheetColumn column = SheetColumn::left;
  int order = 0;
  std::function<QWidget*(const SheetContext& sheet)> make;
};

// How a tile looks at a moment of the bar.
struct TileFace {
  QString sym;
  QString label;
  QString tip;
  bool on = false;     // marked: what it starts runs
  bool pulse = false;  // its rings breathe
  QIcon icon;          // in place of the symbol when set
};

// A tile of the floating bar. The bar shows the tiles by their order; the
// tens of the order are the step of its pop-in, and the tiles from
// `barRuleOrder` on stand after a rule.
struct BarTile {
  QString id;
  int order = 0;
  // The face for the bar's state; none keeps the tile off the bar then.
  std::function<std::optional<TileFace>(const BarModel& bar)> face;
  std::function<void()> act;
};

inline constexpr int barRuleOrder = 40;

// A face that does not change.
inline std::function<std::optional<TileFace>(const BarModel&)> fixedFace(const QString& sym,
                                                                         const QString& label,
                                                                         const QString& tip) {
  return [face = TileFace{sym, label, tip}](const BarModel&) { return std::optional<TileFace>(face); };
}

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
