// The updater's row and pill as the window hosts them: the pill's place goes
// with the offer, and both ask the window's recorder whether a recording runs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/desk_tools.h"
#include "app/window_views.h"
#include "model_fixture.h"
#include "quiet_needs.h"
#include "recorder/recorder.h"
#include "ui/kit/places.h"
#include "ui/updater/update_views.h"
#include "ui/window/root.h"
#include "ui/window/sidebar.h"
#include "updater/updater.h"

namespace nork::test {
namespace {

class UpdateWiring : public ModelFixture {
 protected:
  DeskTools tools{nullptr, test::quietDeskNeeds()};
};

TEST_F(UpdateWiring, PillAndRowFollowTheOfferAndTheRecording) {
  std::unique_ptr<Root> root(mainWindowView(*m, tools));
  root->resize(1300, 900);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  QWidget* place = root->sidebar()->place(SidebarPlace::updatePill);
  EXPECT_FALSE(place->isVisible());

  tools.updater().latest.set("1.8");
  ASSERT_TRUE(place->isVisible());
  auto* pill = place->findChild<UpdatePillButton*>();
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(pill->text(), "Оновити Nork до 1.8");

  m->settingsOpen.set(true);
  QWidget* row = nullptr;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (row = root->findChild<QWidget*>("updateRow")) != nullptr; }, 5000));
  ASSERT_TRUE(filled(row));
  QPushButton* update = nullptr;
  for (QPushButton* b : row->findChildren<QPushButton*>())
    if (b->text() == "⬆ Оновити до 1.8") update = b;
  ASSERT_NE(update, nullptr);

  m->recorder->started.set(QDateTime::currentDateTime());
  update->click();
  pill->click();
  EXPECT_EQ(dialogs.toasts.size(), 2);
  for (const auto& [text, seconds] : dialogs.toasts) EXPECT_EQ(text, "Йде запис — оновіть після нього");
  EXPECT_EQ(tools.updater().busy(), "");
  m->recorder->started.set(std::nullopt);
  m->settingsOpen.set(false);

  tools.updater().latest.set("1.7");
  EXPECT_FALSE(place->isVisible());
}

// The version the build declares is the one the settings show and the one the
// updater compares: a hub announcing it offers nothing, one a step above does.
TEST_F(UpdateWiring, TheSettingsAndTheUpdaterGoByTheBuildsVersion) {
  const QString built = QStringLiteral(NORK_BUILD_VERSION);
  std::unique_ptr<Root> root(mainWindowView(*m, tools));
  root->resize(1300, 900);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  m->settingsOpen.set(true);
  QWidget* row = nullptr;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (row = root->findChild<QWidget*>("updateRow")) != nullptr; }, 5000));
  QStringList texts;
  for (const QLabel* label : row->findChildren<QLabel*>())
    if (label->isVisible()) texts << label->text();
  EXPECT_TRUE(texts.contains("Версія " + built)) << texts.join(" | ").toStdString();

  QWidget* place = root->sidebar()->place(SidebarPlace::updatePill);
  tools.updater().latest.set(built);
  EXPECT_FALSE(tools.updater().available());
  EXPECT_FALSE(place->isVisible());
  tools.updater().latest.set(built + ".1");
  EXPECT_TRUE(tools.updater().available());
  EXPECT_TRUE(place->isVisible());
}

}  // namespace
}  // namespace nork::test
