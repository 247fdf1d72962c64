#pragma once

// One line of plain text that ends in "…" where its width ends: a name in a
// narrow place never shows half a letter at the edge.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace nork {

class ElidedLabel : public QWidget {
 public:
  ElidedLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void setColor(const QColor& color);
  // What the label draws at its width now.
  QString shown() const;

  // Asks for the whole text and gives way down to the ellipsis.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
};

}  // namespace nork
