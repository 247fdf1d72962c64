// The speech server client against a loopback stand-in: the exact request it
// sends, how it reads answers and errors, and starting a stand-in program with
// the exact command line only when nothing answers yet.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHttpServer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QtConcurrent>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/globals.h"
#include "flow/speech_server.h"
#include "flow/wav_writer.h"
#include "hub_stub.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::HubReply;
using test::HubStub;
using test::StandIn;

// Runs `work` on a pool thread and waits for it here, so a stand-in served by
// this thread's loop stays responsive.
template <typename F>
auto offThread(F work) {
  QFuture<decltype(work())> future = QtConcurrent::run(work);
  EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
  return future.result();
}

// A port nothing listens on right now.
quint16 freePort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  return probe.serverPort();
}

QByteArray expectedBody(const QByteArray& boundary, const QList<QPair<QByteArray, QByteArray>>& fields,
                        const QByteArray& wav) {
  QByteArray body;
  for (const auto& [name, value] : fields)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
            "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"d.wav\"\r\n" +
          "Content-Type: audio/wav\r\n\r\n" + wav + "\r\n--" + boundary + "--\r\n";
  return body;
}

class SpeechServer : public ::testing::Test {
 protected:
  void SetUp() override { home_.installGlobals(); }
  void TearDown() override {
    // The server is meant to outlive us; the stand-in must not.
    for (qint64 pid : started_) {
      ::kill(pid_t(pid), SIGKILL);
      ::waitpid(pid_t(pid), nullptr, 0);  // reaps a child of ours; others are no child
    }
  }
  // A stand-in server program under the home with a model beside it.
  StandIn installServer(bool withModel = true) {
    if (withModel) home_.write("whisper/models/ggml-large-v3-turbo.bin", "");
    QJsonObject wait = StandIn::step("");
    wait["readStdin"] = false;
    wait["sleepMs"] = 600000;
    return StandIn::install(home_.file("whisper/src/build/bin/whisper-server"), {wait});
  }

  test::TempHome home_;
  QList<qint64> started_;
};

TEST_F(SpeechServer, RequestBytesAreExact) {
  HubStub hub;
  hub.on("/inference", HubReply::json(QJsonObject{{"text", "  Привіт\n"}}));
  const WhisperSrv srv(hub.port());
  const QByteArray wav = wavData(QList<float>(1600, 0.5f));
  const QString prompt = "Jira, Кирило Петренко — «Норка»";

  EXPECT_EQ(offThread([&] { return srv.transcribe(wav, "uk", prompt); }).valueOr({}), "Привіт");
  EXPECT_EQ(offThread([&] { return srv.transcribe(wav, "en", ""); }).valueOr({}), "Привіт");

  const auto requests = hub.requestsTo("/inference");
  ASSERT_EQ(requests.size(), 2);
  QStringList boundaries;
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "POST");
    const auto m =
        QRegularExpression("^multipart/form-data; boundary=([0-9a-f-]{36})$").match(r.header("Content-Type"));
    ASSERT_TRUE(m.hasMatch()) << r.header("Content-Type").toStdString();
    boundaries << m.captured(1);
  }
  EXPECT_NE(boundaries[0], boundaries[1]);
  EXPECT_EQ(requests[0].body, expectedBody(boundaries[0].toLatin1(),
                                           {{"response_format", "json"},
                                            {"temperature", "0.0"},
                                            {"language", "uk"},
                                            {"prompt", prompt.toUtf8()}},
                                           wav));
  // No prompt field at all when the hint is empty.
  EXPECT_EQ(requests[1].body,
            expectedBody(boundaries[1].toLatin1(),
                         {{"response_format", "json"}, {"temperature", "0.0"}, {"language", "en"}}, wav));
}

