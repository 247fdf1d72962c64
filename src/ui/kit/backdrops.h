#pragma once

// The main window's painted surfaces and the person marker: the backdrop
// behind the whole content, the frosted side glass, the shadow strip along the
// right-hand panel, and the avatar square.

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <array>

class QPainter;

namespace nork {

// The navy band melting into the page colour, with a pale glow across the top
// edge; clipped to `rect`.
void paintBackdrop(QPainter& p, const QRectF& rect);

class Backdrop : public QWidget {
 public:
  explicit Backdrop(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// What stands in for the blur of what lies behind the window: X11 without a
// compositor gives none, so a light, opaque tint of the same brightness is
// painted instead.
inline constexpr quint32 visualGlassTint = 0xE9EEF4;
void paintVisualGlass(QPainter& p, const QRectF& rect);

// The frosted background of the sidebar and the side rail: the glass, white at
// 0.42, and a faint navy tint gone below 45 % of the height.
void paintSideGlass(QPainter& p, const QRectF& rect);

// The side glass as a floating card: radius 18 and a fine white border; the
// sidebar and the side rail stand on it.
class SideGlassCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class SideGlass : public QWidget {
 public:
  explicit SideGlass(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The 18-point shadow strip along the inner edge of the right-hand panel;
// darkest at the left edge, or at the right when flipped. Clicks pass through.
void paintPaneShadow(QPainter& p, const QRectF& rect, bool flip);

class PaneShadow : public QWidget {
 public:
  explicit PaneShadow(bool flip, QWidget* parent = nullptr);
  static constexpr int stripWidth = 18;
  bool flip() const { return flip_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool flip_;
};

// The six tones of the avatar squares, 0xRRGGBB.
inline constexpr std::array<quint32, 6> avatarTones = {0x0EA5E9, 0x16917C, 0xD9822B,
                                                       0x7C5CD6, 0xDB5A7A, 0x4D7C0F};

// navy for the owner; else the tone at the sum of the name's Unicode scalar
// values modulo 6.
QColor avatarTone(const QString& name);
// The first character (grapheme) upper-cased; empty for an empty name.
QString avatarLetter(const QString& name);

// A 20 × 20 square of the person's tone, radius 3, with the white letter.
class Avatar : public QWidget {
 public:
  explicit Avatar(const QString& name, QWidget* parent = nullptr);
  QString name() const { return name_; }
  void setName(const QString& name);
  QSize sizeHint() const override { return {20, 20}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
};

}  // namespace nork
