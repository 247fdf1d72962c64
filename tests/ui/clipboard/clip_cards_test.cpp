// The strip of cards: what each kind of entry shows on its card, the marks,
// the footer's key hints, the selection look, the centring scroll, and what
// a click, a double click and a running recognition do.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtEndian>
#include <algorithm>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clip_view_fixture.h"
#include "ui/clipboard/clip_cards.h"
#include "ui/clipboard/clip_panel_palette.h"

namespace nork::test {
namespace {

// The body's rectangle inside cardImage's picture.
const QRect body(10, 10, int(cardWidth), int(cardBodyHeight));

TEST(ClipCardRules, TextsAsTheCardsShowThem) {
  struct Case {
    const char* name;
    QString got, want;
  };
  const QList<Case> cases{
      {"blank ends go, inner breaks stay", clipCardText("\n\n  Купити хліб\n\nі молоко   \n"),
       "Купити хліб\n\nі молоко"},
      {"command after the dollar caption", clipTermCommand("$ ls -la ~/Документи"), "ls -la ~/Документи"},
      {"the same command without the dollar", clipTermCommand("ls -la ~/Документи"), "ls -la ~/Документи"},
      {"a dollar sign that starts a word stays", clipTermCommand("$HOME/bin/nork --help"),
       "$HOME/bin/nork --help"},
      {"dollar after blank lines", clipTermCommand("\n  $ git status\n"), "git status"},
      {"a web address gives its host", clipLinkTitle("https://hub.example.com/tasks/7?tab=Нотатки"),
       "hub.example.com"},
      {"a Cyrillic host in letters", clipLinkTitle("https://приклад.укр/звіт?рік=2026"), "приклад.укр"},
      {"a mail link has no host", clipLinkTitle("mailto:olena@example.com"), "Посилання"},
      {"not an address at all", clipLinkTitle("Звіт — квартал"), "Посилання"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ClipCardRules, FileRowsStopAtFourAndCountTheRest) {
  const QStringList five{"/home/олена/Документи/Звіт — квартал.docx", "/home/олена/Фото/літо 1.png",
                         "/home/олена/Фото/літо 2.png", "/tmp/а.txt", "/tmp/б.txt"};
  const ClipFileLines all = clipFileLines(five);
  EXPECT_EQ(all.names, QStringList({"Звіт — квартал.docx", "літо 1.png", "літо 2.png", "а.txt"}));
  EXPECT_EQ(all.more, 1);
  const ClipFileLines four = clipFileLines(five.mid(0, 4));
  EXPECT_EQ(four.names.size(), 4);
  EXPECT_EQ(four.more, 0);
  const ClipFileLines none = clipFileLines({});
  EXPECT_TRUE(none.names.isEmpty());
  EXPECT_EQ(none.more, 0);
}

TEST(ClipCardRules, TagDotsFollowTheStoreOrderAndWrapTheirColours) {
  const QList<ClipTag> store{
      {"T1", "Терміново", 0}, {"T2", "Робота", 9}, {"T3", "Дім", 3}, {"T4", "Ідеї", 4}, {"T5", "Архів", 5}};
  ClipItem item;
  item.tags = {"T5", "T4", "зник", "T3", "T2", "T1"};
  const QList<QColor> dots = clipTagDots(item, store);
  // The first three of the store's order, not of the entry's; 9 wraps to 1.
  ASSERT_EQ(dots.size(), 3);
  EXPECT_EQ(dots[0], CC::tags()[0]);
  EXPECT_EQ(dots[1], CC::tags()[1]);
  EXPECT_EQ(dots[2], CC::tags()[3]);
  // A damaged store's negative number still lands on the palette.
  EXPECT_EQ(CC::tag(-3), CC::tags()[5]);
  EXPECT_EQ(CC::tag(-8), CC::tags()[0]);
}

TEST(ClipCardRules, LongLinesAreCutWithAnEllipsisOnlyAtTheLimit) {
  const QFont font = kitFont(11);
  const QStringList two = cardLines("перший\nдругий\nтретій", font, 180, 2);
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(two[0], "перший");
  EXPECT_TRUE(two[1].endsWith(QChar(0x2026))) << two[1].toStdString();
  EXPECT_EQ(cardLines("перший\nдругий", font, 180, 2), QStringList({"перший", "другий"}));
  // Indentation of code survives.
  EXPECT_EQ(cardLines("if (a) {\n    b();\n}", cardMonoFont(10), 196, 0).value(1), "    b();");
  // A huge copy is laid out only as far as a card can show.
  const QString huge = QString("слово ").repeated(200000);
  QElapsedTimer t;
  t.start();
  EXPECT_LE(cardLines(huge, font, 196, 8).size(), 8);
#ifdef NDEBUG
  EXPECT_LT(t.elapsed(), 500);
#endif
}

class ClipCardLook : public ClipViews {};

TEST_F(ClipCardLook, EachKindFillsItsBodyItsOwnWay) {
  struct Case {
    const char* name;
    ClipItem item;
    QPoint probe;  // inside the body
    QColor want;
  };
  const QList<Case> cases{
      {"readable colour fills the swatch", clipEntry("c1", "#3A7BD5", "color"), {110, 30}, QColor("#3A7BD5")},
      {"short colour form", clipEntry("c2", "  #f80\n", "color"), {110, 30}, QColor("#ff8800")},
      {"unreadable colour uses the button grey",
       clipEntry("c3", "#GGGGGG", "color"),
       {110, 30},
       CC::button()},
      {"swatch is 52 high", clipEntry("c4", "#3A7BD5", "color"), {215, 60}, CC::surface()},
      {"code on the dark fill", clipEntry("k", "int main() {}", "code"), {200, 80}, cardLook::codeFill},
      {"terminal on the dark fill", clipEntry("t", "$ make", "term"), {200, 80}, cardLook::codeFill},
      {"text on the surface", clipEntry("x", "Купити хліб", "text"), {200, 80}, CC::surface()},
      {"mail on the surface", clipEntry("m", "olena@example.com", "mail"), {200, 80}, CC::surface()},
  };
  for (const Case& c : cases) {
    const QImage image = cardImage(c.item);
    const QColor got = image.pixelColor(body.topLeft() + c.probe);
    EXPECT_TRUE(near(got, c.want)) << c.name << ": " << colorText(got);
  }
}

TEST_F(ClipCardLook, PictureComesFromTheFileThenTheStoredImageThenTheText) {
  const QString file = writePicture(home.file("Знімок екрана — літо.png"), Qt::red);
  const QString stored = "0123456789abcdef0123.png";
  writePicture(clip->imgDir() + "/" + stored, Qt::blue);
  ClipItem item = clipEntry("p", "Знімок 400×300", "image");
  item.files = QStringList{file};
  item.image = stored;

  const QPoint centre = body.center();
  ASSERT_TRUE(pictureSettled(item));
  EXPECT_TRUE(near(cardImage(item).pixelColor(centre), Qt::red));
  // Filled edge to edge, cut rather than letterboxed.
  EXPECT_TRUE(near(cardImage(item).pixelColor(body.topLeft() + QPoint(20, 2)), Qt::red));

  ASSERT_TRUE(QFile::remove(file));
  clip->thumbs.clear();
  ASSERT_TRUE(pictureSettled(item));
  EXPECT_TRUE(near(cardImage(item).pixelColor(centre), Qt::blue));

  ASSERT_TRUE(QFile::remove(clip->imgDir() + "/" + stored));
  clip->thumbs.clear();
  ASSERT_TRUE(pictureSettled(item));
  const QImage textOnly = cardImage(item);
  EXPECT_TRUE(near(textOnly.pixelColor(body.topLeft() + QPoint(200, 80)), CC::surface()));
  // The text is there, drawn in the dim grey.
  bool dimText = false;
  for (int x = body.left() + 12; x < body.left() + 120 && !dimText; ++x)
    for (int y = body.top() + 12; y < body.top() + 28 && !dimText; ++y)
      dimText = near(textOnly.pixelColor(x, y), CC::dim(), 30);
  EXPECT_TRUE(dimText);
}

TEST_F(ClipCardLook, MarksSitInTheTopRightCorner) {
  ClipDB d;
  d.tags = {{"T1", "Терміново", 3}, {"T2", "Робота", 1}};
  fill(d);
  ClipItem item = clipEntry("a", "Купити хліб");
  item.tags = {"T2", "T1"};
  item.pinned = true;
  const QImage image = cardImage(item);
  // Dots 10 wide, 4 apart, 9 in from the corner: store order T1 then T2.
  const int dotY = body.top() + 9 + 5;
  EXPECT_TRUE(near(image.pixelColor(body.right() + 1 - 9 - 5, dotY), CC::tags()[1], 12));
  EXPECT_TRUE(near(image.pixelColor(body.right() + 1 - 9 - 10 - 4 - 5, dotY), CC::tags()[3], 12));
  // The pin mark left of the dots, in its amber.
  bool amber = false;
  const int pinLeft = body.right() + 1 - 9 - 2 * 14 - 10;
  for (int x = pinLeft; x < pinLeft + 10 && !amber; ++x)
    for (int y = body.top() + 9; y < body.top() + 19 && !amber; ++y)
      amber = near(image.pixelColor(x, y), cardLook::pinMark, 40);
  EXPECT_TRUE(amber);

  item.pinned = false;
  item.tags.clear();
  const QImage plain = cardImage(item);
  EXPECT_TRUE(near(plain.pixelColor(body.right() + 1 - 9 - 5, dotY), CC::surface()));
}

TEST_F(ClipCardLook, SelectionRingAndKeyHints) {
  const ClipItem item = clipEntry("a", "Купити хліб");
  const QPoint edge(body.left() + 1, body.center().y());
  EXPECT_TRUE(near(cardImage(item, {0, true}).pixelColor(edge), CC::ring(), 20));
  EXPECT_FALSE(near(cardImage(item, {0, false}).pixelColor(edge), CC::ring(), 60));

  // The first nine cards differ by their hint; from the tenth on there is none.
  EXPECT_NE(cardImage(item, {7, false}), cardImage(item, {8, false}));
  EXPECT_EQ(cardImage(item, {9, false}), cardImage(item, {10, false}));
  EXPECT_EQ(clipKeyHint(8), "Ctrl+9");
  EXPECT_EQ(clipKeyHint(9), "");
}

TEST_F(ClipCardLook, FileCardListsNamesWithTheirIcons) {
  ClipItem five = clipEntry("f", "5 файлів", "doc");
  five.files = QStringList{"/home/олена/Звіт — квартал.docx", "/home/олена/b.pdf", "/home/олена/c.odt",
                           "/home/олена/d.txt", "/home/олена/e.txt"};
  ClipItem empty = clipEntry("g", "нічого", "file");
  const QImage withFiles = cardImage(five);
  const QImage without = cardImage(empty);
  // Rows start 12 in; an empty list leaves the body bare.
  const QRect firstRow(body.left() + 12, body.top() + 12, 120, 18);
  int inkWith = 0, inkWithout = 0;
  for (int x = firstRow.left(); x <= firstRow.right(); ++x)
    for (int y = firstRow.top(); y <= firstRow.bottom(); ++y) {
      inkWith += !near(withFiles.pixelColor(x, y), CC::surface(), 10);
      inkWithout += !near(without.pixelColor(x, y), CC::surface(), 10);
    }
  EXPECT_GT(inkWith, 40);
  EXPECT_EQ(inkWithout, 0);
}

class ClipStrip : public ClipViews {
 protected:
  void SetUp() override {
    ClipViews::SetUp();
    holder.resize(1000, clipStripHeight);
    cards = new ClipCards(*clip, &holder);
    cards->resize(holder.size());
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
  }

  void entries(int n) {
    ClipDB d;
    for (int i = 0; i < n; ++i)
      d.items.append(clipEntry(QString("e%1").arg(i), QString("Запис № %1").arg(i)));
    fill(d);
  }

  QScrollBar* bar() const { return cards->list()->horizontalScrollBar(); }
  bool settled() const {
    return cards->findChild<QPropertyAnimation*>()->state() == QAbstractAnimation::Stopped;
  }
  int cardCentre(int index) const { return cards->cardRect(index).center().x(); }

  QWidget holder;
  ClipCards* cards = nullptr;
};

TEST_F(ClipStrip, SelectionIsCentredOnlyWhenItMoves) {
  entries(300);
  ASSERT_EQ(cards->model()->rowCount(), 300);
  const int middle = cards->list()->viewport()->width() / 2;

  clip->sel.set(150);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  EXPECT_NEAR(cardCentre(150), middle, 1);

  clip->sel.set(151);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  EXPECT_NEAR(cardCentre(151), middle, 1);

  // The ends cannot be centred: the strip stops at its edge.
  clip->sel.set(299);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  EXPECT_EQ(bar()->value(), bar()->maximum());
  clip->sel.set(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  EXPECT_EQ(bar()->value(), 0);
  EXPECT_EQ(cards->cardRect(0).left(), 16);

  // Past the end nothing scrolls.
  clip->sel.set(40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  const int at = bar()->value();
  clip->sel.set(300);
  // Whatever scroll the change started has run to its end.
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  EXPECT_EQ(bar()->value(), at);

  // Neither does a new list under an unchanged selection.
  clip->sel.set(40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  const int before = bar()->value();
  bar()->setValue(before + 500);
  clip->db.update([](ClipDB& d) { d.items[3].text = "Змінений запис"; });
  clip->sel.set(40);
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
  EXPECT_EQ(bar()->value(), before + 500);
}

TEST_F(ClipStrip, AClickSelectsADoubleClickPastes) {
  entries(5);
  const quint64 copies = board.changeCount();
  QWidget* view = cards->list()->viewport();
  QTest::mouseClick(view, Qt::LeftButton, {}, cards->cardRect(2).center());
  EXPECT_EQ(clip->sel(), 2);
  EXPECT_EQ(board.changeCount(), copies);
  EXPECT_EQ(hides, 0);
  // The gap between cards is no card.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(cards->cardRect(3).left() - 5, 40));
  EXPECT_EQ(clip->sel(), 2);

  QTest::mouseDClick(view, Qt::LeftButton, {}, cards->cardRect(3).center());
  // QTest's double click ends on the press; the button comes up as it does
  // on a real mouse, and pastes nothing more.
  QTest::mouseRelease(view, Qt::LeftButton, {}, cards->cardRect(3).center());
  EXPECT_EQ(board.changeCount(), copies + 1);
  EXPECT_EQ(clip->db().items.first().id, "e3");
  EXPECT_EQ(hides, 1);
}

TEST_F(ClipStrip, TheStripFollowsTheListAndPaddingMovesWithTheEnds) {
  entries(3);
  ASSERT_EQ(cards->model()->rowCount(), 3);
  EXPECT_EQ(cards->cardRect(0).left(), 16);
  EXPECT_EQ(cards->cardRect(1).left() - cards->cardRect(0).right() - 1, 10);
  clip->remove("e2");
  ASSERT_EQ(cards->model()->rowCount(), 2);
  clip->query.set("№ 1");
  ASSERT_EQ(cards->model()->rowCount(), 1);
  EXPECT_EQ(cards->model()->rows().first().key, "e1");
  // A lone card keeps the padding on both sides.
  EXPECT_EQ(cards->list()->visualRect(cards->model()->index(0)).width(), 16 + 220 + 16);
}

TEST_F(ClipStrip, RightClickOpensTheCardsMenuAndTheWheelScrollsSideways) {
  entries(20);
  QWidget* view = cards->list()->viewport();
  QStringList seen;
  bool heldWhileOpen = false;
  const auto rightClick = [&](QPoint at) {
    seen.clear();
    QTimer::singleShot(0, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* a : menu->actions()) seen << a->text();
        heldWhileOpen = cards->holding();
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
    QApplication::processEvents();
  };
  rightClick(cards->cardRect(1).center());
  EXPECT_EQ(seen.value(0), "Вставити");
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_FALSE(cards->holding());
  // The menu only shows; it leaves the selection alone.
  EXPECT_EQ(clip->sel(), 0);
  rightClick(QPoint(cards->cardRect(2).left() - 5, 40));
  EXPECT_TRUE(seen.isEmpty());

  const int before = cards->list()->horizontalScrollBar()->value();
  QWheelEvent down(QPointF(100, 40), view->mapToGlobal(QPointF(100, 40)), {}, QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &down);
  EXPECT_GT(cards->list()->horizontalScrollBar()->value(), before);
}

TEST_F(ClipStrip, OnlyTheCardBeingReadShowsTheSpinner) {
  entries(3);
  cards->list()->viewport()->repaint();
  const QImage before = cards->list()->viewport()->grab().toImage();
  clip->ocrBusy.set(QString("e1"));
  cards->list()->viewport()->repaint();
  const QImage busy = cards->list()->viewport()->grab().toImage();
  const auto same = [&](int index) {
    const QRect r = cards->cardRect(index).adjusted(0, 0, 0, -int(cardFooterHeight + cardFooterGap));
    return before.copy(r) == busy.copy(r);
  };
  EXPECT_TRUE(same(0));
  EXPECT_FALSE(same(1));
  EXPECT_TRUE(same(2));
  clip->ocrBusy.set(std::nullopt);
  cards->list()->viewport()->repaint();
  EXPECT_EQ(cards->list()->viewport()->grab().toImage(), before);
}

// A PNG whose header claims a picture of `side` × `side` pixels, a few
// hundred bytes on disk.
void writeVastPng(const QString& path, quint32 side) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage one(1, 1, QImage::Format_RGB32);
  one.fill(Qt::white);
  ASSERT_TRUE(one.save(&buffer, "PNG"));
  qToBigEndian(side, png.data() + 16);
  qToBigEndian(side, png.data() + 20);
  quint32 crc = 0xffffffff;
  for (qsizetype i = 12; i < 29; ++i) {
    crc ^= quint8(png[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
  }
  qToBigEndian(~crc, png.data() + 29);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(png);
}

// A copied file can be a FIFO, a file of gigabytes or a picture of a billion
// pixels. While the pictures are made the strip keeps drawing and shows their
// places; then the real picture comes in and the others give their text.
TEST_F(ClipStrip, PicturesOnTheirWayLeaveTheStripLiveWithTheirPlacesShown) {
  ::alarm(120);
  const QString dir = home.file("Завантаження — усе");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString fifo = dir + "/канал — не файл.png";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString huge = dir + "/Панорама на 2 ГБ.png";
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(2) << 30));
  }
  const QString vast = dir + "/Мільярд пікселів.png";
  writeVastPng(vast, 40000);
  const QString stored = "0123456789abcdef0123.png";
  writePicture(clip->imgDir() + "/" + stored, Qt::blue);

  ClipDB d;
  const QList<std::pair<QString, QString>> copied{{"fifo", fifo}, {"huge", huge}, {"vast", vast}};
  for (const auto& [id, path] : copied) {
    d.items.append(clipEntry(id, QFileInfo(path).fileName(), "image"));
    d.items.last().files = QStringList{path};
  }
  d.items.append(clipEntry("blue", "Знімок — синій", "image"));
  d.items.last().image = stored;
  fill(d);

  // Both decoding threads held: every picture waits its turn.
  QSemaphore gate, held;
  const auto open = qScopeGuard([&] { gate.release(2); });
  for (int i = 0; i < 2; ++i)
    clip->pictureJobs().start([&] {
      held.release();
      gate.acquire();
    });
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.available() == 2; }, 10000));

  int ticks = 0;
  QTimer clock;
  clock.setInterval(1);
  QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
  clock.start();
  cards->list()->viewport()->repaint();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, 10000)) << "the event loop stood still";
  const QImage waiting = cards->list()->viewport()->grab().toImage();
  QImage shade(1, 1, QImage::Format_ARGB32_Premultiplied);
  shade.fill(CC::surface());
  QPainter(&shade).fillRect(0, 0, 1, 1, CC::white(0.05));
  const QPoint inBody(200, 80);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(clip->pictureWaiting(d.items[i])) << i;
    EXPECT_TRUE(near(waiting.pixelColor(cards->cardRect(i).topLeft() + inBody), shade.pixelColor(0, 0), 2))
        << i;
  }

  gate.release(2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::none_of(d.items.begin(), d.items.end(),
                            [&](const ClipItem& i) { return clip->pictureWaiting(i); });
      },
      60000));
  cards->list()->viewport()->repaint();
  const QImage settled = cards->list()->viewport()->grab().toImage();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(clip->picture(d.items[i])) << i;
    EXPECT_TRUE(near(settled.pixelColor(cards->cardRect(i).topLeft() + inBody), CC::surface(), 2)) << i;
  }
  EXPECT_TRUE(
      near(settled.pixelColor(cards->cardRect(3).topLeft() + body.center() - body.topLeft()), Qt::blue));
  ::alarm(0);
}

