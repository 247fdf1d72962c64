#pragma once

// Rows of list views drawn by a widget stamped into them.

#include <QPixmap>
#include <QWidget>

namespace nork {

// `w` drawn into a transparent pixmap at the pixel ratio: a widget rendered
// straight into the painter of a view that is itself being rendered into a
// parent's grab lands at the parent's origin.
QPixmap stampPixmap(QWidget* w, double dpr, QWidget::RenderFlags flags = QWidget::DrawChildren);

// A live row widget opened over a list row is in use while something in it
// has the focus or one of its menus or popovers is open: it must not close.
bool liveRowInUse(const QWidget* live);

}  // namespace nork
