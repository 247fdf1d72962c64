// The hub's authentication header, read from real files in a temporary home,
// and where it may be sent.
#include <gtest/gtest.h>

#include <QUrl>

#include "core/globals.h"
#include "net/auth_store.h"
#include "net/hub_auth.h"
#include "record_printers.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

TEST(HubAuth, HeaderPrefersAUsableTokenThenTheTrimmedSecret) {
  TempHome home;
  home.installGlobals("kalyn");
  const QString secretFile = globals().hubSecret;
  // An unset `auth` or `secret` means that the file is not there, which differs from an empty one.
  // An unset `header` means that no header at all is expected.
  struct Case {
    const char* name;
    std::optional<QByteArray> auth;    // auth.json content
    std::optional<QByteArray> secret;  // secret file content
    std::optional<QString> header, value;
  };
  const QList<Case> cases = {
      {"token wins", R"({"token":"t-1","company":"kalyn"})", "s\n", "X-NORK-Token", "t-1"},
      {"token kept as it is", R"({"token":" t 2 "})", std::nullopt, "X-NORK-Token", " t 2 "},
      {"empty token", R"({"token":""})", "   s3cret\n", "X-NORK-Secret", "s3cret"},
      {"token a number", R"({"token":5})", "s", "X-NORK-Secret", "s"},
      {"no token", R"({"name":"Оля"})", "s", "X-NORK-Secret", "s"},
      {"not JSON", "token=abc", "s", "X-NORK-Secret", "s"},
      {"top level a list", R"(["t"])", "s", "X-NORK-Secret", "s"},
      {"token that would split the header", R"({"token":"a\r\nX-Evil: 1"})", "s", "X-NORK-Secret", "s"},
      {"token with a DEL byte", QByteArray(R"({"token":"a)") + '\x7f' + R"(b"})", "s", "X-NORK-Secret", "s"},
      {"secret only", std::nullopt, "\t s\r\n\n", "X-NORK-Secret", "s"},
      {"blank secret", std::nullopt, " \n\t", std::nullopt, std::nullopt},
      {"secret over two lines", std::nullopt, "a\nb", std::nullopt, std::nullopt},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files go before each case, or a token left by the case before would win over the secret
    // under test.
    QFile::remove(authFile());
    QFile::remove(secretFile);
    if (c.auth) home.write("whisper/kalyn/auth.json", *c.auth);
    if (c.secret) home.write(QDir(home.path()).relativeFilePath(secretFile), *c.secret);
    const auto auth = hubAuth();
    // This has to stop the test on a mismatch, because the lines below read both optionals without
    // a further check.
    ASSERT_EQ(auth.has_value(), c.header.has_value());
    if (!auth) continue;
    EXPECT_EQ(auth->header, *c.header);
    EXPECT_EQ(auth->value, *c.value);
  }
}

TEST(HubAuth, TravelsOnlyOverHttpsOrToThisMachine) {
  const QList<QPair<const char*, bool>> cases = {
      {"https://hub.nork.example/api/nork_meta", true},
      {"HTTPS://hub.nork.example/api/", true},
      {"http://127.0.0.1:8790/api/", true},
      {"http://127.8.0.1/api/", true},
      {"http://localhost:8790/api/", true},
      {"http://[::1]:8790/api/", true},
      {"http://hub.nork.example/api/", false},
      {"http://192.168.1.5/api/", false},
      {"http://127.0.0.1.evil.example/api/", false},
      {"ftp://127.0.0.1/", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(mayCarryAuth(QUrl(url)), allowed) << url;
}

}  // namespace
}  // namespace nork::test
