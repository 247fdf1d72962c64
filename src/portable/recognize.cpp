#include "portable/recognize.h"

#include "portable/portable_paths.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <algorithm>
#include <climits>
#include <vector>

#include "core/globals.h"
#include "platform/ffmpeg/audio_file.h"
#include "platform/private_folders.h"
#include "platform/program_run.h"

namespace nork {

namespace {

constexpr int wavRate = 16000;

// A fresh folder of the user's own for the converted audio, gone with its
// contents when the run ends, whatever the outcome.
// One a crash left is removed at the next start.
class WorkFolder {
 public:
  WorkFolder() : path_(makePrivateFolder(QStringLiteral("work"))) {}
  bool made() const { return !path_.isEmpty(); }
  ~WorkFolder() {
    if (made()) QDir(path_).removeRecursively();
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  QString file(const QString& name) const { return path_ + QLatin1Char('/') + name; }

 private:
  QString path_;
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
  ProgramRunSpec whisper;
  whisper.program = tools.cli;
  whisper.arguments = {"-m", tools.model, "-l",    lang,    "-t",  "8",  "-mc", "0",
                       "-f", wav,         "-otxt", "-osrt", "-of", base, "-np"};
  whisper.timeout = tools.timeout.count() > 0 ? tools.timeout : recognitionTimeout(*seconds);
  // Stopped past its time, and ended with the program when it quits or dies.
  const Result<ProgramOutput> ran = runProgram(whisper);
  if (!ran || !ran->exitedZero()) return false;
  return QFileInfo::exists(base + ".txt");
}

QFuture<bool> recognizeLater(const QString& path, const QString& lang) {
  return QtConcurrent::run(recognitionPool(), [path, lang] { return recognize(path, lang); });
}

}  // namespace nork
