#pragma once

// The placement header of one meeting: who took part, its folders and tags,
// the earlier meetings given to the AI tool as context, and, on the meeting
// page, the AI tool's suggestions and the quick task. The live panel shows the
// compact wrapping row (`live`), the meeting page the full glass panel.
//
// The header reads the meeting's placement, items and suggestions afresh on
// every change of the model and rebuilds its chips only when what they show
// has changed, so an open menu or popover survives unrelated changes.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/header/quick_task.h"
#include "ui/kit/popover.h"

namespace nork {

class FitRow;
class Model;
class QuickTaskForm;

// Items of kind "task" that are formed, whatever their state.
int formedTaskCount(const QList<MeetItem>& items);

// A row of chips on one line (folded) or wrapped (unfolded), with the overflow
// chip ("…" / "Згорнути") that flips it and an end element.
class FitChips : public QWidget {
 public:
  using Item = std::function<QWidget*(const QString& item, QWidget* parent)>;
  using End = std::function<QList<QWidget*>(QWidget* parent)>;
  FitChips(const QStringList& items, int limit, bool open, bool right, const Item& item, const End& end,
           std::function<void()> flip, QWidget* parent = nullptr);
  bool open() const { return open_; }
  QWidget* overflowChip() const { return overflow_; }
  // The item chips in item order (an item without a chip has none).
  QList<QWidget*> chips() const { return chips_; }
  // Chips shown now: in the folded row those the line holds, else all.
  QList<QWidget*> shownChips() const;

 private:
  bool open_;
  FitRow* fit_ = nullptr;
  QWidget* overflow_;
  QList<QWidget*> chips_;
};

class PlaceRow : public QWidget {
 public:
  PlaceRow(Model& m, const TranscriptPath& t, bool live, QWidget* parent = nullptr);
  ~PlaceRow() override;

  TranscriptPath transcript() const { return t_; }
  bool live() const { return live_; }
  // Another meeting: every flag starts again folded and closed.
  void setTranscript(const TranscriptPath& t);
  void refresh();

  // The view's own state.
  bool addingTag = false;
  bool tagsOpen = false;
  bool peopleOpen = false;
  bool foldersOpen = false;
  bool offersOpen = false;
  bool addingTask = false;
  QString taskText;

  // Parts, for the tests and the pictures.
  QWidget* content() const { return content_; }
  // How many times the chips were built.
  int builds() const { return builds_; }
  Popover* tagPopover() const { return tagPopover_; }
  Popover* taskPopover() const { return taskPopover_; }
  QuickTaskForm* quickTask() const;
  void openNewTag();
  void openQuickTask();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shown;
  Shown read() const;
  QWidget* buildPlain(const Shown& s);
  QWidget* buildHero(const Shown& s);
  void flip(bool& flag);

  Model& m_;
  TranscriptPath t_;
  bool live_;
  QWidget* content_ = nullptr;
  QString signature_;
  int builds_ = 0;
  QPointer<Popover> tagPopover_;
  QPointer<Popover> taskPopover_;
  QPointer<QWidget> taskButton_;
  QPointer<QuickTaskForm> quickTask_;
};

}  // namespace nork
