/*
 * Turns settings into the variants that are stored and back, and writes them out. Setting<T>
 * reaches its reader through a null T*, which only picks the overload and is never looked at. A
 * reader that meets another type gives none, and the setting then falls back to its default.
 */
#include "core/settings.h"

#include "core/defaults.h"
#include "core/log.h"

namespace nork {

std::optional<QString> readSetting(const QVariant& v, QString*) {
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

std::optional<double> readSetting(const QVariant& v, double*) {
  // Whole numbers count as well, so a stored 7 reads as 7.0, while the text "7" or a bool gives
  // none.
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return v.toDouble();
    default:
      return std::nullopt;
  }
}

std::optional<bool> readSetting(const QVariant& v, bool*) {
  if (v.typeId() != QMetaType::Bool) return std::nullopt;
  return v.toBool();
}

std::optional<QStringList> readSetting(const QVariant& v, QStringList*) {
  if (v.typeId() == QMetaType::QStringList) return v.toStringList();
  if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList out;
  for (const QVariant& element : v.toList()) {
    if (element.typeId() != QMetaType::QString) return std::nullopt;
    out << element.toString();
  }
  // An empty list is a value, not an absence: it comes back as an empty list and keeps the
  // fallback out.
  return out;
}

std::optional<TextSet> readSetting(const QVariant& v, TextSet*) {
  const std::optional<QStringList> list = readSetting(v, static_cast<QStringList*>(nullptr));
  if (!list) return std::nullopt;
  return TextSet(list->begin(), list->end());
}

std::optional<TextMap> readSetting(const QVariant& v, TextMap*) {
  if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
  TextMap out;
  const QVariantMap map = v.toMap();
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it.value().typeId() != QMetaType::QString) return std::nullopt;
    out.insert(it.key(), it.value().toString());
  }
  return out;
}

QVariant storedSetting(const QString& key) {
  return storedDefault(key);
}

bool storeSetting(const QString& key, const QVariant& value) {
  const auto defaults = openDefaults();
  defaults->setValue(key, value);
  // Written now, so a refusal (a full disk) is known here. The file before
  // stays whole, and the value lives in memory until a later write takes it.
  defaults->sync();
  // Runs before the status is checked, so a refused write gets this call too; its value is already
  // the current one in memory.
  defaultsChanged();
  if (defaults->status() == QSettings::NoError) return true;
  qCDebug(lcCore).noquote() << "setting kept in memory only, the file refused it:" << key;
  return false;
}

QVariant settingValue(const QString& v) {
  return v;
}
QVariant settingValue(double v) {
  return v;
}
QVariant settingValue(bool v) {
  return v;
}
QVariant settingValue(const QStringList& v) {
  return v;
}
// A QSet has no fixed order, so the list is sorted: {"b", "a"} is stored as "a", "b" however the
// set was filled, and equal sets give equal lists.
QVariant settingValue(const TextSet& v) {
  QStringList list(v.begin(), v.end());
  list.sort();
  return list;
}
QVariant settingValue(const TextMap& v) {
  QVariantMap map;
  for (auto it = v.begin(); it != v.end(); ++it) map.insert(it.key(), it.value());
  return map;
}

}  // namespace nork
