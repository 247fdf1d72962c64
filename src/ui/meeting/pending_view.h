#pragma once

// The body of a meeting whose transcript is still awaited: its status, the
// tasks and notes the person can already write, and its files.

#include <QWidget>
#include <optional>

#include "core/meeting_id.h"
#include "ui/meeting/meeting_place.h"

class QLabel;

namespace nork {

class AttachBlock;
class Model;
class NotesBox;
class PendingTasks;
class SmallSpinner;
struct Importing;

// The status of the meeting's first pending row, "Розпізнається…" when none carries its stem.
QString pendingStatus(const Model& m, const TranscriptPath& txt);

// Whether the meeting's audio lies in the audio folder, waiting for recognition.
bool awaitsRecognition(const Model& m, const TranscriptPath& txt);

class PendingView : public QWidget {
 public:
  explicit PendingView(Model& m, QWidget* parent = nullptr);
  void setTranscript(const TranscriptPath& txt);
  void refresh();

  QLabel* status() const { return status_; }
  // What recognition lacks, shown while the meeting's audio waits for it.
  QLabel* engineGap() const { return gap_; }
  PendingTasks* tasks() const { return tasks_; }
  QWidget* attachPlace() const { return attach_; }
  AttachBlock* attachBlock() const;
  NotesBox* notesBox() const;

 private:
  Model& m_;
  TranscriptPath txt_;
  QLabel* status_;
  SmallSpinner* spinner_;
  QLabel* gap_;
  QWidget* tasksCard_;
  PendingTasks* tasks_ = nullptr;
  std::optional<MeetingPlace<NotesBox>> notes_;
  QWidget* attach_;
  std::optional<MeetingPlace<AttachBlock>> attachBlock_;
};

}  // namespace nork
