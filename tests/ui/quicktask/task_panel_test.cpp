// The quick task panel: where it goes on the screen, and the real web page
// from a loopback hub talking to the program through the bridge; a page of
// another site is not heard; a hub that cannot be reached gives the offline
// page, and the next show asks the hub again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <optional>

#include "quicktask/quick_task.h"
#include "quicktask/task_dictation.h"
#include "quicktask/task_hub.h"
#include "support/closed_port.h"
#include "support/hub_stub.h"
#include "support/log_capture.h"
#include "support/pdf_print.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"
#include "ui/quicktask/task_panel.h"

namespace nork::test {
namespace {

TEST(QuickTaskPanelFrame, ThePanelKeepsItsCornerAndStaysClearOfTheTop) {
  const QRect screen(0, 0, 1920, 1040);  // the visible area, y downward
  const struct {
    const char* name;
    QSize size;
    QRect visible;
    std::optional<QRect> kept;
    QRect frame;
  } cases[] = {
      {"first show", {400, 440}, screen, std::nullopt, {1920 - 12 - 400, 1040 - 12 - 440, 400, 440}},
      {"visible area beside a panel", {400, 440}, {100, 30, 1000, 700}, std::nullopt, {688, 278, 400, 440}},
      {"a short screen", {400, 440}, {0, 0, 1440, 430}, std::nullopt, {1028, 12, 400, 406}},
      {"a taller page", {300, 3000}, screen, std::nullopt, {1608, 12, 300, 1016}},
      {"kept corner", {600, 500}, screen, QRect(900, 300, 400, 440), {700, 240, 600, 500}},
      {"kept corner pulled inside", {400, 440}, screen, QRect(1700, 800, 400, 440), {1520, 600, 400, 440}},
      {"wider than the room on the left", {600, 440}, screen, QRect(0, 200, 400, 440), {0, 200, 600, 440}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(taskPanelFrame(c.size, c.visible, c.kept), c.frame);
  }
}

// The hub's page: it answers the program's replies and its restarts by
// asking the hub for "/seen", then runs `script`.
QByteArray hubPage(const QString& script) {
  return (QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8"><script>
var VER = 0;
var TIMER = 0;
function seen(q) { fetch('/seen?' + q).catch(function () {}); }
window.__norkr = function (id, r) { seen('id=' + id + '&r=' + encodeURIComponent(JSON.stringify(r))); };
function start() { seen('start=' + VER); }
function post(m) { window.webkit.messageHandlers.nork.postMessage(m); }
</script></head><body style="margin:0;background:#2978f5">Задача<script>)") +
          script + "</script></body></html>")
      .toUtf8();
}

// A loopback address where nothing listens: every connection is refused.
QString deadAddress() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost)) return {};
  return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

// No dictation runs; the panel's tests do not dictate.
class IdleDictation : public TaskDictation {
 public:
  bool on() const override { return false; }
  bool busy() const override { return false; }
  QString mode() const override { return {}; }
  void startTask() override {}
  void finish() override {}
};

class QuickTaskPanelTest : public ::testing::Test {
 protected:
  WebEngineEnv web;
  TempHome home;
  HubStub hub;
  ScopedEnv hubAddress{"NORK_TEST_SHOT_HUB", hub.base().toUtf8()};
  ScriptedDialogs dialogs;
  IdleDictation dictation;
  QuickTask task{dictation, makeQuickTaskPanel};

  void SetUp() override { ASSERT_TRUE(hub.isListening()); }
  void TearDown() override {
    // The panel lives on, as in the program; the next test finds it hidden.
    task.close();
  }
  QuickTaskPanel* panel() const { return dynamic_cast<QuickTaskPanel*>(task.panel()); }
  // The "/seen" requests' queries, in order.
  QStringList seen() const {
    QStringList out;
    for (const HubRequest& r : hub.requestsTo("/seen")) out << r.query.toString(QUrl::FullyDecoded);
    return out;
  }
  bool seenAtLeast(int n) {
    return QTest::qWaitFor([&] { return seen().size() >= n; }, 60000);
  }
  static QJsonObject reply(const QString& query) {
    return QJsonDocument::fromJson(QUrlQuery(query).queryItemValue("r", QUrl::FullyDecoded).toUtf8())
        .object();
  }
};

