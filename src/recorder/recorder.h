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

 Q_SIGNALS:
  void changed(nork::RecorderField field);

 private:
  void announce(RecorderField field) override;
  static QString savedPanelMode();
};

}  // namespace nork
