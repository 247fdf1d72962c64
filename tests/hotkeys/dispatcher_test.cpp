// The dispatcher over recording targets: which id runs which action, the speaker
// keys through the meeting's participants, the weak delegate, and the log line of
// every press.
#include <QObject>
#include <QRegularExpression>
#include <memory>

#include "core/globals.h"
#include "hotkeys/fixed_hotkeys.h"
#include "screenshot/shot_log.h"
#include "temp_home.h"

namespace nork {
namespace {

// Each target only appends a word to calls, so a test compares the list to learn what ran and in
// which order. Transcript paths passed to participants go to asked.
class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    // The targets do not own the delegate; the fixture does, and a test ends its life by resetting
    // the pointer.
    t.delegate = delegate.get();
    t.toggle = [this] { calls << "toggle"; };
    t.mark = [this](const QString& kind) { calls << "mark " + kind; };
    t.nextSection = [this] { calls << "section"; };
    t.setSpeaker = [this](const QString& name) { calls << "speaker " + name; };
    t.recorderStem = [] { return QStringLiteral("2026-03-02 10-00 — Планірка"); };
    // Reads people at the time of the press, so a test can change the list after SetUp and the
    // next press sees it.
    t.participants = [this](const QString& transcript) {
      asked << transcript;
      return people;
    };
    t.tools = {{clipHotKeyId, [this] { calls << "clip"; }},
               {shotHotKeyId, [this] { calls << "shot"; }},
               {shotClipHotKeyId, [this] { calls << "shot quick"; }},
               {callHotKeyId, [this] { calls << "call"; }}};
  }

  // A log that cannot be opened gives an empty list, so the callers' check of the line count fails
  // instead of reading nothing unnoticed.
  QStringList logLines() const {
    QFile f(shotLogPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  test::TempHome home;
  std::unique_ptr<QObject> delegate = std::make_unique<QObject>();
  HotKeyTargets t;
  QStringList people{"Мирдан", "Олена"};
  QStringList calls;
  QStringList asked;
};

TEST_F(Dispatcher, EachIdRunsItsAction) {
  const QList<QPair<quint32, QString>> table{
      {1, "toggle"},        {2, "toggle"},  {3, "mark task"},      {4, "mark important"},
      {5, "mark question"}, {6, "section"}, {7, "speaker Мирдан"}, {8, "speaker Олена"},
      {100, "clip"},        {200, "shot"},  {201, "shot quick"},   {300, "call"},
  };
  for (const auto& [id, action] : table) {
    // Cleared before each press, so the comparison also catches an id that runs a second action.
    calls.clear();
    dispatchHotKey(t, id);
    EXPECT_EQ(calls, QStringList{action}) << "id " << id;
  }
}

TEST_F(Dispatcher, SpeakerKeysNameTheParticipantsOfTheRecordedMeeting) {
  // The id minus 7 is the participant's place: 7 names the first, 8 the second, and 9 to 11 find
  // nobody in a list of two.
  for (quint32 id = 7; id <= 11; ++id) dispatchHotKey(t, id);
  EXPECT_EQ(calls, (QStringList{"speaker Мирдан", "speaker Олена"}));  // 9–11: beyond the two
  // The list is asked for at every press, even the three that name nobody; it is not kept from the
  // first.
  ASSERT_EQ(asked.size(), 5);
  EXPECT_EQ(asked.first(), globals().folder + "/2026-03-02 10-00 — Планірка.txt");

  // With the owner alone, the second speaker key does nothing.
  people = {"Мирдан"};
  calls.clear();
  dispatchHotKey(t, 8);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(Dispatcher, WithoutTheDelegateOnlyTheProcessWideKeysWork) {
  // Destroys the delegate while the targets still refer to it. Ids 1, 3, 6 and 7 must then do
  // nothing, without even asking for participants, while the tools run as before.
  delegate.reset();
  for (quint32 id : {1u, 3u, 6u, 7u, 100u, 200u, 201u, 300u}) dispatchHotKey(t, id);
  EXPECT_EQ(calls, (QStringList{"clip", "shot", "shot quick", "call"}));
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(Dispatcher, EveryPressIsLoggedEvenWithoutATarget) {
  HotKeyTargets none;  // no controllers yet, no delegate
  for (quint32 id : {100u, 4u, 300u}) dispatchHotKey(none, id);
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 3);
  // The time is in UTC to the second, marked with Z; the only capture is the id, compared below in
  // the order of the presses.
  const QRegularExpression line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ hotkey id (\d+)$)");
  QStringList ids;
  for (const QString& l : lines) {
    const QRegularExpressionMatch m = line.match(l);
    ASSERT_TRUE(m.hasMatch()) << l.toStdString();
    ids << m.captured(1);
  }
  EXPECT_EQ(ids, (QStringList{"100", "4", "300"}));
  // The log must lie inside the temporary home, or the test would write to the user's own.
  EXPECT_TRUE(shotLogPath().startsWith(home.path() + "/"));
}

}  // namespace
}  // namespace nork