// The page's requests reach the program, which answers each by its id; the
// web engine comes only with the first panel.
TEST_F(QuickTaskPanelTest, ThePagesRequestsAreAnsweredThroughTheBridge) {
  const bool mappedBefore = mapped("libQt6WebEngineCore");
  home.write("whisper/kalyn/auth.json", R"({"token":"tk-1"})");
  hub.on("/api/nork_chat", HubReply::json(QJsonObject{{"items", QJsonArray{"Купити папір"}}}));
  hub.on("/nork-chat.html", HubReply::raw(200, hubPage(R"(
post({id: 3, do: 'size', w: 250, h: 5000});
post({id: 4, do: 'chat', j: {op: 'list'}});
post({id: 5, do: 'open', url: 'https://hub.example/задача/5'});
post({do: 'open', url: 'ftp://hub.example/x'});
post('not an object');
)"),
                                          "text/html; charset=utf-8"));
  if (!mappedBefore) {
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
  }
  task.show();
  ASSERT_NE(panel(), nullptr);
  ASSERT_NE(panel()->web(), nullptr);
  EXPECT_TRUE(mapped("libQt6WebEngineCore"));
  // However long the engine takes to draw, the panel says what comes.
  EXPECT_EQ(panel()->notice(), "Відкриваю вікно задачі…");
  ASSERT_TRUE(seenAtLeast(4)) << seen().join('\n').toStdString();
  // The page can ask before its load has ended; the notice goes when it has.
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel()->notice().isEmpty(); }, 60000))
      << panel()->notice().toStdString();

  QHash<QString, QJsonObject> replies;
  for (const QString& q : seen()) replies.insert(QUrlQuery(q).queryItemValue("id"), reply(q));
  EXPECT_EQ(replies.value("3"), QJsonObject({{"ok", true}}));
  EXPECT_EQ(replies.value("4"), QJsonObject({{"items", QJsonArray{"Купити папір"}}, {"rec", false}}));
  EXPECT_EQ(replies.value("5"), QJsonObject({{"ok", true}}));
  EXPECT_EQ(replies.value("0"), QJsonObject({{"ok", true}}));
  EXPECT_EQ(dialogs.opened, QList<QUrl>{QUrl("https://hub.example/задача/5")});
  EXPECT_EQ(hub.requestsTo("/api/nork_chat").value(0).header("X-NORK-Token"), "tk-1");

  // 300 × 3000 wanted; the screen allows its visible height less 12 at the top
  // and 12 at the bottom.
  EXPECT_EQ(task.size(), QSize(300, 3000));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = panel()->window()->geometry();
  EXPECT_EQ(frame.width(), 300);
  EXPECT_EQ(frame.height(), area.height() - 24);
  EXPECT_EQ(frame.right() + 1, area.right() + 1 - 12);
  EXPECT_TRUE(panel()->window()->isVisible());

  // A page that asks to close hides the panel; the next show keeps the page
  // and has it start over, asking the hub for nothing new.
  const int pages = hub.requestsTo("/nork-chat.html").size();
  task.close();
  EXPECT_FALSE(panel()->window()->isVisible());
  task.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen().contains("start=-1"); }, 60000))
      << seen().join('\n').toStdString();
  EXPECT_EQ(hub.requestsTo("/nork-chat.html").size(), pages);
  EXPECT_EQ(panel()->window()->geometry().bottomRight(), QPoint(area.right() - 12, area.bottom() - 12));
}

// A page of another site, even shown in the panel, runs nothing and gets no answer.
TEST_F(QuickTaskPanelTest, APageOfAnotherSiteIsNotHeard) {
  HubStub other;
  ASSERT_TRUE(other.isListening());
  LogCapture log("nork.hub");
  other.on("/elsewhere.html", HubReply::raw(200, hubPage(R"(
post({id: 9, do: 'size', w: 600, h: 600});
post({id: 10, do: 'open', url: 'https://evil.example/'});
)"),
                                            "text/html; charset=utf-8"));
  const QString away = other.base() + "/elsewhere.html";
  hub.on("/nork-chat.html", HubReply::raw(200, hubPage("location.replace('" + away + "');"), "text/html"));
  task.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.linesWith("ignored").size() >= 2; }, 60000));
  EXPECT_TRUE(log.linesWith("ignored").first().contains(QString::number(other.port())));
  EXPECT_NE(task.size(), QSize(600, 600));
  EXPECT_TRUE(dialogs.opened.isEmpty());
  EXPECT_TRUE(other.requestsTo("/seen").isEmpty());
}

// No hub: the offline page; the next show asks the hub again.
TEST_F(QuickTaskPanelTest, WithoutTheHubTheOfflinePageShowsUntilTheNextShow) {
  hub.on("/nork-chat.html", HubReply::drop());
  task.show();
  ASSERT_NE(panel(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QUrl url = panel()->web()->property("url").toUrl();
        return !url.isEmpty() && url.host().isEmpty() && hub.requestsTo("/nork-chat.html").size() >= 1;
      },
      60000));
  const int asked = hub.requestsTo("/nork-chat.html").size();
  hub.on("/nork-chat.html",
         HubReply::raw(200, hubPage("post({id: 1, do: 'size', w: 400, h: 440});"), "text/html"));
  task.close();
  task.show();
  ASSERT_TRUE(seenAtLeast(1));
  EXPECT_GT(hub.requestsTo("/nork-chat.html").size(), asked);
  EXPECT_EQ(panel()->web()->property("url").toUrl().host(), "127.0.0.1");
}

