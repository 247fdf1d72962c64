// The hub login against the loopback hub stand-in: what is sent, what each
// kind of answer leads to, and the login file it leaves in a temporary home.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#include <sys/stat.h>

#include "core/globals.h"
#include "net/auth_store.h"
#include "net/hub_auth.h"
#include "net/hub_login.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"
#include "result_checks.h"
#include "support/hub_stub.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

// Ends the prompt's text every time. When a reason is shown, it stands before this, with an empty
// line between them.
const QString hint = QStringLiteral("Логін і пароль — ті самі, що в Хабі kalyn.");
// Expected when the connection drops and also when the body is not a JSON object, whatever its
// status: a 200 with HTML and a 502 with plain text both lead here.
const QString noAnswer = QStringLiteral("Хаб не відповів — перевірте інтернет");

// Gives 0 when the file is not there, which can never equal the 0600 the tests expect. The mask
// keeps the permission bits and drops the file type.
mode_t modeOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A missing file, broken JSON and a top level that is not an object all give an empty object.
QJsonObject storedAuth() {
  QFile file(authFile());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// One login attempt: the prompt answered once, then "Пізніше" if it comes back.
struct Attempt {
  // Has to exist before login() is called, because the prompt is answered from it. It also has to
  // outlive the wait, since the hub's answer leads to a toast or a second prompt later.
  ScriptedDialogs dialogs;
  explicit Attempt(const QString& login = "olya", const QString& password = "pw") {
    dialogs.logins = {Credentials{login, password}};
    Portable::shared().login();
  }
  // Ends with the welcome toast or with the prompt asked again.
  bool settled() {
    // The first prompt is already counted, so only the second one means that the login failed. The
    // wait gives up after 10 seconds and returns false.
    return QTest::qWaitFor([&] { return !dialogs.toasts.isEmpty() || dialogs.loginsAsked.size() >= 2; },
                           10000);
  }
};

TEST(HubLogin, EachAnswerOfTheHubEndsInTheTokenKeptOrThePromptAgainWithItsReason) {
  HubStub hub;
  ASSERT_TRUE(hub.isListening());
  struct Case {
    const char* name;
    HubReply reply;
    QString again;  // the prompt's message next time; empty when logged in
    QJsonObject stored;
    QString toast;
  };
  // A login counts only with status 200 and a token that is a non-empty string fit for a header
  // line: "tk" under status 500 is refused. The hub's own "error" text is shown where there is
  // one, even under status 200. A company or name of the wrong type does not spoil the login:
  // company 7 falls back to the workspace "kalyn" and name 1 to an empty name.
  const QList<Case> cases = {
      {"token, company and name",
       HubReply::json(
           QJsonObject{{"token", "tk-1"}, {"company", "zur"}, {"user", QJsonObject{{"name", "Оля"}}}}),
       {},
       {{"token", "tk-1"}, {"company", "zur"}, {"name", "Оля"}, {"login", "olya"}},
       "Вітаю, Оля!"},
      {"token alone",
       HubReply::json(QJsonObject{{"token", "tk-2"}}),
       {},
       {{"token", "tk-2"}, {"company", "kalyn"}, {"name", ""}, {"login", "olya"}},
       "Вітаю, !"},
      {"odd company and name",
       HubReply::json(QJsonObject{{"token", "tk-3"}, {"company", 7}, {"user", QJsonObject{{"name", 1}}}}),
       {},
       {{"token", "tk-3"}, {"company", "kalyn"}, {"name", ""}, {"login", "olya"}},
       "Вітаю, !"},
      {"refused with a reason", HubReply::error("Невірний пароль", 401), "Невірний пароль", {}, {}},
      {"refused without a reason", HubReply::json(QJsonObject{}, 403), "Не вдалося увійти", {}, {}},
      {"status 200 without a token",
       HubReply::json(QJsonObject{{"error", "Обліковий запис вимкнено"}}),
       "Обліковий запис вимкнено",
       {},
       {}},
      {"token not a string", HubReply::json(QJsonObject{{"token", 42}}), "Не вдалося увійти", {}, {}},
      {"empty token", HubReply::json(QJsonObject{{"token", ""}}), "Не вдалося увійти", {}, {}},
      {"token with a line break",
       HubReply::json(QJsonObject{{"token", "a\r\nX-Evil: 1"}}),
       "Не вдалося увійти",
       {},
       {}},
      {"token with a DEL byte",
       HubReply::json(QJsonObject{{"token", QString("a") + QChar(0x7f) + "b"}}),
       "Не вдалося увійти",
       {},
       {}},
      {"token under another status",
       HubReply::json(QJsonObject{{"token", "tk"}}, 500),
       "Не вдалося увійти",
       {},
       {}},
      {"not JSON", HubReply::raw(200, "<html>oops</html>", "text/html"), noAnswer, {}, {}},
      {"JSON but a list", HubReply::json(QJsonArray{"tk"}), noAnswer, {}, {}},
      {"error page not JSON", HubReply::raw(502, "Bad Gateway", "text/plain"), noAnswer, {}, {}},
      {"no answer at all", HubReply::drop(), noAnswer, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    home.installGlobals("kalyn", hub.apiBase());
    // One hub serves all the cases, so the reply and the requests of the case before are cleared
    // first.
    hub.clearScript();
    hub.clearRequests();
    hub.on("/api/nork_login", c.reply);

    Attempt attempt;
    ASSERT_TRUE(attempt.settled());
    const ScriptedDialogs& d = attempt.dialogs;
    EXPECT_EQ(d.loginsAsked.first(), loginAlert({}));
    if (c.again.isEmpty()) {
      EXPECT_EQ(d.toasts, (QList<QPair<QString, double>>{{c.toast, 3}}));
      EXPECT_EQ(d.loginsAsked.size(), 1);
      EXPECT_EQ(storedAuth(), c.stored);
      EXPECT_EQ(modeOf(authFile()), mode_t(0600));
      // Reads the login back the way later requests get their header, so the saved file has to be
      // one that hubAuth accepts.
      EXPECT_EQ(hubAuth()->value, c.stored.value("token").toString());
    } else {
      // Stops the case here if there was no second prompt, because the next line reads entry 1.
      ASSERT_EQ(d.loginsAsked.size(), 2) << "asked again";
      EXPECT_EQ(d.loginsAsked.at(1).info, c.again + "\n\n" + hint);
      EXPECT_TRUE(d.toasts.isEmpty());
      EXPECT_FALSE(QFileInfo::exists(authFile()));
    }
  }
}

TEST(HubLogin, SendsTheTrimmedLowerCasedLoginThePasswordAsTypedAndNoAuthHeader) {
  HubStub hub;
  TempHome home;
  home.installGlobals("kalyn", hub.apiBase());
  // A workspace secret is there, yet the login carries no header of it.
  home.write(QDir(home.path()).relativeFilePath(globals().hubSecret), "s3cret\n");
  hub.on("/api/nork_login", HubReply::json(QJsonObject{{"token", "tk"}}));

  // The blanks, tabs and capitals are there on purpose: the login must arrive as "olya.k@zur",
  // while the password keeps its two leading blanks and its tab.
  Attempt attempt(" \tOlya.K@Zur \t", "  pa ss\t");
  ASSERT_TRUE(attempt.settled());
  const QList<HubRequest> sent = hub.requestsTo("/api/nork_login");
  ASSERT_EQ(sent.size(), 1);
  const HubRequest& r = sent.first();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.json().value("login").toString(), "olya.k@zur");
  EXPECT_EQ(r.json().value("password").toString(), "  pa ss\t");
  EXPECT_FALSE(r.json().value("device").toString().isEmpty());
  // Login, password and device, and nothing more.
  EXPECT_EQ(r.json().size(), 3);
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("Cookie"), "ne=yxjuy");
  EXPECT_FALSE(r.hasHeader("X-NORK-Secret"));
  EXPECT_FALSE(r.hasHeader("X-NORK-Token"));
  // The login is stored in the form it was sent, not as typed.
  EXPECT_EQ(storedAuth().value("login").toString(), "olya.k@zur");
  // The password is sent, never kept.
  QFile file(authFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("pa ss"));
}

