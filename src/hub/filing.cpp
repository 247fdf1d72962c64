/*
 * Carries a recording from its file name and log to the JSON body sent to the hub. The name gives
 * the start and the log the length; placeInTime() writes both into the form, and byGap() ranks hub
 * meetings around a moment. draftPrompt() and draftInput() make up the question to the AI tool,
 * draftFromReply() cuts the JSON out of its answer, and applyDraft() merges that into the form. At
 * the end filingTexts() reads the texts and filingBody() joins them with the form. The form is the
 * one thing changed along the way, and the caller owns it.
 */
#include "hub/filing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <limits>

#include "core/constants.h"
#include "core/globals.h"
#include "core/stored_files.h"
#include "hub/meeting_sync.h"
#include "library/day_groups.h"
#include "library/meeting_files.h"

namespace nork {

namespace {

// The C locale keeps parsing independent of the user's language settings. The whole text must
// match the format.
std::optional<QDateTime> parseLocal(const QString& text, const QString& format) {
  // Local time, as the file names and the hub's calendar are written.
  const QDateTime at = QLocale::c().toDateTime(text, format);
  if (!at.isValid()) return std::nullopt;
  return at;
}

}  // namespace

// The format is 16 characters long, so whatever follows the time in the name is ignored:
// "2024-05-03 14-30 x" starts at 14:30.
std::optional<QDateTime> recordStart(const TranscriptPath& txt) {
  return parseLocal(stemOf(txt).left(16), QStringLiteral("yyyy-MM-dd HH-mm"));
}

// A missing and an empty start both count as noon. A start in another form, such as one with
// seconds, gives none.
std::optional<QDateTime> meetingStart(const Meeting& meeting) {
  const QString from = meeting.t_from.value_or(QString());
  return parseLocal(meeting.day + ' ' + (from.isEmpty() ? QStringLiteral("12:00") : from),
                    QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Read from the end, so the latest entry for a transcript wins. If that entry's last field is no
// number the result is 0, and older entries are not tried. An unreadable log also gives 0.
int recordMinutes(const TranscriptPath& txt, const QString& metaFile) {
  const QString log = readText(metaFile).value_or(QString());
  // The tab closes the name, so a longer file name beginning the same way does not match.
  const QString head = fileNameOf(txt) + '\t';
  const QStringList lines = log.split('\n');
  for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
    if (!line->startsWith(head)) continue;
    bool ok = false;
    const int minutes = line->split('\t').last().trimmed().toInt(&ok, 10);
    return ok ? minutes : 0;
  }
  return 0;
}

double gap(const Meeting& meeting, std::optional<QDateTime> at) {
  const QDateTime from = at.value_or(QDateTime::currentDateTime());
  const auto start = meetingStart(meeting);
  // The largest double sorts such a meeting last and keeps it outside kNearSeconds. For
  // comparison, 10:00 against 11:30 is 5400, within the 7200 limit.
  if (!start) return std::numeric_limits<double>::max();
  return std::abs(double(start->toMSecsSinceEpoch() - from.toMSecsSinceEpoch())) / 1000.0;
}

QList<Meeting> byGap(QList<Meeting> meetings, std::optional<QDateTime> at) {
  // The present moment is taken once. Read anew in each comparison, it could shift the order in
  // the middle of the sort.
  const QDateTime from = at.value_or(QDateTime::currentDateTime());
  std::stable_sort(meetings.begin(), meetings.end(),
                   [&](const Meeting& a, const Meeting& b) { return gap(a, from) < gap(b, from); });
  return meetings;
}

// A name without a readable start leaves the form untouched. Minutes below 1 mean an unknown
// length and leave the end as it was; 14:50 with 45 minutes ends at 15:35.
void placeInTime(FilingForm& form, const TranscriptPath& txt, int minutes) {
  const auto start = recordStart(txt);
  if (!start) return;
  form.day = QLocale::c().toString(*start, QStringLiteral("yyyy-MM-dd"));
  form.from = QLocale::c().toString(*start, QStringLiteral("HH:mm"));
  if (minutes >= 1)
    form.to = QLocale::c().toString(start->addSecs(qint64(minutes) * 60), QStringLiteral("HH:mm"));
}

// The JSON keys asked for are the draft fields applyDraft() uses. A kind word offered here takes
// effect only if MEET_KINDS contains it.
QString draftPrompt(const QString& rules) {
  return rules +
         QStringLiteral(
             " Визнач, чи це одна зі запланованих зустрічей у списку, і підготуй дані зустрічі. Поверни "
             "лише JSON без пояснень і без markdown: {\"meeting_id\": id зі списку, якщо запис справді про "
             "цю зустріч за часом і темою, інакше null, \"reason\": \"одне коротке речення чому\", "
             "\"title\": \"назва зустрічі, до 8 слів\", \"kind\": \"Нарада\" або \"Синхрон\" або "
             "\"Виїзд\", \"topic\": \"тематика, 1–2 речення\", \"todo\": \"задачі, кожна з нового "
             "рядка\", \"place\": \"місце, якщо сказано, інакше порожньо\", \"guests\": \"учасники, яких "
             "названо в розмові і яких немає серед людей Хабу, через кому\", \"people\": [id людей Хабу, "
             "яких названо в розмові]}");
}

QByteArray draftInput(const TranscriptPath& txt, int minutes, const QList<Meeting>& meetings,
                      const QList<Person>& people, const QByteArray& transcript) {
  QStringList meetingLines;
  // Only the first 30 meetings are listed, so the order passed in decides which are left out.
  // People are not cut.
  for (const Meeting& meeting : meetings.mid(0, 30))
    meetingLines << QString::number(meeting.id) + ": " + meeting.when() + ", " +
                        meeting.kind.value_or(QString()) + ", " + meeting.name() + ". " +
                        meeting.topic.value_or(QString());
  QStringList peopleLines;
  for (const Person& person : people) peopleLines << QString::number(person.id) + ": " + person.name;
  const QString head =
      "Час запису: " + rowParts(txt).when + ". Тривалість хвилин: " + QString::number(minutes) +
      ".\n\nЗустрічі в календарі (id: дата, тип, назва, тематика):\n" + meetingLines.join('\n') +
      "\n\nЛюди Хабу (id: імʼя):\n" + peopleLines.join('\n') + "\n\nСтенограма:\n";
  // The transcript's bytes are appended undecoded, so they reach the tool exactly as passed in.
  return head.toUtf8() + transcript;
}

// The tool may wrap its JSON in prose or a code fence, so the outermost braces mark the cut. A
// missing brace, or "}" before "{", gives none.
std::optional<Draft> draftFromReply(const QString& reply) {
  const qsizetype open = reply.indexOf('{');
  const qsizetype close = reply.lastIndexOf('}');
  if (open < 0 || close < open) return std::nullopt;
  return Draft::decode(reply.mid(open, close - open + 1).toUtf8());
}

void applyDraft(FilingForm& form, const Draft& draft, const DraftContext& context) {
  const auto fill = [](QString& field, const std::optional<QString>& value) {
    if (field.isEmpty()) field = value.value_or(QString());
  };
  if (form.name.isEmpty())
    form.name = !context.storedTitle.isEmpty() ? context.storedTitle : draft.title.value_or(QString());
  // Unlike the text fields, the kind is replaced even when the form already has one; only a placed
  // kind holds it back.
  if (!context.placedKind && draft.kind && MEET_KINDS.contains(*draft.kind)) form.kind = *draft.kind;
  fill(form.topic, draft.topic);
  fill(form.todo, draft.todo);
  fill(form.place, draft.place);
  fill(form.guests, draft.guests);
  // People are taken over only if nobody is picked yet, and ids the hub list lacks are dropped:
  // with people 3 and 8, a proposed [3, 99] picks 3.
  if (form.picked.isEmpty()) {
    for (const qint64 id : draft.people.value_or(QList<qint64>{}))
      if (std::any_of(context.people.cbegin(), context.people.cend(),
                      [&](const Person& p) { return p.id == id; }))
        form.picked.insert(id);
  }
  // A linked transcript still gets its empty fields filled above, but neither its suggestion nor
  // its target changes.
  if (context.filed) return;
  std::optional<qint64> proposed;
  if (draft.meeting_id && std::any_of(context.meetings.cbegin(), context.meetings.cend(),
                                      [&](const Meeting& m) { return m.id == *draft.meeting_id; }))
    proposed = draft.meeting_id;
  // The highlight follows the proposal even when the person has chosen a target. Without a known
  // meeting the reason is cleared too, and an unchosen target becomes a new meeting.
  form.suggested = proposed;
  form.reason = proposed ? draft.reason.value_or(QString()) : QString();
  // A late proposal must not move the person's own choice to another meeting.
  if (!context.targetChosen) form.target = proposed;
}

// A text that cannot be read is sent as an empty string. The transcript and notes go as read,
// while the other three pass through plain().
FilingTexts filingTexts(const TranscriptPath& txt) {
  const auto text = [&](const QString& key) {
    return readText(meetingTextFile(txt, key)).value_or(QString());
  };
  FilingTexts texts;
  texts.brief = plain(text(QStringLiteral("brief")));
  texts.details = plain(text(QStringLiteral("details")));
  if (isSafeName(stemOf(txt))) texts.problems = plain(fullText(txt, Kind::Problems).value_or(QString()));
  texts.transcript = text(QStringLiteral("transcript"));
  texts.notes = text(QStringLiteral("notes"));
  return texts;
}

QJsonObject filingBody(const FilingForm& form, const FilingTexts& texts) {
  QJsonObject body{{"brief", texts.brief},
                   {"details", texts.details},
                   {"problems", texts.problems},
                   {"transcript", texts.transcript},
                   {"notes", texts.notes}};
  // For an existing meeting the form's fields stay behind, so edits to the title, time or people
  // are not sent.
  if (form.target) {
    body.insert("id", *form.target);
    return body;
  }
  body.insert("day", form.day);
  body.insert("t_from", form.from);
  body.insert("t_to", form.to);
  body.insert("title", form.name);
  body.insert("kind", form.kind);
  body.insert("topic", form.topic);
  body.insert("todo", form.todo);
  body.insert("place", form.place);
  body.insert("guests", form.guests);
  QList<qint64> ids(form.picked.cbegin(), form.picked.cend());
  // A QSet has no fixed order; sorting makes the same picks give the same body, so 8 and 3 go out
  // as [3, 8].
  std::sort(ids.begin(), ids.end());
  QJsonArray people;
  for (const qint64 id : ids) people.append(id);
  body.insert("people", people);
  return body;
}

}  // namespace nork
