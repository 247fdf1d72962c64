// Which programs holding the microphone count as calls: the table's first
// match, and the sound server's list of recording streams read into users.
#include <gtest/gtest.h>

#include "flow/call_apps.h"
#include "record_printers.h"

namespace nork {
namespace {

TEST(CallApps, ProgramNamesMapToTheirApplications) {
  const std::vector<std::pair<QString, QString>> cases{
      {"zoom", "Zoom"},
      {"Discord", "Discord"},
      {"teams-for-linux", "Teams"},
      {"Telegram", "Telegram"},
      {"telegram-desktop", "Telegram"},
      {"chrome", "браузері"},
      {"chromium-browser", "браузері"},  // a longer name of a listed program
      {"firefox-esr", "браузері"},
      {"WebKitWebProcess", "браузері"},
      {"slack", "Slack"},
      {"Zoom", ""},  // case counts
      {"parec", ""},
      {"teamviewer", ""},
      {"nork", ""},
      {"", ""},
  };
  for (const auto& [binary, name] : cases) EXPECT_EQ(flowCallAppName(binary), name) << binary.toStdString();
}

TEST(CallApps, StreamListKeepsListedRunningStreamsOfOtherProcessesInOrder) {
  const QList<MicStream> streams{
      {501, "zoom", "Zoom", false},
      {777, "chrome", "", false},  // the program itself
      {502, "teams-for-linux", "", true},
      {503, "arecord", "", false},
      {0, "slack", "", false},  // no process named
      {504, "Telegram", "", false},
      {505, "telegram-desktop", "", false},
  };
  const QList<FlowMicUser> expected{{"Zoom", "zoom", 501, "Zoom"},
                                    {"Telegram", "Telegram", 504, ""},
                                    {"Telegram", "telegram-desktop", 505, ""}};
  EXPECT_EQ(flowMicUsersFrom(streams, 777), expected);
  EXPECT_TRUE(flowMicUsersFrom({}, 1).isEmpty());
}

}  // namespace
}  // namespace nork
