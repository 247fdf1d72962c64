#pragma once

// Readable failure messages for the program's own small records: GoogleTest
// otherwise prints them as byte dumps. Included by the suites that compare them.

#include <ostream>

#include "flow/call_apps.h"
#include "model/model_records.h"
#include "net/hub_auth.h"
#include "platform/paste_desk.h"
#include "qt_printers.h"
#include "screenshot/shot_destinations.h"

namespace nork {

inline void PrintTo(const CardRef& r, std::ostream* os) {
  *os << "CardRef{";
  ::PrintTo(r.t, os);
  *os << ", ";
  ::PrintTo(r.id, os);
  *os << '}';
}

inline void PrintTo(const FlowMicUser& u, std::ostream* os) {
  *os << "FlowMicUser{";
  ::PrintTo(u.name, os);
  *os << ", ";
  ::PrintTo(u.bundle, os);
  *os << ", pid " << u.pid << ", icon ";
  ::PrintTo(u.icon, os);
  *os << '}';
}

inline void PrintTo(const PasteWindow& w, std::ostream* os) {
  *os << "PasteWindow{window 0x" << std::hex << w.window << std::dec << ", pid " << w.pid << ", ";
  ::PrintTo(w.bundle, os);
  *os << '}';
}

inline void PrintTo(const ShotAuth& a, std::ostream* os) {
  *os << "ShotAuth{";
  ::PrintTo(a.header, os);
  *os << ", " << a.value.size() << " characters}";  // the value is a secret
}

inline void PrintTo(const AuthHeader& a, std::ostream* os) {
  *os << "AuthHeader{";
  ::PrintTo(a.header, os);
  *os << ", " << a.value.size() << " characters}";
}

}  // namespace nork
