#include "ui/clipboard/clip_panel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "clipboard/clip.h"
#include "core/log.h"
#include "hotkeys/fixed_hotkeys.h"
#include "platform/paste_desk.h"
#include "platform/window_hints.h"
#include "ui/bar/flow_panel.h"
#include "ui/clipboard/clip_cards.h"
#include "ui/clipboard/clip_panel_keys.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/clipboard/clip_preview.h"
#include "ui/clipboard/clip_search.h"
#include "ui/clipboard/clip_settings.h"
#include "ui/clipboard/clip_sidebar.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr double frameRadius = 18;
constexpr int slideMs = 160;
constexpr int slideDrop = 30;
// A shown panel the window manager has not handed the keyboard is asked for
// again this often, this many times in all.
constexpr int askEveryMs = 250;
constexpr int maxAsks = 8;

// Stands in for the blurred dark backdrop: a compositor shows what lies
// behind through it; without one the window is opaque and the tint is solid.
QColor backdropBase() {
  return translucentWindows() ? QColor(28, 28, 30, 200) : QColor(28, 28, 30);
}

QWidget* line(QWidget* parent, bool vertical) {
  auto* w = new QWidget(parent);
  if (vertical)
    w->setFixedWidth(1);
  else
    w->setFixedHeight(1);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, CC::white(0.08));
  w->setPalette(pal);
  return w;
}

}  // namespace

ClipPanelPlace clipPanelPlace(QPoint pointer, const QList<ClipScreenArea>& screens, int primary) {
  const ClipScreenArea* under = nullptr;
  for (const ClipScreenArea& s : screens)
    if (s.frame.contains(pointer)) {
      under = &s;
      break;
    }
  if (!under && primary >= 0 && primary < screens.size()) under = &screens[primary];
  const QRect visible = under ? under->visible : QRect();
  const QRect full = under ? under->frame : visible;
  ClipPanelPlace place;
  place.barWidth = visible.width() - 16;
  // y grows downward: the bottom edge is the smaller of 4 above the screen's
  // edge and 60 below the visible area's.
  const int bottom = std::min(full.y() + full.height() - 4, visible.y() + visible.height() + 60);
  place.frame = QRect(visible.x() + 8, bottom - clipBarHeight, place.barWidth, clipBarHeight);
  return place;
}

ClipBar::ClipBar(Clip& c, std::function<void()> openSettings, QWidget* parent) : QWidget(parent), c_(c) {
  setObjectName(QStringLiteral("clipBar"));
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);
  setFixedHeight(clipBarHeight);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  sidebar_ = new ClipSidebar(c_, this);
  main->addWidget(sidebar_);
  auto* divider = new QVBoxLayout;
  divider->setContentsMargins(0, 14, 0, 14);
  divider->addWidget(line(this, true));
  main->addLayout(divider);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(16, 12, 16, 10);
  top->setSpacing(10);
  search_ = new ClipSearchField(c_, this);
  search_->setFixedWidth(230);
  top->addWidget(search_);
  kinds_ = new ClipKindsRow(c_, this);
  top->addWidget(kinds_, 1);
  top->addSpacing(8);
  note_ = plainLabel(QString(), kitFont(11.5, QFont::Medium), CC::ring(), this);
  note_->setObjectName(QStringLiteral("clipNote"));
  top->addWidget(note_);
  apps_ = new ClipAppsRow(c_, this);
  top->addWidget(apps_);
  more_ = new ClipMoreMenu(c_, std::move(openSettings), this);
  top->addWidget(more_);
  right->addLayout(top);

  empty_ = new ClipEmptyState(c_, this);
  right->addWidget(empty_, 1);
  cards_ = new ClipCards(c_, this);
  cards_->setObjectName(QStringLiteral("clipCards"));
  right->addWidget(cards_, 1);
  main->addLayout(right, 1);

  // Over everything else of the panel; it shows itself while a preview is asked for.
  preview_ = new ClipPreview(c_, this);

  // The strip follows the selection and its pictures, and the preview shows
  // itself: none of them needs the rest of the panel brought up to date.
  connect(&c_, &Clip::changed, this, [this](ClipField field) {
    if (field == ClipField::icons)
      apps_->refresh();
    else if (field != ClipField::sel && field != ClipField::preview && field != ClipField::ocrBusy &&
             field != ClipField::pictures)
      refresh();
  });
  refresh();
}

void ClipBar::setBarWidth(int width) {
  setFixedWidth(width);
}

