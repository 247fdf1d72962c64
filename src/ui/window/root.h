#pragma once

// The content of the main window: the sidebar or the rail on the left, the
// one view of the main area the navigation fields choose, the right-hand pane,
// the sheets, and the drop target that imports files dragged onto the window.
// Root keeps no data of its own beyond the side flag and the drop state. It
// builds the views it hosts as the navigation fields ask for them: the meeting
// page once, kept while other meetings open, the other pages and the pane's
// content anew for each key, and the file viewer over everything.

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/kit/next_turn.h"
#include "ui/window/layout_rules.h"
#include "ui/window/settings_rows.h"

class QDialog;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace nork {

class Detail;
class Model;
class Sidebar;
class SideRail;

class Root : public QWidget {
  Q_OBJECT
 public:
  explicit Root(Model& m, QWidget* parent = nullptr);

  // Brings the columns up to date with the model; pages whose key did not
  // change are kept with their state, and the meeting page is kept for every
  // meeting.
  void refresh();
  // The minimum size with the side panel shown or not; the panel adds no more
  // than the screen's visible width allows. The window's widening sets it
  // before it resizes.
  void fitMinimum(bool side);
  // What the settings sheet shows of other parts of the program.
  void setSettingsRows(SettingsRows rows) { settingsRows_ = std::move(rows); }

  // Hides the sidebar for the rail (true) or brings it back, eased; saved.
  void setSideHidden(bool hidden, bool animated = true);
  bool sideHidden() const { return sideHidden_; }
  bool dropping() const { return dropping_; }

  Sidebar* sidebar() const { return sidebar_; }
  SideRail* rail() const { return rail_; }
  QWidget* page() const { return page_; }
  // The meeting page, once a meeting was shown.
  Detail* meetingPage() const { return meeting_; }
  // The file viewer's layer, at the window's size over everything else.
  QWidget* overlay() const { return overlay_; }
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
  QWidget* makePage(MainArea area);
  QWidget* makePane(Pane pane, const QString& key);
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

  QPointer<QDialog> joinOpen_;
  QPointer<QDialog> settingsOpen_;
  SettingsRows settingsRows_;
  QWidget* overlay_;

  MainArea area_ = MainArea::empty;
  QString pageKey_;
  QWidget* page_ = nullptr;
  Detail* meeting_ = nullptr;
  Pane paneKind_ = Pane::none;
  QString paneKey_;
  QWidget* pane_;  // the pane's background, with its shadow strip
  QWidget* paneShadow_;
  QWidget* paneContent_ = nullptr;

  bool dropping_ = false;
  QWidget* hint_;
  QGraphicsOpacityEffect* hintOpacity_;
  QVariantAnimation* fading_;
  NextTurn soon_{this, [this] { refresh(); }};
};

}  // namespace nork
