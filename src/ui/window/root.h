#pragma once

// The content of the main window: the sidebar or the rail on the left, the
// one view of the main area the navigation fields choose, the right-hand pane,
// the sheets, and the drop target that imports files dragged onto the window.
// Root keeps no data of its own beyond the side flag and the drop state; the
// views of the main area and the pane come from factories, so each is plugged
// in where it is built.

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "ui/window/layout_rules.h"

class QDialog;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace nork {

class Model;
class Sidebar;
class SideRail;

// Builds a page of the main area or the pane. `key` is what the page's own
// state belongs to: the transcript of the meeting or chat, the card's item id.
using PageFactory = std::function<QWidget*(Model& m, const QString& key)>;
using SheetFactory = std::function<QDialog*(Model& m, QWidget* parent)>;

class Root : public QWidget {
  Q_OBJECT
 public:
  explicit Root(Model& m, QWidget* parent = nullptr);

  void setPage(MainArea area, PageFactory factory);
  void setPane(Pane pane, PageFactory factory);
  void setJoinSheet(SheetFactory factory) { joinSheet_ = std::move(factory); }
  void setSettingsSheet(SheetFactory factory) { settingsSheet_ = std::move(factory); }
  // A layer kept over everything else of the window, at the window's size.
  void setOverlay(QWidget* overlay);

  // Brings the columns up to date with the model; pages whose key did not
  // change are kept with their state.
  void refresh();

  // Hides the sidebar for the rail (true) or brings it back, eased; saved.
  void setSideHidden(bool hidden, bool animated = true);
  bool sideHidden() const { return sideHidden_; }
  bool dropping() const { return dropping_; }

  Sidebar* sidebar() const { return sidebar_; }
  SideRail* rail() const { return rail_; }
  QWidget* page() const { return page_; }
  QWidget* pane() const { return pane_; }
  QWidget* paneContent() const { return paneContent_; }
  QWidget* dropHint() const { return hint_; }
  MainArea area() const { return area_; }
  Pane paneKind() const { return paneKind_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void place();
  void setDropping(bool on);
  void refreshSheets();
  int leftWidth() const;

  Model& m_;
  Sidebar* sidebar_;
  SideRail* rail_;
  bool sideHidden_;
  double slide_ = 1;  // 0…1 of the swap between sidebar and rail
  QVariantAnimation* sliding_;
  // While they swap, pictures of the two columns slide in their place.
  QPixmap slidingIn_;
  QPixmap slidingOut_;

  std::map<MainArea, PageFactory> pages_;
  std::map<Pane, PageFactory> panes_;
  SheetFactory joinSheet_;
  SheetFactory settingsSheet_;
  QPointer<QDialog> joinOpen_;
  QPointer<QDialog> settingsOpen_;
  QPointer<QWidget> overlay_;

  MainArea area_ = MainArea::empty;
  QString pageKey_;
  bool pageBuilt_ = false;
  QWidget* page_ = nullptr;
  Pane paneKind_ = Pane::none;
  QString paneKey_;
  QWidget* pane_;  // the pane's background, with its shadow strip
  QWidget* paneShadow_;
  QWidget* paneContent_ = nullptr;

  bool dropping_ = false;
  QWidget* hint_;
  QGraphicsOpacityEffect* hintOpacity_;
  QVariantAnimation* fading_;
  bool scheduled_ = false;
};

}  // namespace nork
