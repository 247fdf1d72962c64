#pragma once

// The meeting recorder as the shared state holds it. It starts idle; creating
// it reads only the saved live-panel mode.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/neighbour_records.h"
#include "library/marks.h"
#include "app/published.h"

namespace nork {

enum class RecorderField { panelMode, marks, secNotes, view, started, paused, joining };

class Recorder : public QObject, private Announcer<RecorderField> {
  Q_OBJECT
 public:
  Recorder();
  ~Recorder() override;

  // The live panel's layout: "dock", "compact" or "free". Saved under
  // "livePanelMode" after every assignment, then onMode runs.
  Published<QString, RecorderField> panelMode{this, RecorderField::panelMode, savedPanelMode()};
  Published<QList<Mark>, RecorderField> marks{this, RecorderField::marks};
  Published<QStringList, RecorderField> secNotes{this, RecorderField::secNotes};
  Published<int, RecorderField> view{this, RecorderField::view, 0};
  Published<std::optional<QDateTime>, RecorderField> started{this, RecorderField::started};
  Published<std::optional<QDateTime>, RecorderField> paused{this, RecorderField::paused};
  Published<bool, RecorderField> joining{this, RecorderField::joining, false};

  QString stem;  // of the transcript the current or last recording makes
  QString name;  // the recording's audio file name in the audio folder
  std::function<void(bool recording)> onState;
  std::function<void()> onMode;

  // What halt hands over of the recording it stopped, for finish.
  struct Halted {
    QStringList chunks;    // chunk files in recording order
    QString base;          // base name of the final audio file
    bool audible = false;  // the system audio held sound worth mixing in
    double offset = 0;     // seconds, for the mix
  };
  // Stops capture, the system-audio tap and the timers of the running recording;
  // nothing when no chunk recorder was running.
  std::optional<Halted> halt();
  // Joins the chunks, mixes in the system track when audible and moves the result
  // into the audio folder, synchronously; the new audio file's name, or nothing.
  static std::optional<QString> finish(const Halted& halted, const QString& tmp);
  // Stops the chunk being recorded, if any, so its file is complete on disk.
  void closeChunk();

 Q_SIGNALS:
  void changed(nork::RecorderField field);

 private:
  void announce(RecorderField field) override;
  static QString savedPanelMode();
};

}  // namespace nork
