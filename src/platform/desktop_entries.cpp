/*
 * Finds an application's desktop entry through an index held in memory for the whole process. The
 * first lookup scans the application folders, parses each entry file's main group and files the
 * result under both its file name and its window class; later lookups only consult the two tables.
 * One mutex covers both filling and searching.
 */
#include "platform/desktop_entries.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include "core/stored_files.h"

namespace nork {

namespace {

constexpr qint64 entryCap = 256 << 10;

// The keys of the main group, "Name[uk]" among them; no escapes are needed
// for names and icons.
QHash<QString, QString> mainGroup(const QString& path) {
  QHash<QString, QString> keys;
  const std::optional<QByteArray> bytes = readBytes(path, entryCap);
  if (!bytes) return keys;
  bool inMain = false;
  for (const QByteArray& raw : bytes->split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inMain = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (!inMain || eq <= 0 || line.startsWith(QLatin1Char('#'))) continue;
    const QString key = line.left(eq).trimmed();
    // The first of duplicate keys wins. An empty result, from an unreadable file or one without
    // the group, makes fill skip the file.
    if (!keys.contains(key)) keys.insert(key, line.mid(eq + 1).trimmed());
  }
  return keys;
}

DesktopEntry entryOf(const QString& path, const QHash<QString, QString>& keys) {
  DesktopEntry e;
  e.path = path;
  // Tried in this order; a missing or empty value falls through to the next.
  for (const char* key : {"Name[uk_UA]", "Name[uk]", "Name"})
    if (const QString name = keys.value(QLatin1String(key)); !name.isEmpty()) {
      e.name = name;
      break;
    }
  e.icon = keys.value(QStringLiteral("Icon"));
  return e;
}

struct Index {
  QStringList folders;
  QHash<QString, DesktopEntry> byId, byClass;  // keys in lower case
};

void fill(Index& index) {
  index.byId.clear();
  index.byClass.clear();
  // Folders come in order of priority and the first entry under a key stays, so a user's own file
  // hides a system one of the same name.
  for (const QString& folder : std::as_const(index.folders)) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable)) {
      const QString path = dir.filePath(name);
      const QHash<QString, QString> keys = mainGroup(path);
      if (keys.isEmpty()) continue;
      const DesktopEntry e = entryOf(path, keys);
      // Eight characters are the length of ".desktop": "Firefox.desktop" is filed under "firefox".
      const QString id = name.chopped(8).toLower();
      if (!index.byId.contains(id)) index.byId.insert(id, e);
      const QString cls = keys.value(QStringLiteral("StartupWMClass")).toLower();
      if (!cls.isEmpty() && !index.byClass.contains(cls)) index.byClass.insert(cls, e);
    }
  }
}

}  // namespace

std::optional<DesktopEntry> desktopEntryFor(const QStringList& ids) {
  static QMutex mutex;
  static Index index;
  const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  QMutexLocker lock(&mutex);
  // An index that came out empty is not relied on: the folders are scanned again at the next call.
  if (index.folders != folders || (index.byId.isEmpty() && index.byClass.isEmpty())) {
    index.folders = folders;
    fill(index);
  }
  // The order of `ids` counts first: for {"a", "b"}, a window class "a" beats a file named
  // "b.desktop".
  for (const QString& id : ids) {
    if (id.isEmpty()) continue;
    if (auto it = index.byId.constFind(id.toLower()); it != index.byId.cend()) return *it;
    if (auto it = index.byClass.constFind(id.toLower()); it != index.byClass.cend()) return *it;
  }
  return std::nullopt;
}

}  // namespace nork