TEST(HubLogin, LaterSendsNothingAndWritesNothing) {
  HubStub hub;
  TempHome home;
  home.installGlobals("kalyn", hub.apiBase());
  ScriptedDialogs dialogs;  // no answer scripted: "Пізніше"
  Portable::shared().login();
  // Nothing is expected to happen, so there is no event to wait for. The pause gives an unwanted
  // request or toast time to show up.
  QTest::qWait(300);
  EXPECT_EQ(dialogs.loginsAsked.size(), 1);
  EXPECT_TRUE(hub.requests().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(authFile()));
  EXPECT_TRUE(dialogs.toasts.isEmpty());
}

TEST(HubLogin, ALoginThatCannotBeKeptIsNotWelcomedAndAsksAgain) {
  HubStub hub;
  TempHome home;
  home.installGlobals("kalyn", hub.apiBase());
  hub.on("/api/nork_login",
         HubReply::json(QJsonObject{{"token", "tk"}, {"user", QJsonObject{{"name", "Оля"}}}}));
  // A folder where the file should go: the write fails.
  ASSERT_TRUE(QDir().mkpath(authFile()));

  // The hub accepts this login and sends a name, so only the failed write stands between the
  // answer and the welcome. The greeting must therefore wait until the file is saved.
  Attempt attempt;
  ASSERT_TRUE(attempt.settled());
  EXPECT_TRUE(attempt.dialogs.toasts.isEmpty());
  ASSERT_EQ(attempt.dialogs.loginsAsked.size(), 2);
  EXPECT_EQ(attempt.dialogs.loginsAsked.at(1).info,
            QStringLiteral("Не вдалося зберегти вхід у файл auth.json\n\n") + hint);
  // Nothing half-written is left beside it.
  EXPECT_EQ(QDir(QFileInfo(authFile()).path()).entryList({".auth.json*"}, QDir::Files | QDir::Hidden).size(),
            0);
}

