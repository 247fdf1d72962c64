/*
 * Plays the loaded recording, publishes where playback stands and saves copies of the file.
 * Loading opens the file in core_ and resets the position; toggling then starts core_ together
 * with a repeating timer, whose ticks take over the position and halt at the end or when the
 * output is lost. Loading, pausing and the clock all halt through stop(). Saving runs apart from
 * playback, on a worker thread that fills a temporary file and renames it into place.
 */
#include "meeting/player.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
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
#include "platform/audio_playback.h"
#include "platform/sound_output.h"

namespace nork {

namespace {

QString systemError(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

Player::Player() : core_(std::make_unique<AudioPlayback>()) {
  // The player is made at start, before any of Qt's media objects.
  chooseMediaBackend();
}

Player::~Player() = default;

void Player::fail(const QString& why) {
  failure_ = why;
  Q_EMIT changed();
}

void Player::load(const std::optional<QString>& file) {
  if (file == file_) return;
  // Must come first: ready_ and core_ still stand for the old file here, so the pause reaches it
  // before another is opened.
  stop();
  file_ = file;
  failure_.clear();
  // Opening answers at once whether the file plays and how long it is.
  ready_ = file && core_->open(*file);
  if (!ready_) core_->close();
  length_ = ready_ ? core_->length() : 0;
  time_ = 0;
  Q_EMIT changed();
}

void Player::toggle() {
  if (!ready_) return;
  if (playing_) {
    stop();
    return;
  }
  if (!core_->play(speed_)) {
    fail(noSoundText());
    return;
  }
  failure_.clear();
  playing_ = true;
  time_ = core_->position();  // a file played to its end starts again
  if (!timer_) {
    timer_ = new QTimer(this);
    timer_->setInterval(clockMs);
    connect(timer_, &QTimer::timeout, this, &Player::tick);
  }
  timer_->start();
  Q_EMIT changed();
}

void Player::tick() {
  if (!ready_) return;
  time_ = core_->position();
  if (playing_ && (core_->ended() || core_->lost())) {
    // Read before stop() pauses core_. fail() comes after it, so listeners hear of the failure
    // with playing_ already false.
    const bool lost = core_->lost();
    stop();
    if (lost) fail(noSoundText());
    return;
  }
  Q_EMIT changed();
}

// When nothing plays this neither touches core_ nor emits, so load() can call it every time.
void Player::stop() {
  const bool was = playing_;
  playing_ = false;
  if (timer_) timer_->stop();
  if (ready_ && was) {
    core_->pause();
    time_ = core_->position();
  }
  if (was) Q_EMIT changed();
}

void Player::seek(double seconds) {
  if (!ready_) return;
  // An infinite value would otherwise be clamped to the end; it goes to the start instead. In a
  // file of 90 seconds, 120 gives 90 and -5 gives 0.
  if (!std::isfinite(seconds)) seconds = 0;
  const double to = std::max(0.0, std::min(seconds, length_));
  core_->seek(to);
  time_ = to;
  Q_EMIT changed();
}

void Player::nextSpeed() {
  // Comparing exactly works because speed_ holds only 1.0, 1.5 or 2.0, which a double stores
  // without rounding.
  speed_ = speed_ == 1.0 ? 1.5 : speed_ == 1.5 ? 2.0 : 1.0;
  if (ready_) core_->setSpeed(speed_);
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
  // The worker has its own copies of both paths, since load() may change file_ meanwhile. With
  // `this` as context, the continuation runs on the player's thread, where the alert can open.
  return QtConcurrent::run([source, to = *dest] { return copyOver(source, to); }).then(this, [](Done done) {
    if (!done) dialogs().inform(done.error());
    return done;
  });
}

// Compares the device too, as an inode number is unique only within one file system. A path that
// cannot be read, such as a destination not made yet, gives false.
bool sameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Done copyOver(const QString& source, const QString& dest) {
  const QString failed = QStringLiteral("Не вдалося зберегти копію запису: ");
  // Lies beside `dest` because rename() cannot move a file from one file system to another.
  const QString part =
      QFileInfo(dest).absolutePath() + "/." + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".part";
  // Only a regular file: a FIFO would hold the copy for ever, a device never end.
  const Result<std::unique_ptr<QFile>> opened = openRegular(source);
  if (!opened) return Failure{failed + opened.error()};
  QFile& in = **opened;
  QFile out(part);
  // NewOnly refuses an existing file, so a failure here leaves nothing to remove.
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
      // Kept before dropPart(), because closing `out` resets its error string.
      const QString why = out.errorString();
      dropPart();
      return Failure{failed + why};
    }
  }
  // Buffered bytes may fail to reach the disk only now; `dest` must not be replaced before they
  // are written.
  if (!out.flush()) {
    const QString why = out.errorString();
    dropPart();
    return Failure{failed + why};
  }
  out.close();
  // rename() replaces an existing file in one step: there is no moment without one.
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(dest).constData()) != 0) {
    // errno is read before dropPart(), whose calls may set it again.
    const QString why = systemError(errno);
    dropPart();
    return Failure{failed + why};
  }
  return {};
}

}  // namespace nork
