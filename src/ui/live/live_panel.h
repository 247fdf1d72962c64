#pragma once

// The content of the floating window shown while a meeting is recorded: the
// mode switch, the title, the recorder's state lines, the clock with pause and
// stop, the mark keys, the screen row, the section head, the files and notes
// of the shown section, who executes and who speaks, and the last mark.

#include <QList>
#include <QWidget>

#include "library/attachments.h"
#include "library/marks.h"
#include "ui/live/live_clock.h"
#include "ui/live/screen_row.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpacerItem;
class QVBoxLayout;

namespace nork {

class AssignRow;
class FillBox;
class Model;
class PanelKey;
class PanelModeSwitch;
class Recorder;
class SectionHead;
class SpeakerButtons;

// What other parts of the program draw or do inside the panel; each is given,
// none has an empty default.
struct LivePanelViews {
  Need<QWidget*(Model& m, const QString& live)> placeRow;
  Need<QWidget*(Model& m, const QString& live, const Attachment& attachment)> attachRow;
  ScreenActions screen;
};

// The attachments the file block lists while section `view` is shown: the
// meeting's own, untimed or timed inside that section, in index order.
QList<Attachment> panelFiles(const QList<Attachment>& all, const Recorder& r, int view);

// The last-mark line; empty without marks.
QString lastMarkLine(const QList<Mark>& marks);

// The chunk line for chunk `part` with chunks of `minutes` (0 reads as 10).
QString chunkLine(int part, int minutes);

class LivePanel : public QWidget {
  Q_OBJECT
 public:
  LivePanel(Recorder& r, Model& m, LivePanelViews views, LiveClock clock = systemClock(),
            QWidget* parent = nullptr);

  QString live() const;
  bool compact() const;
  bool offered() const { return offered_; }
  bool over() const { return over_; }

  // Parts, for the tests and the snapshot.
  QLineEdit* titleField() const { return title_; }
  QLabel* titleHint() const { return hint_; }
  QWidget* titleBlock() const { return titleBlock_; }
  QWidget* placePlace() const { return place_; }
  QLabel* sysLine() const { return sys_; }
  QLabel* warningLine() const { return warning_; }
  QLabel* timeLabel() const { return time_; }
  QLabel* pausedLabel() const { return pausedLabel_; }
  QLabel* chunkLabel() const { return chunk_; }
  QWidget* joiningRow() const { return joining_; }
  QWidget* keyRow() const { return keyRow_; }
  PanelKey* pauseKey() const { return pause_; }
  PanelKey* resumeKey() const { return resume_; }
  PanelKey* stopKey() const { return stop_; }
  QList<PanelKey*> markKeys() const { return markKeys_; }
  PanelModeSwitch* modeSwitch() const { return switch_; }
  ScreenRow* screenRow() const { return screen_; }
  SectionHead* sectionHead() const { return head_; }
  FillBox* fileBlock() const { return files_; }
  QList<QWidget*> fileRows() const { return fileRows_; }
  PanelKey* fileKey() const { return fileKey_; }
  PanelKey* linkKey() const { return linkKey_; }
  QWidget* notesBox() const { return notesBox_; }
  QPlainTextEdit* notesEditor() const { return notes_; }
  AssignRow* assignRow() const { return assign_; }
  SpeakerButtons* speakerButtons() const { return speakers_; }
  QLabel* lastMarkLabel() const { return last_; }
  QWidget* dot() const { return dot_; }

  // Redraws the running time; a timer calls it every second.
  void tick();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildClock(QVBoxLayout* stack);
  void layoutForMode();
  void offerIdea();
  void refreshState();
  void refreshClock();
  void refreshMarks();
  void refreshFiles();
  void refreshNotes();
  void titleEdited(const QString& text);

  Recorder& r_;
  Model& m_;
  LivePanelViews views_;
  LiveClock clock_;
  bool offered_ = false;
  bool over_ = false;
  bool settingNotes_ = false;

  QVBoxLayout* stack_ = nullptr;
  PanelModeSwitch* switch_ = nullptr;
  QWidget* titleBlock_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLabel* hint_ = nullptr;
  QWidget* place_ = nullptr;
  QLabel* sys_ = nullptr;
  QLabel* warning_ = nullptr;
  QWidget* dot_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* pausedLabel_ = nullptr;
  QLabel* chunk_ = nullptr;
  QWidget* joining_ = nullptr;
  QWidget* keyRow_ = nullptr;
  PanelKey* pause_ = nullptr;
  PanelKey* resume_ = nullptr;
  PanelKey* stop_ = nullptr;
  QList<PanelKey*> markKeys_;
  ScreenRow* screen_ = nullptr;
  SectionHead* head_ = nullptr;
  FillBox* files_ = nullptr;
  QVBoxLayout* fileList_ = nullptr;
  QList<QWidget*> fileRows_;
  PanelKey* fileKey_ = nullptr;
  PanelKey* linkKey_ = nullptr;
  QWidget* notesBox_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  AssignRow* assign_ = nullptr;
  SpeakerButtons* speakers_ = nullptr;
  QLabel* last_ = nullptr;
  QSpacerItem* spacer_ = nullptr;
};

}  // namespace nork
