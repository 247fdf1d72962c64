/*
 * Follows a screenshot from its stored choices to the place it ends up: a link from the hub, a
 * file in a folder, or the clipboard when neither works out. The upload tests point the code at a
 * HubStub through environment variables, run the upload to its end, then read the request from the
 * stub and the result from the clipboard and the caught toasts. The clipboard is shared by the
 * whole process, so a test that looks for the picture there after an earlier step clears it first.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMimeData>
#include <QtTest/QTest>

#include "bounded_wait.h"
#include "core/dialogs.h"
#include "core/settings.h"
#include "hub_stub.h"
#include "net/hub_auth.h"
#include "png_bytes.h"
#include "record_printers.h"
#include "scoped_env.h"
#include "screenshot/shot_cfg.h"
#include "screenshot/shot_destinations.h"
#include "temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

// Takes the place of the toast handler for as long as it lives and puts the earlier one back at
// the end. The handler holds this object's address, so it must outlive anything that may still
// show a toast, and nested ones must end in reverse order.
struct Toasts {
  Toasts() {
    previous =
        installToast([this](const QString& text, double seconds) { shown << qMakePair(text, seconds); });
  }
  ~Toasts() { installToast(previous); }
  QList<QPair<QString, double>> shown;
  Toast previous;
};

// The pixels are the same on every call, so a test can compare stored bytes with pngBytesOf of a
// new picture().
QImage picture() {
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(QColor(10, 120, 200));
  return image;
}

// Gives empty bytes both for an empty clipboard and for one that holds only text, which is how a
// copied link is told from a copied picture.
QByteArray clipboardPng() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? data->data("image/png") : QByteArray();
}

// Waits until the upload task is done, so the clipboard and toasts checked afterwards are final;
// the image stays alive in this frame meanwhile.
void runUpload() {
  const QImage image = picture();
  test::waitDone(upload(image, pngBytesOf(image)));
}

}  // namespace

TEST(ShotCfg, DefaultsAndStoredValuesOfTheirOwnTypeOnly) {
  TempHome home;
  EXPECT_EQ(ShotCfg::dest(), "clip");
  EXPECT_EQ(ShotCfg::days(), 7);
  EXPECT_FALSE(ShotCfg::priv());
  EXPECT_EQ(ShotCfg::folder(), home.path() + "/Pictures/Скріни Nork");

  // Goes past the typed setting to store a value of the wrong type; a text is not converted, even
  // when it is made of digits.
  storeSetting("shotDays", QStringLiteral("30"));
  EXPECT_EQ(ShotCfg::days(), 7) << "a text is no number of days";
  // A fraction is not rounded to 2 or 3 either: the default of 7 comes back.
  storeSetting("shotDays", 2.5);
  EXPECT_EQ(ShotCfg::days(), 7);
  // Zero is a choice of its own and must not be taken for "not set", which would give 7.
  settings::shotDays.set(0);
  EXPECT_EQ(ShotCfg::days(), 0);
  settings::shotDest.set("folder");
  EXPECT_EQ(ShotCfg::dest(), "folder");
}

TEST(ShotLinks, SharedPicturesGoToThePublicPageOthersStayOnTheHub) {
  // The closing slash of "/shot/" decides: "/shot/Ab12" drops its "/shot" on the public page,
  // while "/shots/x" keeps its whole path on the hub. A path starting with "//" or "@" could make
  // the finished address name another host, since text before an "@" reads as user info, so these
  // give no link, and neither does an empty path.
  const struct {
    QString path;
    std::optional<QString> link;
  } cases[] = {
      {"/shot/Ab12", shotPublic() + "/Ab12"},
      {"/shot/", shotPublic() + "/"},
      {"/files/скрін 1.png", shotHub() + "/files/скрін 1.png"},
      {"/shots/x", shotHub() + "/shots/x"},
      {"//evil.example/x", std::nullopt},
      {"@evil.example/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shareLink(c.path), c.link) << c.path.toStdString();
}

// Walks down the order of choice with both files on disk: an empty token and an unreadable
// auth.json each fall back to the secret, and a real token wins although the secret is still
// there.
TEST(ShotAuth, TokenFirstThenTheTrimmedSecret) {
  TempHome home;
  EXPECT_EQ(shotAuth(), std::nullopt);
  home.write("whisper/kalyn/nork.secret", "  s3cret\n");
  home.write("whisper/kalyn/auth.json", R"({"token":"","name":"Олена"})");
  auto auth = shotAuth();
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->header, "X-NORK-Secret");
  EXPECT_EQ(auth->value, "s3cret");
  home.write("whisper/kalyn/auth.json", "not json");
  EXPECT_EQ(shotAuth()->header, "X-NORK-Secret");
  home.write("whisper/kalyn/auth.json", R"({"token":"tok-1"})");
  auth = shotAuth();
  EXPECT_EQ(auth->header, "X-NORK-Token");
  EXPECT_EQ(auth->value, "tok-1");
}

TEST(ShotAuth, AValueThatWouldBreakTheHeaderIsNeverSent) {
  struct Case {
    const char* name;
    QByteArray auth, secret;
    std::optional<QString> header;
  };
  // A control character rules a value out. A refused token falls back to the secret "s"; a refused
  // secret has nothing behind it, so there is no login at all. Letters beyond ASCII are no reason
  // for refusal.
  const QList<Case> cases{
      {"token with a DEL byte", QByteArray(R"({"token":"a)") + '\x7f' + R"(b"})", "s", "X-NORK-Secret"},
      {"token with a line break", R"({"token":"a\r\nX-Evil: 1"})", "s", "X-NORK-Secret"},
      {"token with a tab", R"({"token":"a\tb"})", "s", "X-NORK-Secret"},
      {"secret with a DEL byte", "", QByteArray("s") + '\x7f' + "t\n", std::nullopt},
      {"secret with an escape", "", "s\x1bt", std::nullopt},
      {"token with letters beyond ASCII", R"({"token":"ключ-№1"})", "s", "X-NORK-Token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    home.write("whisper/kalyn/auth.json", c.auth);
    // In the secret cases auth.json is empty, so only the secret can count. Trimming takes the
    // line break off the end of the first one but leaves the DEL byte inside it.
    home.write("whisper/kalyn/nork.secret", c.secret);
    const std::optional<ShotAuth> auth = shotAuth();
    ASSERT_EQ(auth.has_value(), c.header.has_value());
    if (auth) {
      EXPECT_EQ(auth->header, *c.header);
    }
  }
}

// The order of the members matters: hubBase reads hub.base() while it is built, so hub must stand
// above it, and destruction in reverse order ends both overrides before the stub goes. SetUp
// leaves each test logged in with a token and no secret.
class ShotUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hub.isListening());
    home.write("whisper/kalyn/auth.json", R"({"token":"tok-7f3a"})");
    QGuiApplication::clipboard()->clear();
  }
  TempHome home;
  HubStub hub;
  ScopedEnv hubBase{"NORK_TEST_SHOT_HUB", hub.base().toUtf8()};
  ScopedEnv publicBase{"NORK_TEST_SHOT_PUBLIC", "https://share.example"};
  Toasts toasts;
};

TEST_F(ShotUpload, SendsThePictureWithItsLifetimeAndCopiesTheLink) {
  hub.on("/api/nork_shot", HubReply::json(QJsonObject{{"path", "/shot/k7"}}));
  runUpload();
  ASSERT_EQ(hub.requests().size(), 1);
  const HubRequest sent = hub.requests().first();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/api/nork_shot");
  // Nothing was stored in this home, so the query carries the defaults of 7 days and not private.
  EXPECT_EQ(sent.rawQuery, "days=7&private=0");
  EXPECT_EQ(sent.header("Cookie"), "ne=yxjuy");
  EXPECT_EQ(sent.header("Content-Type"), "image/png");
  EXPECT_EQ(sent.header("X-NORK-Token"), QStringLiteral("tok-7f3a"));
  EXPECT_FALSE(sent.hasHeader("X-NORK-Secret"));
  EXPECT_EQ(sent.body, pngBytesOf(picture()));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://share.example/k7");
  EXPECT_TRUE(clipboardPng().isEmpty()) << "the link replaces the picture";
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0], qMakePair(QStringLiteral("Посилання скопійовано · зберігається 7 дн."), 3.0));
}

// With 0 days the toast names no lifetime, and a path outside "/shot/" is joined to the hub's own
// address instead of the public one.
TEST_F(ShotUpload, ForeverAndPrivateLinks) {
  settings::shotDays.set(0);
  settings::shotPrivate.set(true);
  hub.on("/api/nork_shot", HubReply::json(QJsonObject{{"path", "/p/1.png"}}));
  runUpload();
  ASSERT_EQ(hub.requests().size(), 1);
  EXPECT_EQ(hub.requests().first().rawQuery, "days=0&private=1");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), hub.base() + "/p/1.png");
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0].first, "Посилання скопійовано");
}

// A 200 status is not enough: the reply must be JSON with a path that gives a link. The hub's own
// error is shown only when it is a text; all the other cases share one general reason.
TEST_F(ShotUpload, EveryRefusalLeavesThePictureInTheClipboard) {
  const struct {
    const char* name;
    HubReply reply;
    QString reason;
  } cases[] = {
      {"refused with a message", HubReply::error("Немає доступу", 403), "Немає доступу"},
      {"not JSON", HubReply::raw(200, "<html>ok</html>", "text/html"), "Хаб не прийняв скрін"},
      {"no path", HubReply::json(QJsonObject{{"id", 5}}), "Хаб не прийняв скрін"},
      {"path of another host", HubReply::json(QJsonObject{{"path", "//evil.example/x"}}),
       "Хаб не прийняв скрін"},
      {"error that is no text", HubReply::json(QJsonObject{{"error", 7}}, 500), "Хаб не прийняв скрін"},
  };
  for (const auto& c : cases) {
    hub.on("/api/nork_shot", c.reply);
    // The cases share one fixture, so the toast and the picture of the previous case must go, or
    // that picture would satisfy the last check by itself.
    toasts.shown.clear();
    QGuiApplication::clipboard()->clear();
    runUpload();
    ASSERT_EQ(toasts.shown.size(), 1) << c.name;
    EXPECT_EQ(toasts.shown[0].first, "Посилання не вийшло (" + c.reason + ") — скрін у буфері") << c.name;
    EXPECT_EQ(toasts.shown[0].second, 6.0);
    EXPECT_EQ(clipboardPng(), pngBytesOf(picture())) << c.name;
  }
}

TEST_F(ShotUpload, ALostConnectionNamesTheFailure) {
  hub.on("/api/nork_shot", HubReply::drop());
  runUpload();
  ASSERT_EQ(toasts.shown.size(), 1);
  // The wording of a network failure is left open; the next check only asks that the brackets are
  // not empty.
  EXPECT_TRUE(toasts.shown[0].first.startsWith("Посилання не вийшло ("));
  EXPECT_FALSE(toasts.shown[0].first.startsWith("Посилання не вийшло ()"));
  EXPECT_EQ(clipboardPng(), pngBytesOf(picture()));
}

TEST_F(ShotUpload, TheSecretGoesWithoutItsLineBreak) {
  home.write("whisper/kalyn/auth.json", R"({"token":""})");
  home.write("whisper/kalyn/nork.secret", "hub-secret\n");
  hub.on("/api/nork_shot", HubReply::json(QJsonObject{{"path", "/shot/a"}}));
  runUpload();
  ASSERT_EQ(hub.requests().size(), 1);
  EXPECT_EQ(hub.requests().first().header("X-NORK-Secret"), "hub-secret");
  EXPECT_FALSE(hub.requests().first().hasHeader("X-NORK-Token"));
}

TEST_F(ShotUpload, NoLoginOrAPlainAddressSendsNothing) {
  {
    // Covers the fixture's address for this block only; the refusal comes as a toast with its own
    // reason.
    ScopedEnv plain("NORK_TEST_SHOT_HUB", "http://hub.example");
    runUpload();
    ASSERT_EQ(toasts.shown.size(), 1);
    EXPECT_EQ(toasts.shown[0].first, "Посилання не вийшло (" + insecureHubText() + ") — скрін у буфері");
  }
  // The fixture wrote no secret, so without this file there is no login of either kind.
  QFile::remove(home.file("whisper/kalyn/auth.json"));
  toasts.shown.clear();
  runUpload();
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0],
            qMakePair(QStringLiteral("Увійдіть у Хаб, щоб ділитися посиланням — поки скрін у буфері"), 5.0));
  EXPECT_EQ(clipboardPng(), pngBytesOf(picture()));
  // The stub's address is in force again for the second run, so a request sent without a login
  // would show up here.
  EXPECT_TRUE(hub.requests().isEmpty());
}

TEST(ShotFolder, SavesUnderTheDateAndFallsBackToTheClipboard) {
  TempHome home;
  Toasts toasts;
  const QImage image = picture();
  saveToFolder(image, pngBytesOf(image));
  const QDir folder(home.file("Pictures/Скріни Nork"));
  const QStringList saved = folder.entryList({"Скрін *.png"}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  // The name holds the moment of saving, which the test can't know, so only its length is
  // compared; date and time have a fixed width.
  EXPECT_EQ(saved[0].size(), QStringLiteral("Скрін 2026-12-13 12.35.28.png").size());
  QFile file(folder.filePath(saved[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), pngBytesOf(image));
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0], qMakePair("Скрін збережено: Скріни Nork/" + saved[0], 3.0));

  // A folder path that is a plain file.
  settings::shotFolder.set(home.write("Скріни — файл", "x"));
  // Makes sure the picture found below was put there by the second save.
  QGuiApplication::clipboard()->clear();
  toasts.shown.clear();
  saveToFolder(image, pngBytesOf(image));
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0], qMakePair(QStringLiteral("Папка недоступна — скрін у буфері"), 4.0));
  EXPECT_EQ(clipboardPng(), pngBytesOf(image));
}

TEST(ShotFolder, FileNameUsesLocalDateAndTime) {
  EXPECT_EQ(shotFileName(QDateTime(QDate(2026, 12, 13), QTime(12, 35, 28))), "Скрін 2026-12-13 12.35.28.png");
}
