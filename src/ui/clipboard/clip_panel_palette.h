#pragma once

// The clipboard panel's dark palette, shared by every view of the panel.

#include <QColor>
#include <QFont>
#include <QString>
#include <array>

namespace nork::CC {

const QColor& bg();
const QColor& surface();
const QColor& button();
const QColor& accent();
const QColor& ring();
const QColor& dim();
// The eight tag colours; a tag's stored colour is an index into them.
const std::array<QColor, 8>& tags();
// The tag colour of a stored index, wrapping both ways (a hand-edited
// negative index too).
QColor tag(qint64 color);

// A grey of the given white level (0 black, 1 white), opaque.
QColor grey(double white);
// White at an opacity.
QColor white(double alpha);

}  // namespace nork::CC
