#pragma once

#include <QProcess>
#include <QString>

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
  // ":N", once started.
  QString display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

}  // namespace nork::test
