#pragma once

// The page of one meeting: the title block, the header actions, the player and
// the body, which is the pending view, the hub filing panel or the open tab.
// Everything it shows comes from the Model and the meeting's files; opening
// another meeting keeps the page and changes only its transcript.

#include <QWidget>
#include <memory>
#include <optional>

#include "core/meeting_id.h"
#include "model/meeting_tab.h"

class QBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

namespace nork {

class WrappedText;

class FailedAudioBanner;
class FullTitle;
class GenerateAll;
class HeadButtons;
class PlaceRow;
class MeetingBanners;
class MeetDash;
template <typename View>
class MeetingPlace;
class Model;
class PendingView;
class PlayerBar;
class SplitView;
class SyncPanel;
class TabCard;
class ViewSwitch;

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

  // The kind menu as it reads now; its items call Model.setKind.
  QMenu* kindMenu();
  // What the title block shows, for tests and snapshots.
  WrappedText* titleLabel() const { return title_; }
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
  PlaceRow* placeRow() const { return placeRow_; }
  GenerateAll* generateAll() const { return generate_; }
  FailedAudioBanner* failedAudioBanner() const { return failed_; }
  MeetingBanners* banners() const { return banners_; }
  TabCard* card() const { return card_; }
  PendingView* pendingView() const { return pending_; }
  // The overview, while it shows.
  MeetDash* dash() const;
  // The task split of the meeting on screen, once its tab has shown.
  SplitView* splitView() const;
  // Player and banners side by side (true) or stacked, when both show.
  bool sideBySide() const;

  // The page's places by name: the header's first row of actions
  // ("headButtons"), the placement header ("placeRow"), the failed-audio
  // banner ("failedAudio") and the banners beside the player ("banners").
  QWidget* slot(const QString& name) const;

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
  WrappedText* title_;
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
  HeadButtons* head_;
  PlaceRow* placeRow_;
  GenerateAll* generate_;
  FailedAudioBanner* failed_;
  MeetingBanners* banners_;
  QBoxLayout* top_;
  TabCard* card_;
  PendingView* pending_;
  std::unique_ptr<MeetingPlace<SyncPanel>> filing_;
  std::unique_ptr<MeetingPlace<MeetDash>> dash_;
  std::unique_ptr<MeetingPlace<SplitView>> split_;
};

}  // namespace nork
