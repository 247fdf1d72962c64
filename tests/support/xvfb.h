#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace nork::test {

// A private X server for one test: Xvfb picks a free display itself.
class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // Starts the server with one screen of the given geometry ("640x480x24") and
  // waits until it accepts clients; false when it could not.
  bool start(const QString& screen);
  // The same with the server's own screen arguments, for several screens
  // ("+xinerama", "-screen", "0", "640x480x24", "-screen", "1", …).
  bool start(const QStringList& screens);
  // ":N", once started.
  QString display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

}  // namespace nork::test