TEST_F(SpeechServer, OnlyATextMemberCounts) {
  struct Case {
    const char* name;
    HubReply reply;
    std::optional<QString> text;
  };
  const QList<Case> cases{
      {"error status with a text", HubReply::json(QJsonObject{{"text", "Добрий день"}}, 500), "Добрий день"},
      {"only an error member", HubReply::json(QJsonObject{{"error", "model not loaded"}}), std::nullopt},
      {"text is not a string", HubReply::json(QJsonObject{{"text", 5}}), std::nullopt},
      {"an array", HubReply::json(QJsonArray{"text"}), std::nullopt},
      {"not JSON", HubReply::raw(200, "Привіт", "text/plain"), std::nullopt},
      {"empty text", HubReply::json(QJsonObject{{"text", " \n"}}), QString()},
      {"dropped connection", HubReply::drop(), std::nullopt},
  };
  HubStub hub;
  const WhisperSrv srv(hub.port());
  for (const Case& c : cases) {
    hub.on("/inference", c.reply);
    const Result<QString> text = offThread([&] { return srv.transcribe(wavData({}), "uk", ""); });
    EXPECT_EQ(text ? std::optional(*text) : std::nullopt, c.text) << c.name;
    if (!c.text) {
      EXPECT_FALSE(text.error().isEmpty()) << c.name << ": the reason is kept";
    }
  }
}

TEST_F(SpeechServer, NothingListeningIsNotAlive) {
  const WhisperSrv srv(freePort());
  EXPECT_FALSE(offThread([&] { return srv.alive(); }));
  EXPECT_FALSE(offThread([&] { return srv.transcribe(wavData({}), "uk", ""); }).ok());
}

TEST_F(SpeechServer, AnsweringServerIsReusedWithoutStartingOne) {
  HubStub hub;
  hub.on("/", HubReply::error("not found", 404));  // any status will do
  StandIn program = installServer();
  WhisperSrv srv(hub.port());
  EXPECT_TRUE(offThread([&] { return srv.ensure("uk"); }));
  EXPECT_EQ(srv.pid(), 0);
  EXPECT_TRUE(program.calls().isEmpty());
}

TEST_F(SpeechServer, StartsWithTheExactCommandLineOnceAndWaitsForIt) {
  StandIn program = installServer();
  const quint16 port = freePort();
  WhisperSrv srv(port);
  srv.setReadiness(1200, 50);
  // A warm-up and an early dictation at once start one server between them.
  QFuture<Done> first = QtConcurrent::run([&] { return srv.ensure("uk"); });
  QFuture<Done> second = QtConcurrent::run([&] { return srv.ensure("en"); });
  ASSERT_TRUE(program.waitForCalls(1, 30000));
  const test::StandInCall call = program.calls()[0];
  started_ << call.pid;

  QHttpServer ready;
  ready.route("/", [] { return QString("ok"); });
  ASSERT_EQ(ready.listen(QHostAddress::LocalHost, port), port);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished() && second.isFinished(); }, 60000));
  EXPECT_TRUE(first.result());
  EXPECT_TRUE(second.result());

  EXPECT_EQ(program.calls().size(), 1);
  EXPECT_EQ(srv.pid(), call.pid);
  const QString lang = call.argv.value(3);
  EXPECT_TRUE(lang == "uk" || lang == "en") << lang.toStdString();
  EXPECT_EQ(call.argv,
            (QStringList{"-m", home_.file("whisper/models/ggml-large-v3-turbo.bin"), "-l", lang, "-t", "8",
                         "--host", "127.0.0.1", "--port", QString::number(port), "-nt"}));
}

TEST_F(SpeechServer, GivesUpOnASilentServerButKeepsIt) {
  StandIn program = installServer();
  WhisperSrv srv(freePort());
  srv.setReadiness(3, 20);
  EXPECT_FALSE(offThread([&] { return srv.ensure("uk"); }));
  // The stand-in writes down its call once it runs, which may be after ensure gave up.
  ASSERT_TRUE(program.waitForCalls(1, 30000));
  started_ << program.calls()[0].pid;
  EXPECT_EQ(srv.pid(), program.calls()[0].pid);
  // Still loading, as far as we know: no second start.
  EXPECT_TRUE(offThread([&] { return srv.ensure("uk"); }));
  EXPECT_EQ(srv.pid(), program.calls()[0].pid);
  EXPECT_EQ(program.calls().size(), 1);

  // Once it is gone, the next call starts it again.
  ::kill(pid_t(srv.pid()), SIGKILL);
  // Gone or a zombie nobody reaped yet: either way it has no program any more.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QFileInfo(QString("/proc/%1/exe").arg(srv.pid())).symLinkTarget().isEmpty(); }, 10000));
  EXPECT_FALSE(offThread([&] { return srv.ensure("uk"); }));
  ASSERT_TRUE(program.waitForCalls(2, 30000));
  started_ << program.calls()[1].pid;
}

