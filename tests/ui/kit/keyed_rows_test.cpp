// Rows kept by key: made once, moved only when out of place, and a dropped
// row outlives the event of its own button.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/kit/keyed_rows.h"

namespace {

using Rows = nork::KeyedRows<QString, QPushButton>;

// Members are destroyed in reverse order, so host goes last: box, head and the row buttons are its
// children and are freed with it, after rows is gone.
struct List {
  QWidget host;
  QVBoxLayout* box = new QVBoxLayout(&host);
  QLabel* head = new QLabel("Заголовок", &host);
  Rows rows;
  QStringList made;

  List() {
    box->addWidget(head);
    box->addStretch(1);
    // Index 0 of the layout holds head, so the rows begin at 1.
    rows = Rows(box, 1);
    // A child's isVisible() is true only while its window is shown; the visibility checks on rows
    // depend on this.
    host.show();
  }
  void sync(const QStringList& keys) {
    rows.sync(keys, [&](const QString& key) {
      // Logs each call of the factory, so made tells which rows were created, not which were asked
      // for.
      made << key;
      auto* b = new QPushButton(key, &host);
      b->setObjectName(key);
      return b;
    });
  }
  // What the layout holds, in order, by object name.
  QStringList shown() const {
    QStringList out;
    // The stretch is an item whose widget() is null, so it is skipped; head has no object name and
    // is listed as "head".
    for (int i = 0; i < box->count(); ++i)
      if (QWidget* w = box->itemAt(i)->widget()) out << (w == head ? "head" : w->objectName());
    return out;
  }
};

TEST(KeyedRows, RowsAreMadeOnceKeptInOrderAndDropped) {
  List list;
  list.sync({"Олена", "Петро", "Олена", "Ірина — головна"});
  EXPECT_EQ(list.made, QStringList({"Олена", "Петро", "Ірина — головна"})) << "a repeated key counts once";
  EXPECT_EQ(list.shown(), QStringList({"head", "Олена", "Петро", "Ірина — головна"}));
  QPushButton* olena = list.rows.row("Олена");
  QPointer<QPushButton> petro = list.rows.row("Петро");
  ASSERT_TRUE(olena->isVisible());

  list.sync({"Ірина — головна", "Олена", "Нова"});
  // Three from the first sync plus "Нова": the two keys that stayed called no factory.
  EXPECT_EQ(list.made.size(), 4);
  EXPECT_EQ(list.rows.row("Олена"), olena);
  EXPECT_EQ(list.shown(), QStringList({"head", "Ірина — головна", "Олена", "Нова"}));
  EXPECT_EQ(list.rows.keys(), QStringList({"Ірина — головна", "Олена", "Нова"}));
  ASSERT_FALSE(petro.isNull());
  EXPECT_FALSE(petro->isVisible()) << "out of sight at once";
  // No event loop runs in the test, so the pending deleteLater is carried out by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(petro.isNull()) << "deleted once the event is over";

  list.rows.drop("Олена");
  list.sync({"Ірина — головна", "Олена", "Нова"});
  EXPECT_EQ(list.made.last(), "Олена") << "a dropped row is made anew";
}

TEST(KeyedRows, ARowWhoseButtonTookItsKeyAwayLivesToTheEndOfTheClick) {
  List list;
  list.sync({"а", "б"});
  QPushButton* b = list.rows.row("б");
  const QPointer<QPushButton> alive(b);
  bool after = false;
  // The handler runs inside the button's own clicked signal; deleting the row at once would
  // destroy the sender while its event is still being handled.
  QObject::connect(b, &QPushButton::clicked, b, [&] {
    list.sync({"а"});
    after = !alive.isNull();  // the row is still whole here
  });
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(after);
  EXPECT_EQ(list.shown(), QStringList({"head", "а"}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
