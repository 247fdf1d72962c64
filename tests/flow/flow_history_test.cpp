// The dictation history on disk: newest first up to its cap, a file that is
// not a history kept aside before it is replaced, and readable by the user
// alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/globals.h"
#include "flow/flow_history.h"
#include "temp_home.h"

namespace nork {
namespace {

QJsonObject record(int n) {
  return {{"id", QStringLiteral("20261215-0900%1-AB12").arg(n, 2, 10, QLatin1Char('0'))},
          {"text", QStringLiteral("запис №%1 — «диктовка»").arg(n)},
          {"words", 3}};
}

constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

class FlowHistory : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals(); }

  QStringList brokenCopies() const {
    return QDir(globals().dataRoot).entryList({"dictation.json.broken-*"}, QDir::Files | QDir::Hidden);
  }

  test::TempHome home;
};

TEST_F(FlowHistory, NewestFirstUpToTheCap) {
  EXPECT_TRUE(flowHistory().isEmpty());
  QJsonArray full;
  for (int i = 0; i < flowHistCap; ++i) full.append(record(i));
  home.write(flowHistFile().mid(home.path().size() + 1), QJsonDocument(full).toJson());
  ASSERT_EQ(flowHistory().size(), flowHistCap);

  flowHistAdd(record(-1));
  const QList<QJsonObject> list = flowHistory();
  ASSERT_EQ(list.size(), flowHistCap);
  EXPECT_EQ(list.first(), record(-1));
  EXPECT_EQ(list[1], record(0));
  EXPECT_EQ(list.last(), record(flowHistCap - 2));
  EXPECT_TRUE(brokenCopies().isEmpty());

  QFile file(flowHistFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("[\n    {")) << "written pretty-printed";
}

// What does not read as a list of records reads as none, and its bytes are
// kept beside it when the next record replaces it.
TEST_F(FlowHistory, DamagedFilesReadEmptyAndAreKeptAside) {
  const QList<QByteArray> damaged{"[{\"id\": \"обірвано", "{\"id\": \"x\"}", "[{\"id\": \"x\"}, 3]", "null"};
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toStdString());
    for (const QString& old : brokenCopies()) QFile::remove(globals().dataRoot + "/" + old);
    home.write(flowHistFile().mid(home.path().size() + 1), bytes);
    EXPECT_TRUE(flowHistory().isEmpty());

    flowHistAdd(record(1));
    EXPECT_EQ(flowHistory(), QList<QJsonObject>{record(1)});
    const QStringList kept = brokenCopies();
    ASSERT_EQ(kept.size(), 1);
    QFile copy(globals().dataRoot + "/" + kept[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);
  }
}

TEST_F(FlowHistory, OnlyTheUserReadsIt) {
  flowHistAdd(record(1));
  EXPECT_EQ(QFile(flowHistFile()).permissions(), ownerOnly);

  // A file from before, open to everyone, is closed at the next record.
  ASSERT_TRUE(QFile::setPermissions(flowHistFile(), ownerOnly | QFile::ReadGroup | QFile::ReadOther));
  flowHistAdd(record(2));
  EXPECT_EQ(QFile(flowHistFile()).permissions(), ownerOnly);
  EXPECT_EQ(flowHistory().size(), 2);
}

TEST_F(FlowHistory, ALinkInItsPlaceIsNotFollowed) {
  const QString elsewhere = home.write("чужий файл.json", "[]");
  const auto open = ownerOnly | QFile::ReadGroup | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(elsewhere, open));
  QDir().mkpath(globals().dataRoot);
  ASSERT_TRUE(QFile::link(elsewhere, flowHistFile()));
  flowHistAdd(record(1));
  QFile other(elsewhere);
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), "[]");
  EXPECT_EQ(other.permissions(), open);
}

}  // namespace
}  // namespace nork
