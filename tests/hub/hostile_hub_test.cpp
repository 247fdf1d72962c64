// The hub transport against a stand-in that answers without end, too much,
// one byte at a time or with a huge error: every call ends in time, memory
// stays bounded and the next call is served as usual.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "core/globals.h"
#include "hub_fixture.h"

namespace nork::test {
namespace {

// Resident memory of this process (client and stand-in both), in bytes.
qint64 residentBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  return -1;
}

class HostileHub : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    installHubGlobals(home, "kalyn", stub.apiBase());
    QDir().mkpath(QFileInfo(globals().hubSecret).path());
    QFile secret(globals().hubSecret);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret\n");
    saved = hubLimits();
    quick.idleMs = 1500;
    quick.deadlineMs = 2500;
    quick.maxReplyBytes = 4 << 20;
    setHubLimits(quick);
  }
  void TearDown() override { setHubLimits(saved); }

  TempHome home;
  HubStub stub;
  HubLimits saved;
  HubLimits quick;
};

TEST_F(HostileHub, EveryCallEndsInTimeWithinMemoryAndTheNextOneIsServed) {
  const QString timedOut = QStringLiteral("Хаб не відповів вчасно");
  const QString tooLarge = QStringLiteral("Відповідь Хабу завелика");
  const HubReply silent = HubReply::gated("never opened");
  const struct {
    const char* name;
    HubReply reply;
    QString error;
  } cases[] = {
      {"endless body", HubReply::endlessBody(), tooLarge},
      {"1.5 GB declared", HubReply::hugeBody(qint64(1536) << 20), tooLarge},
      {"one byte every 200 ms", HubReply::drip(200), timedOut},
      {"silent", silent, timedOut},
      {"20 MB error text", HubReply::hugeError(20 << 20), tooLarge},
  };
  const qint64 before = residentBytes();
  ASSERT_GT(before, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub.clearScript();
    stub.on("/api/nork_meta", c.reply);
    // A size case must end at the cap, not at the deadline, even on a slow machine.
    HubLimits limits = quick;
    limits.deadlineMs = c.error == timedOut ? 2500 : 30000;
    setHubLimits(limits);
    QElapsedTimer clock;
    clock.start();
    const HubOutcome out = callHub("nork_meta");
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code(), HubError::Transport);
    EXPECT_EQ(out.errorText(), c.error.toStdString());
    // The overall deadline, with room for a slow machine.
    EXPECT_LT(clock.elapsed(), limits.deadlineMs + 3000);
    EXPECT_LT(residentBytes() - before, qint64(100) << 20) << "a reply is never held whole";

    // The next call runs under the ordinary limits: the stand-in may still be
    // winding down the stream it was cut off from.
    setHubLimits(saved);
    stub.clearScript();
    stub.on("/api/nork_meta", HubReply::json(QJsonObject{{"ok", true}}));
    const HubOutcome next = callHub("nork_meta");
    ASSERT_FALSE(next.error) << next.errorText();
    EXPECT_EQ(*next.body, QByteArray(R"({"ok":true})"));
  }
}

TEST_F(HostileHub, AnErrorTextIsCutForDisplay) {
  const QString longText = QString(5000, QChar(u'ї'));
  stub.on("/api/nork_meta", HubReply::error(longText, 500));
  const HubOutcome out = callHub("nork_meta");
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->code(), HubError::Status);
  EXPECT_EQ(out.error->text(), longText.left(300) + QStringLiteral("…"));

  // A short text stays whole.
  stub.on("/api/nork_meta", HubReply::error(QStringLiteral("Немає доступу"), 403));
  EXPECT_EQ(callHub("nork_meta").errorText(), "Немає доступу");

  // One streamed near the size limit is still only a line.
  stub.on("/api/nork_meta", HubReply::hugeError(1 << 20));
  const HubOutcome huge = callHub("nork_meta");
  ASSERT_TRUE(huge.error);
  EXPECT_EQ(huge.error->text(), QString(300, 'x') + QStringLiteral("…"));
}

}  // namespace
}  // namespace nork::test
