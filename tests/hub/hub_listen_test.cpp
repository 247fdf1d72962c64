// Hub audio for the meeting on screen: which meetings fetch, how the name
// travels, where the file lands, and what is loaded when.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include "bounded_wait.h"
#include "hub/hub_audio.h"
#include "hub_meetings.h"
#include "model_fixture.h"

namespace nork::test {
namespace {

const QString kStem = "2025-03-07 14-30 — Нарада";
const QString kOther = "2025-03-08 10-00 — Синхрон";

class Listen : public ModelFixture {
 protected:
  Listen() : ModelFixture("kalyn") {}

  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
    // Stands in for the player: each file handed over is noted, so an empty list means that
    // nothing was loaded.
    m->loadPlayer = [this](const QString& file) { loaded << file; };
    emptyHeard();
  }
  // The folder lives as long as the process: what a test put there goes with it.
  void TearDown() override {
    ModelFixture::TearDown();
    emptyHeard();
  }

  // Hidden entries are listed as well, so leftovers of a download go too. A link to a directory
  // also answers isDir, hence the second check: the link itself is removed and its target is left
  // alone. Real directories do occur, since one test puts one in the way of a file.
  static void emptyHeard() {
    const QDir dir(heardDir());
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
      if (entry.isDir() && !entry.isSymLink())
        QDir(entry.filePath()).removeRecursively();
      else
        QFile::remove(entry.filePath());
    }
  }

  // A transcript linked to a hub meeting whose audio has this name.
  QString linked(const QString& stem, const std::optional<QString>& audio) {
    const QString t = transcriber.transcript(stem);
    // The map is keyed by file name, not by stem, so ".txt" is added here.
    m->synced.update([&](SyncMap& map) {
      map.insert(stem + ".txt", SyncInfo{5, "", "", QDateTime::currentDateTimeUtc(), {}, {}, audio});
    });
    return t;
  }

  void listen(const QString& t) { test::waitDone(m->listen(t)); }

