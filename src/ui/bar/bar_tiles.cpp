/*
 * Turns the bar's model and a few plain numbers into what there is to draw, with no painting and
 * no state kept between calls. Tiles carry a face function and an action; barMainItems asks each
 * face about the model, drops the tiles that have none now and flattens the rest into items, while
 * barItems chooses between that list, the pick list and nothing by the mode. The other functions
 * map a place along the edge, a voice level or a moment to alignments, rectangles and angles, so
 * equal input gives equal output and a view may call them on each frame.
 */
#include "ui/bar/bar_tiles.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace nork {

// Built once, on the first call, and shared by reference. The last colour repeats the first, so a
// conical gradient closes its circle without a seam.
const QList<QColor>& brevusColors() {
  static const QList<QColor> colors{
      QColor::fromRgbF(0.55f, 0.80f, 1.00f), QColor::fromRgbF(0.24f, 0.52f, 0.96f),
      QColor::fromRgbF(0.12f, 0.32f, 0.75f), QColor::fromRgbF(0.24f, 0.52f, 0.96f),
      QColor::fromRgbF(0.55f, 0.80f, 1.00f)};
  return colors;
}

// At exactly 0.66 the orb already comes last, while barAnchor still centres the shell there.
bool barOrbFirst(double at) {
  return at < 0.66;
}

// The edge fixes one axis and the place along it the other, by thirds: "right" at 0.2 gives right
// and top, "top" at 0.5 gives top and centre.
Qt::Alignment barAnchor(const QString& edge, double at) {
  if (edge == QLatin1String("left") || edge == QLatin1String("right")) {
    const Qt::Alignment h = edge == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment v = at < 0.34 ? Qt::AlignTop : at > 0.66 ? Qt::AlignBottom : Qt::AlignVCenter;
    return h | v;
  }
  // Whatever is not left, right or top counts as the bottom edge.
  const Qt::Alignment h = at < 0.34 ? Qt::AlignLeft : at > 0.66 ? Qt::AlignRight : Qt::AlignHCenter;
  return h | (edge == QLatin1String("top") ? Qt::AlignTop : Qt::AlignBottom);
}

Qt::Alignment barUnit(bool vertical, bool orbFirst) {
  if (vertical) return orbFirst ? Qt::AlignTop : Qt::AlignBottom;
  return orbFirst ? Qt::AlignLeft : Qt::AlignRight;
}

namespace {

// The id stays empty, which is what makes the item a separator; the index only times its pop-in.
BarItem separator(int index) {
  BarItem item;
  item.index = index;
  return item;
}

}  // namespace

