#pragma once

// The left pane of the main window: the brand header with the workspace menu,
// the action buttons, the last import error, the library list (folders, tags,
// running imports and the meetings by section and day), the quarantine, and
// the hub status, the mini calendar on tall windows and the settings.
// The composition root puts the views into its places; a place left empty
// takes no room.

#include <QScrollArea>
#include <QWidget>

#include "ui/window/meeting_list.h"
#include "ui/window/side_rail.h"

class QLabel;
class QAbstractButton;
class QToolButton;
class QVBoxLayout;

namespace nork {

class Model;

enum class SidebarPlace {
  upload,
  record,
  allTasks,
  searchIcon,
  searchField,
  updatePill,
  hubStatus,
  miniCalendar
};

class Sidebar : public QWidget {
  Q_OBJECT
 public:
  Sidebar(Model& m, SideHide hide, QWidget* parent = nullptr);

  // sideWidth + 10
  static constexpr int width = 274;
  // The pane's height above which the mini calendar shows.
  static constexpr int tallAbove = 820;

  void setFolders(QWidget* folders) { put(folders_, folders); }
  void setTagBar(QWidget* tagBar) { put(tags_, tagBar); }
  void setPlace(SidebarPlace place, QWidget* widget);

  // Brings every block up to date with the model, in place.
  void refresh();

  MeetingList* list() const { return list_; }
  // The one scrolling list of folders, tags and meetings.
  QScrollArea* library() const { return library_; }
  QWidget* pane() const { return pane_; }
  bool tall() const { return tall_; }
  QLabel* importError() const { return error_; }
  QToolButton* workspaceMenu() const { return workspace_; }
  QAbstractButton* trashToggle() const { return trashToggle_; }
  QScrollArea* trashBlock() const { return trashArea_; }
  QLabel* trashEmpty() const { return trashEmpty_; }
  QWidget* place(SidebarPlace place) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void put(QWidget* holder, QWidget* widget);
  void refreshTrash();
  void scheduleRefresh();

  Model& m_;
  QWidget* pane_;
  QToolButton* workspace_;
  QLabel* error_;
  QWidget* folders_;
  QWidget* tags_;
  MeetingList* list_;
  QScrollArea* library_;
  QAbstractButton* trashToggle_;
  QLabel* trashEmpty_;
  QScrollArea* trashArea_;
  QVBoxLayout* trashRows_;
  QStringList trashShown_;
  QList<QWidget*> places_;
  bool tall_ = true;
  bool pending_ = false;
};

}  // namespace nork
