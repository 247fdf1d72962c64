#pragma once

// The clipboard panel's preview: one entry shown large over the dimmed panel,
// its whole text (selectable, scrolling) or its whole picture, with the
// source application, the age, the text-recognition button and the keys.
// It covers its parent and is shown while the controller's `preview` is set;
// a click on the dimmed area beside the card closes it.

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace nork {

class Clip;
class ClipPictureView;

class ClipPreview : public QWidget {
 public:
  ClipPreview(Clip& clip, QWidget* parent);

  // The card's rectangle: at most 900 wide, 300 narrower than the panel, 150 high.
  QRect cardRect() const;
  static int cardWidthFor(int panelWidth);

  QAbstractButton* recognizeButton() const;
  QPlainTextEdit* textView() const { return text_; }
  QWidget* pictureView() const;
  QLabel* metaLabel() const { return meta_; }
  // Brings the card up to the controller's state now.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void place();

  Clip& clip_;
  QWidget* card_;
  QLabel* icon_;
  QLabel* meta_;
  QAbstractButton* recognize_;
  QLabel* keys_;
  QPlainTextEdit* text_;
  ClipPictureView* picture_;
};

}  // namespace nork
