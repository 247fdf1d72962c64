#pragma once

// The one key of the live panel: 40 high and as wide as offered, a bold title
// over a small second line (a shortcut, a hint or a running count), on a
// rounded fill. PanelModeSwitch chooses the panel's layout.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

namespace nork {

class LiveButton;
class Recorder;

struct PanelKeyLook {
  QString title;
  QString sub;
  QColor fill;  // navy at 0.09 when left invalid
  QColor fg;    // navy when left invalid
  QString help;
};

class PanelKey : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PanelKey(QWidget* parent = nullptr);
  PanelKey(const PanelKeyLook& look, std::function<void()> action, QWidget* parent = nullptr);

  // Refreshes the key in place; the action stays.
  void setLook(const PanelKeyLook& look);
  void setAction(std::function<void()> action);

  QString title() const { return look_.title; }
  QString sub() const { return look_.sub; }
  QColor fill() const { return look_.fill; }
  QColor fg() const { return look_.fg; }

  static constexpr int height = 40;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PanelKeyLook look_;
  std::function<void()> action_;
};

// "З нотатками", "Без нотаток", "Вільний": the recorder's panel mode. A click
// assigns the mode, also the selected one, so the window is placed again.
class PanelModeSwitch : public QWidget {
  Q_OBJECT
 public:
  explicit PanelModeSwitch(Recorder& r, QWidget* parent = nullptr);
  void refresh();
  LiveButton* button(const QString& mode) const;

 private:
  Recorder& r_;
  QList<QPair<QString, LiveButton*>> buttons_;
};

}  // namespace nork
