#pragma once

#include <QString>
#include <QTemporaryDir>

namespace nork::test {

// A fresh home for one test: HOME, NORK_HOME and the XDG folders point into a
// temporary folder that is removed afterwards. The previous values come back
// when it goes out of scope. The home holds "whisper/bin/nork-kalyn", so it is
// not in portable mode unless NORK_PORTABLE is "1".
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  QString path() const { return home_; }
  // Absolute path of a file or folder under the home.
  QString file(const QString& relative) const { return home_ + "/" + relative; }
  // Writes a file under the home (parents made); returns its absolute path.
  QString write(const QString& relative, const QByteArray& bytes) const;

  // Computes the start-up globals from this home and installs them, as main does.
  // A non-empty hubBase stands for NORK_HUB.
  void installGlobals(const QString& workspace = QStringLiteral("kalyn"), const QString& hubBase = {}) const;

  // Points the home at <root>/home and the runtime folder at <root>/run.
  static void pointEnvironmentAt(const QString& root);
  // The folder the test process lives in and removes at its end (the test
  // main's), for what outlives every single test: a library that keeps
  // writing into the folders it found at its start.
  static QString processRoot();
  static void setProcessRoot(const QString& root);

 private:
  QTemporaryDir dir_;
  QString home_;
  QList<QPair<QByteArray, QByteArray>> saved_;
};

}  // namespace nork::test
