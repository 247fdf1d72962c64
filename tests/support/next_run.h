#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/defaults.h"
#include "scoped_env.h"

namespace nork::test {

// The user defaults as the next run of the program reads them. This process
// keeps one in-memory copy of each settings file and reads the file again only
// when it looks changed, so a check on the same path would see that copy. The
// file is copied to a config folder never opened before, and XDG_CONFIG_HOME
// points there while this lives: the bytes are parsed afresh.
class NextRun {
 public:
  NextRun() : from_(defaultsPath()), config_("XDG_CONFIG_HOME", dir_.path().toUtf8()) {
    QDir().mkpath(dir_.path() + "/nork");
    if (QFile::exists(from_)) QFile::copy(from_, defaultsPath());
  }
  NextRun(const NextRun&) = delete;
  NextRun& operator=(const NextRun&) = delete;

 private:
  QString from_;
  QTemporaryDir dir_;
  ScopedEnv config_;
};

}  // namespace nork::test
