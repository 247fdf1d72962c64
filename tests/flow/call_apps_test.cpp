// Which programs holding the microphone count as calls: the table's first
// match, and the sound server's list of recording streams read into users.
#include <gtest/gtest.h>

#include "flow/call_apps.h"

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
  const QByteArray json = R"([
    {"index": 1, "corked": false, "properties": {"application.process.id": "501",
      "application.process.binary": "zoom", "application.icon_name": "Zoom"}},
    {"index": 2, "corked": false, "properties": {"application.process.id": "777",
      "application.process.binary": "chrome"}},
    {"index": 3, "corked": true, "properties": {"application.process.id": "502",
      "application.process.binary": "teams-for-linux"}},
    {"index": 4, "corked": false, "properties": {"application.process.id": "503",
      "application.process.binary": "arecord"}},
    {"index": 5, "corked": false, "properties": {"application.process.binary": "slack"}},
    {"index": 6, "corked": false, "properties": {"application.process.id": "504",
      "application.process.binary": "Telegram"}},
    {"index": 7, "corked": false, "properties": {"application.process.id": "505",
      "application.process.binary": "telegram-desktop"}}
  ])";
  const QList<FlowMicUser> users = flowMicUsersFromJson(json, 777);
  const QList<FlowMicUser> expected{{"Zoom", "zoom", 501, "Zoom"},
                                    {"Telegram", "Telegram", 504, ""},
                                    {"Telegram", "telegram-desktop", 505, ""}};
  EXPECT_EQ(users, expected);

  for (const QByteArray& broken :
       {QByteArray(), QByteArray("{\"a\":1}"), QByteArray("[{"), QByteArray("[1, \"x\"]")})
    EXPECT_TRUE(flowMicUsersFromJson(broken, 1).isEmpty()) << broken.toStdString();
}

}  // namespace
}  // namespace nork
