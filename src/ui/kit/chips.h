#pragma once

// The chip and button look: the kind label of a meeting, the toggle pill for
// dark surfaces, and the standard text button in its filled and light forms.
// Each takes its whole size from its text and paddings and never wraps.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QWidget>
#include <functional>

namespace nork {

// How one text chip is drawn.
struct ChipLook {
  QFont font;
  QColor text;
  QColor background;
  QMargins padding;  // horizontal and vertical padding around the text
};

// Ideal size of `text` in `look`, and the chip itself in `rect`.
QSize chipSize(const QString& text, const ChipLook& look);
void paintChip(QPainter& p, const QRectF& rect, const QString& text, const ChipLook& look);

// The colour of a meeting kind: exact matches of "Синхрон" and "Виїзд", navy
// for anything else.
QColor kindColor(const QString& kind);
ChipLook kindTagLook(const QString& kind, bool on);
ChipLook pillLook(bool on);
ChipLook actionLook(bool filled);

// A label of a meeting's kind, in the kind's colour (navy on white when on).
class KindTag : public QWidget {
 public:
  KindTag(const QString& kind, bool on, QWidget* parent = nullptr);
  QString kind() const { return kind_; }
  bool on() const { return on_; }
  void set(const QString& kind, bool on);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString kind_;
  bool on_;
};

// A label drawn as a chip whose look can change with its state (the hub mark
// of a meeting, a task's badge).
class ChipLabel : public QLabel {
 public:
  explicit ChipLabel(QWidget* parent = nullptr);
  void setLook(const ChipLook& look);
  QSize sizeHint() const override { return chipSize(text(), look_); }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChipLook look_;
};

// A plain button drawn as a chip; its press runs its action once.
class ChipButton : public QAbstractButton {
 public:
  ChipButton(const QString& text, std::function<void()> action, QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  virtual ChipLook look() const = 0;
  void paintEvent(QPaintEvent* event) override;
};

// A toggle chip with white text for dark surfaces.
class Pill : public ChipButton {
 public:
  Pill(const QString& text, bool on, std::function<void()> action, QWidget* parent = nullptr);
  bool on() const { return on_; }
  void setOn(bool on);

 protected:
  ChipLook look() const override;

 private:
  bool on_;
};

// The standard text button: filled navy (primary) or light (secondary).
class Action : public ChipButton {
 public:
  Action(const QString& text, bool filled, std::function<void()> action, QWidget* parent = nullptr);
  bool filled() const { return filled_; }

 protected:
  ChipLook look() const override;

 private:
  bool filled_;
};

}  // namespace nork
