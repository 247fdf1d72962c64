#pragma once
// A hub that keeps meetings, on top of the loopback stand-in: "nork_record"
// makes one, "nork_meeting" stores its texts and answers with the whole
// meeting, "nork_meeting_get" and "nork_meetings" read them back, and
// "nork_audio_get" serves audio files by name. Like a real server it keeps
// texts without blanks around them, so its echo of a push can differ from
// what was sent. Every request stays recorded in the stub.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>

#include "hub_stub.h"

namespace nork::test {

class HubMeetings {
 public:
  // Takes over the stub's fallback answer.
  explicit HubMeetings(HubStub& stub);
  ~HubMeetings();
  HubMeetings(const HubMeetings&) = delete;
  HubMeetings& operator=(const HubMeetings&) = delete;

  // A meeting made on the hub ("day" at least); returns its id.
  qint64 add(QJsonObject meeting);
  // A change made on the hub's side: the fields replace those stored.
  void edit(qint64 id, const QJsonObject& fields);
  // A meeting deleted on the hub's side.
  void remove(qint64 id);
  QJsonObject meeting(qint64 id) const;
  QList<qint64> ids() const;
  // The people the listing names; none by default.
  void setPeople(const QJsonArray& people);
  // Task rows made by "nork_task_new", by row.
  QMap<qint64, QJsonObject> tasks() const;

  void putAudio(const QString& name, const QByteArray& bytes);
  // Audio answers wait until releaseAudio, so a test can act during a download.
  void holdAudio();
  void releaseAudio();

  // The next `times` requests of the action are recorded and answered with
  // status 500, changing nothing.
  void failNext(const QString& action, int times = 1);
  // The next `times` requests of the action are carried out, and then the
  // connection closes without an answer.
  void dropAfterActing(const QString& action, int times = 1);
  // The next request of the action is carried out, but its answer never
  // comes: the caller gives up and never learns what was made.
  void withholdAnswer(const QString& action);

 private:
  HubReply answer(const HubRequest& request);
  HubReply carryOut(const QString& action, const HubRequest& request);
  QJsonObject stored(const QJsonObject& fields) const;

  HubStub& stub_;
  mutable QMutex mutex_;
  QMap<qint64, QJsonObject> meetings_;
  QHash<QString, QByteArray> audio_;
  QHash<QString, int> failures_;
  QHash<QString, int> drops_;
  QSet<QString> withheld_;
  QJsonArray people_;
  QMap<qint64, QJsonObject> tasks_;
  qint64 nextRow_ = 500;
  qint64 nextId_ = 100;
  int stamp_ = 0;
  bool audioHeld_ = false;
};

}  // namespace nork::test
