#pragma once

// Which keys paste in a program, by the class of its window: one choice for
// every synthetic paste (the dictation's and the clipboard history's).

#include <QString>

namespace nork {

class PasteDesk;

enum class PasteKey {
  ctrlV,       // most programs
  ctrlShiftV,  // terminals, where Ctrl+V quotes the next key
  none,        // terminals that paste only from the mouse or the primary selection
};

PasteKey pasteKeyFor(const QString& windowClass);

// "Ctrl+V", "Ctrl+Shift+V" or "-", as the paste log names it.
QString pasteKeyLabel(PasteKey key);

// Presses the key on the desk; nothing for `none`.
void pressPasteKey(PasteDesk& desk, PasteKey key);

}  // namespace nork
