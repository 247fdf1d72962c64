#pragma once

// Speech to text for one audio file: the audio is converted to 16 kHz mono
// 16-bit WAVE in a private temporary folder and whisper-cli writes
// "<input without its last extension>.txt" and ".srt" beside the input.

#include <QtCore/QFuture>
#include <QtCore/QString>
#include <chrono>
#include <optional>

namespace nork {

struct RecognizeTools {
  QString cli;    // whisper-cli; empty when none was found
  QString model;  // the speech model file
  // How long the recogniser may run; zero means recognitionTimeout() of the audio.
  std::chrono::milliseconds timeout{0};
};

// The tools at their usual places: whisper-cli from the program's data folder
// ("<prefix>/share/nork/whisper/whisper-cli") or the home build, and the model
// under "<home>/whisper/models".
RecognizeTools recognizeTools();

// A recogniser that has not ended by then is taken for hung.
std::chrono::milliseconds recognitionTimeout(double audioSeconds);

// Writes `wav` as 16 kHz mono 16-bit WAVE from any audio FFmpeg reads. Returns
// the audio's length in seconds; none (and no file) when it cannot.
std::optional<double> convertForRecognition(const QString& input, const QString& wav);

// True when the recogniser ran to a clean end and "<base>.txt" exists. Blocks for
// the whole run, so never call it on the UI thread.
bool recognize(const QString& path, const QString& lang = QStringLiteral("uk"));
bool recognizeWith(const QString& path, const QString& lang, const RecognizeTools& tools);

// recognize() on a worker thread of its own pool.
QFuture<bool> recognizeLater(const QString& path, const QString& lang = QStringLiteral("uk"));

}  // namespace nork
