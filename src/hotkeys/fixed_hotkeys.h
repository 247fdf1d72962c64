#pragma once

// The eleven fixed Alt+Super keys that drive the recorder from any application, and
// the dispatcher that turns every hot-key id of the process into its action.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

#include "platform/global_hotkeys.h"

class QObject;

namespace nork {

struct FixedHotKey {
  quint32 id;
  quint32 code;  // stored virtual key code (a key position)
};

// The grabs of the fixed keys, filled once the application has launched.
inline std::array<std::optional<HotKeyRef>, 11> hotKeyRefs;

// Alt+Super; stored as option + command.
inline constexpr quint32 fixedHotKeyMods = 0x900;

// Ids 1–11: toggle (2 keys), marks "task" "important" "question", next section,
// speakers 1–5.
extern const std::array<FixedHotKey, 11> fixedHotKeys;

// Ids of the keys other parts register; presses arrive here as well.
inline constexpr quint32 clipHotKeyId = 100;
inline constexpr quint32 shotHotKeyId = 200;
inline constexpr quint32 shotClipHotKeyId = 201;
inline constexpr quint32 callHotKeyId = 300;

// What the dispatcher drives. An empty callback does nothing.
struct HotKeyTargets {
  // The application delegate, held weakly: once it is gone the recorder keys do
  // nothing. Null means there is none.
  QPointer<QObject> delegate;

  // The model's recorder.
  std::function<void()> toggle;
  std::function<void(const QString& kind)> mark;
  std::function<void()> nextSection;
  std::function<void(const QString& name)> setSpeaker;
  std::function<QString()> recorderStem;
  // The model's participants of the meeting whose transcript is at the path.
  std::function<QStringList(const QString& transcript)> participants;

  // The keys the desk tools answer, by id; they work without the delegate.
  QHash<quint32, std::function<void()>> tools;
};

// Logs the press to the screenshot log, then runs the action of `id`.
void dispatchHotKey(const HotKeyTargets& targets, quint32 id);

// The callback launch stores in hotKeyAction.
std::function<void(quint32)> makeHotKeyDispatcher(HotKeyTargets targets);

// Registers the fixed keys into hotKeyRefs; for each key the service refuses, one
// line "комбінація зайнята: <code> <status>" on standard output. Does nothing when
// the service is unavailable.
void installHotKey(GlobalHotKeys& service);
void installHotKey();  // on globalHotKeys()

}  // namespace nork
