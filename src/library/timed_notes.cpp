/*
 * Keeps a meeting's notes in a text file and a JSON times file that share a stem. Reading splits
 * the text into lines and lends them times from the JSON list through alignNotes, so the text wins
 * where the two disagree. Adding or editing loads that aligned list, changes one entry and passes
 * the whole list to saveTimedNotes, which writes both files again.
 */
#include "library/timed_notes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "core/blanks.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/json_codec.h"
#include "core/json_decode.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"

namespace nork {

namespace {

QString notesTextFile(const QString& transcript) {
  return meetingPath(globals().manualDir, stemOf(transcript), ".txt");
}

// saveTimedNotes joins notes with line breaks, so one left inside a note would read back as two
// notes.
QString cleanNote(const QString& text) {
  return trimBlanks(QString(text).replace('\n', ' '));
}

// The notes as they stand; when the times file cannot be read, the lines of
// the text without times, so that a save keeps them.
QList<NoteLine> currentNotes(const QString& transcript) {
  if (auto notes = timedNotes(transcript)) return *notes;
  return alignNotes(noteLines(readText(notesTextFile(transcript)).value_or(QString())), {}, std::nullopt);
}

}  // namespace

QJsonObject NoteLine::toJson() const {
  QJsonObject o{{"text", text}};
  putOptional(o, "t", t);
  return o;
}

std::optional<NoteLine> NoteLine::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const QJsonValue t = o.value("t"), text = o.value("text");
  if (!text.isString()) return std::nullopt;
  NoteLine note{std::nullopt, text.toString()};
  // A missing or null "t" means an untimed note; any other value that is not a number refuses the
  // element.
  if (t.isDouble()) {
    note.t = t.toDouble();
  } else if (!t.isUndefined() && !t.isNull()) {
    return std::nullopt;
  }
  return note;
}

// An untimed note hashes its time as 0, so has_value() goes in as well to tell it from a note at 0
// seconds.
size_t qHash(const NoteLine& note, size_t seed) noexcept {
  // + 0.0 turns -0.0 into 0.0, which compare equal.
  return qHashMulti(seed, note.t.has_value(), note.t.value_or(0.0) + 0.0, note.text);
}

std::optional<QList<NoteLine>> decodeNoteLines(const QByteArray& bytes) {
  return decodeJsonList(bytes, NoteLine::fromJson);
}

QByteArray encodeNoteLines(const QList<NoteLine>& notes) {
  return encodeJsonList(notes);
}

QStringList noteLines(const QString& text) {
  QStringList lines;
  for (const QString& raw : text.split('\n')) {
    QString line = trimBlanks(raw);
    if (!line.isEmpty()) lines.append(std::move(line));
  }
  return lines;
}

// Exact matches are settled for all lines before positions are tried, or a line put in at the top
// would take the time of a note that only moved down. With old A at 10 and B at 20, the lines X,
// A, B keep 10 and 20, and X finds position 0 taken and gets `now`; with the lines A, C, C takes
// 20.
QList<NoteLine> alignNotes(const QStringList& lines, const QList<NoteLine>& old, std::optional<double> now) {
  QList<bool> taken(old.size(), false);
  QList<std::optional<NoteLine>> slots(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    for (qsizetype j = 0; j < old.size(); ++j) {
      // `taken` lets an old note lend its time once, so repeated texts pair up in order.
      if (taken[j] || old[j].text != lines[i]) continue;
      taken[j] = true;
      slots[i] = NoteLine{old[j].t, lines[i]};
      break;
    }
  }
  QList<NoteLine> result;
  result.reserve(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!slots[i]) {
      if (i < old.size() && !taken[i]) {
        taken[i] = true;
        slots[i] = NoteLine{old[i].t, lines[i]};
      } else {
        slots[i] = NoteLine{now, lines[i]};
      }
    }
    result.append(*slots[i]);
  }
  return result;
}

QString notesTimeFile(const QString& stem) {
  return meetingPath(globals().manualDir, stem, ".json");
}

std::optional<QList<NoteLine>> timedNotes(const QString& transcript) {
  const auto bytes = readBytes(notesTimeFile(stemOf(transcript)), storeCap::notes);
  if (!bytes) return std::nullopt;
  const auto old = decodeNoteLines(*bytes);
  if (!old) return std::nullopt;
  return alignNotes(noteLines(readText(notesTextFile(transcript)).value_or(QString())), *old, std::nullopt);
}

Done saveTimedNotes(const QString& transcript, const QList<NoteLine>& notes) {
  const QString textFile = notesTextFile(transcript);
  if (textFile.isEmpty()) return Failure{unsafeNameText(fileNameOf(transcript))};
  QStringList texts;
  for (const NoteLine& n : notes) texts.append(n.text);
  // Any text reads back; only one too large to read is kept aside.
  const Done text = saveStore(textFile, texts.join('\n').toUtf8(), globals().dataRoot, storeCap::text,
                              [](const QByteArray&) { return true; });
  if (!text) return text;
  // The text is already stored here: if this save fails, the next read aligns the old times with
  // the new lines.
  return saveStore(notesTimeFile(stemOf(transcript)), encodeNoteLines(notes), globals().dataRoot,
                   storeCap::notes,
                   [](const QByteArray& bytes) { return decodeNoteLines(bytes).has_value(); });
}

Done addTimedNote(const QString& transcript, std::optional<double> t, const QString& text) {
  const QString clean = cleanNote(text);
  if (clean.isEmpty()) return {};
  QList<NoteLine> notes = currentNotes(transcript);
  qsizetype at = notes.size();
  if (t) {
    at = 0;
    // Searched from the end, passing over untimed notes: with notes at 10, 30 and none, t = 20
    // inserts at index 1, and t = 5 finds nothing earlier and goes first.
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
      if (notes[i].t && *notes[i].t <= *t) {
        at = i + 1;
        break;
      }
    }
  }
  notes.insert(at, NoteLine{t, clean});
  return saveTimedNotes(transcript, notes);
}

Done editTimedNote(const QString& transcript, const NoteLine& note, const std::optional<QString>& text) {
  QList<NoteLine> notes = timedNotes(transcript).value_or(QList<NoteLine>{});
  // Equality covers the time as well as the text, so the caller must pass the note exactly as it
  // was read.
  const qsizetype at = notes.indexOf(note);
  if (at < 0) return {};
  const QString clean = cleanNote(text.value_or(QString()));
  if (clean.isEmpty()) {
    notes.removeAt(at);
  } else {
    notes[at].text = clean;
  }
  return saveTimedNotes(transcript, notes);
}

QList<NoteLine> byTime(QList<NoteLine> notes) {
  std::stable_sort(notes.begin(), notes.end(),
                   [](const NoteLine& a, const NoteLine& b) { return a.t && (!b.t || *a.t < *b.t); });
  return notes;
}

}  // namespace nork
