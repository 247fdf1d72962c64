#pragma once

// The one-line header above a foldable group of rows: fold arrow, title, row
// count and, when some rows are badly formed, a red counter. Pressing it flips
// the group's key in the model's fold set, which is saved at once; the caller
// derives `open` from that set and its own default.

#include <QAbstractButton>

namespace nork {

class Model;

class FoldHead : public QAbstractButton {
 public:
  FoldHead(Model& m, const QString& key, const QString& title, int count, bool open, int bad,
           QWidget* parent = nullptr);

  // Brings the shown state up to date in place (keeps focus and hover).
  void set(const QString& title, int count, bool open, int bad);
  QString key() const { return key_; }
  bool open() const { return open_; }
  int bad() const { return bad_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Pieces;
  Pieces pieces() const;

  Model& m_;
  QString key_;
  QString title_;
  int count_;
  bool open_;
  int bad_;
};

}  // namespace nork
