#pragma once

// The small parts the placement header is made of: the text chip, the row
// caption, the glass chip (with a symbol, as the plus chip, the overflow chip
// and the folder, context and task chips), the person chip, the menu chip that
// opens a menu filled afresh on every opening, and the dashed suggestion chip.

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;

namespace nork {

// The text chip: 12-point semibold on one line; navy on light navy in the
// live panel, white on translucent white on the meeting page.
class TextChip : public QWidget {
 public:
  TextChip(const QString& text, bool live, QWidget* parent = nullptr);
  QString text() const { return text_; }
  bool live() const { return live_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  bool live_;
};

// The caption of a row: 11-point semibold, white at 60 %.
QLabel* headCaption(const QString& title, QWidget* parent);

// A glass chip 26 high: an optional symbol, then an optional text, 5 apart,
// white, padded 7 left and right; brightens under the pointer. A press runs
// its action, if it has one.
class GlassChip : public QAbstractButton {
 public:
  GlassChip(const QString& symbol, int symbolPixels, const QString& text, QWidget* parent = nullptr);
  QString symbolName() const { return symbol_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  int symbolPixels_;
};

// The plus chip: the plus sign, then the label when there is one.
GlassChip* plusChip(const QString& label, QWidget* parent = nullptr);

// One participant: the initial badge and the name, on glass, 26 high.
class PersonChip : public QWidget {
 public:
  explicit PersonChip(const QString& name, QWidget* parent = nullptr);
  QString name() const { return name_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
};

// A label that opens a menu: the menu is emptied and filled by `fill` each
// time it opens, so it always shows the library as it is then.
class Pick : public QAbstractButton {
 public:
  using Fill = std::function<void(QMenu& menu)>;
  Pick(QWidget* label, Fill fill, QWidget* parent = nullptr);
  QWidget* label() const { return label_; }
  // The menu as the next opening shows it.
  QMenu* menu();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {}
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* label_;
  Fill fill_;
  QMenu* menu_;
};

// A suggested person ("person") or tag ("tag"): the accept part with the
// symbol and the text, and a cross that drops it, in a dashed outline.
class IdeaChip : public QWidget {
 public:
  IdeaChip(const QString& symbol, const QString& text, std::function<void()> accept,
           std::function<void()> drop, QWidget* parent = nullptr);
  QAbstractButton* acceptButton() const { return accept_; }
  QAbstractButton* dropButton() const { return drop_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QAbstractButton* accept_;
  QAbstractButton* drop_;
};

}  // namespace nork