void ClipBar::refresh() {
  sidebar_->refresh();
  search_->refresh();
  kinds_->refresh();
  apps_->refresh();
  more_->refresh();
  const std::optional<QString> note = c_.note();
  note_->setText(note.value_or(QString()));
  note_->setVisible(note.has_value());
  const bool none = c_.visible().isEmpty();
  empty_->refresh();
  empty_->setVisible(none);
  cards_->setVisible(!none);

  // Search mode and naming mode take the keyboard into their fields, and
  // give it back to the panel when they end.
  QLineEdit* field = search_->edit();
  if (c_.searching() && !field->hasFocus() && !c_.adding())
    field->setFocus(Qt::OtherFocusReason);
  else if (!c_.searching() && field->hasFocus())
    setFocus(Qt::OtherFocusReason);
  QLineEdit* name = sidebar_->nameField();
  if (c_.adding() && !name->hasFocus())
    name->setFocus(Qt::OtherFocusReason);
  else if (!c_.adding() && name->hasFocus())
    setFocus(Qt::OtherFocusReason);
}

void ClipBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = continuousRect(box, frameRadius);
  p.fillPath(shape, backdropBase());
  p.fillPath(shape, faded(CC::bg(), 0.55));
  p.setPen(QPen(CC::white(0.14), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

void ClipBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  preview_->setGeometry(rect());
  preview_->raise();
}

ClipPanel::ClipPanel(Clip& c, QObject* parent) : QObject(parent), c_(c) {
  c_.hide = [this] { hide(); };
  focusCheck_ = new QTimer(this);
  focusCheck_->setInterval(100);
  connect(focusCheck_, &QTimer::timeout, this, &ClipPanel::checkFocus);
  // Qt's notices say when to look; where the keyboard is, is asked of the
  // server, as Qt's own word comes late.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
    if (!visible()) return;
    watchFocus();
  });
}

ClipPanel::~ClipPanel() {
  c_.hide = nullptr;
  if (keys_) qApp->removeEventFilter(this);
  delete window_;
}

KeyPanel* ClipPanel::window() const {
  return window_;
}

bool ClipPanel::visible() const {
  return window_ && window_->isVisible();
}

void ClipPanel::toggle() {
  if (visible())
    hide();
  else
    show();
}

void ClipPanel::make() {
  window_ = new KeyPanel(QStringLiteral("Буфер Nork"));
  window_->setObjectName(QStringLiteral("clipPanel"));
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  bar_ = new ClipBar(
      c_, [this] { settings(); }, window_);
  layout->addWidget(bar_);
  window_->installEventFilter(this);
  window_->winId();
  keyboard_ = std::make_unique<KeyboardWatch>(window_->windowHandle());
  slide_ = new QParallelAnimationGroup(this);
  auto* frame = new QPropertyAnimation(window_, "geometry", slide_);
  auto* alpha = new QPropertyAnimation(window_, "windowOpacity", slide_);
  for (QPropertyAnimation* a : {frame, alpha}) {
    a->setDuration(slideMs);
    a->setEasingCurve(QEasingCurve::OutCubic);
  }
  slide_->addAnimation(frame);
  slide_->addAnimation(alpha);
}

void ClipPanel::show() {
  const std::optional<PasteWindow> front = pasteDesk().front();
  c_.target = front && front->pid == QCoreApplication::applicationPid() ? std::nullopt : front;

  c_.query.set({});
  c_.filter.set({});
  c_.kinds.set({});
  c_.app.set(std::nullopt);
  c_.sel.set(0);
  c_.adding.set(std::nullopt);
  c_.preview.set(std::nullopt);
  c_.searching.set(false);

  if (!window_) make();
  bar_->sidebar()->scrollToTop();
  QList<ClipScreenArea> screens;
  int primary = -1;
  for (QScreen* s : QGuiApplication::screens()) {
    if (s == QGuiApplication::primaryScreen()) primary = int(screens.size());
    screens.append({s->geometry(), s->availableGeometry()});
  }
  const ClipPanelPlace place = clipPanelPlace(QCursor::pos(), screens, primary);
  barWidth_ = place.barWidth;
  frame_ = place.frame;
  bar_->setBarWidth(place.barWidth);
  window_->setFixedSize(place.frame.size());
  // Round corners without a compositor too: the corners are cut off.
  if (!translucentWindows()) window_->setMask(roundedMask(place.frame.size(), frameRadius));

  slide_->stop();
  const QRect start = place.frame.translated(0, slideDrop);
  window_->setGeometry(start);
  window_->setWindowOpacity(0);
  focusBefore_ = keyboardHolder();
  keyboard_->restart();
  window_->showFront();
  // Until the window manager has handed it the keyboard, the focus moving
  // off the window in front is no reason to go. Qt may still count the
  // panel as focused from before its last hide; the server knows better.
  hadFocus_ = !keyboard_->look() && QGuiApplication::focusWindow() == window_->windowHandle();
  bringToFront(window_->windowHandle());
  asks_ = 1;
  lastAsk_.start();
  bar_->setFocus(Qt::OtherFocusReason);
  auto* frame = static_cast<QPropertyAnimation*>(slide_->animationAt(0));
  auto* alpha = static_cast<QPropertyAnimation*>(slide_->animationAt(1));
  frame->setStartValue(start);
  frame->setEndValue(place.frame);
  alpha->setStartValue(0.0);
  alpha->setEndValue(1.0);
  slide_->start();

  if (!keys_) {
    qApp->installEventFilter(this);
    keys_ = true;
  }
  watchFocus();
}

