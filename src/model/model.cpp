#include "model/model.h"

#include "core/settings.h"

#include <QDate>
#include <QTime>
#include <QVariant>

#include "core/defaults.h"
#include "core/json_decode.h"
#include "core/meeting_id.h"
#include "model/view_saves.h"

namespace nork {

Model::Model() {
  // Follow-ups are installed after every field holds its start value, so
  // filling the fields writes nothing back.
  selected.setFollowUp([this](const std::optional<QString>& previous) {
    if (previous == selected()) return;
    showCal.set(false);  // opening or closing a meeting leaves the calendar
  });
  chatOpen.setFollowUp([this](bool) {
    if (chatOpen() && card()) card.set(std::nullopt);
    syncSide();
  });
  card.setFollowUp([this](const std::optional<CardRef>&) {
    if (card() && chatOpen()) chatOpen.set(false);
    syncSide();
  });
  flipped.setFollowUp([this](const TextSet&) {
    settings::flipped.set(flipped());  // stored sorted: the order carries no meaning
  });
  wsNames.setFollowUp([this](const TextMap&) { settings::wsNames.set(wsNames()); });
  saveViewChoices(*this, true);
  loadPlayer = [this](const QString& file) { player->load(file); };
  // Every writer of a meeting's files moves `tick` (an AI job that wrote
  // problems, tasks or speakers among them): the next count is made afresh,
  // before any view that follows the same change asks for it.
  observe(this, {ModelField::tick, ModelField::items}, this, [this] { issueCache.clear(); });
}

Model::~Model() = default;

void saveViewChoices(Model& m, bool on) {
  if (!on) {
    for (auto* field : {&m.calScope, &m.taskGroup, &m.taskMode}) field->setFollowUp({});
    return;
  }
  m.calScope.setFollowUp([&m](const QString&) { settings::calScope.set(m.calScope()); });
  m.taskGroup.setFollowUp([&m](const QString&) { settings::taskGroup.set(m.taskGroup()); });
  m.taskMode.setFollowUp([&m](const QString&) { settings::taskMode.set(m.taskMode()); });
}

void Model::announce(ModelField field) {
  Q_EMIT changed(field);
}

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
  const QDateTime first = QDate(today.year(), today.month(), 1).startOfDay();
  return first.isValid() ? first : now;
}

}  // namespace nork