TEST(HubLogin, ThePasswordNeverGoesInTheClearToAnotherMachine) {
  TempHome home;
  home.installGlobals("kalyn", "http://hub.nork.example/api/");
  Attempt attempt;
  ASSERT_TRUE(attempt.settled());
  ASSERT_EQ(attempt.dialogs.loginsAsked.size(), 2);
  // The reason is insecureHubText() and not the "no answer" text, which tells a login refused for
  // its address from one that was sent and got no reply.
  EXPECT_EQ(attempt.dialogs.loginsAsked.at(1).info, insecureHubText() + "\n\n" + hint);
}

TEST(HubLogin, TheLoginFileIsTheOwnersAloneFromItsFirstByte) {
  TempHome home;
  home.installGlobals("kalyn");
  // With the usual umask, a file created with too wide a mode would still lose some of its bits
  // and could pass. A umask of 0 leaves the mode just as the code asked for it. It holds for the
  // whole process, so it is put back right after the save, before any check can leave the test.
  const mode_t umaskBefore = ::umask(0);
  // An older file readable by all is replaced, not reused.
  home.write("whisper/kalyn/auth.json", R"({"token":"old"})");
  QFile::setPermissions(authFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // Makes sure the old file really is open to all, or the 0600 found after the save would prove
  // nothing.
  ASSERT_EQ(modeOf(authFile()), mode_t(0644));
  const Done saved = saveAuth({{"token", "new"}});
  ::umask(umaskBefore);
  ASSERT_OK(saved);
  EXPECT_EQ(modeOf(authFile()), mode_t(0600));
  EXPECT_EQ(storedAuth().value("token").toString(), "new");
  // And a file made where there was none.
  const QString fresh = home.file("elsewhere/auth.json");
  ASSERT_OK(writePrivateFile(fresh, "{}"));
  EXPECT_EQ(modeOf(fresh), mode_t(0600));
}

TEST(HubLogin, ThePromptsTexts) {
  EXPECT_EQ(loginAlert({}), (Alert{"Вхід в Nork", hint, {"Увійти", "Пізніше"}}));
  EXPECT_EQ(loginAlert("Невірний пароль").info, "Невірний пароль\n\n" + hint);
  // Blanks and tabs are cut at both ends only, and the letters are lowered. A blank inside stays,
  // and so do line breaks, even at the ends.
  const QList<QPair<QString, QString>> names = {
      {"  Olya \t", "olya"}, {"OLYA", "olya"}, {"ol ya", "ol ya"}, {"\nolya\n", "\nolya\n"}, {"", ""}};
  for (const auto& [typed, sent] : names) EXPECT_EQ(loginName(typed), sent) << typed.toStdString();
}

}  // namespace
}  // namespace nork::test
