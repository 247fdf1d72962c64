#include "ui/bar/bar_tiles.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

#include "hotkeys/hotkey_registry.h"

namespace nork {

const QList<QColor>& brevusColors() {
  static const QList<QColor> colors{
      QColor::fromRgbF(0.55f, 0.80f, 1.00f), QColor::fromRgbF(0.24f, 0.52f, 0.96f),
      QColor::fromRgbF(0.12f, 0.32f, 0.75f), QColor::fromRgbF(0.24f, 0.52f, 0.96f),
      QColor::fromRgbF(0.55f, 0.80f, 1.00f)};
  return colors;
}

bool barOrbFirst(double at) {
  return at < 0.66;
}

Qt::Alignment barAnchor(const QString& edge, double at) {
  if (edge == QLatin1String("left") || edge == QLatin1String("right")) {
    const Qt::Alignment h = edge == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment v = at < 0.34 ? Qt::AlignTop : at > 0.66 ? Qt::AlignBottom : Qt::AlignVCenter;
    return h | v;
  }
  const Qt::Alignment h = at < 0.34 ? Qt::AlignLeft : at > 0.66 ? Qt::AlignRight : Qt::AlignHCenter;
  return h | (edge == QLatin1String("top") ? Qt::AlignTop : Qt::AlignBottom);
}

Qt::Alignment barUnit(bool vertical, bool orbFirst) {
  if (vertical) return orbFirst ? Qt::AlignTop : Qt::AlignBottom;
  return orbFirst ? Qt::AlignLeft : Qt::AlignRight;
}

namespace {

BarItem tile(const QString& id, const QString& sym, const QString& label, const QString& tip, int index,
             const QString& hl) {
  BarItem item{id, sym, label, tip};
  item.index = index;
  item.lit = !hl.isEmpty() && hl == id;
  return item;
}

BarItem separator(int index) {
  BarItem item;
  item.index = index;
  return item;
}

}  // namespace

QList<BarItem> barMainItems(const BarModel& m, const QString* shotKey) {
  const QString hl = m.hl();
  const bool rec = m.recOn();
  const bool scr = m.scrOn();
  QList<BarItem> items;
  items << tile(QStringLiteral("mic"), QStringLiteral("mic.fill"), QStringLiteral("Диктувати"),
                QStringLiteral("Диктувати текст у будь-яке поле"), 0, hl);
  items << tile(
      QStringLiteral("task"), QStringLiteral("checklist"), QStringLiteral("Задача"),
      QStringLiteral(
          "Швидка задача голосом — затисніть Ctrl+Super+Alt або натисніть тут: говоріть, ще раз — готово"),
      1, hl);
  BarItem recTile =
      tile(QStringLiteral("rec"), rec ? QStringLiteral("stop.fill") : QStringLiteral("person.2.wave.2.fill"),
           rec ? QStringLiteral("Стоп") : QStringLiteral("Нарада"),
           rec ? QStringLiteral("Зупинити запис наради") : QStringLiteral("Записати нараду (звук)"), 1, hl);
  // A screen recording records the meeting's sound too: its tile alone is marked.
  recTile.on = rec && !scr;
  items << recTile;
  BarItem scrTile =
      tile(QStringLiteral("screen"),
           scr ? QStringLiteral("stop.fill") : QStringLiteral("rectangle.dashed.badge.record"),
           scr ? QStringLiteral("Стоп") : QStringLiteral("Екран"),
           scr ? QStringLiteral("Зупинити запис екрана") : QStringLiteral("Записати екран або вікно"), 2, hl);
  scrTile.on = scr;
  items << scrTile;
  if (m.call() && !rec) {
    BarItem call{QStringLiteral("call"), QStringLiteral("phone.fill"), QStringLiteral("Дзвінок"),
                 QStringLiteral("Записати розмову в ") + *m.call()};
    call.pulse = true;
    call.icon = m.callIcon();
    call.index = 3;
    items << call;
  }
  items << tile(
      QStringLiteral("shot"), QStringLiteral("camera.viewfinder"), QStringLiteral("Скрін"),
      QStringLiteral("Скрін області — ") + (shotKey ? *shotKey : HotKeys::label(QStringLiteral("shot"))), 3,
      hl);
  items << separator(4);
  items << tile(QStringLiteral("help"), QStringLiteral("keyboard"), QStringLiteral("Клавіші"),
                QStringLiteral("Гарячі клавіші — показати / сховати"), 5, hl);
  items << tile(QStringLiteral("open"), QStringLiteral("arrow.up.forward.app"), QStringLiteral("Відкрити"),
                QStringLiteral("Відкрити вікно NORK"), 6, hl);
  return items;
}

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

QList<BarItem> barItems(const BarModel& m, const QString* shotKey) {
  if (barWaveMode(m.mode())) return {};
  if (m.mode() == barScreen::pick) return barPickItems(m.cams());
  return barMainItems(m, shotKey);
}

int waveBars(bool vertical) {
  return vertical ? 16 : 22;
}

double waveAmplitude(double level) {
  return level <= 0.002 ? 0.02 : std::min(level * 10, 1.0);
}

double waveFactor(bool listen, double t, int i, int n, double level) {
  if (!listen) return 0.25 * (std::sin(5 * t - 0.7 * i) + 1) / 2;
  const double arch = 0.35 + 0.65 * std::sin((i + 0.5) * M_PI / n);
  return std::min((0.72 + 0.28 * std::sin(6.5 * t + 0.85 * i)) * waveAmplitude(level) * arch, 1.0);
}

QSizeF waveSize(bool vertical) {
  return vertical ? QSizeF(40, 150) : QSizeF(170, 40);
}

QRectF waveBarRect(bool vertical, QSizeF size, int i, double v) {
  const double across = vertical ? size.width() : size.height();
  const double len = v * (across - 14) + 4;
  if (vertical) return {(size.width() - len) / 2, 22.0 + 7 * i, len, 3};
  return {24.0 + 6 * i, (size.height() - len) / 2, 3, len};
}

QString waveElapsed(double seconds) {
  const int whole = std::max(0, int(std::floor(seconds)));
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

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
