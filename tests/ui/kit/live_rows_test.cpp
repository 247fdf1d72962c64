// Live rows of a drawn list: a row's widget opens under the pointer and goes
// when the pointer leaves, unless the row is in use, kept or held; a kept row
// is forgotten once its row leaves the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <functional>

#include "ui/kit/boxes.h"
#include "ui/kit/live_rows.h"

namespace {

using nork::LiveRows;

constexpr int rowHeight = 40;

// A real widget per row: a field to type into, named after its row.
class FieldDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, rowHeight}; }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* live = new QWidget(parent);
    live->setObjectName(index.data().toString());
    live->setAutoFillBackground(true);
    nork::row(live, {new QLineEdit(index.data().toString(), live)}, 0, {4, 4, 4, 4});
    return live;
  }
  void setEditorData(QWidget*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }
};

struct List {
  QWidget window;
  QStringListModel model{{"Олена", "Петро", "Ірина", "Марко"}};
  QListView* view = new QListView(&window);
  QLineEdit* outside = new QLineEdit(&window);
  QSet<QString> held;
  LiveRows* live;

  List() {
    view->setModel(&model);
    view->setItemDelegate(new FieldDelegate(view));
    live = new LiveRows(
        view, [](const QModelIndex& index) { return index.data().toString(); },
        [this](const QString& key) { return held.contains(key); });
    nork::column(&window, {{view, 1}, outside});
    window.resize(300, 4 * rowHeight + 80);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // The pointer starts off the list, wherever the last test left it: a
    // move to where the pointer already is tells nothing.
    leave();
  }

  int rowOf(const QString& key) const { return model.stringList().indexOf(key); }
  QWidget* widget(const QString& key) const { return view->indexWidget(model.index(rowOf(key))); }
  // The keys whose live widget is open, in row order.
  QStringList open() const {
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
      if (view->indexWidget(model.index(row))) keys << model.index(row).data().toString();
    return keys;
  }
  // Real pointer moves, through the window, so the widgets get their enter
  // and leave as they do on a desktop.
  void moveTo(QWidget* w, QPoint at) { QTest::mouseMove(window.windowHandle(), w->mapTo(&window, at)); }
  void point(const QString& key) {
    moveTo(view->viewport(), view->visualRect(model.index(rowOf(key))).center());
  }
  void leave() { moveTo(outside, outside->rect().center()); }
};

TEST(LiveRows, OneWidgetFollowsThePointerAndGoesWhenItLeaves) {
  List list;
  EXPECT_EQ(list.open(), QStringList());
  list.point("Петро");
  ASSERT_EQ(list.open(), QStringList({"Петро"}));
  QWidget* petro = list.widget("Петро");
  EXPECT_EQ(petro->objectName(), "Петро");
  EXPECT_EQ(petro->geometry(), list.view->visualRect(list.model.index(1))) << "laid over its row";
  EXPECT_TRUE(petro->isVisible());

  list.point("Марко");
  EXPECT_EQ(list.open(), QStringList({"Марко"})) << "the row left behind closes";
  list.point("Олена");
  EXPECT_EQ(list.open(), QStringList({"Олена"}));
  list.leave();
  EXPECT_EQ(list.open(), QStringList()) << "leaving the list closes the last one";

  // The viewport going from under the pointer tells a last Leave, after the
  // view itself is gone.
  list.point("Ірина");
  ASSERT_EQ(list.open(), QStringList({"Ірина"}));
  delete list.view;
}

// What keeps a live widget once the pointer has left its row, and what
// happens once that ends.
TEST(LiveRows, ARowInUseKeptOrHeldOutlivesThePointer) {
  struct Case {
    const char* name;
    std::function<void(List&, QWidget* live)> use;  // none: left as it is
    std::function<void(List&, QWidget* live)> end;  // none: stays for good
  };
  const QList<Case> cases{
      {"left alone", nullptr, nullptr},
      {"focus in its field",
       [](List&, QWidget* live) {
         auto* field = live->findChild<QLineEdit*>();
         QTest::mouseClick(field, Qt::LeftButton);
         ASSERT_TRUE(field->hasFocus());
       },
       [](List& list, QWidget*) {
         QTest::mouseClick(list.outside, Qt::LeftButton);
         ASSERT_TRUE(list.outside->hasFocus());
       }},
      {"a window of its own open",
       [](List&, QWidget* live) {
         auto* own = new QWidget(live, Qt::Tool);
         own->setObjectName("own");
         own->show();
       },
       [](List&, QWidget* live) { live->findChild<QWidget*>("own")->hide(); }},
      {"held by the owner", [](List& list, QWidget*) { list.held.insert("Ірина"); },
       [](List& list, QWidget*) { list.held.clear(); }},
      {"kept", [](List& list, QWidget* live) { EXPECT_EQ(list.live->keep(list.rowOf("Ірина")), live); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List list;
    list.point("Ірина");
    const QPointer<QWidget> live = list.widget("Ірина");
    ASSERT_TRUE(live);
    if (c.use) c.use(list, live);
    list.leave();
    if (!c.use) {
      EXPECT_EQ(list.open(), QStringList());
      continue;
    }
    ASSERT_EQ(list.open(), QStringList({"Ірина"}));
    EXPECT_EQ(list.widget("Ірина"), live) << "the same widget, not one made anew";
    list.point("Олена");
    list.leave();
    list.live->settle();
    ASSERT_EQ(list.open(), QStringList({"Ірина"})) << "another row coming and going leaves it";

    if (c.end) c.end(list, live);
    list.live->settle();
    EXPECT_EQ(list.open(), c.end ? QStringList() : QStringList({"Ірина"}));
  }
}

TEST(LiveRows, OpenFindsTheWidgetOpenAndKeepOpensWithoutThePointer) {
  List list;
  QWidget* marko = list.live->keep(list.rowOf("Марко"));
  ASSERT_TRUE(marko);
  EXPECT_EQ(marko->objectName(), "Марко");
  EXPECT_EQ(list.live->open(list.rowOf("Марко")), marko);
  EXPECT_EQ(list.live->keep(list.rowOf("Марко")), marko);
  EXPECT_EQ(list.live->open(list.rowOf("Олена"))->objectName(), "Олена");
  EXPECT_EQ(list.open(), QStringList({"Олена", "Марко"}));
  list.live->settle();
  EXPECT_EQ(list.open(), QStringList({"Марко"})) << "opened but neither kept nor under the pointer";
}

// A kept row that leaves the model takes its widget and its keeping along:
// when its key comes back it is an ordinary row.
TEST(LiveRows, ARemovedRowsWidgetGoesAndItIsKeptNoMore) {
  struct Case {
    const char* name;
    std::function<void(QStringListModel&)> drop;  // takes "Петро" away
  };
  const QList<Case> cases{
      {"rows removed", [](QStringListModel& m) { m.removeRows(1, 1); }},
      {"the model reset",
       [](QStringListModel& m) {
         m.setStringList({"Олена", "Ірина", "Марко"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List list;
    const QPointer<QWidget> petro = list.live->keep(list.rowOf("Петро"));
    list.live->keep(list.rowOf("Ірина"));
    ASSERT_TRUE(petro);
    c.drop(list.model);
    EXPECT_FALSE(list.open().contains("Петро"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(petro.isNull()) << "its widget is gone";

    list.model.setStringList({"Олена", "Петро", "Ірина", "Марко"});
    for (const char* key : {"Петро", "Ірина"}) {
      list.point(key);
      list.leave();
    }
    EXPECT_EQ(list.open(), QStringList({"Ірина"})) << "the row still there stays kept, the one back is not";
  }
}

}  // namespace