  // QDir sorts by name unless told otherwise, so callers can compare with a fixed list.
  // Directories and hidden files are included to make any leftover visible.
  static QStringList heardNames() {
    return QDir(heardDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  HubStub stub;
  // Built on the stub, so it has to be declared after it: members are initialised in the order of
  // declaration.
  HubMeetings hub{stub};
  QStringList loaded;
};

TEST_F(Listen, FetchesTheEncodedNameIntoThePrivateFolderAndLoadsIt) {
  // The name holds the characters that can go wrong on the way: a space, a plus, a slash, an
  // ampersand and Cyrillic letters.
  const QString audio = "Нарада 7+8/план & звіт.m4a";
  hub.putAudio(audio, "AUDIO-BYTES");
  const QString t = linked(kStem, audio);
  m->selected.set(t);

  listen(t);

  // The slash turns into a space, so the hub's name stays one file in the folder and cannot make a
  // subfolder; the plus and the ampersand are kept.
  const QString dest = heardDir() + "/nork-heard-Нарада 7+8 план & звіт.m4a";
  EXPECT_EQ(Model::heardFile(audio), dest);
  EXPECT_EQ(m->heard(), std::optional<QString>(dest));
  EXPECT_EQ(loaded, QStringList{dest});
  EXPECT_EQ(*bytesOf(dest), "AUDIO-BYTES");
  // The mask gathers all group and other bits, and none of them may be set on the folder.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(heardDir()) & others, QFileDevice::Permissions());
  EXPECT_EQ(QFile::permissions(heardDir()) & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
  EXPECT_NE(QFileInfo(heardDir()).path(), QFileInfo(g().folder).path());

  const QList<HubRequest> sent = stub.requests();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].path, "/api/nork_audio_get");
  EXPECT_EQ(sent[0].rawQuery, "name=" + QString::fromLatin1(QUrl::toPercentEncoding(audio)));
  // A bare plus in a query is often read as a space, so "7+8" has to travel as "7%2B8".
  EXPECT_FALSE(sent[0].rawQuery.contains('+'));
  EXPECT_EQ(sent[0].header("Cookie"), "ne=yxjuy");
  EXPECT_EQ(sent[0].header("X-NORK-Secret"), "secret");
}

TEST_F(Listen, FetchesNothingWhereThereIsNothingToFetch) {
  hub.putAudio("a.m4a", "A");
  struct Case {
    const char* name;
    std::function<QString()> arrange;
  };
  const Case cases[] = {
      {"local hub",
       [&] {
         home.installGlobals("stev", stub.apiBase());
         return linked(kStem, "a.m4a");
       }},
      {"own audio file",
       [&] {
         // The recording writes the same moment in another form, 20250307 143000 for 2025-03-07
         // 14-30, and still counts as the audio of this transcript.
         transcriber.audio("20250307 143000 — Нарада.m4a");
         return linked(kStem, "a.m4a");
       }},
      {"empty hub audio name", [&] { return linked(kStem, ""); }},
      {"no hub audio name", [&] { return linked(kStem, std::nullopt); }},
      {"not linked", [&] { return transcriber.transcript(kStem); }},
      {"no login",
       [&] {
         QFile::remove(g().hubSecret);
         return linked(kStem, "a.m4a");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own home, and the model is built after the globals that point at it. The
    // reset at the end of the round destroys the model before `fresh` goes out of scope.
    TempHome fresh;
    fresh.installGlobals("kalyn", stub.apiBase());
    put(g().hubSecret, "secret\n");
    m = std::make_unique<Model>();
    m->loadPlayer = [this](const QString& file) { loaded << file; };
    const QString t = c.arrange();
    m->selected.set(t);
    // A value is planted first, so the check below shows that listen clears it and not merely that
    // it was never set.
    m->heard.set("earlier");
    listen(t);
    EXPECT_FALSE(m->heard().has_value());
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_TRUE(loaded.isEmpty());
    m.reset();
  }
}

TEST_F(Listen, NotFoundLoadsNothingAndKeepsTheEarlierFile) {
  hub.putAudio("a.m4a", "A");
  const QString first = linked(kStem, "a.m4a");
  // This name was never given to the hub, so its download is answered as not found.
  const QString second = linked(kOther, "немає.m4a");
  m->selected.set(first);
  listen(first);
  ASSERT_EQ(loaded.size(), 1);

  m->selected.set(second);
  listen(second);
  EXPECT_FALSE(m->heard().has_value());
  EXPECT_EQ(loaded.size(), 1);
  // The earlier file is still there although `heard` is empty: a failed download clears nothing
  // from the folder.
  EXPECT_EQ(heardNames(), QStringList{"nork-heard-a.m4a"});
}

TEST_F(Listen, MeetingLeftDuringTheDownloadGetsNothingLoaded) {
  hub.putAudio("a.m4a", "A");
  hub.holdAudio();
  const QString t = linked(kStem, "a.m4a");
  const QString other = linked(kOther, std::nullopt);
  m->selected.set(t);

  // The task is started but not awaited. Waiting until the stub has the request makes sure the
  // selection changes while the answer is held back, not before the download began.
  auto running = m->listen(t);
  ASSERT_TRUE(stub.waitForRequests(1));
  m->selected.set(other);
  hub.releaseAudio();
  test::waitDone(std::move(running));

  EXPECT_FALSE(m->heard().has_value());
  EXPECT_TRUE(loaded.isEmpty());
  // Kept until the next clearing.
  EXPECT_EQ(heardNames(), QStringList{"nork-heard-a.m4a"});
}

TEST_F(Listen, EachFetchClearsTheEarlierHeardFilesOnly) {
  hub.putAudio("a.m4a", "A");
  hub.putAudio("b.m4a", "B");
  const QString first = linked(kStem, "a.m4a");
  const QString second = linked(kOther, "b.m4a");
  put(heardDir() + "/keep.txt", "mine");
  m->selected.set(first);
  listen(first);
  m->selected.set(second);
  listen(second);

  // Clearing goes by the "nork-heard-" files: a.m4a made way for b.m4a, while keep.txt stays, even
  // after clearHeard. The extra parentheses keep the commas in the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(heardNames(), (QStringList{"keep.txt", "nork-heard-b.m4a"}));
  EXPECT_EQ(m->heard(), std::optional<QString>(Model::heardFile("b.m4a")));
  clearHeard();
  EXPECT_EQ(heardNames(), QStringList{"keep.txt"});
}

// A file that could not be put in place was once reported as loaded.
TEST_F(Listen, FailedMoveReportsNothingAsLoaded) {
  hub.putAudio("a.m4a", "A");
  const QString t = linked(kStem, "a.m4a");
  m->selected.set(t);
  // In the way, and not removable as a file.
  put(Model::heardFile("a.m4a") + "/inside", "x");

  listen(t);
  EXPECT_FALSE(m->heard().has_value());
  EXPECT_TRUE(loaded.isEmpty());
  EXPECT_EQ(heardNames(), QStringList{"nork-heard-a.m4a"});  // only what was in the way
}

}  // namespace
}  // namespace nork::test
