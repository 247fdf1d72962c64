#include "ui/screenshot/shot.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtMath>
#include <memory>

#include "core/dialogs.h"
#include "hotkeys/fixed_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "platform/key_positions.h"
#include "platform/screen_capture.h"
#include "platform/user_signal.h"
#include "screenshot/shot_cfg.h"
#include "screenshot/shot_destinations.h"
#include "screenshot/shot_log.h"
#include "screenshot/shot_model.h"
#include "ui/bar/bar_palette.h"
#include "ui/kit/floating_hold.h"
#include "ui/screenshot/shot_settings.h"
#include "ui/screenshot/shot_view.h"

namespace nork {

namespace {

// Stored key positions (virtual key codes) the overlays act on.
constexpr quint32 kEscape = 53, kReturn = 36, kEnter = 76;
// How long the "shown on" line waits for the window manager to hand an
// overlay the keyboard.
constexpr int keyWaitMs = 1000;
// What the screen takes to repaint where the program's own windows were. A
// busy machine's programs take longer: until every such place looks other
// than it did with the window on it, the picture is taken again, for at most
// `settleTries` more looks.
constexpr int repaintMs = 200;
constexpr int settleMs = 100;
constexpr int settleTries = 10;

struct PositionKey {
  quint32 code;
  int qtKey;
};
// Without an X keycode (another platform) the key's Qt code names the position.
constexpr PositionKey kPositions[] = {
    {kEscape, Qt::Key_Escape}, {kReturn, Qt::Key_Return}, {kEnter, Qt::Key_Enter},
    {35, Qt::Key_P},           {37, Qt::Key_L},           {0, Qt::Key_A},
    {15, Qt::Key_R},           {46, Qt::Key_M},           {17, Qt::Key_T},
    {18, Qt::Key_1},           {19, Qt::Key_2},           {20, Qt::Key_3},
    {21, Qt::Key_4},           {23, Qt::Key_5},
};

std::optional<quint32> position(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0) return codeForNativeKey(event.nativeScanCode());
  for (const PositionKey& k : kPositions)
    if (k.qtKey == event.key()) return k.code;
  return std::nullopt;
}

const std::pair<quint32, ShotTool> kToolKeys[] = {
    {35, ShotTool::pen},  {37, ShotTool::line},   {0, ShotTool::arrow},
    {15, ShotTool::rect}, {46, ShotTool::marker}, {17, ShotTool::text},
};
const quint32 kColorKeys[] = {18, 19, 20, 21, 23};

std::optional<QList<Shot::Capture>> grabAll() {
  QList<Shot::Capture> captures;
  for (QScreen* screen : QGuiApplication::screens()) {
    const std::optional<QImage> image = grabScreen(screen);
    if (!image) return std::nullopt;
    captures.append({screen, *image, screen->devicePixelRatio()});
  }
  return captures;
}

// Whether every place looks other in `now` than in `before`: without a
// compositor what a hidden window covered shows its last pixels until the
// program beneath repaints there.
bool repaintedAt(const QList<Shot::Capture>& now, const QList<Shot::Capture>& before,
                 const QList<Shot::Place>& places) {
  if (now.size() != before.size()) return true;
  for (qsizetype i = 0; i < now.size(); ++i) {
    const QRect frame = now[i].screen->geometry();
    const qreal scale = now[i].scale;
    for (const Shot::Place& place : places) {
      if (place.screen != now[i].screen) continue;
      const QRect on = place.rect.intersected(frame).translated(-frame.topLeft());
      if (on.isEmpty()) continue;
      const QRect pixels(QPoint(qFloor(on.x() * scale), qFloor(on.y() * scale)),
                         QSize(qCeil(on.width() * scale), qCeil(on.height() * scale)));
      if (now[i].image.copy(pixels) == before[i].image.copy(pixels)) return false;
    }
  }
  return true;
}

QString rectText(const QRect& r) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString yes(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QByteArray shotPng(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) return {};
  return bytes;
}

Shot::Shot() : Shot(Seams{grabAll, windowsOn}) {}

Shot::Shot(Seams seams) : seams_(std::move(seams)) {
  shotKey_ = HotKeys::label(QStringLiteral("shot"));
  HotKeys::onChanged(this, [this] { shotKey_ = HotKeys::label(QStringLiteral("shot")); });
}

QList<DeskKey> Shot::hotKeys() {
  return {{shotHotKeyId, [this] { begin(false); }}, {shotClipHotKeyId, [this] { begin(true); }}};
}

QList<BarTile> Shot::barTiles() {
  // The key's label is kept here, not read on each of the many layouts a frame makes.
  const auto face = [this](const BarModel&) {
    return std::optional<TileFace>(TileFace{QStringLiteral("camera.viewfinder"), QStringLiteral("Скрін"),
                                            QStringLiteral("Скрін області — ") + shotKey_});
  };
  return {{QStringLiteral("shot"), 31, face, [this] { begin(false); }}};
}

QList<SettingsBlock> Shot::settingsBlocks() {
  return {{QStringLiteral("shotSettings"), QStringLiteral("Скріни"), SheetColumn::left, 50,
           [](const SheetContext&) -> QWidget* { return new ShotSettings; }}};
}

void Shot::start() {
  HotKeys::registerSlot(QStringLiteral("shotclip"));
  const int status = HotKeys::registerSlot(QStringLiteral("shot"));
  shotLog(QStringLiteral("hotkey ") + HotKeys::label(QStringLiteral("shot")) + QStringLiteral(": ") +
          QString::number(status));
  onUserSignal([self = QPointer<Shot>(this)] {
    if (!self) return;
    self->testLive_ = true;
    self->begin(false);
  });
}

void Shot::begin(bool quick) {
  quickNext_ = quick;
  shotLog(QStringLiteral("begin, panels=") + QString::number(panels_.size()));
  if (!panels_.isEmpty()) return;
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  prev_ = frontWindow();
  // The program's floating panels (the bar, its toast and panels) are no
  // part of the picture: off the screen for the grab, and none shows until
  // the overlays close. Its ordinary windows are on the screen like any other
  // program's and stay. The screen needs a moment to repaint beneath what was
  // hidden.
  const QPointer<QScreen> under(screen);
  bool shown = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    shown = shown || (w->isVisible() && FloatingHold::floats(w));
  if (!shown) {
    hold_.hold();
    QTimer::singleShot(0, this, [this, under] { settle(under, {}, std::nullopt, 0); });
    return;
  }
  std::optional<QList<Capture>> withWindows = captureScreens();
  QList<Place> places;
  for (const FloatingHold::Place& p : hold_.hold()) places << Place{p.screen, p.rect};
  QTimer::singleShot(repaintMs, this, [this, under, places, withWindows = std::move(withWindows)]() mutable {
    settle(under, places, std::move(withWindows), settleTries);
  });
}

void Shot::settle(QPointer<QScreen> under, const QList<Place>& places,
                  std::optional<QList<Capture>> withWindows, int triesLeft) {
  std::optional<QList<Capture>> now = captureScreens();
  const bool repainted = !now || !withWindows || repaintedAt(*now, *withWindows, places);
  if (repainted || triesLeft <= 0) {
    if (!repainted) shotLog(QStringLiteral("taken before the screen was repainted where the bar was"));
    if (under) captureAll(under, now);
    if (panels_.isEmpty()) hold_.release();
    return;
  }
  QTimer::singleShot(settleMs, this,
                     [this, under, places, withWindows = std::move(withWindows), triesLeft]() mutable {
                       settle(under, places, std::move(withWindows), triesLeft - 1);
                     });
}

void Shot::captureAll(QScreen* pointerScreen, const std::optional<QList<Capture>>& captures) {
  if (!captures) {
    shotLog(QStringLiteral("capture error: the screen could not be read"));
    flash(
        QStringLiteral("Не вдалося зняти екран: дисплей не віддає зображення — знімки працюють у сеансі X11"),
        7);
    return;
  }
  QStringList sizes;
  for (const Capture& c : *captures)
    sizes << QString::number(c.image.width()) + 'x' + QString::number(c.image.height());
  shotLog(QStringLiteral("captured ") + sizes.join(QStringLiteral(" + ")));
  if (captures->isEmpty()) return;
  // Another capture opened its overlays first.
  if (!panels_.isEmpty()) return;

  const QRect pointerFrame = pointerScreen->geometry();
  for (const Capture& c : *captures)
    if (c.screen->geometry() != pointerFrame) show(c, false);
  for (const Capture& c : *captures)
    if (c.screen->geometry() == pointerFrame) show(c, true);
  if (!model_) {
    model_ = models_.last();
    takeKeys(panels_.last());
  }
  if (testLive_) {
    testLive_ = false;
    QTimer::singleShot(800, this, [this] {
      for (QScreen* screen : QGuiApplication::screens()) liveCheck(screen);
    });
  }
  QGuiApplication::setOverrideCursor(Qt::CrossCursor);
  cursorPushed_ = true;
  qApp->installEventFilter(this);
  keyMon_ = true;
}

void Shot::show(const Capture& capture, bool active) {
  const QRect frame = capture.screen->geometry();
  auto* panel = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::X11BypassWindowManagerHint);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setAutoFillBackground(true);
  QPalette black = panel->palette();
  black.setColor(QPalette::Window, BP::black());
  panel->setPalette(black);

