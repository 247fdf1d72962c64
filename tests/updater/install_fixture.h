#pragma once

// An installed program to replace, and packages of new builds, as real files:
// each stand-in program writes its own word into a marker file when started,
// so a test sees which build the relaunch ran.

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "file_fixture.h"
#include "updater/update_script.h"

namespace nork::test {

inline QByteArray standInProgram(const QString& marker, const QByteArray& word) {
  return "#!/bin/sh\nprintf '%s' " + word + " > " + shellQuoted(marker).toUtf8() + "\n";
}

// A program installed the way "cmake --install" puts it: <root>/bin/nork,
// with its web module beside it; a name users could give the folder.
struct InstalledProgram {
  explicit InstalledProgram(const QString& base)
      : root(base + "/Програми/Tom's Apps — Nork $HOME"),
        program(root + "/bin/nork"),
        module(root + "/lib/nork/nork-web.so"),
        marker(base + "/запущено — маркер.txt") {
    put(program, standInProgram(marker, "old"));
    QFile(program).setPermissions(QFile::permissions(program) | QFile::ExeOwner);
    put(module, "old module");
  }
  QString root;
  QString program;
  QString module;
  QString marker;
};

// A gzip tar archive of `files` (paths under the top folder "nork").
inline QByteArray packageOf(const QMap<QString, QByteArray>& files) {
  QTemporaryDir staging;
  for (auto it = files.begin(); it != files.end(); ++it) {
    const QString path = put(staging.path() + "/nork/" + it.key(), it.value());
    if (it.key().startsWith("bin/")) QFile(path).setPermissions(QFile::permissions(path) | QFile::ExeOwner);
  }
  QProcess tar;
  tar.setWorkingDirectory(staging.path());
  tar.start("tar", {"-czf", "package.tar.gz", "nork"});
  if (!tar.waitForFinished(30000) || tar.exitCode() != 0) return {};
  return bytesOf(staging.path() + "/package.tar.gz").value_or(QByteArray());
}

// The new build: its program, its web module, and a file the old one lacked.
inline QByteArray newBuild(const InstalledProgram& installed) {
  return packageOf({{"bin/nork", standInProgram(installed.marker, "new")},
                    {"lib/nork/nork-web.so", "new module"},
                    {"share/nork/Нове — файл.txt", "added"}});
}

}  // namespace nork::test
