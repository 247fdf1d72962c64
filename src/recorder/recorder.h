#pragma once

// The meeting recorder: the microphone in numbered chunk files under
// "<audioDir>/tmp", the system audio beside it when asked, the live state the
// panel shows, and at stop the hand-over of the chunks to finishing. It starts
// idle; creating it reads only the saved live-panel mode. Lives on the main
// thread.

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/published.h"
#include "library/marks.h"
#include "library/timed_notes.h"
#include "recorder/recorder_fields.h"
#include "recorder/recorder_seams.h"

class QTimer;

namespace nork {

class ChunkWriter;
class SysTap;

enum class RecorderField { NORK_RECORDER_FIELDS(NORK_FIELD_ID) };

class Recorder : public QObject, private Announcer<RecorderField> {
  Q_OBJECT
 public:
  // What finishing needs of a recording that was halted.
  struct Halted {
    QStringList chunks;  // chunk files, chunk 1 first
    QString base;
    bool audible = false;
    double offset = 0;  // seconds the system track began after the microphone
  };
  // A stop that has finished, with the names of the recording it finished; they
  // travel with it because a newer recording may have begun meanwhile.
  struct Finished {
    QString stem;
    QString name;   // the final audio file, or the recording's ".aac" name when none was made
    QString error;  // the failure text, empty when the audio file was made
  };

  explicit Recorder(RecorderSeams seams = realRecorderSeams());
  ~Recorder() override;

  // ---- published fields; panelMode is saved under "livePanelMode" after
  // every assignment, then onMode runs
#define NORK_RECORDER_PUBLISHED(name, type, ...) NORK_PUBLISHED_FIELD(RecorderField, name, type, __VA_ARGS__)
  NORK_RECORDER_FIELDS(NORK_RECORDER_PUBLISHED)
#undef NORK_RECORDER_PUBLISHED

  bool forceSys = false;  // capture system audio for the next recording whatever "systemAudio" says
  std::function<void()> onMode;
  QString stem;  // of the transcript the current or last recording makes
  QString name;  // the recording's audio file name in the audio folder
  // Told true when a recording has begun, and false when a stop has finished
  // while no newer recording runs (the live panel then goes).
  std::function<void(bool recording)> onState;
  // Told every finished stop, also while a newer recording runs; after onState.
  std::function<void(const Finished& finished)> onFinished;

  // Offered each of the first closed chunks while no title is proposed yet.
  std::function<void(const QString& chunk)> offerTitle;

  // ---- lifecycle
  void toggle();
  void start();
  void begin();
  void askStop();
  void stop();
  std::optional<Halted> halt();
  void pause();
  void resume();
  double elapsed(const QDateTime& now) const;

  // ---- chunks and guard
  void planNext();
  void nextPart();
  void watch();
  void woke();  // the computer woke from sleep

  // ---- the quit path
  // A stop's finishing still runs.
  bool finishing() const;
  // Blocks until every pending finish is done, at most until `deadline` and a
  // let-go after it; the results of those done apply at once. What is not
  // done by then is called off and stays in tmp for the next launch.
  void waitForFinish(QDeadlineTimer deadline = QDeadlineTimer(500));

  // ---- names
  QString base() const;
  static int minutes();
  QString partURL(int n) const;
  static QString sysURL(const QString& base);
  static QString tmpDir();

  // Finishing and recovery of recordings; blocking.
  static Result<QString> finish(const QStringList& chunks, const QString& base, const QString& tmp,
                                bool audible, double offset);
  static void recover();
  // recover() with the joins and mixes off the calling thread; gives the final
  // file names of the recordings it finished.
  static QFuture<QStringList> recoverLater();

  // finish for what halt handed over.
  static Result<QString> finish(const Halted& halted, const QString& tmp);
  // Stops the chunk being recorded, if any, so its file is complete on disk.
  void closeChunk();

  // ---- live marks, notes and sections (recorder_live.cpp)
  // Sections are derived from the "section" marks on every query: one at 0,
  // then one per section mark later than the first second, by time. The
  // changing operations do nothing unless a recording runs, and save the three
  // live files at once.
  struct SecRange {
    double start = 0;
    std::optional<double> end;  // none for the open, last section
    bool operator==(const SecRange&) const = default;
  };
  void mark(const QString& kind);
  int sectionCount() const;
  QList<double> secStarts() const;
  SecRange secRange(int n) const;  // n is clamped to the sections
  int secIndex(double t) const;
  // The time given to what is added to section n now: the present moment in
  // the open section, just before the end in a closed one.
  double stamp(int n) const;
  QString secName(int n) const;
  void nameSec(int n, const QString& name);
  void nextSection();
  // Replaces the raw editor text of section n and times its lines.
  void editNotes(int n, const QString& text);
  // A note added or changed elsewhere (the meeting page) while this recording
  // runs: it joins the live notes, so the next save keeps it. Same rules as
  // addTimedNote and editTimedNote.
  void addNote(std::optional<double> t, const QString& text);
  void editNote(const NoteLine& note, const std::optional<QString>& text);
  QString speaker() const;
  void setSpeaker(const QString& name);
  // Index in marks of the latest task or question still waiting for a person.
  std::optional<int> toAssign() const;
  void assign(int i, const QString& name);
  // Writes the marks file and the two notes files of the running recording.
  void saveLive();

 Q_SIGNALS:
  void changed(nork::RecorderField field);

 private:
  // Tests look at the running state through a peer of their own.
  friend struct RecorderPeer;

  QList<NoteLine> noteTimes;
  // The panel's raw text of section n made again from its notes.
  void retextSection(int n);
  double pausedTotal = 0;            // seconds of the finished pauses
  std::unique_ptr<ChunkWriter> rec;  // writes the current chunk
  QPointer<QTimer> partTimer;
  QPointer<QTimer> guardTimer;
  std::shared_ptr<void> awake;  // keeps the computer from idle sleep
  std::shared_ptr<void> wake;   // the wake-from-sleep watch
  std::shared_ptr<SysTap> sys;
  QDateTime micStart;
  QDateTime partStart;

  void announce(RecorderField field) override;
  static QString savedPanelMode();
  struct Pending;
  void adoptTap(std::shared_ptr<SysTap> tap, bool started, quint64 generation);
  void finished(const std::shared_ptr<Pending>& pending);
  QDateTime now() const;

  RecorderSeams seams_;
  quint64 generation_ = 0;           // one per begun recording
  bool asking_ = false;              // a microphone question is out
  bool stoppedForFullDisk_ = false;  // the next stop is the guard's, for a full disk
  std::shared_ptr<SysTap> startingTap_;
  QList<std::shared_ptr<Pending>> pending_;
};

}  // namespace nork
