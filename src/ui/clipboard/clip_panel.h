#pragma once

// The clipboard panel: a wide, low window that slides up at the bottom of the
// screen under the pointer when the clipboard hot key is pressed, shows the
// history in the panel view, and goes away when an entry is used, when it is
// dismissed or when another window takes the keyboard.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/kit/desk_tool.h"
#include "ui/kit/key_deliveries.h"

class QLabel;
class QParallelAnimationGroup;
class QTimer;

namespace nork {

class Clip;
class ClipAppsRow;
class ClipCards;
class ClipEmptyState;
class ClipKindsRow;
class ClipMoreMenu;
class ClipPreview;
class ClipSearchField;
class ClipSidebar;
class KeyPanel;
class KeyboardWatch;

inline constexpr int clipBarHeight = 190;

// A screen as the panel's placement sees it: its whole frame and the part
// not taken by panels and docks (y downward).
struct ClipScreenArea {
  QRect frame;
  QRect visible;
};

struct ClipPanelPlace {
  QRect frame;  // where the panel ends its slide
  int barWidth = 0;
};

// The screen under the pointer (else the `primary` one): the panel spans its
// visible width less 8 on each side, 190 high, its bottom over a bottom dock
// by at most 60 and at least 4 above the screen's bottom edge. A zero frame
// without screens.
ClipPanelPlace clipPanelPlace(QPoint pointer, const QList<ClipScreenArea>& screens, int primary);

// The panel's root view: the rounded dark frame with the sidebar, the top row
// and the cards or the empty state.
class ClipBar : public QWidget {
  Q_OBJECT
 public:
  ClipBar(Clip& c, std::function<void()> openSettings, QWidget* parent = nullptr);

  ClipSidebar* sidebar() const { return sidebar_; }
  ClipSearchField* search() const { return search_; }
  ClipKindsRow* kinds() const { return kinds_; }
  ClipAppsRow* apps() const { return apps_; }
  ClipMoreMenu* more() const { return more_; }
  ClipEmptyState* empty() const { return empty_; }
  ClipCards* cards() const { return cards_; }
  QLabel* note() const { return note_; }
  void setBarWidth(int width);
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Clip& c_;
  ClipSidebar* sidebar_;
  ClipSearchField* search_;
  ClipKindsRow* kinds_;
  ClipAppsRow* apps_;
  ClipMoreMenu* more_;
  ClipEmptyState* empty_;
  ClipCards* cards_;
  ClipPreview* preview_;
  QLabel* note_;
};

class ClipPanel : public QObject, public DeskTool {
  Q_OBJECT
 public:
  explicit ClipPanel(Clip& c, QObject* parent = nullptr);
  ~ClipPanel() override;

  // The history's watch starts; at the end what it still owes is written.
  void start() override;
  void finish(QDeadlineTimer deadline) override;
  // The panel's key.
  QList<DeskKey> hotKeys() override;

  // The hot key: hides the panel while it shows, else shows it.
  void toggle();
  // Remembers the window in front, resets the panel's state and slides the
  // panel in on the pointer's screen.
  void show();
  // Takes the panel away and closes the preview; the window in front stays
  // the one remembered.
  void hide();
  bool visible() const;

  // The settings entry of the more menu: the panel hides, the clipboard
  // settings show.
  void settings();

  // Null before the first show.
  KeyPanel* window() const;
  ClipBar* bar() const { return bar_; }
  int barWidth() const { return barWidth_; }
  // Where the panel was last placed, its slide over.
  QRect frame() const { return frame_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void make();
  // Hides the panel once another window has the keyboard and no menu or
  // drag of the panel is open.
  void watchFocus();
  void checkFocus();
  // Asks the window manager once more for the keyboard, at most every so
  // often, while it still is where it was before the show; false once no
  // more asking is to be done.
  bool askAgain();

  Clip& c_;
  QPointer<KeyPanel> window_;
  ClipBar* bar_ = nullptr;
  QParallelAnimationGroup* slide_ = nullptr;
  QTimer* focusCheck_ = nullptr;
  bool keys_ = false;
  KeyDeliveries keyDeliveries_;
  bool hadFocus_ = false;  // the panel has had the keyboard since it was shown
  std::unique_ptr<KeyboardWatch> keyboard_;
  std::optional<quint64> focusBefore_;  // the server's focus before the show
  int asks_ = 0;
  QElapsedTimer lastAsk_;
  int barWidth_ = 0;
  QRect frame_;
};

}  // namespace nork
