#pragma once

// A hot-key service for tests off a display: it holds every key but the codes
// it is told are taken, and keeps what it holds, as a server would.

#include <QList>
#include <QMap>

#include "platform/global_hotkeys.h"

namespace nork::test {

class FakeHotKeys : public GlobalHotKeys {
 public:
  struct Registration {
    quint32 id, code, mods;
  };
  bool up = true;
  QMap<quint32, int> refuse;       // code → status
  QList<Registration> registered;  // every grab made, in order
  QList<Registration> held;        // the grabs held now

  bool available() const override { return up; }
  int registerKey(quint32 id, quint32 code, quint32 mods, HotKeyRef& ref) override {
    if (refuse.contains(code)) return refuse[code];
    for (const Registration& r : held)
      if (r.code == code && r.mods == mods) return hotKeyTaken;
    registered.append({id, code, mods});
    held.append({id, code, mods});
    ref = HotKeyRef{code, mods};
    return 0;
  }
  void unregisterKey(const HotKeyRef& ref) override {
    for (qsizetype i = 0; i < held.size(); ++i)
      if (held[i].code == ref.keycode && held[i].mods == ref.modifiers) {
        held.removeAt(i);
        return;
      }
  }
  bool holds(quint32 id) const {
    for (const Registration& r : held)
      if (r.id == id) return true;
    return false;
  }
};

}  // namespace nork::test
