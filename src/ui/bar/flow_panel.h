#pragma once

// The borderless windows of the floating bar. A FlowPanel floats above other
// programs' windows, on every desktop, and never takes the keyboard focus, so
// typing stays with the program the user dictates into; a KeyPanel floats the
// same way but takes typing itself.

#include <QPoint>
#include <QWidget>
#include <optional>

namespace nork {

class FlowPanel : public QWidget {
  Q_OBJECT
 public:
  // `title` names the window to the window manager and to tools that list windows.
  explicit FlowPanel(const QString& title);

  // Shows the panel in front without activating the program.
  void showFront();
  // Lets the user move the panel by dragging its background.
  void setMovableByBackground(bool movable) { movable_ = movable; }
  // Clicks pass through to whatever lies below.
  void setIgnoresMouse(bool ignores);

 protected:
  FlowPanel(Qt::WindowFlags flags, const QString& title);
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool movable_ = false;
  std::optional<QPoint> grab_;  // where in the panel the drag took hold
};

class KeyPanel : public FlowPanel {
  Q_OBJECT
 public:
  explicit KeyPanel(const QString& title);
};

}  // namespace nork
