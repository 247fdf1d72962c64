// The keyed list model tells its views the least change: rows that stay keep
// their persistent index, moved rows move, and only changed rows are told.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "ui/kit/keyed_list_model.h"

namespace {

// Equality covers both fields, so rows with the same key but different text count as changed.
struct Row {
  QString key;
  QString text;
  bool operator==(const Row&) const = default;
};

class Rows : public nork::KeyedListModel<Row> {
 public:
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return rows().at(index.row()).text;
  }
};

QList<Row> rowsOf(const QString& keys) {
  QList<Row> out;
  // The text is derived from the key, so the same key gives an equal row in both lists and a mere
  // reordering changes no content.
  for (const QChar key : keys) out.append({QString(key), QString(key) + "·"});
  return out;
}

QString keysOf(const Rows& rows) {
  QString out;
  for (const Row& row : rows.rows()) out += row.key;
  return out;
}

TEST(KeyedListModel, EveryChangeOfOrderEndsInTheNewRowsWithTheirIndexesKept) {
  struct Case {
    const char* what;
    QString before;
    QString after;
    int inserted;
    int removed;
  };
  const QList<Case> cases = {
      {"nothing changes", "абвг", "абвг", 0, 0},
      {"a row comes in the middle", "абвг", "абґвг", 1, 0},
      {"rows go at both ends", "абвгд", "бвг", 0, 2},
      {"the first row moves to the end", "абвг", "бвга", 0, 0},
      {"a row moves from the end to the start", "абвг", "габв", 0, 0},
      {"everything turns round", "абвгд", "дгвба", 0, 0},
      {"a key repeats: its first row stays", "аб", "абба", 0, 0},
      {"all go and new come", "аб", "вг", 2, 2},
      {"from none", "", "абв", 3, 0},
      {"to none", "абв", "", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rows rows;
    // Checks the model's signals and indexes while they happen and aborts the test at the first
    // inconsistency.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.setRows(rowsOf(c.before));
    QList<QPersistentModelIndex> kept;
    // Taken before the second setRows(), so that they must be carried through its inserts,
    // removals and moves.
    for (int i = 0; i < rows.rowCount(); ++i) kept << QPersistentModelIndex(rows.index(i));
    // The spies start after the first setRows(), so they count the change alone and not the
    // initial fill.
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    rows.setRows(rowsOf(c.after));
    QString after = c.after;
    // Drops repeats from the expected keys, keeping the first of each: "абба" loses its last two
    // letters and leaves "аб". Going backwards keeps a removal from shifting letters not yet
    // visited.
    for (qsizetype i = after.size() - 1; i >= 0; --i)
      if (after.indexOf(after[i]) < i) after.remove(i, 1);
    EXPECT_EQ(keysOf(rows), after);
    int in = 0;
    // One signal can cover a range with both ends included, so rows are summed and not signals: 0
    // to 2 is three rows.
    for (const auto& args : inserted) in += args[2].toInt() - args[1].toInt() + 1;
    int out = 0;
    for (const auto& args : removed) out += args[2].toInt() - args[1].toInt() + 1;
    EXPECT_EQ(in, c.inserted);
    EXPECT_EQ(out, c.removed);
    EXPECT_EQ(changed.size(), 0) << "no row's content changed";
    // Each row that stayed is still where its persistent index says.
    for (const QPersistentModelIndex& index : kept) {
      // The index of a removed row turns invalid and is skipped. For the others the first letter
      // of the text is the key.
      if (index.isValid()) {
        EXPECT_EQ(rows.data(index, Qt::DisplayRole).toString().left(1), keysOf(rows).mid(index.row(), 1));
      }
    }
  }
}

TEST(KeyedListModel, AChangedRowIsToldAloneAndKeepsItsPlace) {
  Rows rows;
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  rows.setRows(rowsOf("абв"));
  QList<Row> next = rowsOf("вба");
  // Row 1 is "б" before and after while its neighbours swap places, so the moves must not be told
  // as content changes.
  next[1].text = "змінений";
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  rows.setRows(next);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_EQ(rows.data(rows.index(1), Qt::DisplayRole).toString(), "змінений");
  // A key is found at its new row, here moved from 0 to 2, and an unknown key gives -1.
  EXPECT_EQ(rows.find("а"), 2);
  EXPECT_EQ(rows.find("ґ"), -1);
}

}  // namespace
