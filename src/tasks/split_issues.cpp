/*
 * Lists what a person still has to clear up in a meeting, its vague open tasks and its unnamed
 * voices, without changing anything.
 */
#include "tasks/split_issues.h"

#include "core/kinds.h"
#include "core/stored_files.h"
#include "library/transcript_turns.h"
#include "tasks/parse_due.h"

namespace nork {

// One vague field is enough, and a task with both a vague assignee and a vague due is still listed
// once.
QList<MeetItem> badTasks(const QList<MeetItem>& items, const QDate& today) {
  QList<MeetItem> out;
  for (const MeetItem& m : items)
    if (m.kind == kind::task && m.formed && m.state() != state::done &&
        (unclearWho(m) || unclearDue(m, today)))
      out.append(m);
  return out;
}

QStringList unnamedSpeakers(const TranscriptPath& t) {
  QStringList out;
  // When no text can be read it counts as empty, so the list comes out empty too.
  for (const Turn& turn : parseTurns(readText(speakerFile(t)).value_or(QString()))) {
    if (!turn.who) continue;
    const QString& who = *turn.who;
    // The labels the speaker shaping writes for voices it could not name; case matters.
    const bool unnamed =
        who.startsWith(QStringLiteral("Спікер")) || who.startsWith(QLatin1String("Speaker")) || isGap(who);
    if (unnamed && !out.contains(who)) out.append(who);
  }
  return out;
}

}  // namespace nork
