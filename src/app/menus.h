#pragma once

// The main window's menu bar: "Nork", "Правка" and "Вікно", with Ctrl where the
// desktop convention has it.

#include <functional>

class QMainWindow;

namespace nork {

struct MenuActions {
  std::function<void()> hide;  // hides the application's main window
  std::function<void()> quit;  // the one quit path, guarded
};

void installMenu(QMainWindow* window, const MenuActions& actions);

}  // namespace nork
