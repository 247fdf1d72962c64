#pragma once

// The recording marks that the item queries need, read from the meeting's
// marks file (<marksDir>/<stem>.json). Kept here until the library's own mark
// record takes its place.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace nork {

struct ItemMark {
  QString id;
  QString kind;
  double t = 0;  // seconds from the start of the recording
  std::optional<QString> text;

  bool operator==(const ItemMark&) const = default;
};

// Strict, like the library's own reader: one bad element fails the file.
std::optional<QList<ItemMark>> decodeItemMarks(const QByteArray& bytes);

}  // namespace nork
