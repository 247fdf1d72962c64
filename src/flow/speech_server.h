#pragma once

// The local speech server: a separate program listening on the loopback
// interface, started once and then reused, also by later launches. Every call
// here blocks; run them off the UI thread. cancel() ends them early.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <atomic>
#include <optional>

#include "core/result.h"

namespace nork {

inline constexpr quint16 flowPort = 8797;
// The port the program's own server listens on: flowPort, or the one a test
// gives in NORK_TEST_SPEECH_PORT.
quint16 speechPort();

// The server program (the one shipped beside the application first, then the
// one built under the home folder) and the model; empty when none is there.
QString whisperServerPath();
QString whisperModelPath();

// The owner of the socket listening on 127.0.0.1:`port` (or on every IPv4
// address) in a /proc/net/tcp table; nothing when no one listens there.
std::optional<uint> tcpListenerUid(const QByteArray& table, quint16 port);

class WhisperSrv {
 public:
  explicit WhisperSrv(quint16 port = speechPort()) : port_(port) {}

  // Done when a server is, or becomes, ready; otherwise why not. `lang` only
  // matters when this call starts the server.
  Done ensure(const QString& lang);
  // Something answers HTTP on the port.
  bool alive() const;
  // The recognised text of one WAV recording, or why there is none; an empty
  // prompt is not sent.
  Result<QString> transcribe(const QByteArray& wav, const QString& lang, const QString& prompt) const;

  // The server this instance started, 0 before that.
  qint64 pid() const;
  // How often, and how far apart, a freshly started server is asked whether it
  // is ready.
  void setReadiness(int checks, int pauseMs);

  // From any thread: calls in progress give up within a moment and later ones
  // fail at once, until resume(). A quitting program must not wait out a
  // server that is still loading.
  void cancel() { cancelled_ = true; }
  void resume() { cancelled_ = false; }

 private:
  bool running() const;
  // The port is served by a process of this user; another user's server would
  // hear every dictation and choose what gets typed.
  bool ownPeer() const;

  // Sleeps `ms`, or less when cancelled; false when cancelled.
  bool pause(int ms) const;

  quint16 port_;
  std::atomic<bool> cancelled_ = false;
  mutable QMutex lock_;
  qint64 pid_ = 0;
  QString program_;
  int checks_ = 120;
  int pauseMs_ = 500;
};

}  // namespace nork
