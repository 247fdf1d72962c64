#include "app/app.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>

#include "app/constants.h"
#include "app/defaults.h"
#include "app/globals.h"
#include "app/live_panel_window.h"
#include "app/model.h"
#include "app/panel_placement.h"
#include "app/rect_text.h"

namespace nork {

namespace {
constexpr QSize kWindowSize{1180, 760};
constexpr QSize kMinimumSize{1120, 620};
const QString kFrameKey = QStringLiteral("main");
const QString kDockWidthKey = QStringLiteral("livePanel.dockWidth");
const QString kDock = QStringLiteral("dock");

QString panelFrameKey(const QString& mode) {
  return QStringLiteral("livePanel.") + mode;
}

// A stored number of any numeric type; anything else counts as unset.
double storedNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return v.toDouble();
    default:
      return 0;
  }
}

// The screen the user works on: the one holding the focused window, else the
// primary one.
QScreen* mainScreen() {
  if (QWindow* focus = QGuiApplication::focusWindow())
    if (QScreen* s = focus->screen()) return s;
  return QGuiApplication::primaryScreen();
}
}  // namespace

App::App(std::unique_ptr<Notifications> notifications)
    : m_(std::make_unique<Model>()),
      center_(notifications ? std::move(notifications) : sessionNotifications()),
      seenKey_(globals().isKalyn ? QStringLiteral("seenKalyn") : QStringLiteral("seen")),
      exit_([] { QCoreApplication::exit(0); }) {
  frameSave_ = new QTimer(this);
  frameSave_->setSingleShot(true);
  frameSave_->setInterval(300);  // one write after a drag, not one per pixel
  connect(frameSave_, &QTimer::timeout, this, &App::rememberFrame);
  connect(center_.get(), &Notifications::answered, this, &App::answer);
}

App::~App() {
  if (frameSave_->isActive()) rememberFrame();
  // The recorder outlives nothing of ours: drop the hooks that point back here.
  m_->recorder->onState = nullptr;
  m_->recorder->onFinished = nullptr;
  m_->recorder->onMode = nullptr;
}

void App::openWindow() {
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  QPalette pal = content->palette();
  pal.setColor(QPalette::Window, page);
  content->setPalette(pal);
  window_->setCentralWidget(content);
  window_->setWindowTitle(QStringLiteral("Nork"));
  window_->setMinimumSize(kMinimumSize);
  placeWindow();
  window_->installEventFilter(this);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void App::installQuitPaths() {
  // Closing the main window only hides it; the process ends through requestQuit.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  qApp->installEventFilter(this);
  term_ = new TermSignal(this);
  connect(term_, &TermSignal::received, this, [this] { requestQuit(QuitReason::system); });
  // The session manager asks for data before log-out or shut-down; the quit
  // that follows it is one with a reason.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { sessionEnding_ = true; });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { willTerminate(*m_->recorder); });
  const QPointer<App> self(this);
  m_->quitApp = [self] {
    if (self) self->requestQuit();
  };
}

void App::show(const QString& transcript, int tab) {
  m_->reload();
  m_->selected.set(transcript);
  m_->tab.set(tab);
  reopen();
}

bool App::requestQuit(QuitReason reason) {
  if (quitting_) return true;
  if (sessionEnding_) reason = QuitReason::system;
  if (reason == QuitReason::user && asking_) return false;
  asking_ = reason == QuitReason::user;
  const bool now = shouldTerminate(*m_->recorder, reason);
  asking_ = false;
  if (quitting_) return true;  // a quit with a reason came while the question was up
  if (!now) return false;
  quitting_ = true;
  exit_();
  return true;
}

void App::reopen() {
  if (!window_) return;
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void App::placeWindow() {
  const QVariant saved = openDefaults()->value(kFrameKey);
  if (const auto frame = rectFromText(saved.toString())) {
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->availableGeometry().intersects(*frame)) {
        window_->setGeometry(frame->x(), frame->y(), std::max(frame->width(), kMinimumSize.width()),
                             std::max(frame->height(), kMinimumSize.height()));
        return;
      }
    }
  }
  window_->resize(kWindowSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r({}, kWindowSize);
    r.moveCenter(screen->availableGeometry().center());
    window_->move(r.topLeft());
  }
}

void App::rememberFrame() {
  if (!window_ || window_->isMinimized() || window_->isFullScreen()) return;
  openDefaults()->setValue(kFrameKey, rectText(window_->geometry()));
}

void App::livePanel(bool recording) {
  if (!recording) {
    if (panel_) panel_->hide();
    panel_.reset();
    return;
  }
  panel_ = std::make_unique<LivePanelWindow>();
  panel_->winId();  // the frame margins are known from here on, where the platform knows them
  connect(panel_.get(), &LivePanelWindow::settled, this, &App::rememberPanel);
  placePanel();
  const QPointer<App> self(this);
  m_->recorder->onMode = [self] {
    if (self) self->placePanel();
  };
  panel_->present();
}

void App::placePanel() {
  if (!panel_) return;
  QScreen* screen = mainScreen();
  if (!screen) screen = panel_->screen();
  if (!screen) return;
  const QRect visible = screen->availableGeometry();
  const QString mode = m_->recorder->panelMode();
  const auto defaults = openDefaults();
  std::optional<QRect> stored;
  if (mode != kDock) {
    const QVariant text = defaults->value(panelFrameKey(mode));
    if (text.typeId() == QMetaType::QString) stored = rectFromText(text.toString());
  }
  placing_ = true;
  placed_ = panelFrame(mode, visible, storedNumber(defaults->value(kDockWidthKey)), stored);
  setPanelFrame(placed_);
  placing_ = false;
  // The window system answers a placement with moves of its own, later, and the
  // window manager may only now tell the size of its decorations.
  settlingOwn_ = true;
  corrected_ = false;
  panel_->restartSettling();
}

void App::setPanelFrame(const QRect& frame) {
  const QWindow* handle = panel_->windowHandle();
  panel_->setGeometry(frame.marginsRemoved(handle ? handle->frameMargins() : QMargins()));
}

void App::rememberPanel() {
  if (placing_ || !panel_) return;
  const QRect frame = panel_->frameGeometry();
  if (settlingOwn_) {
    settlingOwn_ = false;
    // Once more with the decorations known; the window manager may still refuse.
    if (frame != placed_ && !corrected_) {
      corrected_ = true;
      settlingOwn_ = true;
      setPanelFrame(placed_);
      panel_->restartSettling();
    }
    return;
  }
  const QString mode = m_->recorder->panelMode();
  if (mode == kDock) {
    openDefaults()->setValue(kDockWidthKey, frame.width());
    QTimer::singleShot(0, this, &App::placePanel);  // snaps back to the edge
    return;
  }
  openDefaults()->setValue(panelFrameKey(mode), rectText(frame));
}

void App::resize(bool widen) {
  if (!window_) return;
  const QRect frame = window_->frameGeometry();
  std::optional<QRect> visible;
  if (const QScreen* screen = window_->screen()) visible = screen->availableGeometry();
  const QRect target = widenedFrame(frame, widen, visible);
  const QRect inner = window_->geometry();
  window_->setGeometry(inner.x() + (target.x() - frame.x()), inner.y(),
                       inner.width() + (target.width() - frame.width()), inner.height());
}

bool App::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == qApp && !quitting_) {
    // Whatever asked Qt to quit, the guard decides; asked after this event.
    const QPointer<App> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->requestQuit();
    });
    return true;
  }
  if (window_ && watched == window_.get() &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    frameSave_->start();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace nork
