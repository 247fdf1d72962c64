/*
 * Keeps start at login as one file that is written, deleted and read back at the path
 * autostartFile gives. No flag is held in memory, so a change made by another program shows at the
 * next autostartEnabled call.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/stored_files.h"

namespace nork {

namespace {

// The launcher the build installs, from the resources.
QByteArray launcher() {
  QFile file(QStringLiteral(":/desktop/nork.desktop"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// One argument of Exec: inside double quotes, the characters that keep a
// meaning there are escaped with a backslash; a string value then doubles
// every backslash once more.
QString quotedArgument(const QString& arg) {
  QString quoted;
  for (const QChar c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';  // not a field code
    quoted += c;
  }
  quoted = '"' + quoted + '"';
  // Runs last so that it also doubles the backslashes added above: a$b becomes "a\$b" and then
  // "a\\$b", quotes included.
  quoted.replace('\\', QStringLiteral("\\\\"));
  return quoted;
}

}  // namespace

QString autostartFile() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value is ignored, as the XDG rules ask, and the default is used.
  if (config.isEmpty() || !QDir::isAbsolutePath(config))
    config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/nork.desktop");
}

QByteArray autostartEntry(const QString& program) {
  QByteArrayList lines = launcher().split('\n');
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines)
    if (line.startsWith("Exec=")) line = "Exec=" + quotedArgument(program).toUtf8();
  return lines.join('\n') + '\n';
}

bool autostartEnabled() {
  const std::optional<QString> text = readText(autostartFile(), storeCap::small);
  if (!text) return false;
  bool inEntry = false;
  bool isEntry = false;
  for (const QString& raw : text->split('\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith('[')) {
      inEntry = line == QLatin1String("[Desktop Entry]");
      // Stays true once the group has been seen, while inEntry drops at the next header, so the
      // same keys in other groups don't count.
      isEntry = isEntry || inEntry;
      continue;
    }
    if (!inEntry) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Hidden") && value == QLatin1String("true")) return false;
    if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")) return false;
  }
  return isEntry;
}

Done setAutostart(bool on, const QString& program) {
  const QString path = autostartFile();
  if (on) return writeFileAtomic(path, autostartEntry(program));
  const QFileInfo info(path);
  // exists() follows links and is false for a dangling one; the second test lets such a link be
  // removed too.
  if (!info.exists() && !info.isSymLink()) return {};
  QFile file(path);
  if (!file.remove())
    return Failure{QStringLiteral("Не вдалося прибрати запуск при вході: ") + file.errorString()};
  return {};
}

}  // namespace nork
