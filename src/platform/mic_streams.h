#pragma once

// The sound server's recording streams, followed through its change events on
// the program's own connection: which programs hold a microphone now, with no
// program started and nothing polled while nothing changes.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

namespace nork {

struct MicStream {
  qint64 pid = 0;  // 0: the stream names no process
  QString binary;  // the program's file name
  QString icon;    // the icon name the stream announces, if any
  bool corked = false;

  friend bool operator==(const MicStream&, const MicStream&) = default;
};

class MicStreams : public QObject {
  Q_OBJECT

 public:
  // Connects at once, without waiting; a server that is away or goes away is
  // tried again `retry` after, and reads meanwhile as no streams.
  explicit MicStreams(QObject* parent = nullptr, std::chrono::milliseconds retry = std::chrono::seconds(10));
  ~MicStreams() override;

  // The program's one follower, made on first use.
  static MicStreams& shared();

  // In the server's order; empty until the first list has arrived.
  QList<MicStream> current() const { return streams_; }

 Q_SIGNALS:
  // A stream came, went or changed (paused, resumed).
  void changed();

 private:
  struct Link;
  void connectNow();
  void take(const QList<MicStream>& streams);
  void lost(quint64 link);

  std::unique_ptr<Link> link_;
  quint64 links_ = 0;  // links made so far: the newest one's number
  QTimer retry_;
  QList<MicStream> streams_;
};

}  // namespace nork
