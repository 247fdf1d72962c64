#pragma once

// The dictated text into the program that has the keyboard, and that
// program's selection out of it: through the clipboard and a synthetic
// Ctrl+V or Ctrl+C. Neither puts back what the clipboard held before.

#include <QString>

namespace nork {

// A terminal emulator by its window class: it pastes with Ctrl+Shift+V.
bool flowIsTerminal(const QString& windowClass);

// Puts `text` on the clipboard and presses Ctrl+V (Ctrl+Shift+V in a
// terminal) 40 ms later, then Return
// another 150 ms later when `enter` is set. The clipboard is written on the
// main thread, which must go on serving it to the program that pastes, and
// the keys are pressed off it. Called on the main thread; returns at once.
void flowPaste(const QString& text, bool enter);

// Presses Ctrl+C and waits up to 600 ms for the clipboard to change; then its
// plain text, or "" when it did not change or holds no text. Blocks: never on
// the main thread, which must run meanwhile to see the change.
QString flowCopySelection();

}  // namespace nork
