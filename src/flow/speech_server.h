#pragma once

// The local speech server: a separate program listening on the loopback
// interface, started once and then reused, also by later launches. Every call
// here blocks; run them off the UI thread.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <optional>

namespace nork {

inline constexpr quint16 flowPort = 8797;

// The server program (the one shipped beside the application first, then the
// one built under the home folder) and the model; empty when none is there.
QString whisperServerPath();
QString whisperModelPath();

// The owner of the socket listening on 127.0.0.1:`port` (or on every IPv4
// address) in a /proc/net/tcp table; nothing when no one listens there.
std::optional<uint> tcpListenerUid(const QByteArray& table, quint16 port);

class WhisperSrv {
 public:
  explicit WhisperSrv(quint16 port = flowPort) : port_(port) {}

  // True when a server is, or becomes, ready. `lang` only matters when this
  // call starts the server.
  bool ensure(const QString& lang);
  // Something answers HTTP on the port.
  bool alive() const;
  // The recognised text of one WAV recording; an empty prompt is not sent.
  std::optional<QString> transcribe(const QByteArray& wav, const QString& lang, const QString& prompt) const;

  // The server this instance started, 0 before that.
  qint64 pid() const;
  // How often, and how far apart, a freshly started server is asked whether it
  // is ready.
  void setReadiness(int checks, int pauseMs);

 private:
  bool running() const;
  // The port is served by a process of this user; another user's server would
  // hear every dictation and choose what gets typed.
  bool ownPeer() const;

  quint16 port_;
  mutable QMutex lock_;
  qint64 pid_ = 0;
  QString program_;
  int checks_ = 120;
  int pauseMs_ = 500;
};

}  // namespace nork
