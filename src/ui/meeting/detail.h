#pragma once

// The page of one meeting: the title block, the header actions, the player and
// the body, which is the pending view, the hub filing panel or the open tab.
// Everything it shows comes from the Model and the meeting's files; opening
// another meeting keeps the page and changes only its transcript.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/meeting_id.h"
#include "hub/sync_records.h"
#include "model/meeting_tab.h"

class QBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

namespace nork {

class FailedAudioBanner;
struct MeetItem;
class FullTitle;
class GenerateAll;
class HeadButtons;
class MeetingBanners;
class MeetingPlace;
class Model;
class PendingView;
class PlayerBar;
class TabCard;
class ViewSwitch;

// Views that other parts of the program build for one meeting; the page
// places each and leaves its place empty while it is not given.
struct MeetingViews {
  using Make = std::function<QWidget*(Model&, const TranscriptPath&)>;
  Make transcript;  // the transcript tab; handed the text with showTranscript
  std::function<void(QWidget* view, const QString& raw)> showTranscript;
  Make tasks;   // the tasks tab
  Make notes;   // the notes tab and the pending view
  Make filing;  // the hub filing panel while Model.syncing is set
  Make pdf;     // the PDF choice in the popover of the "PDF" button
  // The assignee editor of a task row in the pending view.
  std::function<QWidget*(Model&, const TranscriptPath&, const MeetItem&, QWidget* parent)> who;
};

class Detail : public QWidget {
 public:
  explicit Detail(Model& m, QWidget* parent = nullptr);
  ~Detail() override;

  TranscriptPath transcript() const { return txt_; }
  void setTranscript(const TranscriptPath& txt);

  // What the body shows; the header actions are shown only on a tab.
  enum class Mode { pending, filing, tab };
  Mode mode() const;
  // The tab body shown for a Model.tab value: "dash" (overview), "split" (task
  // split), else "card".
  static QString tabBody(MeetingTab tab);

  // Whether a filed meeting changed since its last sync; none known yet.
  std::function<bool(const TranscriptPath&, const SyncInfo&)> hasChanges =
      [](const TranscriptPath&, const SyncInfo&) { return false; };

  // The kind menu as it reads now; its items call Model.setKind.
  QMenu* kindMenu();
  // What the title block shows, for tests and snapshots.
  QLabel* titleLabel() const { return title_; }
  QLabel* whenLabel() const { return when_; }
  QLabel* fileLabel() const { return fileName_; }
  QLabel* hubChip() const { return hubChip_; }
  QWidget* headerActions() const { return actions_; }
  QWidget* playerCard() const { return playerCard_; }
  PlayerBar* playerBar() const { return bar_; }
  ViewSwitch* viewSwitch() const { return switch_; }
  FullTitle* fullTitle() const { return fullTitle_; }
  QStackedWidget* body() const { return body_; }
  QStackedWidget* tabs() const { return tabs_; }
  HeadButtons* headButtons() const { return head_; }
  GenerateAll* generateAll() const { return generate_; }
  FailedAudioBanner* failedAudioBanner() const { return failed_; }
  MeetingBanners* banners() const { return banners_; }
  TabCard* card() const { return card_; }
  PendingView* pendingView() const { return pending_; }
  // Player and banners side by side (true) or stacked, when both show.
  bool sideBySide() const;

  // Places other parts of the page fill: the header's first row of actions,
  // the placement header, the failed-audio banner, the banners beside the
  // player, and the bodies. Each is empty, and hidden while empty.
  QWidget* slot(const QString& name) const;

  void setViews(MeetingViews views) { views_ = std::move(views); }
  const MeetingViews& views() const { return views_; }

  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Loads the meeting's first audio and asks the hub for its copy, once per
  // meeting, recording count and hub audio.
  void openAudio();
  QString identity() const;
  bool hasAudio() const;
  void arrangeTop();

  Model& m_;
  TranscriptPath txt_;
  QString opened_;  // the identity whose audio was last loaded
  QLabel* title_;
  QLabel* when_;
  QWidget* kindButton_;
  QLabel* hubChip_;
  QLabel* fileName_;
  FullTitle* fullTitle_;
  QWidget* actions_;
  ViewSwitch* switch_;
  QWidget* playerCard_;
  PlayerBar* bar_;
  QStackedWidget* body_;
  QStackedWidget* tabs_;
  QMenu* menu_ = nullptr;
  MeetingViews views_;
  HeadButtons* head_;
  GenerateAll* generate_;
  FailedAudioBanner* failed_;
  MeetingBanners* banners_;
  QBoxLayout* top_;
  TabCard* card_;
  PendingView* pending_;
  std::unique_ptr<MeetingPlace> filing_;
};

}  // namespace nork
