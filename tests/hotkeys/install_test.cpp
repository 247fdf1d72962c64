// Registration of the fixed keys through a service that refuses what a test says,
// the service on a display-less platform, the key positions, and the delivery of
// presses to hotKeyAction.
#include <QCoreApplication>
#include <QMap>

#include "fake_hotkeys.h"
#include "hotkeys/fixed_hotkeys.h"
#include "platform/global_hotkeys.h"
#include "platform/x11/key_positions.h"

namespace nork {
namespace {

using test::FakeHotKeys;

class InstallHotKey : public ::testing::Test {
 protected:
  void SetUp() override { hotKeyRefs = {}; }
  void TearDown() override { hotKeyRefs = {}; }
};

TEST_F(InstallHotKey, RegistersTheElevenKeysAndReportsEachTakenOne) {
  FakeHotKeys service;
  service.refuse = {{21, hotKeyTaken}, {25, -9}};  // Alt+Super+4 and Alt+Super+9
  testing::internal::CaptureStdout();
  installHotKey(service);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, "комбінація зайнята: 21 10\nкомбінація зайнята: 25 -9\n");
  const QList<QPair<quint32, quint32>> expected{
      {1, 47}, {2, 44}, {3, 18}, {4, 19}, {5, 20},
      {7, 23}, {8, 22}, {9, 26}, {10, 28}};  // id, code; 6 and 11 refused
  ASSERT_EQ(service.registered.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(service.registered[i].id, expected[i].first);
    EXPECT_EQ(service.registered[i].code, expected[i].second);
    EXPECT_EQ(service.registered[i].mods, hotKeyOption | hotKeyCommand);
  }
  for (size_t i = 0; i < hotKeyRefs.size(); ++i) {
    const bool refused = i == 5 || i == 10;
    ASSERT_EQ(hotKeyRefs[i].has_value(), !refused) << "entry " << i;
    if (!refused) {
      EXPECT_EQ(hotKeyRefs[i]->keycode, fixedHotKeys[i].code);
    }
  }
}

TEST_F(InstallHotKey, WithoutADisplayNothingIsRegisteredOrPrinted) {
  // The suite runs on the offscreen platform, where the real service has no X server.
  GlobalHotKeys& real = globalHotKeys();
  EXPECT_FALSE(real.available());
  HotKeyRef ref;
  EXPECT_EQ(real.registerKey(1, 47, fixedHotKeyMods, ref), hotKeyUnavailable);

  FakeHotKeys down;
  down.up = false;
  testing::internal::CaptureStdout();
  installHotKey(real);
  installHotKey(down);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(down.registered.isEmpty());
  for (const auto& r : hotKeyRefs) EXPECT_FALSE(r.has_value());
}

TEST(HotKeyDelivery, PressesReachHotKeyActionAfterTheCurrentEventAndAreDroppedWithout) {
  QList<quint32> got;
  deliverHotKey(3);  // no action yet: dropped
  QCoreApplication::processEvents();
  hotKeyAction = [&got](quint32 id) { got << id; };
  deliverHotKey(4);
  deliverHotKey(300);
  EXPECT_TRUE(got.isEmpty());  // not from inside the handler
  QCoreApplication::processEvents();
  hotKeyAction = nullptr;
  EXPECT_EQ(got, (QList<quint32>{4, 300}));
}

TEST(KeyPositions, StoredCodesMapToPcKeyPositions) {
  // X keycodes of the us/ua pc105 keyboard (evdev + 8).
  const QList<QPair<quint32, int>> table{
      {47, 60}, {44, 61}, {18, 10},  {19, 11},  {20, 12},   {21, 13},   {23, 14},  {22, 15},
      {26, 16}, {28, 17}, {25, 18},  {29, 19},  {9, 55},    {50, 49},   {36, 36},  {0, 38},
      {12, 24}, {49, 65}, {122, 67}, {111, 96}, {123, 113}, {126, 111}, {76, 104}, {51, 22},
  };
  for (const auto& [code, keycode] : table) {
    const std::optional<quint8> got = x11KeycodeFor(code);
    ASSERT_TRUE(got.has_value()) << "code " << code;
    EXPECT_EQ(int(*got), keycode) << "code " << code;
  }
  // Modifiers, fn, the gaps and codes beyond the keyboard have no position.
  for (quint32 code : {55u, 56u, 58u, 59u, 63u, 52u, 102u, 127u, 500u})
    EXPECT_FALSE(x11KeycodeFor(code).has_value()) << "code " << code;
}

}  // namespace
}  // namespace nork
