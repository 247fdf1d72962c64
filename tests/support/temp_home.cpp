#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/globals.h"

namespace nork::test {

namespace {
QString& processFolder() {
  static QString root;
  return root;
}

const char* const kVars[] = {"HOME",
                             "NORK_HOME",
                             "XDG_CONFIG_HOME",
                             "XDG_DATA_HOME",
                             "XDG_CACHE_HOME",
                             "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR",
                             "NORK_WORKSPACE",
                             "NORK_HUB",
                             "NORK_TEST_UPDATE_MANIFEST",
                             "NORK_TEST_SPEECH_PORT"};
}  // namespace

void TempHome::pointEnvironmentAt(const QString& root) {
  const QString home = root + "/home";
  const QString run = root + "/run";
  QDir().mkpath(home);
  const QByteArray h = QFile::encodeName(home);
  qputenv("HOME", h);
  qputenv("NORK_HOME", h);
  qputenv("XDG_CONFIG_HOME", h + "/.config");
  qputenv("XDG_DATA_HOME", h + "/.local/share");
  qputenv("XDG_CACHE_HOME", h + "/.cache");
  qputenv("XDG_STATE_HOME", h + "/.local/state");
  QDir().mkpath(run);
  QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
  qunsetenv("NORK_WORKSPACE");
  qunsetenv("NORK_HUB");
  // The updater checks at every launch: tests keep it on a loopback port that refuses.
  qputenv("NORK_TEST_UPDATE_MANIFEST", "http://127.0.0.1:9/download/Nork-Mac.json");
  // Nor does it reach a speech server someone runs on this machine.
  qputenv("NORK_TEST_SPEECH_PORT", "9");
}

QString TempHome::processRoot() {
  return processFolder();
}

void TempHome::setProcessRoot(const QString& root) {
  processFolder() = root;
  pointEnvironmentAt(root);
}

TempHome::TempHome() : dir_(QDir::tempPath() + "/nork-home-XXXXXX") {
  for (const char* v : kVars) saved_.append({v, qgetenv(v)});
  const QString root = QFileInfo(dir_.path()).canonicalFilePath();
  pointEnvironmentAt(root);
  home_ = root + "/home";
  // A test machine has the separate transcription program unless a test asks
  // for portable mode (NORK_PORTABLE=1): a launch must never reach for the
  // real speech model.
  write(QStringLiteral("whisper/bin/nork-kalyn"), {});
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value.isNull())
      qunsetenv(name.constData());
    else
      qputenv(name.constData(), value);
  }
}

QString TempHome::write(const QString& relative, const QByteArray& bytes) const {
  const QString path = file(relative);
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(bytes);
  return path;
}

void TempHome::installGlobals(const QString& workspace, const QString& hubBase) const {
  StartInput in;
  in.env = {{"NORK_HOME", home_}, {"NORK_WORKSPACE", workspace}};
  if (!hubBase.isEmpty()) in.env.insert("NORK_HUB", hubBase);
  in.realHome = home_;
  nork::installGlobals(computeGlobals(in));
}

}  // namespace nork::test
