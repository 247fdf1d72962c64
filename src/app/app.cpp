#include "app/app.h"

#include <QUrl>

#include <QApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "ai/notify.h"
#include "app/desk_tools.h"
#include "app/live_panel_window.h"
#include "app/panel_placement.h"
#include "app/rect_text.h"
#include "app/window_views.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/settings.h"
#include "library/transcripts.h"
#include "model/model.h"
#include "platform/child_processes.h"
#include "platform/global_hotkeys.h"
#include "recorder/audio_finish.h"
#include "ui/bar/flow.h"
#include "ui/kit/colors.h"
#include "ui/window/root.h"

namespace nork {

namespace {
constexpr QSize kWindowSize{1180, 760};
const QString kDock = QStringLiteral("dock");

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
      tools_(std::make_unique<DeskTools>(m_->recorder.get(), deskNeeds())),
      seen_(globals().isKalyn ? settings::seenKalyn : settings::seen),
      exit_([] { QCoreApplication::exit(0); }) {
  frameSave_ = new QTimer(this);
  frameSave_->setSingleShot(true);
  frameSave_->setInterval(300);  // one write after a drag, not one per pixel
  connect(frameSave_, &QTimer::timeout, this, &App::rememberFrame);
  connect(center_.get(), &Notifications::answered, this, &App::answer);
}

App::~App() {
  setNotifier(nullptr);
  if (frameSave_->isActive()) rememberFrame();
  // The recorder outlives nothing of ours: drop the hooks that point back here.
  m_->recorder->onState = nullptr;
  m_->recorder->onFinished = nullptr;
  m_->recorder->onMode = nullptr;
  // The keys' actions and the toast point into the tools, which go with us.
  hotKeyAction = nullptr;
  // An App that goes without the event loop's quit (tests) finishes its tools
  // and its joins the same way.
  finishQuit(false);
}

void App::finishQuit(bool processEnds) {
  if (std::exchange(finished_, true)) return;
  if (!bound_.isForever() && bound_.hasExpired()) return;
  const qint64 began = bound_.isForever() ? 0 : quitBoundMs - bound_.remainingTime();
  const QDeadlineTimer work(std::max<qint64>(0, quitWorkMs - began));
  const auto left = [&work] { return std::max<qint64>(0, work.remainingTime()); };
  // Each tool finishes what it owes (the bar a running video, the clipboard
  // history its last save) by the work's deadline.
  if (barStarted_) tools_->finish(work);
  if (processEnds) {
    // The AI tool and the recognisers go with the program, whatever they were doing.
    endChildren(std::chrono::milliseconds(left()));
    willTerminate(*m_->recorder);
  }
  // A recovery still joining has a moment to finish its file; what is left
  // then stays for the next start.
  const QDeadlineTimer letGo(left() + AudioFinish::letGoMs);
  AudioFinish::finishWithin(recovery_, QDeadlineTimer(std::min<qint64>(AudioFinish::quitGraceMs, left())),
                            letGo);
  // The stopped recording's finish was called off at quit: it lets go within a block.
  AudioFinish::finishWithin(stopFinish_, QDeadlineTimer(0), letGo);
}

void App::openWindow() {
  root_ = mainWindowView(*m_, *tools_);
  window_->setCentralWidget(root_);
  window_->setWindowTitle(QStringLiteral("Nork"));
  // No minimum of its own: the window's follows the root's, which widens
  // while the card or the chat is open.
  window_->layout()->activate();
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
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { sessionWillEnd(); });
  // Whichever way the program ends, what it owes is finished within the quit's bound.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { finishQuit(true); });
  const QPointer<App> self(this);
  m_->quitApp = [self] {
    if (self) self->requestQuit();
  };
}

void App::show(const QString& transcript, MeetingTab tab) {
  m_->reload();
  m_->selected.set(transcript);
  m_->tab.set(tab);
  reopen();
}

void App::sessionWillEnd() {
  sessionEnding_ = true;
}

bool App::requestQuit(QuitReason reason) {
  if (quitting_) return true;
  // The session's word holds for one quit: after a cancelled log-out the next
  // quit is the user's own again.
  sessionEnding_ = false;
  if (reason == QuitReason::user && asking_) return false;
  asking_ = reason == QuitReason::user;
  const QuitDecision decided = shouldTerminate(*m_->recorder, reason);
  asking_ = false;
  if (quitting_) return true;  // a quit with a reason came while the question was up
  if (!decided.quit) return false;
  quitting_ = true;
  bound_ = decided.bound;
  Q_EMIT quitDecided(bound_);
  stopFinish_ = decided.finishing;
  if (stopFinish_.isFinished()) {
    exit_();
    return true;
  }
  // The stopped recording's files are made on the pool while the windows
  // stay responsive; the quit waits for them only so long.
  const auto leave = [this] {
    if (std::exchange(left_, true)) return;
    if (!stopFinish_.isFinished()) AudioFinish::callOff();
    exit_();
  };
  auto* finished = new QFutureWatcher<Result<QString>>(this);
  connect(finished, &QFutureWatcherBase::finished, this, [leave, finished] {
    finished->deleteLater();
    leave();
  });
  const qint64 began = quitBoundMs - bound_.remainingTime();
  QTimer::singleShot(int(std::max<qint64>(0, stopQuitGraceMs_ - began)), this, leave);
  finished->setFuture(stopFinish_);
  return true;
}

void App::hideAll() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
    hidden_ << w;
    w->hide();
  }
}

