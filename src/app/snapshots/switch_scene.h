#pragma once

class QWidget;

namespace nork {

class DeskTools;
class Model;

// What a command-line switch acts on: the program's shared state and its desk
// tools, and the main window's content once the launch has made it (none for
// a picture switch, which runs instead of the launch).
struct SwitchScene {
  Model& model;
  DeskTools& tools;
  QWidget* content = nullptr;
};

}  // namespace nork
