#pragma once

// The painted buttons of the live panel: a rounded fill behind one line of
// text, the whole rectangle clickable, no platform chrome.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

namespace nork {

class LiveButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit LiveButton(QWidget* parent = nullptr);

  // Changes only what differs, so a refresh every second costs nothing.
  void setLook(const QString& text, const QFont& font, const QColor& fg, const QColor& fill);
  // Space around the text; with a fixed size the text is centred in it.
  void setPadding(const QMargins& padding);

  QColor fg() const { return fg_; }
  QColor fill() const { return fill_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fg_;
  QColor fill_;
  QMargins padding_;
};

}  // namespace nork
