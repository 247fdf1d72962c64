#pragma once

// The plain text button: its label as drawn, in one font and colour, with an
// optional symbol before the text and no bezel; the whole frame takes the
// press. Used wherever a Part asks for a plain button with a text label.

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

namespace nork {

class TextButton : public QAbstractButton {
 public:
  TextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

  void setColor(const QColor& color);
  QColor color() const { return color_; }
  // The colour while the button is held down; the plain colour when unset.
  void setDownColor(const QColor& color);
  // A symbol `pixels` square before the text, `gap` away from it.
  void setSymbol(const QString& symbol, int pixels, int gap = 4);
  QString symbolName() const { return symbol_; }
  void setPadding(const QMargins& padding);
  // Where the label stands in a frame wider than it: at the left, or centred.
  void setAlignment(Qt::Alignment alignment);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double labelWidth() const;

  QColor color_;
  QColor down_;
  QString symbol_;
  int symbolPixels_ = 0;
  int gap_ = 0;
  QMargins padding_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
};

}  // namespace nork
