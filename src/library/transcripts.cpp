#include "library/transcripts.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

#include "app/globals.h"
#include "library/meeting_id.h"

namespace nork {

namespace {

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The extension after the last dot; a leading dot alone makes no extension.
bool endsInTxt(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 && QStringView(name).mid(dot + 1) == QLatin1String("txt");
}

}  // namespace

FolderListing listFolder(const QString& folder) {
  FolderListing out;
  QDirIterator it(folder, kEverything);
  while (it.hasNext()) {
    it.next();
    const QString name = it.fileName();
    out.names.insert(name);
    if (!endsInTxt(name) || !isSafeName(stemOf(name))) continue;
    const QFileInfo info = it.fileInfo();
    TranscriptEntry entry;
    entry.path = folder + "/" + name;
    if (info.exists()) {
      entry.modified = info.lastModified();
      if (!info.isDir()) entry.size = info.size();  // a folder has no size of its own
    }
    out.transcripts.append(std::move(entry));
  }
  // An invalid time compares below every valid one, so it sorts last.
  std::stable_sort(out.transcripts.begin(), out.transcripts.end(),
                   [](const TranscriptEntry& a, const TranscriptEntry& b) {
                     if (!b.modified.isValid()) return a.modified.isValid();
                     return a.modified.isValid() && a.modified > b.modified;
                   });
  return out;
}

QStringList transcripts() {
  QStringList out;
  for (const TranscriptEntry& e : listFolder(globals().folder).transcripts) out << e.path;
  return out;
}

QSet<QString> namesIn(const QString& dir) {
  QSet<QString> out;
  QDirIterator it(dir, kEverything);
  while (it.hasNext()) {
    it.next();
    out.insert(it.fileName());
  }
  return out;
}

}  // namespace nork
