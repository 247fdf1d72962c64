/*
 * Drives the updater against a local test hub, from reading the manifest to the restart of a
 * replaced program. The base fixture points the temporary folder and the manifest address at the
 * test's own home and hub through environment variables. The derived fixture adds an installed
 * program, a sleeping process in the role of the running one, and a quit callback that kills it,
 * which lets the install script go on. A download test serves a package, announces a version with
 * its digest, calls update, and judges by the toasts, the busy text, the count of quits and the
 * files left on disk.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <optional>

#include "bounded_wait.h"
#include "child_guard.h"
#include "hub_stub.h"
#include "install_fixture.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "updater/updater.h"

namespace nork::test {
namespace {

const QString manifestPath = "/download/Nork-Mac.json";
const QString packagePath = "/download/Nork-Mac.tar.gz";

// Whether a shell runs the script at `path` now.
bool shellRuns(const QString& path) {
  // Linux keeps the arguments of each process in /proc, separated by zero bytes. The path has to
  // equal a whole argument, so a longer argument that merely contains it does not count. Folders
  // there without a cmdline read as empty and match nothing.
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QByteArray line = bytesOf("/proc/" + pid + "/cmdline").value_or(QByteArray());
    if (line.split('\0').contains(QFile::encodeName(path)) && !processGone(pid.toLongLong())) return true;
  }
  return false;
}

// Gives lowercase hex, the form the updater compares with: the same digest in capitals is refused
// in a test below.
QString sha256Of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before TMPDIR names it, since a temporary folder is not created
    // under a missing parent.
    QDir().mkpath(home.file("tmp"));
    tmp.emplace("TMPDIR", QFile::encodeName(home.file("tmp")));
    // The updater member is already built here, so this works only because the address is read at
    // each check; a later test changes it between two checks.
    manifest.emplace("NORK_TEST_UPDATE_MANIFEST", (hub.base() + manifestPath).toUtf8());
  }

  // Sets the manifest and runs one check to its end. ASSERT_TRUE leaves only this helper, so after
  // a failed check the test body still goes on.
  void announce(const QJsonObject& object) {
    hub.on(manifestPath, HubReply::json(object));
    ASSERT_TRUE(test::waitDone(u.check()));
  }

  TempHome home;
  HubStub hub;
  ScriptedDialogs dialogs;
  // Members are destroyed in reverse order, so the updater goes before both variable guards, the
  // hub and the home it uses.
  std::optional<ScopedEnv> tmp;
  std::optional<ScopedEnv> manifest;
  // What the program's quit path would answer; none: nothing quits.
  std::function<bool()> quit;
  // The callback looks at quit when called, so a test may set it after the updater is built. While
  // it is empty the answer is false, where calling an empty std::function would throw.
  Updater u{[this] { return quit && quit(); }};
};

TEST_F(UpdaterTest, TheManifestIsFetchedAfreshWithoutLoginOrCookie) {
  EXPECT_FALSE(u.available());
  announce({{"version", "1.8"}, {"sha256", "ab12"}, {"notes", "ignored"}});
  EXPECT_EQ(u.latest(), "1.8");
  EXPECT_EQ(u.sha, "ab12");
  EXPECT_TRUE(u.available());
  // value(0) gives a default request when none came, so a missing request fails on the method
  // below instead of reading past the list.
  const HubRequest request = hub.requestsTo(manifestPath).value(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_FALSE(request.hasHeader("Cookie"));
  EXPECT_FALSE(request.hasHeader("X-NORK-Token"));
  EXPECT_FALSE(request.hasHeader("X-NORK-Secret"));
}

TEST_F(UpdaterTest, ManifestsThatAreReadReplaceBothValues) {
  // The running version compares as 1.7, so 1.8 and 1.9 are offers, while 1.6 is older and 1.7.0
  // is equal. A digest that is missing or not a text does not spoil the manifest; it reads as
  // empty.
  const struct {
    const char* what;
    QJsonObject manifest;
    QString latest;
    QString sha;
    bool available;
  } cases[] = {
      {"no digest", {{"version", "1.8"}}, "1.8", "", true},
      {"a digest of another type", {{"version", "1.9"}, {"sha256", 5}}, "1.9", "", true},
      {"an older version", {{"version", "1.6"}, {"sha256", "cd"}}, "1.6", "cd", false},
      {"the running version", {{"version", "1.7.0"}, {"sha256", "ef"}}, "1.7.0", "ef", false},
  };
  for (const auto& c : cases) {
    // Values that no case sends, so a field the check left alone would show: with no digest in the
    // manifest, sha has to go from "old" to empty, not keep a digest that belongs to another
    // version.
    u.latest.set("2.0");
    u.sha = "old";
    hub.on(manifestPath, HubReply::json(c.manifest));
    EXPECT_TRUE(test::waitDone(u.check())) << c.what;
    EXPECT_EQ(u.latest(), c.latest) << c.what;
    EXPECT_EQ(u.sha, c.sha) << c.what;
    EXPECT_EQ(u.available(), c.available) << c.what;
  }
}

TEST_F(UpdaterTest, AFailedCheckKeepsWhatWasKnown) {
  // The 404 carries a well-formed manifest, so only its status can refuse it. A version of the
  // wrong type fails the whole check, unlike a digest of the wrong type, and the good digest
  // beside it must not be taken over alone.
  const struct {
    const char* what;
    HubReply reply;
  } cases[] = {
      {"404", HubReply::json(QJsonObject{{"version", "1.9"}}, 404)},
      {"an HTML page", HubReply::raw(200, "<html><body>Помилка</body></html>", "text/html")},
      {"an array", HubReply::json(QJsonArray{QJsonObject{{"version", "1.9"}}})},
      {"a bare text", HubReply::raw(200, "\"1.9\"", "application/json")},
      {"no version", HubReply::json(QJsonObject{{"sha256", "ab"}})},
      {"a number for the version", HubReply::json(QJsonObject{{"version", 1.9}, {"sha256", "ab"}})},
      {"a body far too large", HubReply::hugeBody(8 << 20)},
      {"no answer", HubReply::drop()},
  };
  announce({{"version", "1.8"}, {"sha256", "ab12"}});
  for (const auto& c : cases) {
    hub.on(manifestPath, c.reply);
    EXPECT_FALSE(test::waitDone(u.check())) << c.what;
    EXPECT_EQ(u.latest(), "1.8") << c.what;
    EXPECT_EQ(u.sha, "ab12") << c.what;
  }
}

// The manifest comes only over https or from this computer, and a redirect
// never takes it to another host: no request leaves for any other address.
TEST_F(UpdaterTest, TheManifestComesOnlyFromASafeAddressAndItsOwnHost) {
  const struct {
    const char* address;
    bool safe;
  } addresses[] = {
      {"https://hub.example.ua/download/Nork-Mac.json", true},
      {"http://hub.example.ua/download/Nork-Mac.json", false},
      {"http://127.0.0.1:8080/download/Nork-Mac.json", true},
      {"http://localhost/download/Nork-Mac.json", true},
      {"http://[::1]:81/download/Nork-Mac.json", true},
      {"ftp://127.0.0.1/download/Nork-Mac.json", false},
      {"file:///tmp/Nork-Mac.json", false},
      {"", false},
  };
  for (const auto& a : addresses) EXPECT_EQ(isUpdateAddress(QUrl(a.address)), a.safe) << a.address;

  announce({{"version", "1.8"}, {"sha256", "ab12"}});
  {
    // The block ends this guard before the redirect part, which needs the hub's address again.
    ScopedEnv plain("NORK_TEST_UPDATE_MANIFEST", "http://hub.example.ua/download/Nork-Mac.json");
    EXPECT_FALSE(test::waitDone(u.check()));
  }
  // The same server under another name is another host.
  HubReply away = HubReply::raw(302, "", "text/plain");
  away.headers.append(
      {"Location", ("http://localhost:" + QString::number(hub.port()) + "/elsewhere.json").toUtf8()});
  hub.on(manifestPath, away);
  hub.on("/elsewhere.json", HubReply::json(QJsonObject{{"version", "9.9"}, {"sha256", "ff"}}));
  EXPECT_FALSE(test::waitDone(u.check()));
  // The failed check alone would not prove this: a redirect that was followed and rejected
  // afterwards would fail too. Only the empty request list shows that nothing was asked of the
  // other host.
  EXPECT_TRUE(hub.requestsTo("/elsewhere.json").isEmpty());
  EXPECT_EQ(u.latest(), "1.8");
}

TEST_F(UpdaterTest, OfTwoChecksInFlightTheLastToFinishWins) {
  // The two replies are handed out in order: the first check gets the held 1.8, the second gets
  // 1.9 at once.
  hub.onceOn(manifestPath,
             HubReply::gated("first", HubReply::json(QJsonObject{{"version", "1.8"}, {"sha256", "aa"}})));
  hub.onceOn(manifestPath, HubReply::json(QJsonObject{{"version", "1.9"}, {"sha256", "bb"}}));
  std::optional<bool> first;
  QCoro::connect(u.check(), &u, [&](bool ok) { first = ok; });
  // The second check may start only when the hub holds the first request; otherwise it could take
  // the held reply itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub.heldAt("first") == 1; }, 10000));
  EXPECT_TRUE(test::waitDone(u.check()));
  EXPECT_EQ(u.latest(), "1.9");
  hub.openGate("first");
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 10000));
  EXPECT_TRUE(*first);
  // The older check is not dropped: the second one set 1.9 and bb, then the first finished and
  // wrote 1.8 and aa over them. Version and digest have to come from the same reply, or a package
  // would be compared with the wrong digest.
  EXPECT_EQ(u.latest(), "1.8");
  EXPECT_EQ(u.sha, "aa");
}

// The installation, against the hub stand-in and a stand-in installed program.
class Installing : public UpdaterTest {
 protected:
  void SetUp() override {
    UpdaterTest::SetUp();
    dieWithTest(running);
    running.start("sleep", {"600"});
    ASSERT_TRUE(running.waitForStarted());
    // The script waits for this process and replaces this program, so the test process and its own
    // files stay out of it.
    u.pid = running.processId();
    u.program = installed.program;
    // The quit ends the process the script waits for, as the program's own would.
    quit = [this] {
      // Counted before the answer, so a refused quit can be told from one that was never asked
      // for.
      ++quits;
      if (quitGoes) {
        running.kill();
        // Without reaping, the killed child would stay in the process table and the script would
        // go on waiting for it.
        running.waitForFinished();
      }
      return quitGoes;
    };
  }

  // Needed where no quit came and the process still sleeps; on one that has already ended both
  // calls do nothing.
  void TearDown() override {
    running.kill();
    running.waitForFinished();
  }

  void offer(const QByteArray& package, const QString& sha) {
    hub.on(packagePath, HubReply::raw(200, package, "application/gzip"));
    announce({{"version", "1.8"}, {"sha256", sha}});
  }

  // Starts the update and waits until it ended inside the program.
  void updateAndWait(bool recording = false) {
    u.update(recording);
    // Either sign ends the wait. A failure clears the busy text, but a successful update keeps it
    // while the program quits, so waiting for an empty text alone would run into the time limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return u.busy().isEmpty() || quits > 0; }, 30000));
  }

  QStringList toastTexts() const {
    QStringList out;
    for (const auto& [text, seconds] : dialogs.toasts) out << text;
    return out;
  }

  QProcess running;
  // home belongs to the base class and is therefore ready when this initializer runs.
  InstalledProgram installed{home.file("opt")};
  int quits = 0;
  bool quitGoes = true;
};

TEST_F(Installing, AVerifiedBuildReplacesTheInstalledProgramWhichStartsAgain) {
  const QByteArray package = newBuild(installed);
  offer(package, sha256Of(package));
  u.update(false);
  // A loopback answer can be in before the call returns.
  EXPECT_TRUE(u.busy() == "Завантажую…" || u.busy() == "Ставлю 1.8…")
      << u.busy().toStdString() << ' ' << toastTexts().join('\n').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits > 0; }, 30000)) << toastTexts().join('\n').toStdString();
  EXPECT_EQ(u.busy(), "Ставлю 1.8…");
  // The shell creates the marker empty before printf fills it, so the wait is for content, not for
  // the file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bytesOf(installed.marker).value_or("").isEmpty(); }, 60000));
  EXPECT_EQ(bytesOf(installed.marker), "new");
  EXPECT_EQ(bytesOf(installed.module), "new module");
  EXPECT_TRUE(dialogs.toasts.isEmpty());
  // The script and the package lay in a folder only this user can enter.
  EXPECT_TRUE(u.scriptPath().startsWith(home.file("tmp/nork-update-")));
  // In QFile's permission bits the last two hex digits belong to the group and to others. Masking
  // with 0x0077 picks their read, write and execute bits, and zero leaves access to the owner
  // alone.
  EXPECT_EQ(QFileInfo(u.folder()).permissions() & 0x0077, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(u.folder() + "/Nork-1.8.tar.gz"); }, 30000));
}

TEST_F(Installing, AFailedDownloadOrCheckLeavesTheInstalledProgramAsItWas) {
  const QByteArray package = newBuild(installed);
  // One fill byte every 10 ms would take 1000 seconds for 100000 bytes, but the stream stops after
  // 300 ms, so the body ends unfinished.
  HubReply cut = HubReply::raw(200, package.left(package.size() / 2), "application/gzip");
  cut.fillBytes = 100000;
  cut.dripMs = 10;
  cut.streamForMs = 300;
  const QString damaged = "Оновлення не вийшло: Файл оновлення пошкоджений — спробуйте ще раз";
  const QString refused = "Оновлення не вийшло: Хаб не віддав оновлення";
  // A missing digest is treated like a wrong one: without something to compare with, nothing is
  // installed. The 304 is refused like the 404, although it is no error status, since it brings no
  // package.
  const struct {
    const char* what;
    HubReply reply;
    QString sha;
    QString toast;  // empty: any transport error after the prefix
  } cases[] = {
      {"another digest", HubReply::raw(200, package, "application/gzip"), sha256Of("other"), damaged},
      {"the digest in capitals", HubReply::raw(200, package, "application/gzip"), sha256Of(package).toUpper(),
       damaged},
      {"no digest", HubReply::raw(200, package, "application/gzip"), "", damaged},
      {"404", HubReply::raw(404, "<html>не знайдено</html>", "text/html"), sha256Of(package), refused},
      {"304", HubReply::raw(304, "", "application/gzip"), sha256Of(package), refused},
      {"a cut download", cut, sha256Of(package), ""},
  };
  for (const auto& c : cases) {
    dialogs.toasts.clear();
    hub.on(packagePath, c.reply);
    // An empty sha leaves the key out of the manifest instead of sending an empty text.
    announce(c.sha.isEmpty() ? QJsonObject{{"version", "1.8"}}
                             : QJsonObject{{"version", "1.8"}, {"sha256", c.sha}});
    updateAndWait();
    EXPECT_EQ(quits, 0) << c.what;
    EXPECT_EQ(u.busy(), "") << c.what;
    ASSERT_EQ(dialogs.toasts.size(), 1) << c.what;
    if (c.toast.isEmpty()) {
      EXPECT_TRUE(dialogs.toasts[0].first.startsWith("Оновлення не вийшло: ")) << c.what;
      // A cut body must be told as a transport failure: it neither reaches the digest check nor
      // counts as a refusal by the hub.
      EXPECT_NE(dialogs.toasts[0].first, refused) << c.what;
      EXPECT_NE(dialogs.toasts[0].first, damaged) << c.what;
    } else {
      EXPECT_EQ(dialogs.toasts[0].first, c.toast) << c.what;
    }
    EXPECT_EQ(dialogs.toasts[0].second, 5) << c.what;
    EXPECT_FALSE(QFile::exists(u.scriptPath())) << c.what;
    EXPECT_EQ(bytesOf(installed.program), standInProgram(installed.marker, "old")) << c.what;
    EXPECT_EQ(bytesOf(installed.module), "old module") << c.what;
    // A refused download moves nothing into place; a damaged one stays for a look.
    const bool kept = c.toast == damaged;
    // The package gets its final name before its digest is compared, so that name exists only in
    // the cases that end as damaged. It is removed right after, so that it cannot answer for the
    // next case.
    EXPECT_EQ(QFile::exists(u.folder() + "/Nork-1.8.tar.gz"), kept) << c.what;
    QFile::remove(u.folder() + "/Nork-1.8.tar.gz");
    EXPECT_FALSE(QFile::exists(u.folder() + "/download.part")) << c.what;
  }
  EXPECT_FALSE(running.state() == QProcess::NotRunning);
}

TEST_F(Installing, DuringARecordingNothingIsDownloaded) {
  const QByteArray package = newBuild(installed);
  offer(package, sha256Of(package));
  u.update(true);
  EXPECT_EQ(u.busy(), "");
  EXPECT_EQ(toastTexts(), QStringList{"Йде запис — оновіть після нього"});
  EXPECT_EQ(dialogs.toasts.value(0).second, 4);
  EXPECT_TRUE(u.available());
  // Runs the event loop once, so a request that was merely queued gets its chance before the list
  // is read.
  QTest::qWait(0);
  EXPECT_TRUE(hub.requestsTo(packagePath).isEmpty());
}

TEST_F(Installing, ASecondPressWhileDownloadingDoesNothing) {
  const QByteArray package = newBuild(installed);
  hub.on(packagePath, HubReply::gated("package", HubReply::raw(200, package, "application/gzip")));
  announce({{"version", "1.8"}, {"sha256", sha256Of(package)}});
  u.update(false);
  // The hub now holds the download open, so the presses below surely fall into it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub.heldAt("package") == 1; }, 10000));
  u.update(false);
  // Silence here shows that a running update is noticed before the recording is: in the other
  // order this press would bring the recording toast.
  u.update(true);
  EXPECT_TRUE(dialogs.toasts.isEmpty());
  hub.openGate("package");
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits > 0; }, 30000));
  EXPECT_EQ(hub.requestsTo(packagePath).size(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bytesOf(installed.marker).value_or("").isEmpty(); }, 60000));
  EXPECT_EQ(bytesOf(installed.marker), "new");
}

// A package past the size the manifest gives, or declaring more than any
// package is, is cut off at once; nothing of it stays on disk.
TEST_F(Installing, ADownloadPastItsSizeIsCutAndLeavesNoFile) {
  const QByteArray package = newBuild(installed);
  const QString tooLarge = "Оновлення не вийшло: файл оновлення більший, ніж має бути";
  // The first case announces one byte less than the package has, so a single byte too many is
  // enough. In the second, size 0 counts as no size and the general cap of 512 MB applies; 1536 <<
  // 20 is 1610612736 bytes, three times that.
  const struct {
    const char* what;
    HubReply reply;
    qint64 size;
  } cases[] = {
      {"past the announced size", HubReply::raw(200, package, "application/gzip"), package.size() - 1},
      {"declaring 1.5 GB", HubReply::hugeBody(qint64(1536) << 20), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.toasts.clear();
    hub.on(packagePath, c.reply);
    announce({{"version", "1.8"}, {"sha256", sha256Of(package)}, {"size", c.size}});
    updateAndWait();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(toastTexts(), QStringList{tooLarge});
    EXPECT_TRUE(QDir(u.folder()).entryList(QDir::Files).isEmpty())
        << QDir(u.folder()).entryList().join(' ').toStdString();
  }
}

// A body that names no length is counted as it comes: one streamed on past
// the announced size, and one past the cap when no size was announced.
TEST_F(Installing, ADownloadWithoutALengthIsCountedAndCutAtItsSize) {
  const QByteArray package = newBuild(installed);
  const QString tooLarge = "Оновлення не вийшло: файл оновлення більший, ніж має бути";
  // The whole package comes first and the stream then runs on for up to ten minutes. The wait
  // below ends after four, so only the updater's own count can finish a case in time. With the
  // size announced exactly, the first byte after the package is already too many.
  const auto streamed = [&](bool chunked) {
    HubReply reply = HubReply::raw(200, package, "application/gzip");
    reply.endless = true;
    reply.chunked = chunked;
    reply.streamForMs = 600000;
    return reply;
  };
  const struct {
    const char* what;
    HubReply reply;
    qint64 size;
  } cases[] = {
      {"until the connection closes, past the announced size", streamed(false), package.size()},
      {"chunked, past the announced size", streamed(true), package.size()},
      {"chunked, past the cap of a package without a size", streamed(true), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.toasts.clear();
    hub.on(packagePath, c.reply);
    announce({{"version", "1.8"}, {"sha256", sha256Of(package)}, {"size", c.size}});
    // Called directly, because the 30 seconds of updateAndWait may be too short for the last case.
    u.update(false);
    // The last case moves the whole cap (512 MB) through loopback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return u.busy().isEmpty() || quits > 0; }, 240000));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(toastTexts(), QStringList{tooLarge});
    EXPECT_TRUE(QDir(u.folder()).entryList(QDir::Files).isEmpty())
        << QDir(u.folder()).entryList().join(' ').toStdString();
  }
}

// A download the quit calls off ends quietly and leaves no part behind.
TEST_F(Installing, ACancelledDownloadLeavesNoFile) {
  const QByteArray package = newBuild(installed);
  // At one byte every 20 ms the 1048576 fill bytes would take more than five hours, so the
  // download is surely still running when it is cancelled.
  HubReply slow = HubReply::raw(200, package.left(1000), "application/gzip");
  slow.fillBytes = 1 << 20;
  slow.dripMs = 20;
  hub.on(packagePath, slow);
  announce({{"version", "1.8"}, {"sha256", sha256Of(package)}});
  u.update(false);
  // Waits for bytes on disk, so that cancel has a part file to remove.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(u.folder() + "/download.part").size() > 0; }, 20000));
  u.cancel();
  // No events run between cancel and this line: the file has to be gone when cancel returns, while
  // the busy text may clear later.
  EXPECT_FALSE(QFile::exists(u.folder() + "/download.part"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return u.busy().isEmpty(); }, 20000));
  EXPECT_TRUE(dialogs.toasts.isEmpty());
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(QDir(u.folder()).entryList(QDir::Files).isEmpty());
}

// A hub that stops sending, before its answer or midway, is given up on once
// no byte came for the stall limit: the failure is told as any other and
// nothing of the download stays. One that drips bytes faster than the limit
// is waited for to its end.
TEST_F(Installing, AStalledDownloadFailsAndLeavesNoFile) {
  const QByteArray package = newBuild(installed);
  HubReply midway = HubReply::raw(200, package.left(1000), "application/gzip");
  midway.fillBytes = 1 << 20;
  midway.dripMs = 600000;  // the next byte would come in ten minutes
  // Its four seconds are twice the 2000 ms limit of its case, so a limit on the whole download,
  // rather than on the silence between two bytes, would break it off. What arrives is not the
  // package as announced, so it ends at the digest check.
  HubReply dripping = HubReply::raw(200, package.left(1000), "application/gzip");
  dripping.fillBytes = 40;
  dripping.dripMs = 100;  // four seconds in all, a byte well within the limit
  const QString stalled = "Оновлення не вийшло: хаб перестав надсилати оновлення";
  const QString damaged = "Оновлення не вийшло: Файл оновлення пошкоджений — спробуйте ще раз";
  const struct {
    const char* what;
    HubReply reply;
    std::chrono::milliseconds limit;
    QString toast;
  } cases[] = {
      {"silent midway", midway, std::chrono::milliseconds(500), stalled},
      {"silent before its answer", HubReply::gated("never", HubReply::raw(200, package, "application/gzip")),
       std::chrono::milliseconds(500), stalled},
      {"dripping within the limit", dripping, std::chrono::milliseconds(2000), damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.toasts.clear();
    hub.on(packagePath, c.reply);
    announce({{"version", "1.8"}, {"sha256", sha256Of(package)}});
    u.setStallLimit(c.limit);
    updateAndWait();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(u.busy(), "");
    EXPECT_EQ(toastTexts(), QStringList{c.toast});
    EXPECT_TRUE(u.available()) << "the offer stays";
    QFile::remove(u.folder() + "/Nork-1.8.tar.gz");  // a damaged one is kept for a look
    EXPECT_TRUE(QDir(u.folder()).entryList(QDir::Files).isEmpty())
        << QDir(u.folder()).entryList().join(' ').toStdString();
  }
}

TEST_F(Installing, WithoutANewerVersionNothingStarts) {
  const QByteArray package = newBuild(installed);
  offer(package, sha256Of(package));
  // This later manifest takes the offer of 1.8 back: 1.7 is not newer than the running version,
  // though the hub still serves the package.
  announce({{"version", "1.7"}, {"sha256", sha256Of(package)}});
  u.update(false);
  EXPECT_EQ(u.busy(), "");
  EXPECT_TRUE(dialogs.toasts.isEmpty());
}

TEST_F(Installing, AQuitRefusedAtTheRecordingQuestionCallsTheInstallationOff) {
  const QByteArray package = newBuild(installed);
  offer(package, sha256Of(package));
  // The callback now answers false and leaves the sleeping process alive, as when the user keeps a
  // recording going.
  quitGoes = false;
  updateAndWait();
  ASSERT_EQ(quits, 1) << toastTexts().join('\n').toStdString();
  // The count rises inside the callback, before the updater has its answer, so the end of the
  // update needs a wait of its own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return u.busy().isEmpty(); }, 10000));
  EXPECT_EQ(toastTexts(), QStringList{"Йде запис — оновіть після нього"});
  EXPECT_TRUE(u.available());
  // The script no longer waits to install at some later quit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shellRuns(u.scriptPath()); }, 10000));
  // Ends the process only after the script is gone. An installation still waiting would begin at
  // this moment, and the marker or the module below would show it.
  running.kill();
  running.waitForFinished();
  EXPECT_FALSE(QFile::exists(installed.marker));
  EXPECT_EQ(bytesOf(installed.module), "old module");
}

}  // namespace
}  // namespace nork::test