void App::open(const QStringList& paths) {
  const QStringList listed = transcripts();
  QList<QUrl> imports;
  for (const QString& path : paths) {
    if (listed.contains(path))
      show(path, MeetingTab::overview);
    else
      imports << QUrl::fromLocalFile(path);
  }
  if (imports.isEmpty() && !paths.isEmpty()) return;
  reopen();
  if (!imports.isEmpty()) m_->importFiles(imports);
}

void App::reopen() {
  if (!window_) return;
  for (const QPointer<QWidget>& w : std::exchange(hidden_, {})) {
    if (!w || w == window_.get()) continue;
    if (w == panel_.get()) {
      // Hints and place again: the window manager forgot them with the window.
      panel_->present();
      placePanel();
    } else {
      w->show();
    }
  }
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void App::placeWindow() {
  if (const auto frame = rectFromText(settings::mainFrame.value())) {
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->availableGeometry().intersects(*frame)) {
        const QSize least = window_->minimumSize();
        window_->setGeometry(frame->x(), frame->y(), std::max(frame->width(), least.width()),
                             std::max(frame->height(), least.height()));
        return;
      }
    }
  }
  const QSize size = withMenuBar(kWindowSize);
  window_->resize(size);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r({}, size);
    r.moveCenter(screen->availableGeometry().center());
    window_->move(r.topLeft());
  }
}

QSize App::withMenuBar(QSize content) const {
  // The sizes are the content's; the menu bar sits inside the window above it.
  const QMenuBar* bar = window_->menuBar();
  if (bar->isNativeMenuBar()) return content;
  const int height =
      bar->hasHeightForWidth() ? bar->heightForWidth(content.width()) : bar->sizeHint().height();
  return content + QSize(0, std::max(0, height));
}

bool App::frameSavePending() const {
  return frameSave_->isActive();
}

void App::rememberFrame() {
  if (!window_ || window_->isMinimized() || window_->isFullScreen()) return;
  settings::mainFrame.set(rectText(window_->geometry()));
}

void App::livePanel(bool recording) {
  if (!recording) {
    if (panel_) panel_->hide();
    panel_.reset();
    return;
  }
  panel_ = std::make_unique<LivePanelWindow>(livePanelView(*m_, *tools_));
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
  redockPending_ = false;
  if (!panel_) return;
  QScreen* screen = mainScreen();
  if (!screen) screen = panel_->screen();
  if (!screen) return;
  const QRect visible = screen->availableGeometry();
  const QString mode = m_->recorder->panelMode();
  std::optional<QRect> stored;
  if (mode != kDock) {
    if (const auto text = settings::livePanelFrame(mode).stored()) stored = rectFromText(*text);
  }
  panel_->setMovable(mode != kDock);
  placing_ = true;
  placed_ = panelFrame(mode, visible, settings::livePanelDockWidth.value(), stored);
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
  asked_ = frame.marginsRemoved(handle ? handle->frameMargins() : QMargins());
  panel_->setGeometry(asked_);
}

void App::rememberPanel() {
  if (placing_ || !panel_) return;
  const QRect frame = panel_->frameGeometry();
  // The window system may answer a placement long after the panel settled:
  // a panel that stands where the program put it was not moved by the user.
  const bool asPlaced = frame == placed_ || panel_->geometry() == asked_;
  if (std::exchange(settlingOwn_, false) || asPlaced) {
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
    // The docked panel cannot be moved, only made wider or narrower: a move or
    // a new height is the window manager's, and placing it back would only be
    // answered again.
    if (frame.width() == placed_.width()) return;
    settings::livePanelDockWidth.set(frame.width());
    redockPending_ = true;
    QTimer::singleShot(0, this, &App::placePanel);  // snaps back to the edge
    return;
  }
  settings::livePanelFrame(mode).set(rectText(frame));
}

void App::resize(bool widen) {
  if (!window_) return;
  const QRect frame = window_->frameGeometry();
  std::optional<QRect> visible;
  if (const QScreen* screen = window_->screen()) visible = screen->availableGeometry();
  // The root's minimum follows the panel only on its next refresh: a window
  // held at the wider minimum would stay wide, and the next opening would push
  // it further to the left.
  if (root_) root_->fitMinimum(widen);
  const QRect target = widenedFrame(frame, widen, visible, widenedBy_);
  if (widen) widenedBy_ = target.width() - frame.width();
  const QRect inner = window_->geometry();
  window_->setGeometry(inner.x() + (target.x() - frame.x()), inner.y(),
                       inner.width() + (target.width() - frame.width()), inner.height());
}

bool App::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == qApp && !quitting_) {
    // Whatever asked Qt to quit, the guard decides; asked after this event. The
    // session manager ends a session this way right after asking for data.
    const QuitReason reason = sessionEnding_ ? QuitReason::system : QuitReason::user;
    const QPointer<App> self(this);
    QTimer::singleShot(0, this, [self, reason] {
      if (self) self->requestQuit(reason);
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