  auto* m =
      new ShotModel(capture.image, QSizeF(frame.size()), capture.scale, windowsOf(capture.screen), panel);
  const QPointer<Shot> self(this);
  m->finish = [self](const QString& action) {
    if (self) self->endWith(action);
  };
  m->quick = quickNext_;
  m->onActive = [self](ShotModel* model) {
    if (self) self->activate(model);
  };
  new ShotView(*m, panel);

  panel->setScreen(capture.screen);
  panel->setGeometry(frame);
  panels_ << panel;
  models_ << m;
  panel->show();
  if (active) {
    model_ = m;
    takeKeys(panel);
  } else {
    panel->raise();
  }
  // The window manager hands the keyboard over a moment later: the line is
  // written once the panel has it, or once that is plainly not coming.
  const QPointer<QWidget> shown(panel);
  auto logged = std::make_shared<bool>(false);
  const auto logShown = [shown, frame, active, logged] {
    if (*logged || !shown) return;
    *logged = true;
    shotLog(QStringLiteral("shown on ") + rectText(frame) + QStringLiteral(" active=") + yes(active) +
            QStringLiteral(" key=") + yes(shown->isActiveWindow()) + QStringLiteral(" visible=") +
            yes(shown->isVisible()));
  };
  if (!active || panel->isActiveWindow()) {
    logShown();
    return;
  }
  if (QWindow* window = panel->windowHandle())
    connect(window, &QWindow::activeChanged, panel, logShown, Qt::QueuedConnection);
  QTimer::singleShot(keyWaitMs, panel, logShown);
}

