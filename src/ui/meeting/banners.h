#pragma once

// What needs the person's attention above the meeting's body: the banner of a
// recording that failed to be recognised, and the banners of a badly formed
// meeting and of too many open tasks, each with the button that leads to the fix.

#include <QWidget>

#include "core/meeting_id.h"

class QLabel;

namespace nork {

class FaceButton;
class Model;

// The counts of the badly-formed banner that are not 0, in order, joined with " · ".
QString wrongSummary(int noWho, int noDue, int orphanProblems, int unnamedSpeakers, int vagueDuties);
// "Задач N, норма до 5. Варто обʼєднати схожі"
QString tooManyText(int openTasks);

// A row of white content on a rounded coloured fill.
class Banner : public QWidget {
 public:
  Banner(const QColor& fill, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

class FailedAudioBanner : public Banner {
 public:
  explicit FailedAudioBanner(Model& m, QWidget* parent = nullptr);
  void setTranscript(const TranscriptPath& txt) { txt_ = txt; }
  FaceButton* retry() const { return retry_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  FaceButton* retry_;
};

// The stack of the badly-formed and too-many banners.
class MeetingBanners : public QWidget {
 public:
  explicit MeetingBanners(Model& m, QWidget* parent = nullptr);
  void setTranscript(const TranscriptPath& txt);
  void refresh();
  bool any() const { return wrongOn_ || tooManyOn_; }
  bool wrongShown() const { return wrongOn_; }
  bool tooManyShown() const { return tooManyOn_; }
  QLabel* summary() const { return summary_; }
  QLabel* tooManyLabel() const { return tooManyText_; }
  FaceButton* splitButton() const { return split_; }
  FaceButton* mergeButton() const { return merge_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  Banner* wrong_;
  Banner* tooMany_;
  QLabel* summary_;
  QLabel* tooManyText_;
  FaceButton* split_;
  FaceButton* merge_;
  bool wrongOn_ = false;
  bool tooManyOn_ = false;
};

}  // namespace nork
