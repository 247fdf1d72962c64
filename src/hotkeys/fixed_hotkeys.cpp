/*
 * Registers a fixed table of key combinations with the global hotkey service and routes a pressed
 * one's id to a callback. An id claimed by a tool goes there first; the others need the delegate
 * and toggle, mark, change section or pick a speaker.
 */
#include "hotkeys/fixed_hotkeys.h"

#include <cstdio>
#include <utility>

#include "core/constants.h"
#include "core/meeting_id.h"
#include "platform/global_hotkeys.h"
#include "screenshot/shot_log.h"

namespace nork {

const std::array<FixedHotKey, 11> fixedHotKeys{{
    {1, 47},   // .
    {2, 44},   // /
    {3, 18},   // 1
    {4, 19},   // 2
    {5, 20},   // 3
    {6, 21},   // 4
    {7, 23},   // 5
    {8, 22},   // 6
    {9, 26},   // 7
    {10, 28},  // 8
    {11, 25},  // 9
}};

namespace {

template <typename F, typename... Args>
void call(const F& f, Args&&... args) {
  // An unset callback is skipped, as calling an empty std::function would throw.
  if (f) f(std::forward<Args>(args)...);
}

}  // namespace

void dispatchHotKey(const HotKeyTargets& t, quint32 id) {
  shotLog(QStringLiteral("hotkey id %1").arg(id));
  if (const auto tool = t.tools.constFind(id); tool != t.tools.cend()) return call(*tool);
  if (!t.delegate) return;
  if (id <= 2) return call(t.toggle);
  if (id == 6) return call(t.nextSection);
  // Ids 3 to 5 take entries 0 to 2.
  if (id <= 5) return call(t.mark, markKinds[id - 3].kind);

  // Speaker keys name the participants of the meeting being recorded, in order.
  const QString stem = t.recorderStem ? t.recorderStem() : QString();
  const QStringList people = t.participants ? t.participants(transcriptFor(stem)) : QStringList();
  // Ids up to 6 have returned by now, so the index cannot be negative: id 7 is the first
  // participant, and an id past the list does nothing.
  const qsizetype index = qsizetype(id) - 7;
  if (index < people.size()) call(t.setSpeaker, people[index]);
}

std::function<void(quint32)> makeHotKeyDispatcher(HotKeyTargets targets) {
  return [targets = std::move(targets)](quint32 id) { dispatchHotKey(targets, id); };
}

void installHotKey(GlobalHotKeys& service) {
  if (!service.available()) return;
  for (size_t i = 0; i < fixedHotKeys.size(); ++i) {
    const FixedHotKey& key = fixedHotKeys[i];
    HotKeyRef ref;
    const int status = service.registerKey(key.id, key.code, fixedHotKeyMods, ref);
    // Slot i belongs to row i and is written only on success; a failed key is reported and the
    // rest are still tried.
    if (status == 0) {
      hotKeyRefs[i] = ref;
      continue;
    }
    const QByteArray line = QStringLiteral("комбінація зайнята: %1 %2\n").arg(key.code).arg(status).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
  }
}

void installHotKey() {
  installHotKey(globalHotKeys());
}

}  // namespace nork
