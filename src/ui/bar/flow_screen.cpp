// Screen and window videos and screenshots taken while a meeting records: both
// land in the meeting's attachments.

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "core/async.h"
#include "core/log.h"
#include "core/timecode.h"
#include "flow/screen_files.h"
#include "flow/screen_rec.h"
#include "flow/window_pick.h"
#include "platform/screen_capture.h"
#include "platform/screen_windows.h"
#include "platform/sounds.h"
#include "recorder/recorder.h"
#include "ui/bar/cam_bubble.h"
#include "ui/bar/flow.h"
#include "ui/kit/floating_hold.h"

namespace nork {

ScreenRec& Flow::screen() {
  if (!scr_) {
    const QPointer<Flow> self(this);
    scr_ = new ScreenRec({.done =
                              [self](const QString& url) {
                                if (self) self->videoDone(url);
                              },
                          .CAMID = [self]() -> std::optional<quint32> {
                            if (!self || !self->cam_) return std::nullopt;
                            return self->cam_->windowID();
                          }},
                         this);
  }
  return *scr_;
}

CamBubble& Flow::camBubble() {
  if (!cam_) cam_ = new CamBubble(cfg_, this);
  return *cam_;
}

void Flow::startScreen(std::optional<quint32> window, bool cam, const QString& title) {
  if (!recorder_) return;
  scrOwnsRec_ = !recorder_->started().has_value();
  if (scrOwnsRec_) recorder_->toggle();
  const QPointer<Flow> self(this);
  const auto begin = [self, window, cam, title] {
    if (!self) return;
    ScreenRec& scr = self->screen();
    const QString stem = self->recorder_ ? self->recorder_->stem : QString();
    if (const auto error = scr.start(window, cam, stem, title)) {
      if (self->cam_) self->cam_->hide();
      self->flash(QStringLiteral("Запис екрана: ") + *error, 5);
    } else {
      self->flash(window ? QStringLiteral("Пишу вікно — зупинити: кнопка-монітор")
                         : QStringLiteral("Пишу екран — зупинити: та сама кнопка"),
                  3);
    }
    self->syncState();
  };
  after_(0.4, this, [self, cam, begin] {
    if (!self) return;
    self->screen().at = self->recorder_
                            ? std::optional<double>(self->recorder_->elapsed(QDateTime::currentDateTime()))
                            : std::nullopt;
    if (!cam) return begin();
    // The bubble's window has to be on the screen before the capture starts.
    self->camBubble().show();
    self->after_(0.7, self, begin);
  });
}

void Flow::stopScreen() {
  // The file is finished and filed once the encoder is done (videoDone).
  screen().stop();
  if (cam_) cam_->hide();
  if (scrOwnsRec_ && recorder_ && recorder_->started()) recorder_->toggle();
  scrOwnsRec_ = false;
  syncState();
}

void Flow::finish(QDeadlineTimer deadline) {
  finishScreen(deadline);
  stop();
}

// A video cut short still plays up to its last fragment: it is filed whether
// or not its finish made the deadline.
void Flow::finishScreen(QDeadlineTimer deadline) {
  if (!scr_ || !scr_->on()) return;
  const QString file = scr_->url;
  if (!scr_->halt(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()))))
    qCDebug(lcFlow) << "the video was not finished in time; filed as it is";
  if (cam_) cam_->hide();
  if (!fileScreenVideo(file, scr_->stem, scr_->label, scr_->at))
    qCDebug(lcFlow) << "the video stays in its folder" << file;
  else
    needs_.filed();
}

void Flow::pickWindow(bool cam) {
  flash(QStringLiteral("Клацніть по вікну, яке записати · Esc — скасувати"), 15);
  const QString display = screen().display;
  auto* pick = new WindowPick(display, this);
  const QPointer<Flow> self(this);
  pick->cancelled = [self] {
    if (self) self->flash(QStringLiteral("Скасовано"), 1.2);
  };
  pick->clicked = [self, cam, display](QPoint point) {
    if (!self) return;
    // Our own windows and panels, docks and menus are never picked; a click on
    // nothing else ends the picker without a word.
    const auto window = screenWindowAt(display, point, QCoreApplication::applicationPid());
    if (!window) return;
    QTimer::singleShot(0, self, [self, cam, window] {
      if (self) self->startScreen(window->id, cam, window->title);
    });
  };
}

void Flow::videoDone(const QString& url) {
  const ScreenRec& scr = screen();
  if (fileScreenVideo(url, scr.stem, scr.label, scr.at)) {
    flash(QStringLiteral("Відео готове — у зустрічі в Nork"), 5);
    needs_.filed();
  } else {
    flash(QStringLiteral("Відео збережено: ") + url, 6);
  }
}

void Flow::screenshot() {
  if (!recorder_ || !recorder_->started()) {
    flash(QStringLiteral("Скріншот — під час запису наради"), 2);
    return;
  }
  const double at = recorder_->elapsed(QDateTime::currentDateTime());
  const QString stem = recorder_->stem;
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();

  // The program's own windows are left out of the picture: off the screen for
  // the grab, and none comes up meanwhile (the toast of a shot just filed).
  // The screen needs a moment to repaint beneath them.
  auto hold = std::make_shared<FloatingHold>();
  hold->hold(FloatingHold::Reach::every);
  grabShot(screen, std::move(hold), at, stem);
}

void Flow::grabShot(QPointer<QScreen> where, std::shared_ptr<FloatingHold> hold, double at, QString stem) {
  const QPointer<Flow> self(this);
  after_(0.2, this, [self, where, hold, at, stem] {
    const std::optional<QImage> image = grabScreen(where);
    // What is still meant to be shown comes back; a toast whose time ran out does not.
    hold->release();
    if (!self) return;
    if (!image) {
      self->flash(QStringLiteral("Скріншот: не вдалося прочитати екран"), 4);
      return;
    }
    const QString base = QStringLiteral("Скріншот ") + fileTimecode(at);
    // None when the picture could not be encoded; else whether it was filed.
    const auto stored = asyncRun([image = *image, base, stem, at]() -> std::optional<bool> {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "PNG")) return std::nullopt;
      const Result<QString> filed = fileRecordingShot(png, QStringLiteral("png"), base, stem, at);
      // The sound and the toast come all the same; the reason is left in the log.
      ignoreFailure(filed, lcFlow, "the screenshot was not filed");
      return filed.ok();
    });
    onResultReady(stored, self.data(), [self, at](std::optional<bool> filed) {
      if (!filed || !self) return;
      if (*filed) self->needs_.filed();
      playSound(QStringLiteral("Tink"));
      self->flash(QStringLiteral("Скріншот ") + timecode(at) + QStringLiteral(" — у розділі наради"), 2);
    });
  });
}

}  // namespace nork
