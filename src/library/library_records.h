#pragma once

#include <QString>

namespace nork {

// A tag of the library; colour as 0xRRGGBB.
struct Tag {
  QString id;
  QString name;
  quint32 color = 0;

  bool operator==(const Tag&) const = default;
};

}  // namespace nork