// A window's class is whatever text its program sets, and an installed entry
// can name a FIFO or a file of a gigabyte as its icon. The strip draws its
// cards at once, nothing outside the applications folders is opened for a
// class, and a real program's icon arrives later. The classes are given to
// the entries here as the capture stores them from WM_CLASS.
TEST_F(ClipStrip, AProgramsClassNeverLeadsOutOfTheApplicationsFolders) {
  ::alarm(120);
  const QString apps = home.file(".local/share/applications");
  ASSERT_TRUE(QDir().mkpath(apps));
  const auto fifo = [](const QString& path) {
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    // A writer that never writes: a reader that opens it waits for ever.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  };
  QList<int> held;
  const auto release = qScopeGuard([&] {
    for (int fd : held) ::close(fd);
  });

  // What a class of "../" leads to: watched, it must never be opened.
  const QString outside = home.file("Чужа тека — не чіпати");
  ASSERT_TRUE(QDir().mkpath(outside));
  held.append(fifo(outside + "/значок.png"));
  home.write("Чужа тека — не чіпати/evil.desktop",
             "[Desktop Entry]\nName=Зло\nIcon=" + QFile::encodeName(outside) + "/значок.png\n");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  const auto unwatch = qScopeGuard([&] { ::close(watch); });
  ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(outside).constData(), IN_OPEN | IN_ACCESS), 0);
  const QString climb = QDir(apps).relativeFilePath(outside) + "/evil";
  ASSERT_TRUE(climb.startsWith("../")) << climb.toStdString();

  // Installed entries whose icons are no pictures to read.
  const QString icons = home.file("Значки — різні");
  ASSERT_TRUE(QDir().mkpath(icons));
  held.append(fifo(icons + "/канал — не файл.png"));
  held.append(fifo(icons + "/запис-канал"));
  {
    QFile huge(icons + "/Величезний значок.png");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(1) << 30));
  }
  ASSERT_TRUE(QFile::link(icons + "/канал — не файл.png", icons + "/посилання.png"));
  const auto entry = [&](const QString& id, const QString& icon) {
    home.write(".local/share/applications/" + id + ".desktop",
               ("[Desktop Entry]\nType=Application\nName=" + id + "\nIcon=" + icon + "\n").toUtf8());
  };
  entry("fifo-icon", icons + "/канал — не файл.png");
  entry("huge-icon", icons + "/Величезний значок.png");
  entry("link-icon", icons + "/посилання.png");
  ASSERT_TRUE(QFile::link(icons + "/запис-канал", apps + "/link-entry.desktop"));

  // Real programs: an icon of the theme by name, and one by its own path.
  ASSERT_TRUE(QDir().mkpath(home.file(".local/share/icons/hicolor/48x48/apps")));
  writePicture(home.file(".local/share/icons/hicolor/48x48/apps/nork-нотатки.png"), Qt::green, {48, 48});
  home.write(".local/share/applications/org.example.Нотатки.desktop",
             "[Desktop Entry]\nType=Application\nName=Нотатки\nName[uk]=Нотатки — мої\n"
             "Icon=nork-нотатки\n");
  const QString own = writePicture(icons + "/синій значок.png", Qt::blue, {32, 32});
  entry("org.example.Sinij", own);

  const QStringList hostile{climb,        "fifo-icon", "huge-icon", "link-icon",
                            "link-entry", "..",        "a\nb/../c", QString("x") + QChar(0) + "y"};
  const QStringList real{"org.example.Нотатки", "org.example.Sinij"};
  ClipDB d;
  for (const QString& bundle : hostile + real) {
    d.items.append(clipEntry(QString::number(d.items.size()), "Скопійовано з " + bundle));
    d.items.last().bundle = bundle;
  }
  fill(d);
  // Every card in view, so each is painted.
  holder.resize(int(cardWidth + 40) * int(d.items.size()) + 200, clipStripHeight);
  cards->resize(holder.size());

  int ticks = 0;
  QTimer clock;
  clock.setInterval(1);
  QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
  clock.start();
  cards->list()->viewport()->repaint();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, 10000)) << "the event loop stood still";
  for (const ClipItem& i : d.items)
    EXPECT_TRUE(cards->list()->viewport()->rect().contains(cards->cardRect(int(&i - d.items.data()))))
        << i.id.toStdString();

  const auto pixels = [](const QImage& image, QColor color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += near(image.pixelColor(x, y), color, 10);
    return n;
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::none_of(d.items.begin(), d.items.end(), [&](const ClipItem& i) {
          clip->icon(i.bundle);
          return clip->iconWaiting(*i.bundle);
        });
      },
      60000));
  for (const QString& bundle : hostile) EXPECT_FALSE(clip->icon(bundle)) << bundle.toStdString();
  ASSERT_TRUE(clip->icon(real[0]));
  EXPECT_EQ(clip->icon(real[0])->pixelColor(24, 24), QColor(Qt::green));
  ASSERT_TRUE(clip->icon(real[1]));
  EXPECT_EQ(clip->icon(real[1])->pixelColor(16, 16), QColor(Qt::blue));
  // Told of the icons, the strip drew them in its footers.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return pixels(cards->list()->viewport()->grab().toImage(), Qt::green) > 20; }, 10000));

  // A class without an icon is not looked up again at every paint.
  cards->list()->viewport()->repaint();
  for (const QString& bundle : hostile) EXPECT_FALSE(clip->iconWaiting(bundle)) << bundle.toStdString();

  char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "a file outside the applications folders was opened";
  ::alarm(0);
}

}  // namespace
}  // namespace nork::test
