#pragma once

// Text wrapped to a width and cut after a number of lines, the last line
// ending in "…" when the text goes on: titles that may be long but must not
// take more than their lines.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace nork {

// The lines of `text` at `width`, at most `most`, the last one elided.
QStringList wrappedLines(QString text, const QFont& font, double width, int most);

class WrappedText : public QWidget {
 public:
  WrappedText(int most, const QFont& font, const QColor& color, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void setColor(const QColor& color);
  // The lines drawn at the widget's width now.
  QStringList lines() const { return wrappedLines(text_, font(), width(), most_); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int most_;
  QColor color_;
  QString text_;
};

}  // namespace nork