// Each way the page can fail to come is told as what it is: no connection
// to the hub's address, or an address that took the request and sent no page
// in the page's time (counted from when the engine started the load). The
// next show asks again, and a page that comes takes the notice away.
TEST_F(QuickTaskPanelTest, AFailedLoadSaysWhichPartFailed) {
  hub.on("/nork-chat.html", HubReply::gated("never"));
  // The short limit holds for the page that never comes only: a refused
  // connection must be told as such however long a busy engine takes to
  // hear of it, and the page that comes at the end has the program's own time.
  const struct {
    const char* name;
    QString address;  // the stand-in when empty
    QString notice;
    int pageRequests;
    QByteArray limitMs;
  } cases[] = {
      {"connection refused", deadAddress(), "Немає звʼязку з Хабом.", 0, "90000"},
      {"the page never comes", {}, "Сторінка задачі не завантажилася вчасно.", 1, "3000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.clearRequests();
    const ScopedEnv limit("NORK_TEST_TASK_LIMIT_MS", c.limitMs);
    const ScopedEnv address("NORK_TEST_SHOT_HUB", (c.address.isEmpty() ? hub.base() : c.address).toUtf8());
    task.close();
    task.show();
    ASSERT_NE(panel(), nullptr);
    ASSERT_NE(panel()->web(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->notice() == c.notice; }, 90000))
        << panel()->notice().toStdString();
    // The notice is a page without a host, so the next show asks the hub again.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel()->web()->property("url").toUrl().host().isEmpty(); }, 60000));
    EXPECT_EQ(hub.requestsTo("/nork-chat.html").size(), c.pageRequests);
  }
  hub.on("/nork-chat.html",
         HubReply::raw(200, hubPage("post({id: 1, do: 'size', w: 400, h: 440});"), "text/html"));
  task.close();
  task.show();
  ASSERT_TRUE(seenAtLeast(1));
  // The page can ask before its load has ended; the notice goes when it has.
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel()->notice().isEmpty(); }, 60000))
      << panel()->notice().toStdString();
  hub.openGate("never");
}

// The hub away when the panel opens and back later: the offline page keeps
// its word and the page comes by itself, with no new show and no new task.
TEST_F(QuickTaskPanelTest, TheOfflinePageBringsThePageWhenTheHubComesBack) {
  auto away = std::make_optional<ClosedPort>();
  const quint16 port = away->port();
  ASSERT_NE(port, 0);
  const ScopedEnv address("NORK_TEST_SHOT_HUB", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
  task.show();
  ASSERT_NE(panel(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->notice() == "Немає звʼязку з Хабом."; }, 90000))
      << panel()->notice().toStdString();
  away.reset();
  HubStub back(port);
  ASSERT_TRUE(back.isListening());
  back.on("/nork-chat.html",
          HubReply::raw(200, hubPage("post({id: 2, do: 'size', w: 400, h: 440});"), "text/html"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !back.requestsTo("/seen").isEmpty(); }, 60000))
      << panel()->notice().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel()->notice().isEmpty(); }, 60000))
      << panel()->notice().toStdString();
  EXPECT_TRUE(panel()->window()->isVisible());
  EXPECT_EQ(task.pendingWav(), std::nullopt);
}

// Each way out of the panel hides it: an Escape the page leaves alone, the
// panel's own close button, and another window taking the activation (a
// click elsewhere).
TEST_F(QuickTaskPanelTest, ThePanelClosesOnEscapeItsButtonAndAClickElsewhere) {
  hub.on("/nork-chat.html", HubReply::raw(200, hubPage("seen('shown');"), "text/html"));
  QWidget elsewhere;
  elsewhere.resize(200, 100);
  const struct {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"close button", [&] { QTest::mouseClick(panel()->closeButton(), Qt::LeftButton); }},
      {"Escape",
       [&] {
         QWidget* focus = QApplication::focusWidget();
         ASSERT_NE(focus, nullptr);
         QTest::keyClick(focus, Qt::Key_Escape);
       }},
      {"click elsewhere", [&] { elsewhere.activateWindow(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Another window of the program holds the activation when the panel opens.
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          elsewhere.activateWindow();
          return elsewhere.isActiveWindow();
        },
        10000));
    hub.clearRequests();
    task.show();
    ASSERT_NE(panel(), nullptr);
    ASSERT_TRUE(seenAtLeast(1)) << panel()->notice().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->notice().isEmpty(); }, 60000));
    // The window system activates a window it has shown; asked until it has.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          panel()->window()->activateWindow();
          return panel()->window()->isActiveWindow();
        },
        10000));
    panel()->web()->setFocus();
    c.act();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel()->window()->isVisible(); }, 20000));
  }
}

// Without the web engine the panel cannot show the page, and says so.
TEST(QuickTaskPanelWithoutEngine, ShowingItSaysTheWebEngineIsMissing) {
  TempHome home;
  ScriptedDialogs dialogs;
  const ScopedEnv module("NORK_TEST_WEB_MODULE", QFile::encodeName(home.file("нема/nork-web.so")));
  IdleDictation dictation;
  QuickTask task(dictation, nullptr);
  QuickTaskPanel panel(task);
  EXPECT_EQ(panel.web(), nullptr);
  panel.show();
  EXPECT_EQ(
      dialogs.toasts,
      (QList<QPair<QString, double>>{{"Вікно задачі не відкрити: на цьому компʼютері немає веб-рушія", 4}}));
  EXPECT_FALSE(panel.window()->isVisible());
}

}  // namespace
}  // namespace nork::test
