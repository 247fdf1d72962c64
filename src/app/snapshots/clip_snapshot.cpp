/*
 * Takes a series of pictures of the clipboard bar over a made-up history kept in a temporary
 * folder. One timer callback walks the clip through its states in turn (all items, search, folder,
 * tag, naming a folder), drawing the bar after each change, then draws the menu and ends the
 * program. The states build on one another, so the order of the steps matters.
 */
#include "app/snapshots/clip_snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "clipboard/clip.h"
#include "core/log.h"
#include "platform/clipboard_source.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/clipboard/clip_search.h"

namespace nork {

namespace {

constexpr int snapshotWidth = 1100;

// The time is counted back from now, so ages look the same on every run: 31 minutes becomes 1860
// seconds ago.
ClipItem sample(const QString& id, const QString& text, const QString& kind, const QString& app,
                int minutes) {
  ClipItem i;
  i.id = id;
  i.text = text;
  i.kind = kind;
  i.app = app;
  i.at = QDateTime::currentDateTimeUtc().addSecs(-60 * minutes);
  return i;
}

// The later pictures rely on these links: folder f1 holds items 1 and 4, of which only 4 is of
// kind "term", and tag t2 is on no item.
ClipDB sampleHistory() {
  ClipDB d;
  d.folders = {{"f1", "Робота"}, {"f2", "Рецепти — домашні"}};
  d.tags = {{"t1", "Важливе", 0}, {"t2", "Пізніше", 3}};
  d.items = {
      sample("1", "Зустріч перенесли на четвер, 15:00", "text", "Telegram", 2),
      sample("2", "https://приклад.укр/звіт?рік=2026", "link", "Firefox", 5),
      sample("3", "#0078D4", "color", "Inkscape", 8),
      sample("4", "git commit -m \"Звіт — квартал\"", "term", "Konsole", 12),
      sample("5", "const int answer = 42;", "code", "Kate", 20),
      sample("6", "UA213223130000026007233566001", "req", "Telegram", 31),
      sample("7", "Звіт — квартал.pdf", "pdf", "Dolphin", 45),
  };
  d.items[0].pinned = true;
  d.items[0].folders = {"f1"};
  d.items[3].folders = {"f1"};
  d.items[1].tags = {"t1"};
  return d;
}

}  // namespace

void clipSnapshot(const SwitchScene&, const QStringList& values) {
  const QString folder = values.value(0);
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    std::fputs("--clip-snapshot: потрібна тека для файлів PNG\n", stderr);
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    return;
  }
  // A history of its own in a folder that goes with it.
  auto store = std::make_shared<QTemporaryDir>();
  auto clip = std::make_shared<Clip>(clipboardSource(), store->path());
  clip->db.set(sampleHistory());
  auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* bar = new ClipBar(*clip, {}, window);
  bar->setBarWidth(snapshotWidth);
  window->resize(snapshotWidth, clipBarHeight);
  window->move(-5000, 0);
  window->show();

  // Capturing the two shared pointers keeps the clip and its temporary folder alive after this
  // function returns; the bar works on the clip by reference until the last picture.
  QTimer::singleShot(1000, window, [bar, clip, store, folder] {
    const QDir out(folder);
    const auto draw = [&](const QString& name) {
      // Layout requests climb one level per pass.
      for (int pass = 0; pass < 4; ++pass) QCoreApplication::processEvents();
      if (!bar->grab().save(out.filePath(name), "PNG"))
        qCDebug(lcApp) << "a clipboard picture was not written";
    };
    draw(QStringLiteral("clip-all.png"));
    clip->searching.set(true);
    clip->query.set(QStringLiteral("жодного збігу"));
    draw(QStringLiteral("clip-search.png"));
    // The search is undone first, or its text would still be set while the folder picture is
    // drawn.
    clip->query.set({});
    clip->searching.set(false);
    clip->filter.set({ClipFilter::folder, QStringLiteral("f1")});
    clip->kinds.set({QStringLiteral("term")});
    draw(QStringLiteral("clip-folder.png"));
    clip->filter.set({ClipFilter::tag, QStringLiteral("t2")});
    draw(QStringLiteral("clip-tag.png"));
    clip->filter.set({});
    clip->adding.set(QStringLiteral("folder"));
    clip->newName.set(QStringLiteral("Нова папка — чернетки"));
    draw(QStringLiteral("clip-naming.png"));
    clip->adding.set(std::nullopt);
    ClipMoreMenu* more = bar->more();
    // The menu is never popped up here, so it is filled and sized by hand before the grab.
    more->fill();
    more->menu()->adjustSize();
    if (!more->menu()->grab().save(out.filePath(QStringLiteral("clip-menu.png")), "PNG"))
      qCDebug(lcApp) << "a clipboard picture was not written";
    QCoreApplication::exit(0);
  });
}

}  // namespace nork
