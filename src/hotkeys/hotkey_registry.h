#pragma once

// The three system-wide keys the user may change: a screenshot with the editor,
// a screenshot straight into the clipboard, and the clipboard panel. Each slot
// keeps the user's key in the defaults store ("hk." + slot) and holds at most
// one grab of it; presses reach the one dispatcher by the slot's id.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "platform/global_hotkeys.h"

class QKeyEvent;
class QObject;

namespace nork {

// One key combination, stored as it was recorded: the key's position as a
// virtual key code, the modifier bits of global_hotkeys.h, and the label the
// user saw when recording it.
struct HotKey {
  quint32 code = 0;
  quint32 mods = 0;
  QString label;

  friend bool operator==(const HotKey&, const HotKey&) = default;

  QByteArray toJson() const;
  // All three keys are required, with the right types.
  static std::optional<HotKey> fromJson(const QByteArray& bytes);
};

namespace HotKeys {

struct Slot {
  quint32 id;
  HotKey def;
  QString title;
};

// "shot", "shotclip", "clip"; null for any other name.
const Slot* slot(const QString& name);
const QStringList& slotNames();

// The slot's stored key, read afresh every time, else its default.
HotKey get(const QString& name);
QString label(const QString& name);

// Grabs the slot's current key, withdrawing its earlier grab first. 0 when
// held; the service's status when refused (the user is told in a toast);
// -1 for a name that is no slot.
int registerSlot(const QString& name);
void unregister(const QString& name);
// Stores the key (none: the default again) and registers the slot anew.
void set(const QString& name, const std::optional<HotKey>& key);
// The slot holds a grab now.
bool registered(const QString& name);

// The combination a key press describes. Modifier-only presses are not keys.
HotKey from(const QKeyEvent& event);
// False for a key whose position the stored codes have no place for: it
// cannot be a hot key.
bool storable(const HotKey& key);
// Runs `fn` after every change of a slot's key, while `context` lives, so a
// text naming the key is never left showing the old one.
void onChanged(QObject* context, std::function<void()> fn);
// The pressed key's characters as if no modifier but Shift were held.
QString baseText(const QKeyEvent& event);
bool isModifierKey(int qtKey);

// A key of the program's own that the user does not change, grabbed through the
// same service; none when it is refused or there is no display. Silent.
std::optional<HotKeyRef> grabOwn(quint32 id, quint32 code, quint32 mods);
void releaseOwn(const HotKeyRef& ref);

// The service the slots are grabbed with; the process's own unless a test
// hands in another. Null restores the process's own.
void useService(GlobalHotKeys* service);

}  // namespace HotKeys

}  // namespace nork
