/*
 * Builds the bar's model and view from the stored settings and reads sizes and rectangles off that
 * view, so callers aim at what it arranges itself.
 */
#include "bar_faces.h"

#include "flow/bar_model.h"
#include "flow/bar_place.h"
#include "flow/flow_cfg.h"
#include "program_tiles.h"

namespace nork::test {

QPoint BarFace::tile(const QString& id) const {
  // items and rects run in parallel: the index of the first matching id picks its rectangle.
  for (qsizetype i = 0; i < layout.items.size(); ++i)
    if (layout.items[i].id == id) return layout.rects[i].center().toPoint();
  return {};
}

QRect BarFace::placedOn(QSize screen) const {
  return barFrame(QRectF(QPointF(0, 0), QSizeF(screen)), size, edge, at).toRect();
}

BarFace barFace(const QString& mode, bool open, bool scrOn) {
  const FlowCfg cfg = loadFlowCfg();
  BarModel m;
  m.edge.set(cfg.edge);
  m.at.set(cfg.at);
  m.mode.set(mode);
  m.open.set(open);
  m.scrOn.set(scrOn);
  const ProgramTiles bar;
  const BarView view(m, bar.tiles);
  return {view.sizeHint(), view.arrangement(), cfg.edge, cfg.at};
}

}  // namespace nork::test
