// The speech model's download from a loopback server, named through the test
// seams NORK_TEST_MODEL_URL and NORK_TEST_MODEL_SHA256: what lands at the
// model's place, what the toasts say, and when it is tried again.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <optional>

#include "portable/model_download.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"
#include "support/hub_stub.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

using namespace std::chrono_literals;

const QString ready = QStringLiteral("Рушій розпізнавання готовий");
const QString retryText = QStringLiteral("Модель не пройшла перевірку — повторю за хвилину");
const QString progressHead = QStringLiteral("Перший запуск: модель розпізнавання ");

// A model made of `size` filler bytes, as the stand-in streams them.
constexpr qint64 kSize = 6 << 20;
QByteArray digestOfFiller(qint64 size) {
  return QCryptographicHash::hash(QByteArray(size, 'x'), QCryptographicHash::Sha256).toHex();
}

HubReply fillerReply(qint64 size) {
  HubReply reply = HubReply::hugeBody(size);
  reply.contentType = "application/octet-stream";
  return reply;
}

struct ModelServer {
  HubStub hub;
  TempHome home;
  ScriptedDialogs dialogs;
  ScopedEnv url{"NORK_TEST_MODEL_URL", (hub.base() + "/models/ggml.bin").toUtf8()};
  ScopedEnv sha{"NORK_TEST_MODEL_SHA256", digestOfFiller(kSize)};
  QSignalSpy finished{&Portable::shared(), &Portable::modelFinished};

