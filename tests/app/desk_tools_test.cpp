// The program's desk tools with a trial tool beside them, made through the
// program's own registration: what the trial offers that the program cannot
// honour ends a debug build at start, with a line that names it.
#include <gtest/gtest.h>

#include <QDir>

#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/desk_tools.h"
#include "flow/bar_model.h"
#include "hotkeys/fixed_hotkeys.h"
#include "manual_after.h"
#include "quiet_needs.h"
#include "temp_home.h"
#include "ui/bar/bar_tiles.h"
#include "ui/bar/flow.h"
#include "ui/kit/desk_tool.h"

namespace nork::test {
namespace {

class TrialTool : public DeskTool {
 public:
  TrialTool(QList<DeskKey> keys, QList<BarTile> tiles, QList<SettingsBlock> blocks)
      : keys_(std::move(keys)), tiles_(std::move(tiles)), blocks_(std::move(blocks)) {}
  QList<DeskKey> hotKeys() override { return keys_; }
  QList<BarTile> barTiles() override { return tiles_; }
  QList<SettingsBlock> settingsBlocks() override { return blocks_; }

 private:
  QList<DeskKey> keys_;
  QList<BarTile> tiles_;
  QList<SettingsBlock> blocks_;
};

DeskKey key(quint32 id) {
  return {id, [] {}};
}

BarTile tile(const QString& id) {
  return {id, 35, fixedFace("star", "Проба", "Пробна плитка"), [] {}};
}

SettingsBlock block(const QString& name, const QString& heading = "Проба") {
  return {name, heading, SheetColumn::right, 20, [](const SheetContext&) -> QWidget* { return new QWidget; }};
}

struct Row {
  const char* name;
  QList<DeskKey> keys;
  QList<BarTile> tiles;
  QList<SettingsBlock> blocks;
  // What the start says; empty for a trial that fits.
  const char* fault;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table{
      {"KeyTileAndBlockOfItsOwnFit", {key(400)}, {tile("trial")}, {block("trialBlock")}, ""},
      {"KeyOfTheClipboardPanel", {key(clipHotKeyId)}, {}, {}, "key id 100 is offered twice"},
      {"KeyOfTheScreenshotTool", {key(shotClipHotKeyId)}, {}, {}, "key id 201 is offered twice"},
      {"KeyOfTheBarsCallOffer", {key(callHotKeyId)}, {}, {}, "key id 300 is offered twice"},
      {"TwoKeysOfOneId", {key(400), key(400)}, {}, {}, "key id 400 is offered twice"},
      {"RecordersFirstKey", {key(1)}, {}, {}, "key id 1 shadows a recorder key"},
      {"RecordersLastKey", {key(11)}, {}, {}, "key id 11 shadows a recorder key"},
      {"KeyWithoutAction", {DeskKey{400, {}}}, {}, {}, "key id 400 has no action"},
      {"TileOfTheScreenshotTool", {}, {tile("shot")}, {}, "tile \"shot\" is offered twice"},
      {"TileOfTheBarItself", {}, {tile("mic")}, {}, "tile \"mic\" is offered twice"},
      {"TileWithoutFace", {}, {BarTile{"trial", 35, {}, [] {}}}, {}, "tile \"trial\" is not shown"},
      {"TileWithoutAction",
       {},
       {BarTile{"trial", 35, fixedFace("star", "Проба", "Проба"), {}}},
       {},
       "tile \"trial\" is not shown"},
      {"TileWithoutId", {}, {tile("")}, {}, "tile \"\" is not shown"},
      {"BlockOfTheUpdater", {}, {}, {block("updateRow")}, "block \"updateRow\" is offered twice"},
      {"BlockWithoutHeading", {}, {}, {block("trialBlock", "")}, "block \"trialBlock\" is not shown"},
      {"BlockWithoutView",
       {},
       {},
       {SettingsBlock{"trialBlock", "Проба", SheetColumn::right, 20, {}}},
       "block \"trialBlock\" is not shown"},
      {"BlockWithoutName", {}, {}, {block("")}, "block \"\" is not shown"},
  };
  return table;
}

class DeskToolFit : public ::testing::TestWithParam<Row> {
 protected:
  // The child a death test starts ends without removing its process's folder
  // and its home, made in this test's own temporary folder: the test removes them.
  void TearDown() override {
    const QDir tmp(QDir::tempPath());
    for (const QString& left : tmp.entryList({"nork-test-*", "nork-home-*"}, QDir::Dirs | QDir::Hidden))
      if (!home.path().startsWith(tmp.filePath(left) + '/')) QDir(tmp.filePath(left)).removeRecursively();
  }

  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    home.installGlobals();
  }

  std::unique_ptr<DeskTools> withTrial() {
    const Row& row = GetParam();
    std::vector<std::unique_ptr<DeskTool>> more;
    more.push_back(std::make_unique<TrialTool>(row.keys, row.tiles, row.blocks));
    return std::make_unique<DeskTools>(nullptr, quietDeskNeeds(), std::move(more));
  }

  TempHome home;
};

TEST_P(DeskToolFit, AtStart) {
  const Row& row = GetParam();
  const QString fault = QString::fromUtf8(row.fault);
  // The list names this fault and no other: the program's own tools fit.
  const QStringList faults = withTrial()->mismatches();
  EXPECT_EQ(faults.size(), fault.isEmpty() ? 0 : 1) << faults.join("; ").toStdString();
  if (!fault.isEmpty() && !faults.isEmpty())
    EXPECT_TRUE(faults[0].startsWith(fault)) << faults[0].toStdString();

  if (fault.isEmpty()) {
    EXPECT_EXIT(
        {
          withTrial()->start();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // What fits is shown: the tile on the bar among the program's, the block
    // among the sheet's.
    auto tools = withTrial();
    ManualAfter clock;
    BarModel bar(clock.after());
    QStringList ids;
    for (const BarItem& item : barMainItems(bar, tools->flow().tiles())) ids << item.id;
    EXPECT_EQ(ids, (QStringList{"mic", "task", "rec", "screen", "shot", "trial", "", "help", "open"}));
    return;
  }
  // The death test's pattern is a regular expression: the quotes stand as they are.
  EXPECT_DEATH(withTrial()->start(), "desk tools do not fit: .*" + fault.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Rows, DeskToolFit, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace nork::test