// The number in each tile is its order: it sorts the list, and its tens become the pop-in step, so
// 10 and 11 appear together.
QList<BarTile> flowTiles(const std::function<void(const QString& id)>& act) {
  // Both lambdas hold copies, so the tiles stay usable after the caller's `act` is gone.
  const auto answer = [act](const QString& id) { return [act, id] { act(id); }; };
  const auto rec = [](const BarModel& m) {
    const bool on = m.recOn();
    TileFace face{on ? QStringLiteral("stop.fill") : QStringLiteral("person.2.wave.2.fill"),
                  on ? QStringLiteral("Стоп") : QStringLiteral("Нарада"),
                  on ? QStringLiteral("Зупинити запис наради") : QStringLiteral("Записати нараду (звук)")};
    // A screen recording records the meeting's sound too: its tile alone is marked.
    face.on = on && !m.scrOn();
    return std::optional<TileFace>(face);
  };
  const auto screen = [](const BarModel& m) {
    const bool on = m.scrOn();
    TileFace face{on ? QStringLiteral("stop.fill") : QStringLiteral("rectangle.dashed.badge.record"),
                  on ? QStringLiteral("Стоп") : QStringLiteral("Екран"),
                  on ? QStringLiteral("Зупинити запис екрана") : QStringLiteral("Записати екран або вікно")};
    face.on = on;
    return std::optional<TileFace>(face);
  };
  const auto call = [](const BarModel& m) -> std::optional<TileFace> {
    // No face means no tile: the offer goes when the call ends or a recording starts. The test
    // also guards the dereference of call() below.
    if (!m.call() || m.recOn()) return std::nullopt;
    TileFace face{QStringLiteral("phone.fill"), QStringLiteral("Дзвінок"),
                  QStringLiteral("Записати розмову в ") + *m.call()};
    face.pulse = true;
    face.icon = m.callIcon();
    return face;
  };
  return {
      {QStringLiteral("mic"), 0,
       fixedFace(QStringLiteral("mic.fill"), QStringLiteral("Диктувати"),
                 QStringLiteral("Диктувати текст у будь-яке поле")),
       answer(QStringLiteral("mic"))},
      {QStringLiteral("task"), 10,
       fixedFace(
           QStringLiteral("checklist"), QStringLiteral("Задача"),
           QStringLiteral("Швидка задача голосом — затисніть Ctrl+Super+Alt або натисніть тут: говоріть, "
                          "ще раз — готово")),
       answer(QStringLiteral("task"))},
      {QStringLiteral("rec"), 11, rec, answer(QStringLiteral("rec"))},
      {QStringLiteral("screen"), 20, screen, answer(QStringLiteral("screen"))},
      {QStringLiteral("call"), 30, call, answer(QStringLiteral("call"))},
      {QStringLiteral("help"), 50,
       fixedFace(QStringLiteral("keyboard"), QStringLiteral("Клавіші"),
                 QStringLiteral("Гарячі клавіші — показати / сховати")),
       answer(QStringLiteral("help"))},
      {QStringLiteral("open"), 60,
       fixedFace(QStringLiteral("arrow.up.forward.app"), QStringLiteral("Відкрити"),
                 QStringLiteral("Відкрити вікно NORK")),
       answer(QStringLiteral("open"))},
  };
}

// The items come out in the order of the tiles' numbers, not in that of the list passed in.
QList<BarItem> barMainItems(const BarModel& m, const QList<BarTile>& tiles) {
  // Pointers into `tiles` are sorted instead of copies; they are used only within this call. The
  // stable sort keeps tiles of equal order as they were given.
  QList<const BarTile*> ordered;
  for (const BarTile& tile : tiles) ordered << &tile;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const BarTile* a, const BarTile* b) { return a->order < b->order; });
  const QString hl = m.hl();
  QList<BarItem> items;
  bool ruled = false;
  for (const BarTile* tile : ordered) {
    const std::optional<TileFace> face = tile->face ? tile->face(m) : std::nullopt;
    if (!face) continue;
    // Tested after the face, so a hidden tile brings no rule: one separator goes before the first
    // shown tile at or past barRuleOrder, and none when there is no such tile.
    if (!ruled && tile->order >= barRuleOrder) {
      items << separator(barRuleOrder / 10);
      ruled = true;
    }
    BarItem item{tile->id, face->sym, face->label, face->tip};
    item.on = face->on;
    item.pulse = face->pulse;
    item.icon = face->icon;
    item.index = tile->order / 10;
    // Without the check for empty, a tile with an empty id would light up whenever nothing is
    // highlighted.
    item.lit = !hl.isEmpty() && hl == tile->id;
    items << item;
  }
  return items;
}

