#include "app/app.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include "app/constants.h"
#include "app/defaults.h"
#include "app/rect_text.h"

namespace nork {

namespace {
constexpr QSize kWindowSize{1180, 760};
constexpr QSize kMinimumSize{1120, 620};
const QString kFrameKey = QStringLiteral("main");
}  // namespace

App::App() {
  frameSave_ = new QTimer(this);
  frameSave_->setSingleShot(true);
  frameSave_->setInterval(300);  // one write after a drag, not one per pixel
  connect(frameSave_, &QTimer::timeout, this, &App::rememberFrame);
}

App::~App() {
  if (frameSave_->isActive()) rememberFrame();
}

void App::launch() {
  window_ = std::make_unique<QMainWindow>();
  window_->setWindowTitle(QStringLiteral("Nork"));
  window_->setMinimumSize(kMinimumSize);
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  QPalette pal = content->palette();
  pal.setColor(QPalette::Window, page);
  content->setPalette(pal);
  window_->setCentralWidget(content);
  placeWindow();
  window_->installEventFilter(this);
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

bool App::eventFilter(QObject* watched, QEvent* event) {
  if (window_ && watched == window_.get() &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    frameSave_->start();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace nork
