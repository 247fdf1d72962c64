/*
 * Composes the update's shell script as text, without running anything: the paths are quoted first
 * and then set into fixed lines.
 */
#include "updater/update_script.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace nork {

QString shellQuoted(const QString& text) {
  QString inner = text;
  // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
  inner.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + inner + u'\'';
}

// For example, /opt/nork/bin/nork and /opt/nork/nork both give /opt/nork.
QString installedRoot(const QString& program) {
  const QDir folder = QFileInfo(QDir::cleanPath(program)).absoluteDir();
  if (folder.dirName() == QStringLiteral("bin") && !folder.isRoot())
    return QFileInfo(folder.absolutePath()).absolutePath();
  return folder.absolutePath();
}

// The copy runs only if the backup before it succeeded. Each line gets its values in a single arg
// call, so a %1 inside a path is not filled in again.
QString updateScript(const UpdateScriptPlan& plan) {
  const QString prog = shellQuoted(plan.program);
  const QString root = shellQuoted(plan.root);
  const QString pkg = shellQuoted(plan.package);
  // The program's place below the root, such as bin/nork, looked for under the archive's top
  // folder.
  const QString rel = shellQuoted(QDir(plan.root).relativeFilePath(plan.program));
  const QString work = shellQuoted(plan.work + QStringLiteral("/new.XXXXXX"));
  // The backup lists the archive's files, not folders, so a shared prefix
  // such as /usr/local is never copied whole; only what is replaced goes back.
  const QStringList lines = {
      QStringLiteral("#!/bin/sh"),
      QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.3; done").arg(plan.pid),
      QStringLiteral("M=$(mktemp -d %1) || exec %2").arg(work, prog),
      QStringLiteral("if tar -xzf %1 -C \"$M\" 2>/dev/null && [ -f \"$M/nork/\"%2 ]; then").arg(pkg, rel),
      QStringLiteral(
          "  if (cd \"$M/nork\" && find . ! -type d) | tar -C %1 -cf \"$M/old.tar\" --no-recursion "
          "--ignore-failed-read --verbatim-files-from -T - 2>/dev/null; then")
          .arg(root),
      QStringLiteral("    cp -Rp --remove-destination \"$M/nork/.\" %1 || tar -xf \"$M/old.tar\" -C %1")
          .arg(root),
      QStringLiteral("  fi"),
      QStringLiteral("fi"),
      QStringLiteral("rm -rf \"$M\"; rm -f %1").arg(pkg),
      QStringLiteral("exec %1").arg(prog),
  };
  return lines.join(u'\n');
}

}  // namespace nork