// Indexes are fixed per entry: without cameras they run 0, 2, 4, 5, and the pop-in keeps the
// pauses of the absent tiles.
QList<BarItem> barPickItems(bool cams) {
  QList<BarItem> items;
  const auto add = [&](const char* id, const char* sym, const QString& label, const QString& tip, int index) {
    BarItem item{QLatin1String(id), QLatin1String(sym), label, tip};
    item.index = index;
    items << item;
  };
  add("pk_screen", "display", QStringLiteral("Екран"), QStringLiteral("Записати весь екран"), 0);
  if (cams)
    add("pk_cam", "person.crop.square.badge.camera", QStringLiteral("Екран+кам"),
        QStringLiteral("Весь екран і камера"), 1);
  add("pk_window", "macwindow", QStringLiteral("Вікно"), QStringLiteral("Записати одне вікно"), 2);
  if (cams)
    add("pk_wcam", "macwindow.badge.plus", QStringLiteral("Вікно+кам"), QStringLiteral("Одне вікно і камера"),
        3);
  items << separator(4);
  add("back", "chevron.backward", QStringLiteral("Назад"), QStringLiteral("Назад"), 5);
  return items;
}

bool barWaveMode(const QString& mode) {
  return mode == barScreen::listen || mode == barScreen::busy;
}

// The wave modes return no items because the view lays out the wave itself in their place.
QList<BarItem> barItems(const BarModel& m, const QList<BarTile>& tiles) {
  if (barWaveMode(m.mode())) return {};
  if (m.mode() == barScreen::pick) return barPickItems(m.cams());
  return barMainItems(m, tiles);
}

int waveBars(bool vertical) {
  return vertical ? 16 : 22;
}

// Near silence keeps a floor of 0.02, so the bars still stir. Above it the level counts tenfold:
// 0.05 gives 0.5, and 0.1 or more gives 1.
double waveAmplitude(double level) {
  return level <= 0.002 ? 0.02 : std::min(level * 10, 1.0);
}

double waveFactor(bool listen, double t, int i, int n, double level) {
  // Busy ignores the level: a ripple between 0 and 0.25, each bar 0.7 radians behind the one
  // before.
  if (!listen) return 0.25 * (std::sin(5 * t - 0.7 * i) + 1) / 2;
  // The arch makes the middle bars tallest: of 22 bars, the first gets about 0.40 of the height
  // and the middle ones nearly 1.
  const double arch = 0.35 + 0.65 * std::sin((i + 0.5) * M_PI / n);
  return std::min((0.72 + 0.28 * std::sin(6.5 * t + 0.85 * i)) * waveAmplitude(level) * arch, 1.0);
}

QSizeF waveSize(bool vertical) {
  return vertical ? QSizeF(40, 150) : QSizeF(170, 40);
}

// The start offsets leave room for the status dot, and waveSize must hold the last bar: across,
// bar 21 begins at 150 and ends at 153 of 170.
QRectF waveBarRect(bool vertical, QSizeF size, int i, double v) {
  const double across = vertical ? size.width() : size.height();
  // A bar is 4 to 30 long in a canvas 40 across; a factor of 0.5 gives 17, centred from 11.5.
  const double len = v * (across - 14) + 4;
  if (vertical) return {(size.width() - len) / 2, 22.0 + 7 * i, len, 3};
  return {24.0 + 6 * i, (size.height() - len) / 2, 3, len};
}

// 125.7 seconds give "2:05" and 3725 give "62:05"; a negative time shows "0:00".
QString waveElapsed(double seconds) {
  const int whole = std::max(0, int(std::floor(seconds)));
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// At rest the angle is fixed at -90. Otherwise the orb makes 1.1 turns a second when active and
// half as many when not: active at 0.5 s is 198 degrees.
double orbSpin(bool animating, bool active, double t) {
  if (!animating) return -90;
  const double s = active ? 1.1 : 0.55;
  return std::fmod(s * t * 360, 360.0);
}

double orbGlow(const QString& mode, double level) {
  return mode == barScreen::listen ? std::min(level * 10, 1.0) : 0.0;
}

QString orbTip(const std::optional<QString>& call) {
  if (call)
    return QStringLiteral("Дзвінок у ") + *call + QStringLiteral(" — Ctrl+Enter або значок, щоб записати");
  return QStringLiteral("NORK — наведіть, щоб відкрити");
}

}  // namespace nork
