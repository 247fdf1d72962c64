/*
 * Decides which clipboard entries and picture files have outlived their use, and loads and stores
 * the days set per kind. trimClips asks clipDays for each unprotected entry's limit, which looks
 * in the user's map first and then in the defaults. sweepClipImages works apart from the entries:
 * its caller supplies the names still in use and the function that deletes.
 */
#include "clipboard/clip_retention.h"

#include <QVariantMap>
#include <cmath>
#include <utility>

#include "core/log.h"
#include "core/own_files.h"
#include "core/settings.h"

namespace nork {

const QMap<QString, int>& keepDefaults() {
  static const QMap<QString, int> days{{"text", 30}, {"link", 30},  {"code", 30},  {"term", 30},
                                       {"req", 30},  {"mail", 30},  {"color", 30}, {"shot", 10},
                                       {"image", 5}, {"video", 5},  {"audio", 5},  {"archive", 5},
                                       {"doc", 30},  {"sheet", 30}, {"file", 30}};
  return days;
}

const QList<ClipKeepChoice>& keepChoices() {
  // The 0 works as "forever" because trimClips expires an entry only when its days are above 0.
  static const QList<ClipKeepChoice> choices{
      {1, "1 день"},   {3, "3 дні"},   {5, "5 днів"},    {7, "Тиждень"}, {10, "10 днів"},
      {14, "2 тижні"}, {30, "Місяць"}, {90, "3 місяці"}, {365, "Рік"},   {0, "Завжди"}};
  return choices;
}

qint64 clipDays(const ClipKeepDays& keepDays, const QString& kind) {
  if (const auto it = keepDays.find(kind); it != keepDays.end()) return *it;
  return keepDefaults().value(kind, 30);
}

void trimClips(QList<ClipItem>& items, const ClipKeepDays& keepDays, const QDateTime& now, int keep) {
  const qint64 nowMs = now.toMSecsSinceEpoch();
  int kept = 0;
  // Marks first and rebuilds later, so nothing shifts during the walk and an unchanged list is
  // never detached.
  QList<bool> goes(items.size(), false);
  bool any = false;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const ClipItem& item = std::as_const(items)[i];
    if (item.isProtected()) continue;
    const qint64 d = clipDays(keepDays, item.kind);
    // An expired entry short-circuits the count and takes no place in `keep`. With keep 2 and
    // three fresh entries, kept reaches 3 at the oldest, which goes. At 10 days the limit is
    // 864,000,000 ms, and an entry of exactly that age stays.
    goes[i] = (d > 0 && nowMs - item.at.toMSecsSinceEpoch() > d * 86'400'000) || ++kept > keep;
    any = any || goes[i];
  }
  // Most passes remove nothing: the shared list is then left as it is.
  if (!any) return;
  QList<ClipItem> stay;
  stay.reserve(items.size());
  for (qsizetype i = 0; i < items.size(); ++i)
    if (!goes[i]) stay.append(std::as_const(items)[i]);
  items = std::move(stay);
}

QStringList sweepClipImages(const QString& imgDir, const QSet<QString>& named,
                            const std::function<bool(const QString& path)>& remove) {
  const Result<QList<OwnFile>> files = ownFiles(imgDir, isClipImageName);
  if (!files) {
    // Said once: the hourly pass and every copy would repeat it.
    static bool told = false;
    if (!std::exchange(told, true)) qCWarning(lcClip).noquote() << files.error();
    return {};
  }
  QStringList deleted;
  // A named file never reaches `remove`, and a name is reported only if `remove` returned true.
  for (const OwnFile& file : *files)
    if (!named.contains(file.name) && remove(imgDir + QLatin1Char('/') + file.name))
      deleted.append(file.name);
  return deleted;
}

// One unusable value empties the whole map, so every kind then falls back to its default.
ClipKeepDays readClipKeepDays() {
  const QVariant stored = storedSetting(QStringLiteral("clipKeepDays"));
  if (stored.typeId() != QMetaType::QVariantMap) return {};
  ClipKeepDays out;
  const QVariantMap map = stored.toMap();
  for (auto it = map.begin(); it != map.end(); ++it) {
    const QVariant& v = it.value();
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
        out.insert(it.key(), v.toLongLong());
        break;
      case QMetaType::Double: {
        const double d = v.toDouble();
        // 30.0 passes as 30 and 30.5 is refused. NaN fails the first test and infinity the second,
        // so the cast below stays within range.
        if (d != std::trunc(d) || std::abs(d) > 1e15) return {};
        out.insert(it.key(), qint64(d));
        break;
      }
      default:
        return {};
    }
  }
  return out;
}

void storeClipKeepDays(const ClipKeepDays& keepDays) {
  QVariantMap map;
  for (auto it = keepDays.begin(); it != keepDays.end(); ++it) map.insert(it.key(), it.value());
  storeSetting(QStringLiteral("clipKeepDays"), map);
}

}  // namespace nork
