// The screenshot block of the settings: what it shows of the stored values and
// what each control stores.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "core/settings.h"
#include "fake_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "screenshot/shot_cfg.h"
#include "temp_home.h"
#include "ui/screenshot/shot_settings.h"

namespace nork {
namespace {

// Checks the settings block in both directions: what its labels and pickers show of the stored
// values, and what a click or a choice writes back. The tests that open the block make a TempHome
// first, show the block 440 wide, work its controls and read the outcome from ShotCfg or the
// settings entries. The shortening of paths is tried apart, on tildePath alone.
TEST(ShotSettingsPaths, TheHomeIsWrittenAsTilde) {
  test::TempHome home;
  const QString h = QDir::homePath();
  const struct {
    QString path;
    QString shown;
  } cases[] = {
      {h + "/Pictures/Скріни Nork", "~/Pictures/Скріни Nork"},
      {h, "~"},
      {h + "-other/x", h + "-other/x"},
      {"/srv/Скріни", "/srv/Скріни"},
  };
  // A folder whose name merely begins like the home is not inside it: with a home of /home/u,
  // /home/u-other/x must stay whole, where a bare prefix test would give ~-other/x.
  for (const auto& c : cases) EXPECT_EQ(tildePath(c.path), c.shown);
}

TEST(ShotSettingsBlock, ShowsTheStoredValuesAndStoresEveryChange) {
  test::TempHome home;
  test::FakeHotKeys service;
  HotKeys::useService(&service);
  ShotSettings block;
  block.resize(440, block.sizeHint().height());
  block.show();

  EXPECT_TRUE(block.destButton("clip")->isChecked());
  EXPECT_EQ(block.daysPicker()->currentText(), "7 дн.");
  EXPECT_EQ(block.privPicker()->currentText(), "Усі, хто має посилання");
  EXPECT_EQ(block.folderLabel()->toolTip(), "~/Pictures/Скріни Nork");
  EXPECT_TRUE(block.hint()->text().startsWith(HotKeys::label("shot") + " — скрін. Виділіть область"));

  block.destButton("folder")->click();
  EXPECT_EQ(ShotCfg::dest(), "folder");
  block.daysPicker()->setCurrentIndex(4);
  // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test sends
  // the signal itself.
  Q_EMIT block.daysPicker()->activated(4);
  EXPECT_EQ(block.daysPicker()->currentText(), "Назавжди");
  EXPECT_EQ(settings::shotDays.stored(), 0.0) << "a number, not a text";
  EXPECT_EQ(ShotCfg::days(), 0);
  block.privPicker()->setCurrentIndex(1);
  Q_EMIT block.privPicker()->activated(1);
  EXPECT_TRUE(ShotCfg::priv());
  // The service lives on this test's stack, so the registry has to let go of it before the test
  // returns.
  HotKeys::useService(nullptr);
}

TEST(ShotSettingsBlock, TheFolderChooserStoresOnlyAChosenFolder) {
  test::TempHome home;
  ShotSettings block;
  block.resize(440, block.sizeHint().height());
  block.show();
  block.chooseFolder = [] { return std::nullopt; };
  block.changeButton()->click();
  // A chooser closed without a choice leaves the entry unset; not even the default folder is
  // written.
  EXPECT_EQ(settings::shotFolder.stored(), std::nullopt);

  const QString deep = QDir::homePath() +
                       "/Документи/Дуже довга назва теки для знімків екрана — зимова нарада/"
                       "ще одна тека з довгою назвою/Скріни";
  block.chooseFolder = [deep] { return deep; };
  block.changeButton()->click();
  EXPECT_EQ(ShotCfg::folder(), deep);
  const QString shown = block.folderLabel()->text();
  EXPECT_TRUE(shown.startsWith("~/")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("Скріни")) << shown.toStdString();
  // The ellipsis stands between the two ends checked above, so both the home and the last folder
  // stay readable.
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << "the middle gives way";
}

}  // namespace
}  // namespace nork