void Shot::takeKeys(QWidget* panel, bool raise) {
  if (raise) panel->raise();
  panel->activateWindow();
  // Over docks and without the window manager's help the keys come only through a grab.
  if (QWindow* window = panel->windowHandle()) window->setKeyboardGrabEnabled(true);
}

ShotView* Shot::viewOf(ShotModel* m) const {
  const qsizetype at = models_.indexOf(m);
  return at < 0 ? nullptr : panels_[at]->findChild<ShotView*>();
}

bool Shot::eventFilter(QObject* watched, QEvent* event) {
  // One key press reaches the filter once per widget it travels through: it is
  // taken where it first arrives. The text field's Return, which commits the
  // text and hides the field, is over by the time it reaches the overlay.
  if (!keyDeliveries_.first(watched, event)) return false;
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  return key(static_cast<QKeyEvent*>(event));
}

bool Shot::key(QKeyEvent* event) {
  const std::optional<quint32> code = position(*event);
  shotLog(QStringLiteral("key ") + (code ? QString::number(*code) : QStringLiteral("?")));
  if (!model_) return false;
  ShotModel& m = *model_;
  if (code == kEscape) {
    if (m.typing) {
      m.typing.reset();
      m.draft.clear();
      m.publish();
    } else {
      endWith(QStringLiteral("cancel"));
    }
    return true;
  }
  if (m.typing) return false;
  if (code == kReturn || code == kEnter) {
    endWith(ShotCfg::dest());
    return true;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    const QString c = HotKeys::baseText(*event).toLower();
    const auto any = [&c](std::initializer_list<const char16_t*> letters) {
      for (const char16_t* letter : letters)
        if (c == QStringView(letter)) return true;
      return false;
    };
    if (any({u"c", u"с"})) {
      endWith(QStringLiteral("clip"));
    } else if (any({u"l", u"д"})) {
      endWith(QStringLiteral("link"));
    } else if (any({u"s", u"і", u"ы"})) {
      endWith(QStringLiteral("folder"));
    } else if (any({u"z", u"я"})) {
      if (event->modifiers() & Qt::ShiftModifier)
        m.redoLast();
      else
        m.undo();
    } else {
      return false;
    }
    return true;
  }
  if (!code) return false;
  for (const auto& [at, tool] : kToolKeys) {
    if (at == *code) {
      m.pick(tool);
      return true;
    }
  }
  for (int i = 0; i < 5; ++i) {
    if (kColorKeys[i] == *code) {
      m.color = shotColors().at(i);
      m.publish();
      return true;
    }
  }
  return false;
}

