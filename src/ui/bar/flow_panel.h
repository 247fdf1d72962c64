#pragma once

// The borderless windows of the floating bar. A FlowPanel floats above other
// programs' windows, on every desktop, and never takes the keyboard focus, so
// typing stays with the program the user dictates into; a KeyPanel floats the
// same way but takes typing itself.

#include <QPoint>
#include <QRegion>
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
  // Lets the user move the panel by dragging it: a press anywhere in it that
  // moves further than a click does takes the panel along, whatever widget
  // inside would have had the mouse.
  void setMovableByBackground(bool movable);
  // The last left-button release ended a drag rather than a click; a widget
  // inside does not act on such a release.
  bool dragged() const { return dragged_; }
  // Where that drag left the panel. The window's own position may still lag
  // behind it: on a busy machine the window manager's word on an earlier move
  // can come in after the last one.
  std::optional<QPoint> droppedAt() const { return dragged_ ? dropped_ : std::nullopt; }
  // Clicks pass through to whatever lies below.
  void setIgnoresMouse(bool ignores);
  // What the panel draws, in its own coordinates. Without a compositor the
  // window is cut to it, since its clear pixels would show black; with one it
  // is left whole for smooth edges. Whether one runs is asked again when the
  // shape changes, at each show and whenever a compositor comes or goes.
  void keepShape(const QRegion& shape);

 protected:
  FlowPanel(Qt::WindowFlags flags, const QString& title);
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool movable_ = false;
  std::optional<QPoint> grab_;   // where in the panel the press took hold
  std::optional<QPoint> press_;  // where on the screen it was
  bool dragging_ = false;
  bool dragged_ = false;
  std::optional<QPoint> dropped_;
  QRegion shape_;

  void applyShape();
};

class KeyPanel : public FlowPanel {
  Q_OBJECT
 public:
  explicit KeyPanel(const QString& title);
};

}  // namespace nork
