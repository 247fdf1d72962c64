/*
 * Finds a task state by its id and gives its title or colour, with a fallback for unknown ids.
 */
#include "tasks/task_states.h"

#include "core/constants.h"

namespace nork {

namespace {
constexpr quint32 kUnknownStateColor = 0x64748B;

const TaskState* find(const QString& id) {
  for (const TaskState& s : taskStates)
    if (s.id == id) return &s;
  return nullptr;
}
}  // namespace

QString stateTitle(const QString& id) {
  const TaskState* s = find(id);
  return s ? s->title : id;
}

QColor stateColor(const QString& id) {
  const TaskState* s = find(id);
  const quint32 hex = s ? s->color : kUnknownStateColor;
  // Splits 0xRRGGBB into its bytes: 0x64748B gives 100, 116 and 139.
  return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

}  // namespace nork