  ModelServer() {
    home.installGlobals("kalyn");
    // Far from the minute of the running program, so a retry does not come
    // before the test looks.
    Portable::shared().setModelRetryDelay(60s);
  }
  QList<HubRequest> gets() const { return hub.requestsTo("/models/ggml.bin"); }
  bool waitFinished(int count = 1) {
    return QTest::qWaitFor([&] { return finished.size() >= count; }, 30000);
  }
  QStringList leftovers() const {
    return QDir(QFileInfo(modelDest()).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  QStringList toastTexts() const {
    QStringList texts;
    for (const auto& t : dialogs.toasts) texts << t.first;
    return texts;
  }
};

TEST(ModelDownload, TheRightFileIsStreamedVerifiedAndMovedIntoPlaceWithProgressInStepsOfFive) {
  ModelServer s;
  s.hub.on("/models/ggml.bin", fillerReply(kSize));
  Portable::shared().ensureModel();
  EXPECT_TRUE(Portable::shared().downloading());
  Portable::shared().ensureModel();  // while it runs: nothing new
  ASSERT_TRUE(s.waitFinished());
  EXPECT_EQ(s.finished.first().first().toBool(), true);
  EXPECT_FALSE(Portable::shared().downloading());
  EXPECT_EQ(s.gets().size(), 1);
  EXPECT_EQ(s.gets().first().method, "GET");
  EXPECT_FALSE(s.gets().first().hasHeader("X-NORK-Token"));

  QFile model(modelDest());
  ASSERT_TRUE(model.open(QIODevice::ReadOnly));
  EXPECT_EQ(model.size(), kSize);
  EXPECT_EQ(QCryptographicHash::hash(model.readAll(), QCryptographicHash::Sha256).toHex(),
            digestOfFiller(kSize));
  EXPECT_EQ(s.leftovers(), QStringList{QFileInfo(modelDest()).fileName()});

  // The file comes in pieces, so a step is announced before the end; how many
  // depends on how the pieces arrive on a busy machine.
  ASSERT_GE(s.dialogs.toasts.size(), 2);
  EXPECT_EQ(s.dialogs.toasts.last(), (QPair<QString, double>{ready, 4}));
  int last = -1;
  for (qsizetype i = 0; i + 1 < s.dialogs.toasts.size(); ++i) {
    const auto& [text, seconds] = s.dialogs.toasts[i];
    ASSERT_TRUE(text.startsWith(progressHead) && text.endsWith("%")) << text.toStdString();
    const int percent = text.mid(progressHead.size()).chopped(1).toInt();
    EXPECT_EQ(percent % 5, 0);
    EXPECT_GT(percent, last);
    EXPECT_EQ(seconds, 30);
    last = percent;
  }
  EXPECT_EQ(last, 100);

  // In place: never fetched again.
  s.dialogs.toasts.clear();
  Portable::shared().ensureModel();
  EXPECT_FALSE(Portable::shared().downloading()) << "a download starts at once, or not at all";
  EXPECT_EQ(s.gets().size(), 1);
  EXPECT_TRUE(s.dialogs.toasts.isEmpty());
}

const QString noNetworkText =
    QStringLiteral("Модель не завантажилась: немає звʼязку з 127.0.0.1 — повторю за хвилину");

// Each failure in its own process: the controller counts failures in a row.
// The toast says why: a missing network is told apart from a wrong file.
void expectFailedDownload(const HubReply& reply, const QString& said, const QByteArray& url = {}) {
  ModelServer s;
  s.hub.on("/models/ggml.bin", reply);
  std::optional<ScopedEnv> elsewhere;
  if (!url.isEmpty()) elsewhere.emplace("NORK_TEST_MODEL_URL", url);
  Portable::shared().ensureModel();
  ASSERT_TRUE(s.waitFinished());
  EXPECT_EQ(s.finished.first().first().toBool(), false);
  EXPECT_FALSE(Portable::shared().downloading());
  EXPECT_FALSE(QFileInfo::exists(modelDest()));
  EXPECT_TRUE(s.leftovers().isEmpty()) << s.leftovers().join(", ").toStdString();
  ASSERT_FALSE(s.dialogs.toasts.isEmpty());
  EXPECT_EQ(s.dialogs.toasts.last(), (QPair<QString, double>{said, 4}));
  // An error page is no progress of the model.
  if (reply.status != 200) {
    EXPECT_EQ(s.toastTexts(), QStringList{said});
  }
}

TEST(ModelDownload, AWrongDigestNeverReachesThePlace) {
  expectFailedDownload(fillerReply(kSize - 1), retryText);
}

TEST(ModelDownload, ANotFoundPageNeverReachesThePlace) {
  expectFailedDownload(HubReply::raw(404, "<html>Not Found</html>", "text/html"),
                       "Модель не завантажилась: сервер відповів 404 — повторю за хвилину");
}

TEST(ModelDownload, ADroppedConnectionIsToldAsNoNetwork) {
  expectFailedDownload(HubReply::drop(), noNetworkText);
}

TEST(ModelDownload, NoServerAtAllIsToldAsNoNetwork) {
  // A port that was just free: nothing listens there.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  expectFailedDownload(HubReply::raw(200, "unused", "text/plain"), noNetworkText,
                       "http://127.0.0.1:" + QByteArray::number(port) + "/models/ggml.bin");
}

// The waiting meeting page tells the model's state: the download with its
// percent, why the last one failed, and always where a copy for a computer
// without a network comes from and its digest.
TEST(ModelDownload, TheStateTellsThePercentTheReasonAndTheOfflineCopy) {
  ModelServer s;
  Portable& portable = Portable::shared();
  const QString offline =
      QStringLiteral(
          "Без інтернету: завантажте модель на іншому компʼютері з %1, перевірте її SHA-256 %2 "
          "і покладіть у %3")
          .arg(s.hub.base() + "/models/ggml.bin", QString::fromLatin1(digestOfFiller(kSize)), modelDest());
  EXPECT_EQ(portable.modelState(), offline);

  s.hub.on("/models/ggml.bin", HubReply::raw(404, "<html>Not Found</html>", "text/html"));
  portable.ensureModel();
  EXPECT_EQ(portable.modelState(), "Модель розпізнавання завантажується\n" + offline);
  ASSERT_TRUE(s.waitFinished());
  EXPECT_EQ(portable.modelState(),
            "Модель не завантажилась: сервер відповів 404 — повторю за хвилину\n" + offline);

  s.hub.on("/models/ggml.bin", fillerReply(kSize));
  QStringList told;
  QObject context;
  QObject::connect(&portable, &Portable::modelStateChanged, &context, [&] { told << portable.modelState(); });
  portable.ensureModel();
  ASSERT_TRUE(s.waitFinished(2));
  ASSERT_GE(told.size(), 3);
  EXPECT_EQ(told.first(), "Модель розпізнавання завантажується\n" + offline) << "the failure is behind";
  const QString percent = told[1].section(u'\n', 0, 0);
  EXPECT_TRUE(QRegularExpression("^Модель розпізнавання завантажується: \\d+%$").match(percent).hasMatch())
      << told[1].toStdString();
  EXPECT_EQ(told[1].section(u'\n', 1), offline);
  EXPECT_EQ(told.last(), "") << "nothing to tell once the model is in place";
}

TEST(ModelDownload, AfterAFailureTheNextAttemptComesByItselfAndPlacesTheModel) {
  ModelServer s;
  Portable::shared().setModelRetryDelay(200ms);
  s.hub.onceOn("/models/ggml.bin", fillerReply(kSize - 1));
  s.hub.on("/models/ggml.bin", fillerReply(kSize));
  Portable::shared().ensureModel();
  ASSERT_TRUE(s.waitFinished(2));
  EXPECT_EQ(s.finished.at(0).first().toBool(), false);
  EXPECT_EQ(s.finished.at(1).first().toBool(), true);
  EXPECT_EQ(s.gets().size(), 2);
  EXPECT_EQ(QFileInfo(modelDest()).size(), kSize);
  EXPECT_TRUE(s.toastTexts().contains(retryText));
  EXPECT_EQ(s.toastTexts().last(), ready);
}

TEST(ModelDownload, PartsLeftByAnEarlierRunAreClearedBeforeANewOne) {
  ModelServer s;
  const QString folder = QFileInfo(modelDest()).path();
  const QString stale =
      s.home.write(QDir(s.home.path()).relativeFilePath(folder) + "/.ggml-large-v3-turbo.bin.part-AbC123",
                   QByteArray(1000, 'y'));
  s.hub.on("/models/ggml.bin", HubReply::raw(404, "no", "text/plain"));
  Portable::shared().ensureModel();
  ASSERT_TRUE(s.waitFinished());
  EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST(ModelDownload, ProgressStepsAndRetryWaits) {
  struct Step {
    qint64 received, total;
    int last, expected;
  };
  const QList<Step> steps = {
      {1, 1000, -1, 0},                       // a first report under one percent announces 0
      {0, 100, 0, -1},                        // already said
      {3, 100, 0, -1},                        // not a step of five
      {5, 100, 0, 5},      {59, 1000, 0, 5},  // truncated, not rounded
      {100, 100, 95, 100}, {50, -1, -1, -1},  // size unknown
      {150, 100, 95, -1},                     // more than announced: no percent past 100
  };
  for (const Step& s : steps)
    EXPECT_EQ(progressStep(s.received, s.total, s.last), s.expected) << s.received << "/" << s.total;

  EXPECT_EQ(modelRetryDelay(1, 60s), 60s);
  EXPECT_EQ(modelRetryDelay(2, 60s), 120s);
  EXPECT_EQ(modelRetryDelay(4, 60s), 480s);
  EXPECT_EQ(modelRetryDelay(40, 60s), 1h);
  EXPECT_EQ(modelFailureText({}, 60s), retryText);
  EXPECT_EQ(modelFailureText({}, 480s), "Модель не пройшла перевірку — повторю за 8 хв");
  EXPECT_EQ(modelFailureText({ModelFailure::noNetwork, 0, "huggingface.co"}, 120s),
            "Модель не завантажилась: немає звʼязку з huggingface.co — повторю за 2 хв");
  EXPECT_EQ(modelFailureText({ModelFailure::refused, 503, {}}, 60s),
            "Модель не завантажилась: сервер відповів 503 — повторю за хвилину");
  EXPECT_EQ(modelFailureText({ModelFailure::notSaved, 0, "/дім/whisper/models"}, 60s),
            "Модель не вдалося зберегти в /дім/whisper/models — повторю за хвилину");
}

}  // namespace
}  // namespace nork::test