void Shot::activate(ShotModel* m) {
  if (m == model_) return;
  if (ShotModel* old = model_) {
    old->typing.reset();
    old->draft.clear();
    old->marks.clear();
    old->redo.clear();
    old->setSel(std::nullopt);
  }
  model_ = m;
  const qsizetype at = models_.indexOf(m);
  if (at >= 0) takeKeys(panels_[at], false);
}

void Shot::endWith(const QString& action) {
  shotLog(QStringLiteral("finish ") + action);
  if (!model_) return;
  if (action == QLatin1String("cancel")) {
    close();
    return;
  }
  if (!model_->sel()) {
    // A toast window would stay under the overlays: the overlay says it.
    if (ShotView* view = viewOf(model_)) view->showNotice(QStringLiteral("Спершу виділіть область"), 2);
    return;
  }
  const std::optional<QImage> picture = model_->render();
  const QByteArray png = picture ? shotPng(*picture) : QByteArray();
  if (png.isEmpty()) {
    flash(QStringLiteral("Не вдалося зробити скрін"), 3);
    close();
    return;
  }
  close();
  if (action == QLatin1String("folder")) {
    saveToFolder(*picture, png);
  } else if (action == QLatin1String("link")) {
    flash(QStringLiteral("Вантажу скрін…"), 10);
    upload(*picture, png);
  } else {
    toClipboard(*picture, png);
    flash(QStringLiteral("Скрін у буфері"), 2);
  }
}

void Shot::liveCheck(QScreen* screen) {
  const qsizetype number = QGuiApplication::screens().indexOf(screen);
  std::optional<QImage> picture = grabScreen(screen);
  if (number < 0 || !picture) return;
  const QImage points =
      picture->scaled(screen->geometry().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (const QString folder = liveShotFolder(); !folder.isEmpty()) {
    QSaveFile file(folder + QStringLiteral("/nork-shot-live-") + QString::number(number) +
                   QStringLiteral(".png"));
    const QByteArray png = shotPng(points);
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size()) file.commit();
  }
  shotLog(QStringLiteral("live saved ") + QString::number(number));
}

void Shot::close() {
  if (keyMon_) {
    qApp->removeEventFilter(this);
    keyMon_ = false;
  }
  if (cursorPushed_) {
    QGuiApplication::restoreOverrideCursor();
    cursorPushed_ = false;
  }
  for (QWidget* panel : std::as_const(panels_)) {
    if (QWindow* window = panel->windowHandle()) window->setKeyboardGrabEnabled(false);
    panel->hide();
    // Later: the press that finished may still be travelling through the view.
    panel->deleteLater();
  }
  panels_.clear();
  models_.clear();
  model_ = nullptr;
  hold_.release();
  if (prev_) activateWindow(*prev_);
}

}  // namespace nork
