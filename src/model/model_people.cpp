// People of a meeting, known people, groups and the speakers of the
// speaker-labelled text.

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/library_ops.h"
#include "library/people.h"
#include "library/transcript_turns.h"
#include "model/model.h"

namespace nork {

namespace {
// The issue counts read the speaker file, the people follow the new name, and
// views that show the text read it again.
void afterSpeakerChange(Model& m, const QString& transcript, const QString& name) {
  m.issueCache.clear();
  m.remember(name);
  // The membership check matters because togglePerson would remove a name that is already there.
  if (!m.participants(transcript).contains(name)) m.togglePerson(transcript, name);
  m.tick.set(m.tick() + 1);
}

// Rewrites the transcript's speaker file through `edit`; a failed save is
// reported and changes nothing else.
void rewriteSpeakers(Model& m, const QString& transcript, const QString& name,
                     const std::function<QString(const QString&)>& edit) {
  const QString file = speakerFile(transcript);
  const auto text = readText(file);
  if (!text) return;
  const QString changed = edit(*text);
  // With the text unchanged there is nothing to back up or write, yet the chosen name still joins
  // the meeting and the known people.
  if (changed == *text) {
    afterSpeakerChange(m, transcript, name);
    return;
  }
  // The speaker file may be the transcript itself: the text before the names
  // went in stays beside it, since a wrong choice merges two speakers for good.
  if (const Done kept = keepEarlier(file); !kept) {
    // If the earlier text could not be kept, the speaker file is not overwritten.
    m.reportSave(kept);
    return;
  }
  if (const Done saved = writeFileAtomic(file, changed.toUtf8()); !saved) {
    m.reportSave(saved);
    return;
  }
  afterSpeakerChange(m, transcript, name);
}
}  // namespace

QStringList Model::participants(const QString& transcript) const {
  return nork::participants(placement(transcript));
}

void Model::togglePerson(const QString& transcript, const QString& name) {
  Placement placement = this->placement(transcript);
  toggleIn(placement.people, name);
  // Known people only grow here: taking someone out of a meeting leaves the name on the list. Both
  // changes share one update and one save.
  const bool known = lib().people.value_or(QStringList()).contains(name);
  lib.update([&](Library& l) {
    l.items.insert(fileNameOf(transcript), placement);
    if (!known) {
      if (!l.people) l.people = QStringList();
      l.people->append(name);
    }
  });
  saveLib();
}

// Asks until personName accepts the input, and returns its version of the name; cancelling the
// prompt is the only way to get nothing.
std::optional<QString> Model::askPerson(const QString& message, const QString& value) {
  QString preset = value;
  for (;;) {
    const auto typed = askName(message, preset);
    if (!typed) return std::nullopt;
    const Result<QString> name = personName(*typed);
    if (name) return *name;
    dialogs().inform(name.error());
    // The prompt comes back with what was typed, to be mended, not retyped.
    preset = *typed;
  }
}

void Model::addPerson(const QString& transcript) {
  const auto name = askPerson(QStringLiteral("Новий учасник"));
  // The owner is not added through this prompt.
  if (!name || *name == ownerName) return;
  // A name already in the meeting is skipped, since toggling it would take the person out.
  if (!placement(transcript).people.contains(*name)) togglePerson(transcript, *name);
}

void Model::remember(const QString& name) {
  const QString person = name.trimmed();
  // Blank names, the owner and the default assignee are not kept as known people.
  if (person.isEmpty() || person == ownerName || person == defaultWho) return;
  for (const QString& known : knownPeople()) {
    // Case is ignored, so "anna" is not added beside "Anna", and the spelling stored first stays.
    if (known.compare(person, Qt::CaseInsensitive) == 0) return;
  }
  lib.update([&](Library& l) {
    if (!l.people) l.people = QStringList();
    l.people->append(person);
  });
  saveLib();
}

QStringList Model::knownPeople() const {
  return lib().people.value_or(QStringList());
}

QStringList Model::groupNames() const {
  return lib().groups ? sortedGroupNames(*lib().groups) : QStringList();
}

QStringList Model::members(const QString& group) const {
  // A group that does not exist reads as one with no members.
  return lib().groups ? lib().groups->value(group) : QStringList();
}

bool Model::groupOn(const QString& transcript, const QString& group) const {
  return nork::groupOn(members(group), placement(transcript).people);
}

void Model::toggleGroupOn(const QString& transcript, const QString& group) {
  Placement placement = this->placement(transcript);
  const QStringList groupMembers = members(group);
  if (nork::groupOn(groupMembers, placement.people)) {
    // Switching a group off removes its members even if they were added one by one or belong to
    // another group that is on.
    for (const QString& m : groupMembers) removeEvery(placement.people, m);
  } else {
    for (const QString& m : groupMembers) {
      // Only missing members are appended: with Anna present and a group of Anna and Ira that
      // counts as off, just Ira is added, so nobody is listed twice.
      if (!placement.people.contains(m)) placement.people.append(m);
    }
  }
  lib.update([&](Library& l) { l.items.insert(fileNameOf(transcript), placement); });
  saveLib();
}

void Model::newGroup(const QString& transcript) {
  const auto name = askName(QStringLiteral("Назва групи (до неї підуть поточні учасники)"), QString());
  if (!name) return;
  QStringList people = placement(transcript).people;
  // The owner is left out of the stored group. Inserting under an existing group name replaces
  // that group's members.
  people.removeAll(ownerName);
  lib.update([&](Library& l) {
    if (!l.groups) l.groups = QMap<QString, QStringList>();
    l.groups->insert(*name, people);
  });
  saveLib();
}

void Model::toggleMember(const QString& group, const QString& name) {
  QStringList list = members(group);
  toggleIn(list, name);
  // The edited list is written back whole, so toggling a name in a group not stored yet creates
  // that group.
  lib.update([&](Library& l) {
    if (!l.groups) l.groups = QMap<QString, QStringList>();
    l.groups->insert(group, list);
  });
  saveLib();
}

// Only the group entry goes; meetings keep the people it brought in.
void Model::deleteGroup(const QString& group) {
  lib.update([&](Library& l) {
    if (!l.groups) l.groups = QMap<QString, QStringList>();
    l.groups->remove(group);
  });
  saveLib();
}

void Model::renameSpeaker(const QString& transcript, const QString& from, const QString& to) {
  const auto name = speakerName(to);
  // A name that speakerName turns down ends the call silently, with no file read.
  if (!name) return;
  rewriteSpeakers(*this, transcript, *name,
                  [&](const QString& text) { return renameSpeakerIn(text, from, *name); });
}

// Works like renameSpeaker, with the same backup and follow-up steps, but the edit is aimed by
// turn number instead of by the old name.
void Model::setSpeaker(const QString& transcript, int turn, const QString& name) {
  const auto speaker = speakerName(name);
  if (!speaker) return;
  rewriteSpeakers(*this, transcript, *speaker,
                  [&](const QString& text) { return setSpeakerIn(text, turn, *speaker); });
}

}  // namespace nork
