#pragma once

// The quick task's floating panel: a borderless rounded window above the
// others at the bottom-right corner of the screen, filled with the hub's
// task-chat page. The web engine is loaded only when the first panel is made.

#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

#include "platform/task_web.h"
#include "quicktask/quick_task.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QToolButton;
class QWidget;
QT_END_NAMESPACE

namespace nork {

class HubReturn;

// The panel's frame (y downward) for the wanted `size` in the visible area of
// the screen: 12 points in from the bottom-right corner, or at the corner of
// `kept` (the panel's own frame while it stays shown) pulled inside the area;
// it grows up and to the left, and its top stays 12 points below the area's.
QRect taskPanelFrame(QSize size, const QRect& visible, const std::optional<QRect>& kept);

// The page shown while the hub cannot be reached.
QString taskOfflineHtml();
// The page shown when the hub's address took the request and sent no page in time.
QString taskPageFailedHtml();

class QuickTaskPanel : public TaskPanelView {
 public:
  explicit QuickTaskPanel(QuickTask& task);
  ~QuickTaskPanel() override;

  void show() override;
  void place() override;
  void close() override;
  void run(const QString& script) override;
  // Shows the offline page in place of the hub's.
  void offline();

  QWidget* window() const { return window_.get(); }
  // The panel's own close control, in its top-right corner.
  QToolButton* closeButton() const { return closeButton_; }
  // The web view; null when the program has no web engine.
  QWidget* web() const { return web_; }
  bool placed() const { return placed_; }
  // What the panel tells in place of the hub's page: the loading notice
  // while the page comes, or which part failed; empty while the page shows.
  QString notice() const { return notice_; }
  // The notice while the page comes.
  static QString loadingNotice();

 private:
  void load();
  void failed(TaskWebFailure why);
  // Puts `text` over the web view, or takes the notice away when empty.
  void tell(const QString& text);
  // Another window took the activation: a click elsewhere closes the panel,
  // a window the page opened (a dialog of its own) does not.
  void deactivated();

  QuickTask& task_;
  std::unique_ptr<QWidget> window_;
  QWidget* web_ = nullptr;
  QLabel* cover_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  HubReturn* hubReturn_ = nullptr;
  QString notice_;
  bool loaded_ = false;
  bool loading_ = false;
  bool broken_ = false;
  bool placed_ = false;
  bool active_ = false;
  // Counts shows and closes, so a late decision knows it is stale.
  int shown_ = 0;
};

// The panel of `task`, as the quick task makes it at its first show.
std::unique_ptr<TaskPanelView> makeQuickTaskPanel(QuickTask& task);

}  // namespace nork
