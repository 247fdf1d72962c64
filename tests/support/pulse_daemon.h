#pragma once
// A private PulseAudio daemon for one test: two null sinks, "spk" (the default
// output, whose monitor the system-audio capture records) and "mic", fed to the
// default source "micsrc", which stands in for the microphone. The client
// environment (PULSE_SERVER, PULSE_RUNTIME_PATH) points at it while it lives.

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace nork::pulse {
class Capture;
}

namespace nork::test {

class PulseDaemon {
 public:
  PulseDaemon();
  ~PulseDaemon();
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  // False when the machine has no PulseAudio daemon binary.
  static bool installed();

  // Starts the daemon and waits until it answers; false (with a message in
  // failure()) when it does not.
  bool start();
  QString failure() const { return failure_; }

  // Runs pactl against the daemon; true on exit status 0.
  bool pactl(const QStringList& args);
  // Starts playing a WAV file into a sink ("spk" or "mic") without waiting.
  void play(const QString& sink, const QString& wav);
  // Waits for every play() to end.
  void waitForPlays();
  // Waits until sound is heard on "micsrc", "spk.monitor" or "mic.monitor":
  // a play() reaches its sink later on a busy machine.
  bool waitForSound(const QString& source, int timeoutMs = 60000);
  // Ends the daemon at once, as a crash of the sound server would.
  void kill();
  // Stops the daemon where it is, as a hung sound server, or lets it go on.
  void hang(bool hung);

  QString dir() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  std::vector<std::unique_ptr<QProcess>> plays_;
  // Low-latency listeners on both test inputs: an idle null sink otherwise
  // hands its monitor out in blocks of seconds.
  std::vector<std::unique_ptr<pulse::Capture>> keepers_;
  std::map<QString, std::shared_ptr<std::atomic<float>>> loudest_;  // by source, since the last wait
  QString failure_;
  QByteArray oldServer_, oldRuntime_;
};

}  // namespace nork::test
