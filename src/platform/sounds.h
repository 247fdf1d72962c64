#pragma once

// Short sounds of the program, by name: "Tink" (a recording begins or goes
// on), "Pop" (it pauses or stops). Played on the main thread, never waited for.

#include <QtCore/QString>

namespace nork {

void playSound(const QString& name);

}  // namespace nork
