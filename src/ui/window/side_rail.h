#pragma once

// The narrow strip that stands in for the folded sidebar: icon tiles for the
// main actions, the open-task badge, the hub dot and the settings; and the
// small button in the sidebar's header that folds the sidebar away.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace nork {

class Model;

// Says that the sidebar should hide (true) or come back (false).
using SideHide = std::function<void(bool hidden)>;

// One 40 × 40 rail tile: a symbol on white, or white on the tint while lit.
class RailTile : public QAbstractButton {
 public:
  RailTile(const QString& symbol, const QString& tip, QColor tint, QWidget* parent = nullptr);
  void set(const QString& symbol, const QString& tip, bool on);
  bool on() const { return on_; }
  QString symbolName() const { return symbol_; }
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  QColor tint_;
  bool on_ = false;
};

// A plain symbol button with a hover fill (show or hide the sidebar, settings).
class SymbolButton : public QAbstractButton {
 public:
  SymbolButton(const QString& symbol, QColor color, QSize size, const QString& tip,
               QWidget* parent = nullptr);
  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  QColor color_;
  QSize size_;
};

// The hub dot's colour and tooltip before the first ping, online and offline.
QColor hubDotColor(const std::optional<bool>& online);
QString hubDotTip(const std::optional<bool>& online);

class SideRail : public QWidget {
  Q_OBJECT
 public:
  SideRail(Model& m, SideHide hide, QWidget* parent = nullptr);
  void refresh();

  RailTile* record() const { return record_; }
  RailTile* tasks() const { return tasks_; }
  RailTile* search() const { return search_; }
  RailTile* calendar() const { return calendar_; }
  QLabel* badge() const { return badge_; }
  QWidget* hubDot() const { return dot_; }
  QAbstractButton* showButton() const { return show_; }

  static constexpr int width = 82;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Model& m_;
  SideHide hide_;
  QWidget* strip_;
  QAbstractButton* show_;
  RailTile* record_;
  RailTile* upload_;
  RailTile* tasks_;
  RailTile* search_;
  RailTile* calendar_;
  QLabel* badge_;
  QWidget* dot_;
  int open_ = 0;
};

// "NORK" on the navy gradient, `side` square.
QWidget* makeLogo(int side, double points, QWidget* parent);

// The header's button that folds the sidebar away.
QAbstractButton* makeSideHideButton(SideHide hide, QWidget* parent);

}  // namespace nork
