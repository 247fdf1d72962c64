#include "portable/recognize.h"

#include "portable/portable_paths.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThreadPool>
#include <QtCore/QUuid>
#include <algorithm>
#include <climits>
#include <vector>

#include <sys/stat.h>

#include "core/globals.h"
#include "platform/ffmpeg/audio_file.h"

namespace nork {

namespace {

constexpr int wavRate = 16000;

// A fresh folder of the user's own for the converted audio, gone with its
// contents when the run ends, whatever the outcome.
class WorkFolder {
 public:
  WorkFolder()
      : path_(QDir::tempPath() + QLatin1Char('/') +
              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {
    QDir().mkpath(QDir::tempPath());
    // Ours only when we made it: a name that already exists is never used.
    made_ = ::mkdir(QFile::encodeName(path_).constData(), 0700) == 0;
  }
  bool made() const { return made_; }
  ~WorkFolder() {
    if (made_) QDir(path_).removeRecursively();
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  QString file(const QString& name) const { return path_ + QLatin1Char('/') + name; }

 private:
  QString path_;
  bool made_ = false;
};

// The input's path without its last extension; the folder part is left alone.
QString outputBase(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return path;
  return path.left(path.size() - (name.size() - dot));
}

QThreadPool* recognitionPool() {
  // Never joined at exit: quitting must not wait for a long recognition.
  static QThreadPool* pool = new QThreadPool;
  return pool;
}

}  // namespace

RecognizeTools recognizeTools() {
  RecognizeTools tools;
  tools.cli = whisperCliPath().value_or(QString());
  tools.model = modelDest();
  return tools;
}

std::chrono::milliseconds recognitionTimeout(double audioSeconds) {
  using namespace std::chrono;
  // Far beyond any healthy run on a slow machine, yet not for ever.
  const double seconds = 30 * 60 + 6 * std::max(0.0, audioSeconds);
  return milliseconds(qint64(std::min(seconds * 1000, double(INT_MAX))));
}

std::optional<double> convertForRecognition(const QString& input, const QString& wav) {
  ffmpeg::AudioReader reader;
  if (!reader.open(input)) return std::nullopt;
  reader.setOutput(wavRate, 1);
  ffmpeg::AudioWriter writer;
  if (!writer.open(wav, ffmpeg::AudioFormat::Wav16, wavRate, 1)) {
    QFile::remove(wav);
    return std::nullopt;
  }
  std::vector<float> block(16384);
  qint64 total = 0;
  for (;;) {
    const qint64 n = reader.read(block.data(), qint64(block.size()));
    if (n < 0 || (n > 0 && !writer.write(block.data(), n))) {
      writer.finish();
      QFile::remove(wav);
      return std::nullopt;
    }
    if (n == 0) break;
    total += n;
  }
  if (!writer.finish()) {
    QFile::remove(wav);
    return std::nullopt;
  }
  return double(total) / wavRate;
}

bool recognize(const QString& path, const QString& lang) {
  return recognizeWith(path, lang, recognizeTools());
}

bool recognizeWith(const QString& path, const QString& lang, const RecognizeTools& tools) {
  if (tools.cli.isEmpty() || !QFileInfo::exists(tools.model)) return false;
  const WorkFolder work;
  if (!work.made()) return false;
  const QString wav = work.file(QStringLiteral("a.wav"));
  const std::optional<double> seconds = convertForRecognition(path, wav);
  if (!seconds) return false;

  const QString base = outputBase(path);
  QProcess whisper;
  whisper.setProgram(tools.cli);
  whisper.setArguments({"-m", tools.model, "-l", lang, "-t", "8", "-mc", "0", "-f", wav, "-otxt", "-osrt",
                        "-of", base, "-np"});
  whisper.setStandardInputFile(QProcess::nullDevice());
  whisper.setStandardOutputFile(QProcess::nullDevice());
  whisper.setStandardErrorFile(QProcess::nullDevice());
  whisper.start();
  if (!whisper.waitForStarted(-1)) return false;
  const auto limit = tools.timeout.count() > 0 ? tools.timeout : recognitionTimeout(*seconds);
  if (!whisper.waitForFinished(int(std::min<qint64>(limit.count(), INT_MAX)))) {
    whisper.kill();
    whisper.waitForFinished(-1);
    return false;
  }
  if (whisper.exitStatus() != QProcess::NormalExit || whisper.exitCode() != 0) return false;
  return QFileInfo::exists(base + ".txt");
}

QFuture<bool> recognizeLater(const QString& path, const QString& lang) {
  return QtConcurrent::run(recognitionPool(), [path, lang] { return recognize(path, lang); });
}

}  // namespace nork
