#pragma once

// The dark palette of the floating bar, its cards and panels, and of the
// screenshot overlay: every colour they paint with, named once.

#include <QColor>

namespace nork::BP {

// White or black at an opacity.
QColor white(double alpha = 1);
QColor black(double alpha = 1);

// The bar's own body, its recording tile and its hover wash.
QColor barGround();
QColor recordTile();
// The blue of a lit tile's ring and its glow.
QColor litRing();
QColor litGlow(double alpha);
// The orb: its disc from centre to edge, its glow and its halo.
QColor orbCentre();
QColor orbEdge();
QColor orbGlow(double alpha);
QColor orbHalo(double alpha);
// A live call's ring at an opacity.
QColor callRing(double alpha);

// Cards beside the bar (the keys panel, the tour, the AI answer).
QColor cardGround(double alpha = 0.97);
QColor editorGround();
// A key cap or a chip on a card.
QColor chipGround();
// The card's main button ("Вставити", "Згорнути").
QColor actionGround();
QColor accent(double alpha = 1);
// A link-like word on a card.
QColor link();
// The ground of a control that cannot be used now.
QColor unavailable();

}  // namespace nork::BP