void ClipPanel::hide() {
  if (window_) {
    slide_->stop();
    window_->hide();
  }
  focusCheck_->stop();
  c_.preview.set(std::nullopt);
  if (keys_) {
    qApp->removeEventFilter(this);
    keys_ = false;
  }
}

void ClipPanel::settings() {
  hide();
  showClipSettings(c_);
}

void ClipPanel::start() {
  c_.start();
}

void ClipPanel::finish(QDeadlineTimer deadline) {
  // The history outlives the window; what it still owes is written while its
  // folder is surely there.
  c_.finish(deadline);
}

QList<DeskKey> ClipPanel::hotKeys() {
  return {{clipHotKeyId, [this] { toggle(); }}};
}

void ClipPanel::watchFocus() {
  focusCheck_->start();
  QTimer::singleShot(0, this, &ClipPanel::checkFocus);
}

void ClipPanel::checkFocus() {
  QWindow* handle = window_ ? window_->windowHandle() : nullptr;
  if (!visible() || !handle) {
    focusCheck_->stop();
    return;
  }
  // Not isActiveWindow(): a tool window without a parent counts as active
  // whatever window has the keyboard. A menu closing may leave the focus
  // window unset for a moment while the panel stays the active window.
  const bool qtSays = QGuiApplication::focusWindow() == handle || QApplication::activeWindow() == window_;
  // Where the server can be asked, the check keeps running while the panel
  // shows: Qt, its view stale from before the show, may never notice the
  // keyboard going.
  const std::optional<KeyboardWatch::Seen> seen = keyboard_->look();
  if (seen ? seen->has : qtSays) {
    hadFocus_ = true;
    if (!seen) focusCheck_->stop();
    return;
  }
  // The keyboard may have come and gone between two looks.
  if (seen && seen->had) hadFocus_ = true;
  if (!hadFocus_) {
    // Not handed the keyboard yet: the window manager may be asked again.
    if (!seen || !askAgain()) focusCheck_->stop();
    return;
  }
  // A menu of the panel or a drag out of it holds the keyboard or the pointer
  // for a while; the panel waits for it to end.
  if (QApplication::activePopupWidget() || QGuiApplication::mouseButtons() != Qt::NoButton ||
      (bar_ && bar_->cards()->holding()))
    return;
  focusCheck_->stop();
  qCDebug(lcClip) << "the keyboard went elsewhere; the panel goes";
  hide();
}

bool ClipPanel::askAgain() {
  // The user has moved on, or the window manager will not.
  if (asks_ >= maxAsks || keyboardHolder() != focusBefore_) return false;
  if (lastAsk_.elapsed() >= askEveryMs) {
    qCDebug(lcClip) << "the panel still has no keyboard; the window manager is asked again";
    ++asks_;
    lastAsk_.restart();
    bringToFront(window_->windowHandle());
  }
  return true;
}

bool ClipPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ &&
      (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
    watchFocus();
  // A key a field of the panel has had (its Return naming a folder) is done
  // with when it travels on to the field's parents.
  if (!keyDeliveries_.first(watched, event)) return false;
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() && visible() &&
      static_cast<QWidget*>(watched)->window() == window_)
    return clipPanelKey(c_, *static_cast<QKeyEvent*>(event));
  return QObject::eventFilter(watched, event);
}

}  // namespace nork
