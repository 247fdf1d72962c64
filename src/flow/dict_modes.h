#pragma once

// The dictation modes: what a capture's words are for. They are stored in
// flow.json's bindings and in the history's records, so each is written here
// once and compared by name.

#include <QLatin1String>
#include <QString>

namespace nork::dictMode {

inline constexpr QLatin1String plain{"plain"};
// An instruction over the selected text, answered in the AI card.
inline constexpr QLatin1String command{"cmd"};
inline constexpr QLatin1String task{"task"};
inline constexpr QLatin1String brevus{"brevus"};
// A revision of the open AI card; only the history records it.
inline constexpr QLatin1String refine{"refine"};

// A text style's mode: the prefix and the style's id.
inline constexpr QLatin1String stylePrefix{"style:"};

inline QString style(const QString& id) {
  return QString(stylePrefix) + id;
}

inline bool isStyle(const QString& mode) {
  return mode.startsWith(stylePrefix);
}

// The style's id of a style's mode.
inline QString styleId(const QString& mode) {
  return mode.mid(stylePrefix.size());
}

}  // namespace nork::dictMode
