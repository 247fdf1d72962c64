#pragma once

// The words stored in the meeting files for kinds and states. They are part of
// the file formats, so each is written here once and compared by name.

#include <QLatin1String>

namespace nork {

// Kinds of a timed mark and of a meeting item.
namespace kind {
inline constexpr QLatin1String task{"task"};
inline constexpr QLatin1String important{"important"};
inline constexpr QLatin1String question{"question"};
inline constexpr QLatin1String section{"section"};
inline constexpr QLatin1String speaker{"speaker"};
}  // namespace kind

// States of a task.
namespace state {
inline constexpr QLatin1String fresh{"new"};
inline constexpr QLatin1String progress{"progress"};
inline constexpr QLatin1String blocked{"blocked"};
inline constexpr QLatin1String done{"done"};
}  // namespace state

// Where a meeting item came from.
namespace source {
inline constexpr QLatin1String mark{"mark"};
inline constexpr QLatin1String automatic{"auto"};
inline constexpr QLatin1String manual{"manual"};
inline constexpr QLatin1String chat{"chat"};
}  // namespace source

}  // namespace nork
