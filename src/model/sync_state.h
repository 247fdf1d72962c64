#pragma once

// The state behind the hub filing sheet of one meeting: the hub's meetings and
// people, the nearest meeting in time, the AI tool's proposal and the form,
// then the send. Lives on the main thread; a running load or send keeps the
// state alive (hold it in a shared_ptr) even when the sheet goes away.

#include <QObject>
#include <memory>

#include "core/meeting_id.h"
#include "hub/filing.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

class SyncState : public QObject, public FilingForm, public std::enable_shared_from_this<SyncState> {
  Q_OBJECT
 public:
  static std::shared_ptr<SyncState> make(const TranscriptPath& txt);

  const TranscriptPath txt;
  QList<Meeting> meetings;  // nearest in time first
  QList<Person> people;
  bool thinking = true;  // the hub list or the proposal is still on its way
  QString sending;       // the progress line while sending
  QString error;         // the last failure shown in the sheet
  bool started = false;

  // Fills the sheet once per state object.
  QCoro::Task<void> load(Model& m);
  // The AI tool's proposal (after load has read the recording's length); none
  // on any failure.
  QCoro::Task<std::optional<Draft>> draft();
  // Makes missing descriptions, sends the meeting and keeps the link.
  QCoro::Task<void> send(Model& m);

  // The listed hub meeting the target names, if it is listed.
  std::optional<Meeting> chosen() const;
  // The person's choice of a target (none: a new meeting).
  void choose(std::optional<qint64> id);
  // Tells the view that fields changed.
  void touch() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();

 private:
  explicit SyncState(const TranscriptPath& txt) : txt(txt) {}
  bool chosenByPerson_ = false;
  int minutes_ = 0;  // the recording's length, read once by load
};

}  // namespace nork
