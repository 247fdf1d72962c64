#pragma once

// The head of a foldable block of the sidebar's library list: a fold button
// (chevron, title and an optional note while folded) and a "＋" button.

#include <QAbstractButton>
#include <QWidget>

namespace nork {

// The fold button: chevron, title, note; drawn in muted, the whole rectangle
// pressable.
class FoldButton : public QAbstractButton {
 public:
  FoldButton(const QString& title, QWidget* parent = nullptr);
  void set(bool folded, const QString& note);
  bool folded() const { return folded_; }
  QString note() const { return note_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString note_;
  bool folded_ = false;
};

// The "＋" in 14-point semibold navy.
class PlusButton : public QAbstractButton {
 public:
  PlusButton(const QString& help, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class BlockHead : public QWidget {
 public:
  BlockHead(const QString& title, const QString& plusHelp, QWidget* parent = nullptr);
  FoldButton* fold() const { return fold_; }
  PlusButton* plus() const { return plus_; }

 private:
  FoldButton* fold_;
  PlusButton* plus_;
};

}  // namespace nork
