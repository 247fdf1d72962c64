/*
 * Runs the update row and the update pill over one shared Updater against a stub hub, and checks
 * what both show before, during and after a check or an installation. An environment variable
 * leads the Updater to the stub's manifest. A test scripts the hub's replies first, then clicks a
 * button or calls check(), and waits with a time limit until checking() or busy() settles. Both
 * widgets take their state from the Updater, so one action has to show in the two of them. Their
 * messages land in the scripted dialogs as toasts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "bounded_wait.h"
#include "closed_port.h"
#include "hub_stub.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/kit/look.h"
#include "ui/updater/update_views.h"
#include "updater/updater.h"

namespace nork::test {
namespace {

// Serves both as the path the stub answers and as the tail of the address given to the Updater, so
// the two must stay the same.
const QString manifestPath = "/download/Nork-Mac.json";

// Member order matters: destruction runs in reverse, so holder deletes the row and the pill while
// the Updater and the recording flag they refer to still exist, and the two environment overrides
// end before the hub and the home they point to.
class UpdateViews : public ::testing::Test {
 protected:
  // The Updater is a member and so already built when these variables are set; the tests rely on
  // it reading the manifest address at each check, not in its constructor. A fatal failure here
  // makes gtest skip the test body.
  void SetUp() override {
    setLook(*qApp);
    // The folder has to exist before TMPDIR names it.
    QDir().mkpath(home.file("tmp"));
    tmp.emplace("TMPDIR", QFile::encodeName(home.file("tmp")));
    manifest.emplace("NORK_TEST_UPDATE_MANIFEST", (hub.base() + manifestPath).toUtf8());
    holder.resize(440, 120);
    auto* box = new QVBoxLayout(&holder);
    // The lambda reads the flag when it is called, so a test can start a "recording" after the
    // widgets are built.
    row = new UpdateRow([this] { return recording; }, u, &holder);
    pill = new UpdatePill([this] { return recording; }, u, &holder);
    box->addWidget(row);
    box->addWidget(pill);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
  }

  // The one button of the row's right end that shows now.
  QPushButton* shownButton() const {
    // The check button is looked at first, so a result equal to updateButton() also proves that
    // the check button is hidden.
    for (QPushButton* b : {row->checkButton(), row->updateButton()})
      if (b->isVisibleTo(row)) return b;
    // Neither button shows, as during an installation.
    return nullptr;
  }

  // Relies on the click raising checking() before mouseClick returns; otherwise the wait would end
  // at once. A failed ASSERT leaves only this helper, and the calling test goes on.
  void pressCheck() {
    QTest::mouseClick(row->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->checking(); }, 30000));
  }

  // Texts in the order shown, piling up over the whole test unless dialogs.toasts is cleared.
  QStringList toastTexts() const {
    QStringList out;
    for (const auto& [text, seconds] : dialogs.toasts) out << text;
    return out;
  }

  TempHome home;
  HubStub hub;
  ScriptedDialogs dialogs;
  std::optional<ScopedEnv> tmp;
  std::optional<ScopedEnv> manifest;
  Updater u{nullptr};
  bool recording = false;
  QWidget holder;
  UpdateRow* row = nullptr;
  UpdatePill* pill = nullptr;
};

TEST_F(UpdateViews, BeforeAnyCheckTheRowOffersTheCheckAndThePillTakesNoRoom) {
  // 1.7 is the running version that the manifests below are measured against: 1.7 from the hub
  // means nothing new, 1.8 an offer.
  EXPECT_EQ(row->version()->text(), "Версія 1.7");
  EXPECT_EQ(shownButton(), row->checkButton());
  EXPECT_EQ(row->checkButton()->text(), "Перевірити оновлення");
  EXPECT_FALSE(row->progress()->isVisibleTo(row));
  EXPECT_FALSE(pill->button()->isVisibleTo(pill));
  EXPECT_EQ(pill->sizeHint().height(), 0);
}

TEST_F(UpdateViews, AnUnreachableHubShowsTheCheckRunningThenSaysSo) {
  // The manifest waits at a gate, so the running check is seen however
  // quickly the failure would come; then the line drops.
  hub.on(manifestPath, HubReply::gated("manifest", HubReply::drop()));
  // Not pressCheck(): that would wait for the end of a check which the closed gate holds back.
  QTest::mouseClick(row->checkButton(), Qt::LeftButton);
  // A request held at the gate proves that the check is under way, not merely that the button was
  // pressed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub.heldAt("manifest") == 1; }, 30000));
  EXPECT_EQ(row->checkButton()->text(), "Перевіряю…");
  EXPECT_FALSE(row->checkButton()->isEnabled());
  EXPECT_TRUE(toastTexts().isEmpty());
  hub.openGate("manifest");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !row->checking(); }, 30000));
  EXPECT_EQ(toastTexts(), QStringList{"Хаб не відповів"});
  // The second half of a toast is its time in seconds.
  EXPECT_EQ(dialogs.toasts.value(0).second, 3);
  EXPECT_EQ(row->checkButton()->text(), "Перевірити оновлення");
  EXPECT_TRUE(row->checkButton()->isEnabled());
  EXPECT_FALSE(pill->button()->isVisibleTo(pill));

  // No server at all says the same.
  const ClosedPort closed;
  ASSERT_NE(closed.port(), 0);
  const QByteArray gone = "http://127.0.0.1:" + QByteArray::number(closed.port()) + manifestPath.toUtf8();
  // Covers the fixture's address until the test ends; the same Updater must pick up the new one.
  ScopedEnv unreachable("NORK_TEST_UPDATE_MANIFEST", gone);
  pressCheck();
  // The first text is still there from the dropped connection, as the list was not cleared.
  EXPECT_EQ(toastTexts(), (QStringList{"Хаб не відповів", "Хаб не відповів"}));
  EXPECT_TRUE(row->checkButton()->isEnabled());
}

TEST_F(UpdateViews, TheCheckSaysWhatTheHubAnnounced) {
  hub.on(manifestPath, HubReply::json(QJsonObject{{"version", "1.7"}, {"sha256", "ab"}}));
  pressCheck();
  EXPECT_EQ(toastTexts(), QStringList{"У вас остання версія"});
  EXPECT_EQ(shownButton(), row->checkButton());
  EXPECT_FALSE(pill->button()->isVisibleTo(pill));

  // Leaves only the second check's toast for the comparison below.
  dialogs.toasts.clear();
  hub.on(manifestPath, HubReply::json(QJsonObject{{"version", "1.8"}, {"sha256", "ab"}}));
  pressCheck();
  EXPECT_EQ(toastTexts(), QStringList{"Є нова версія 1.8"});
  EXPECT_EQ(shownButton(), row->updateButton());
  EXPECT_EQ(row->updateButton()->text(), "⬆ Оновити до 1.8");
  ASSERT_TRUE(pill->button()->isVisibleTo(pill));
  EXPECT_EQ(pill->button()->text(), "Оновити Nork до 1.8");
  EXPECT_TRUE(pill->button()->isEnabled());
  // With no offer the height was 0; now it is the button's own plus 8, so a button of 30 gives 38.
  EXPECT_EQ(pill->sizeHint().height(), pill->button()->sizeHint().height() + 8);
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    // The pill has just gained height; the pending layout events must run before the picture is
    // taken.
    QCoreApplication::processEvents();
    holder.grab().save(dir + "/update_offer.png");
  }
}

TEST_F(UpdateViews, DuringARecordingBothOnlySayWhy) {
  hub.on(manifestPath, HubReply::json(QJsonObject{{"version", "1.8"}, {"sha256", "ab"}}));
  // Checking through the Updater instead of the button raises no toast, so the list below holds
  // just one refusal from each widget.
  ASSERT_TRUE(test::waitDone(u.check()));
  recording = true;
  QTest::mouseClick(row->updateButton(), Qt::LeftButton);
  QTest::mouseClick(pill->button(), Qt::LeftButton);
  EXPECT_EQ(toastTexts(),
            QStringList({"Йде запис — оновіть після нього", "Йде запис — оновіть після нього"}));
  // An empty step means that neither click began an installation.
  EXPECT_EQ(u.busy(), "");
  EXPECT_EQ(shownButton(), row->updateButton());
  EXPECT_TRUE(pill->button()->isVisibleTo(pill));
  EXPECT_TRUE(pill->button()->isEnabled());
}

TEST_F(UpdateViews, WhileInstallingBothShowTheStep) {
  // The gate keeps the installation at its download step for as long as the test looks; once
  // opened, the 404 makes it fail.
  hub.on("/download/Nork-Mac.tar.gz", HubReply::gated("package", HubReply::raw(404, "", "text/plain")));
  hub.on(manifestPath, HubReply::json(QJsonObject{{"version", "1.8"}, {"sha256", "ab"}}));
  ASSERT_TRUE(test::waitDone(u.check()));
  QTest::mouseClick(pill->button(), Qt::LeftButton);
  EXPECT_EQ(shownButton(), nullptr);
  EXPECT_TRUE(row->progress()->isVisibleTo(row));
  EXPECT_EQ(row->step()->text(), "Завантажую…");
  EXPECT_EQ(pill->button()->text(), "Завантажую…");
  EXPECT_TRUE(pill->button()->isEnabled()) << "a click cancels the download";
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    QTest::qWait(50);  // the nested layouts settle one posted event after another
    holder.grab().save(dir + "/update_downloading.png");
  }
  // Setting the step by hand moves both widgets without a real installation. Only the download can
  // be called off, so the pill is disabled here.
  u.busy.set("Ставлю 1.8…");  // the later step, as the installation sets it
  EXPECT_EQ(row->step()->text(), "Ставлю 1.8…");
  EXPECT_EQ(pill->button()->text(), "Ставлю 1.8…");
  EXPECT_FALSE(pill->button()->isEnabled());
  // Back to the step the held download is really at, before the gate lets it fail.
  u.busy.set("Завантажую…");

  // After a failure both offer the update again.
  hub.openGate("package");
  ASSERT_TRUE(QTest::qWaitFor([&] { return u.busy().isEmpty(); }, 30000));
  EXPECT_EQ(shownButton(), row->updateButton());
  EXPECT_FALSE(row->progress()->isVisibleTo(row));
  EXPECT_EQ(pill->button()->text(), "Оновити Nork до 1.8");
  EXPECT_TRUE(pill->button()->isEnabled());
}

// A hub that drips the package would hold the download for ever: a click on
// the pill calls it off, nothing of it stays, and the offer is back.
TEST_F(UpdateViews, AClickOnThePillWhileDownloadingCancelsIt) {
  // A 200 whose bytes do arrive, slowly, so a partial file appears and there is time to click.
  HubReply dripping = HubReply::raw(200, QByteArray(1000, 'x'), "application/gzip");
  dripping.fillBytes = 1 << 20;
  dripping.dripMs = 20;
  hub.on("/download/Nork-Mac.tar.gz", dripping);
  hub.on(manifestPath, HubReply::json(QJsonObject{{"version", "1.8"}, {"sha256", "ab"}}));
  ASSERT_TRUE(test::waitDone(u.check()));
  QTest::mouseClick(pill->button(), Qt::LeftButton);
  const QString part = u.folder() + "/download.part";
  // A new QFileInfo on each poll avoids a cached size; a file not there yet counts as 0.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(part).size() > 0; }, 20000));
  EXPECT_EQ(pill->button()->text(), "Завантажую…");
  ASSERT_TRUE(pill->button()->isEnabled());
  EXPECT_EQ(pill->button()->toolTip(), "Натисніть, щоб скасувати завантаження");

  QTest::mouseClick(pill->button(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return u.busy().isEmpty(); }, 20000));
  EXPECT_TRUE(QDir(u.folder()).entryList(QDir::Files).isEmpty())
      << QDir(u.folder()).entryList().join(' ').toStdString();
  // Calling the download off is the user's choice and is not reported as a failure.
  EXPECT_TRUE(toastTexts().isEmpty());
  EXPECT_EQ(pill->button()->text(), "Оновити Nork до 1.8");
  EXPECT_TRUE(pill->button()->isEnabled());
  EXPECT_TRUE(pill->button()->toolTip().isEmpty());
  EXPECT_EQ(shownButton(), row->updateButton());
  // The same button starts and cancels, so a cancelling click that also started a download would
  // show as a second request.
  const qsizetype asked = hub.requestsTo("/download/Nork-Mac.tar.gz").size();
  EXPECT_EQ(asked, 1) << "the click that cancels starts nothing";
}

}  // namespace
}  // namespace nork::test
