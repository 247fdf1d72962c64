/*
 * Ties the shared state's fields to their side effects and moves settings and stores between
 * memory and disk. Follow-ups let the chat and the card take turns in one side panel and write
 * view settings back as they change. The saved... helpers read settings by strict type, so what a
 * follow-up writes must keep the type its reader expects.
 */
#include "app/model.h"

#include <QDate>
#include <QTime>
#include <QVariant>

#include "app/defaults.h"
#include "library/json_decode.h"
#include "library/meeting_id.h"

namespace nork {

Model::Model() {
  // Follow-ups are installed after every field holds its start value, so
  // filling the fields writes nothing back.
  selected.setFollowUp([this](const std::optional<QString>& previous) {
    if (previous == selected()) return;
    showCal.set(false);  // opening or closing a meeting leaves the calendar
  });
  // Chat and card exclude each other. The guards end the mutual calls: clearing the card leaves
  // card() empty, so the card's follow-up does not close the chat in turn.
  chatOpen.setFollowUp([this](bool) {
    if (chatOpen() && card()) card.set(std::nullopt);
    syncSide();
  });
  card.setFollowUp([this](const std::optional<CardRef>&) {
    if (card() && chatOpen()) chatOpen.set(false);
    syncSide();
  });
  flipped.setFollowUp([this](const TextSet&) {
    QStringList keys(flipped().begin(), flipped().end());
    keys.sort();  // the order carries no meaning; sorted keeps the file stable
    saveSetting("flipped", keys);
  });
  wsNames.setFollowUp([this](const TextMap&) {
    // savedTextMap takes nothing but a QVariantMap, so a TextMap stored directly would read back
    // as absent.
    QVariantMap names;
    for (auto it = wsNames().begin(); it != wsNames().end(); ++it) names.insert(it.key(), it.value());
    saveSetting("wsNames", names);
  });
  calScope.setFollowUp([this](const QString&) { saveSetting("calScope", calScope()); });
  taskGroup.setFollowUp([this](const QString&) { saveSetting("taskGroup", taskGroup()); });
  taskMode.setFollowUp([this](const QString&) { saveSetting("taskMode", taskMode()); });
}

Model::~Model() = default;

void Model::announce(ModelField field) {
  Q_EMIT changed(field);
}

// Calls the hook only when the panel appears or goes. Replacing the chat with a card sets the card
// before closing the chat, so `shown` stays true and the window keeps its width.
void Model::syncSide() {
  const bool shown = chatOpen() || card().has_value();
  if (shown == sideShown) return;
  sideShown = shown;
  if (resizeForChat) resizeForChat(shown);
}

Placement Model::placement(const QString& transcript) const {
  return lib().items.value(fileNameOf(transcript));
}

void Model::saveLib() {
  reportSave(saveLibrary(globals().libraryFile, lib()));
}

// A success leaves importError alone, so an earlier message stays.
void Model::reportSave(const Done& saved) {
  if (!saved) importError.set(saved.error());
}

QString Model::itemsFile(const QString& transcript) {
  return globals().tasksDir + "/" + stemOf(transcript) + ".json";
}

TextMap Model::loadTextMap(const QString& path) {
  return loadStore(path, storeCap::titles, [](const QByteArray& bytes) -> std::optional<TextMap> {
    const auto root = parseJson(bytes);
    if (!root) return std::nullopt;
    return asTextMap(*root);
  });
}

QDateTime Model::startOfMonth() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate today = now.date();
  // startOfDay gives the day's first valid moment, even where a clock change skips midnight. On 17
  // May this is the start of 1 May, local time.
  const QDateTime first = QDate(today.year(), today.month(), 1).startOfDay();
  return first.isValid() ? first : now;
}

// Saved settings are taken only in their own type: a number where a text is
// expected counts as absent.
QString Model::savedText(const char* key, const char* fallback) {
  const QVariant v = openDefaults()->value(QLatin1String(key));
  return v.typeId() == QMetaType::QString ? v.toString() : QString::fromUtf8(fallback);
}

// All or nothing: {"a": "x", "b": 3} gives an empty map, without "a" too.
TextMap Model::savedTextMap(const char* key) {
  const QVariant v = openDefaults()->value(QLatin1String(key));
  if (v.typeId() != QMetaType::QVariantMap) return {};
  TextMap out;
  const QVariantMap map = v.toMap();
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it.value().typeId() != QMetaType::QString) return {};  // one stray value spoils the map
    out.insert(it.key(), it.value().toString());
  }
  return out;
}

// Accepts a QStringList as it is and a QVariantList if it holds only texts; duplicates merge, so
// a, a, b gives two entries.
TextSet Model::savedTextSet(const char* key) {
  const QVariant v = openDefaults()->value(QLatin1String(key));
  if (v.typeId() == QMetaType::QStringList) {
    const QStringList list = v.toStringList();
    return TextSet(list.begin(), list.end());
  }
  if (v.typeId() != QMetaType::QVariantList) return {};
  TextSet out;
  for (const QVariant& element : v.toList()) {
    if (element.typeId() != QMetaType::QString) return {};
    out.insert(element.toString());
  }
  return out;
}

void Model::saveSetting(const QString& key, const QVariant& value) {
  openDefaults()->setValue(key, value);
}

}  // namespace nork
