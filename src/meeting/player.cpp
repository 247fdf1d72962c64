#include "meeting/player.h"

#include <sys/stat.h>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dialogs.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "platform/ffmpeg/audio_probe.h"

namespace nork {

namespace {

// Debian's Qt plays through FFmpeg, which the program already carries; the
// GStreamer backend would need plugins the system may lack.
void chooseBackend() {
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QString systemError(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

Player::Player() {
  chooseBackend();
}

Player::~Player() {
  dropCore();
}

void Player::dropCore() {
  if (!core_) return;
  core_->stop();
  delete core_;
  delete output_;
  core_ = nullptr;
  output_ = nullptr;
}

void Player::load(const std::optional<QString>& file) {
  if (file == file_) return;
  stop();
  file_ = file;
  dropCore();
  length_ = 0;
  // The probe answers at once whether the file plays and how long it is; the
  // media player would only say so later.
  if (file) {
    if (const std::optional<double> seconds = ffmpeg::probeDuration(*file)) {
      core_ = new QMediaPlayer(this);
      // Qt's media backend can crash sending sound to a device that is not
      // there: without one the file is not heard, and nothing crashes.
      if (!QMediaDevices::defaultAudioOutput().isNull()) {
        output_ = new QAudioOutput(this);
        core_->setAudioOutput(output_);
      }
      core_->setSource(QUrl::fromLocalFile(*file));
      length_ = std::max(0.0, *seconds);
    }
  }
  time_ = 0;
  Q_EMIT changed();
}

void Player::toggle() {
  if (!core_) return;
  if (playing_) {
    stop();
    return;
  }
  core_->setPlaybackRate(speed_);
  core_->play();
  playing_ = true;
  if (!timer_) {
    timer_ = new QTimer(this);
    timer_->setInterval(clockMs);
    connect(timer_, &QTimer::timeout, this, &Player::tick);
  }
  timer_->start();
  Q_EMIT changed();
}

void Player::tick() {
  if (!core_) return;
  time_ = double(core_->position()) / 1000.0;
  const bool ended = core_->playbackState() != QMediaPlayer::PlayingState ||
                     core_->mediaStatus() == QMediaPlayer::EndOfMedia;
  if (ended && playing_) {
    stop();
    return;
  }
  Q_EMIT changed();
}

void Player::stop() {
  // A pause, not the media player's stop, which would rewind.
  if (core_ && core_->playbackState() == QMediaPlayer::PlayingState) core_->pause();
  const bool was = playing_;
  playing_ = false;
  if (timer_) timer_->stop();
  if (was) Q_EMIT changed();
}

void Player::seek(double seconds) {
  if (!core_) return;
  if (!std::isfinite(seconds)) seconds = 0;
  const double to = std::max(0.0, std::min(seconds, length_));
  core_->setPosition(qint64(std::llround(to * 1000.0)));
  time_ = to;
  Q_EMIT changed();
}

void Player::nextSpeed() {
  speed_ = speed_ == 1.0 ? 1.5 : speed_ == 1.5 ? 2.0 : 1.0;
  if (core_) core_->setPlaybackRate(speed_);
  Q_EMIT changed();
}

QFuture<Done> Player::saveCopy(const QString& name) {
  const auto nothing = [] { return QtFuture::makeReadyFuture(Done()); };
  if (!file_) return nothing();
  const QString source = *file_;
  QString proposed = name;
  proposed.replace('/', ' ');
  const QString suffix = QFileInfo(source).suffix();
  if (!suffix.isEmpty()) proposed += "." + suffix;
  const std::optional<QString> dest = askSavePath(proposed, QStringLiteral("Зберегти"));
  if (!dest || dest->isEmpty()) return nothing();
  if (sameFile(*dest, source)) return nothing();
  return QtConcurrent::run([source, to = *dest] { return copyOver(source, to); }).then(this, [](Done done) {
    if (!done) dialogs().inform(done.error());
    return done;
  });
}

bool sameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Done copyOver(const QString& source, const QString& dest) {
  const QString failed = QStringLiteral("Не вдалося зберегти копію запису: ");
  const QString part =
      QFileInfo(dest).absolutePath() + "/." + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".part";
  // Only a regular file: a FIFO would hold the copy for ever, a device never end.
  const Result<std::unique_ptr<QFile>> opened = openRegular(source);
  if (!opened) return Failure{failed + opened.error()};
  QFile& in = **opened;
  QFile out(part);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return Failure{failed + out.errorString()};
  const auto dropPart = [&] {
    out.close();
    if (!QFile::remove(part)) qCDebug(lcLibrary) << "copy of a recording: the temporary file stayed";
  };
  QByteArray block;
  while (!in.atEnd()) {
    block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFileDevice::NoError) {
      const QString why = in.errorString();
      dropPart();
      return Failure{failed + why};
    }
    if (out.write(block) != block.size()) {
      const QString why = out.errorString();
      dropPart();
      return Failure{failed + why};
    }
  }
  if (!out.flush()) {
    const QString why = out.errorString();
    dropPart();
    return Failure{failed + why};
  }
  out.close();
  // rename() replaces an existing file in one step: there is no moment without one.
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(dest).constData()) != 0) {
    const QString why = systemError(errno);
    dropPart();
    return Failure{failed + why};
  }
  return {};
}

}  // namespace nork