TEST_F(SpeechServer, NothingToStartWithoutProgramOrModel) {
  WhisperSrv srv(freePort());
  srv.setReadiness(1, 10);
  EXPECT_EQ(offThread([&] { return srv.ensure("uk"); }).error(), "немає програми розпізнавання мовлення");
  StandIn program = installServer(false);
  EXPECT_EQ(offThread([&] { return srv.ensure("uk"); }).error(), "немає моделі розпізнавання мовлення");
  EXPECT_TRUE(program.calls().isEmpty());

  // The model under the home's whisper folder comes first.
  home_.write(".local/share/Nork/models/ggml-large-v3-turbo.bin", "");
  EXPECT_EQ(whisperModelPath(), home_.file(".local/share/Nork/models/ggml-large-v3-turbo.bin"));
  home_.write("whisper/models/ggml-large-v3-turbo.bin", "");
  EXPECT_EQ(whisperModelPath(), home_.file("whisper/models/ggml-large-v3-turbo.bin"));
  EXPECT_EQ(whisperServerPath(), program.path());
}

// A server of another user on the port: it answers HTTP like ours would, but
// it would hear every dictation and choose what gets typed.
TEST_F(SpeechServer, AnotherUsersListenerIsNeitherUsedNorReplaced) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can start a listener as another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const quint16 port = freePort();
  StandIn program = installServer();

  // The child only makes system calls that are safe after a fork.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(1);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0)
      ::_exit(2);
    static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    for (;;) {
      const int c = ::accept(fd, nullptr, nullptr);
      if (c < 0) continue;
      char request[1024];
      [[maybe_unused]] const ssize_t got = ::read(c, request, sizeof request);
      [[maybe_unused]] const ssize_t sent = ::write(c, answer, sizeof answer - 1);
      ::close(c);
    }
  }
  started_ << child;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QFile table("/proc/net/tcp");
        return table.open(QIODevice::ReadOnly) && tcpListenerUid(table.readAll(), port) == uint(uid);
      },
      30000))
      << "the listener of nobody never came up";

  WhisperSrv srv(port);
  srv.setReadiness(1, 10);
  EXPECT_TRUE(offThread([&] { return srv.alive(); })) << "it does answer";
  EXPECT_EQ(offThread([&] { return srv.ensure("uk"); }).error(),
            "порт розпізнавання мовлення слухає програма іншого користувача");
  EXPECT_EQ(offThread([&] { return srv.transcribe(wavData({}), "uk", ""); }).error(),
            "порт розпізнавання мовлення слухає програма іншого користувача");
  EXPECT_EQ(srv.pid(), 0);
  EXPECT_TRUE(program.calls().isEmpty()) << "no server of ours is started over it";
}

// A cancel ends a wait for a server that is still loading at once, and later
// calls give up without waiting.
TEST_F(SpeechServer, ACancelEndsTheWaitForALoadingServer) {
  StandIn program = installServer();
  WhisperSrv srv(freePort());
  srv.setReadiness(100000, 50);  // far longer than any test runs
  QFuture<Done> warm = QtConcurrent::run([&] { return srv.ensure("uk"); });
  ASSERT_TRUE(program.waitForCalls(1, 30000));
  started_ << program.calls()[0].pid;
  srv.cancel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isFinished(); }, 30000)) << "the cancel was not seen";
  EXPECT_FALSE(warm.result());
  EXPECT_FALSE(offThread([&] { return srv.ensure("uk"); })) << "a cancelled server is not waited for";
  EXPECT_EQ(program.calls().size(), 1);
}

TEST(SpeechServerPeer, ListenerOwnerFromTheSocketTable) {
  const QByteArray table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:225D 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 111 1\n"
      "   1: 0100007F:1F90 0100007F:A000 01 00000000:00000000 00:00000000 00000000     0        0 112 1\n"
      "   2: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000    33        0 113 1\n"
      "   3: 0200A8C0:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000     7        0 114 1\n";
  EXPECT_EQ(tcpListenerUid(table, 8797), 1000u);
  // A connection, not a listener, on 8080 is passed over for the listener on every address.
  EXPECT_EQ(tcpListenerUid(table, 8080), 33u);
  // Listening on another address only.
  EXPECT_EQ(tcpListenerUid(table, 80), std::nullopt);
  EXPECT_EQ(tcpListenerUid(table, 1), std::nullopt);
}

}  // namespace
}  // namespace nork
