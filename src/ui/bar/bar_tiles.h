#pragma once

// What the floating bar draws, worked out from its model alone: the tile lists
// of each face, where the shell sits, and the numbers of the wave and the orb
// at a moment. The views only paint these.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QRectF>
#include <QString>
#include <Qt>

#include "flow/bar_model.h"
#include "ui/kit/desk_tool.h"

namespace nork {

// One element of a tile list; a separator has an empty id.
struct BarItem {
  BarItem() = default;
  BarItem(QString id, QString sym, QString label, QString tip)
      : id(std::move(id)), sym(std::move(sym)), label(std::move(label)), tip(std::move(tip)) {}

  QString id;
  QString sym;
  QString label;
  QString tip;
  bool on = false;
  bool pulse = false;
  bool lit = false;
  QIcon icon;
  int index = 0;  // stagger of the pop-in
  bool separator() const { return id.isEmpty(); }
};

// The orb's five ring colours, the same forwards and backwards.
const QList<QColor>& brevusColors();

// The orb comes first (top or left) while the bar sits before two thirds.
bool barOrbFirst(double at);
// The corner of the bar's frame the visible shell keeps to.
Qt::Alignment barAnchor(const QString& edge, double at);
// The point the tiles grow out of as they pop in.
Qt::Alignment barUnit(bool vertical, bool orbFirst);

// The bar's own tiles: dictation, the spoken task, the meeting and screen
// recordings, the offered call, the help and the main window. `act` answers
// each by its id.
QList<BarTile> flowTiles(const std::function<void(const QString& id)>& act);

// The main list (any mode but the wave's and the pick's) of the tiles the desk
// tools offer, and the pick list.
QList<BarItem> barMainItems(const BarModel& m, const QList<BarTile>& tiles);
QList<BarItem> barPickItems(bool cams);
// The face for the model's mode; empty for the wave's modes.
QList<BarItem> barItems(const BarModel& m, const QList<BarTile>& tiles);
bool barWaveMode(const QString& mode);

// The wave: bar count, amplitude, one bar's height factor at time t (seconds)
// and its rectangle in a canvas of `size`.
int waveBars(bool vertical);
double waveAmplitude(double level);
double waveFactor(bool listen, double t, int i, int n, double level);
QRectF waveBarRect(bool vertical, QSizeF size, int i, double v);
QSizeF waveSize(bool vertical);
// Whole seconds as "m:ss", minutes never wrapped into hours.
QString waveElapsed(double seconds);

// The orb: its spin in degrees and the glow of the voice.
double orbSpin(bool animating, bool active, double t);
double orbGlow(const QString& mode, double level);
QString orbTip(const std::optional<QString>& call);

}  // namespace nork
