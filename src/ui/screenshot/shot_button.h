#pragma once

// The button of the screenshot editor's bars: a symbol, an optional label, and
// a look for the current tool, the preferred destination and the pointer over it.

#include <QAbstractButton>
#include <optional>

namespace nork {

class ShotBtn : public QAbstractButton {
 public:
  ShotBtn(const QString& sym, const QString& tip, std::optional<QString> label, QWidget* parent = nullptr);

  QString sym() const { return sym_; }
  std::optional<QString> label() const { return label_; }
  bool on() const { return on_; }
  bool main() const { return main_; }
  bool hot() const { return hot_; }
  void setOn(bool on);
  void setMain(bool main);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString sym_;
  std::optional<QString> label_;
  bool on_ = false;
  bool main_ = false;
  bool hot_ = false;
};

// The bars' background: sRGB (0.08, 0.09, 0.12) at 0.94.
QColor shotPanelColor();
// Paints a bar's rounded background with its border; the shadow is the widget's effect.
void paintShotPanel(QPainter& painter, const QRectF& rect);

}  // namespace nork
