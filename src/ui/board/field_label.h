#pragma once

// The small coloured text that shows a task's field and opens its editor
// when pressed: one line, at its natural size, no chrome.

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace nork {

class FieldLabel : public QAbstractButton {
 public:
  explicit FieldLabel(QWidget* parent = nullptr);

  // Changes the text and colour in place; the size follows the text.
  void display(const QString& text, const QColor& color);
  QColor color() const { return color_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font_;
  QColor color_;
};

}  // namespace nork
