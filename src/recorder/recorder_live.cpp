// What the user adds to a running recording: marks, sections, speakers,
// assignees and timed notes, each change saved at once into the meeting's live
// files, which the library reads after the recording.

#include <algorithm>

#include "core/blanks.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "recorder/recorder.h"

namespace nork {

namespace {

// A section mark at or before this second names the first section instead of
// opening one.
constexpr double kOpening = 1.0;

// What is added to a closed section is timed this long before its end.
constexpr double kBeforeEnd = 0.1;

const QString kSection = QString(kind::section);
const QString kSpeaker = QString(kind::speaker);

// Only these marks count as section starts. A section mark at exactly 1.0 s is not one: it names
// section 0 instead.
bool isOpening(const Mark& m) {
  return m.kind == kSection && m.t > kOpening;
}

bool isFirstName(const Mark& m) {
  return m.kind == kSection && m.t <= kOpening;
}

// Indices of the opening marks, by time; ties keep the order of the list.
QList<qsizetype> openingsByTime(const QList<Mark>& marks) {
  QList<qsizetype> at;
  for (qsizetype i = 0; i < marks.size(); ++i) {
    if (isOpening(marks[i])) at << i;
  }
  // secStarts() sorts the same marks by time, so entry n - 1 here is the mark that opens at
  // starts[n]. Names and time ranges agree only while both keep this order.
  std::stable_sort(at.begin(), at.end(), [&](qsizetype a, qsizetype b) { return marks[a].t < marks[b].t; });
  return at;
}

// Scans from the end, so the last start not after t wins and a time exactly on a boundary belongs
// to the later section. With starts 0, 60, 120, t = 60 gives 1 and t = 59.9 gives 0. `starts` must
// be ascending.
int indexIn(const QList<double>& starts, double t) {
  for (qsizetype k = starts.size() - 1; k > 0; --k) {
    if (t >= starts[k]) return int(k);
  }
  return 0;
}

QString joinedTexts(const QList<NoteLine>& notes) {
  QStringList texts;
  texts.reserve(notes.size());
  for (const NoteLine& n : notes) texts << n.text;
  return texts.join('\n');
}

}  // namespace

void Recorder::mark(const QString& kind) {
  if (!started()) return;
  const double t = elapsed(now());
  // The text stays unset, not empty: that is how toAssign() recognises a task or question still
  // waiting for a name.
  marks.update([&](QList<Mark>& list) { list.append(Mark{.kind = kind, .t = t, .text = std::nullopt}); });
  saveLive();
}

// Section 0 needs no opening mark, hence the extra one.
int Recorder::sectionCount() const {
  return 1 + int(std::count_if(marks().cbegin(), marks().cend(), isOpening));
}

QList<double> Recorder::secStarts() const {
  QList<double> starts{0.0};
  for (const Mark& m : marks()) {
    if (isOpening(m)) starts << m.t;
  }
  // The leading 0.0 keeps its place; only the openings behind it are sorted.
  std::sort(starts.begin() + 1, starts.end());
  return starts;
}

// An n out of range is clamped to the nearest section. The last section is still running, so its
// end stays unset: with starts 0, 60, n = 0 gives 0 to 60 and n = 5 gives 60 with no end.
Recorder::SecRange Recorder::secRange(int n) const {
  const QList<double> starts = secStarts();
  const qsizetype k = std::clamp<qsizetype>(n, 0, starts.size() - 1);
  SecRange range{starts[k], std::nullopt};
  if (k + 1 < starts.size()) range.end = starts[k + 1];
  return range;
}

int Recorder::secIndex(double t) const {
  return indexIn(secStarts(), t);
}

// Gives a time that indexIn() maps back to section n. For a closed section from 60 to 120 that is
// 119.9; for one from 60 to 60.05 the max gives 60, since 59.95 would fall into the section
// before.
double Recorder::stamp(int n) const {
  const SecRange range = secRange(n);
  if (!range.end) return elapsed(now());
  return std::max(range.start, *range.end - kBeforeEnd);
}

// An empty result means either an unnamed section or an n past the last one.
QString Recorder::secName(int n) const {
  const QList<Mark>& list = marks();
  if (n <= 0) {
    const auto first = std::find_if(list.cbegin(), list.cend(), isFirstName);
    return first == list.cend() ? QString() : first->text.value_or(QString());
  }
  const QList<qsizetype> openings = openingsByTime(list);
  if (n - 1 >= openings.size()) return QString();
  return list[openings[n - 1]].text.value_or(QString());
}

// Sets the text that secName(n) reads. Section 0 may have no mark yet, so its first naming
// prepends one at time 0, which isFirstName() finds and sectionCount() leaves out. A negative or
// too large n changes no mark.
void Recorder::nameSec(int n, const QString& name) {
  if (!started()) return;
  if (n >= 1) {
    const QList<qsizetype> openings = openingsByTime(marks());
    if (n - 1 < openings.size()) marks.update([&](QList<Mark>& list) { list[openings[n - 1]].text = name; });
  } else if (n == 0) {
    marks.update([&](QList<Mark>& list) {
      const auto first = std::find_if(list.begin(), list.end(), isFirstName);
      if (first != list.end())
        first->text = name;
      else
        list.prepend(Mark{.kind = kSection, .t = 0, .text = name});
    });
  }
  saveLive();
}

void Recorder::nextSection() {
  if (!started()) return;
  const double t = elapsed(now());
  // A mark this early would be read as a name for section 0, so no section could open with it.
  if (t <= kOpening) return;
  // While paused the clock stands still: a second section opened at the same
  // moment would hold no time, and notes given to it would be counted in the
  // next one.
  const double currentStart = secStarts().last();
  if (t <= currentStart) return;
  // Notes of the closing section written at this very moment (during a pause)
  // would count in the new section; they stay in theirs, at its last moment.
  for (NoteLine& note : noteTimes) {
    // In a section that began at 60, with t = 90, a note at 90 moves to 89.9; the max keeps it
    // from slipping before 60.
    if (note.t && *note.t >= t) note.t = std::max(currentStart, t - kBeforeEnd);
  }
  marks.update([&](QList<Mark>& list) { list.append(Mark{.kind = kSection, .t = t, .text = std::nullopt}); });
  const int count = sectionCount();
  if (secNotes().size() < count)
    secNotes.update([&](QStringList& texts) {
      while (texts.size() < count) texts << QString();
    });
  // The texts were padded first, so secNotes already has an entry at this index.
  view.set(count - 1);
  if (seams_.play) seams_.play(QStringLiteral("Tink"));
  saveLive();
}

// Here the section's text is the source and the timed lines follow it. Lines of the other sections
// are carried over as they are; the new lines of n go to alignNotes() together with its old ones
// and a time inside the section.
void Recorder::editNotes(int n, const QString& text) {
  if (!started()) return;
  QStringList texts = secNotes();
  const qsizetype before = texts.size();
  while (texts.size() < sectionCount()) texts << QString();
  if (n < 0 || n >= texts.size()) {
    // Nothing was edited, but the padding to one text per section is kept.
    if (texts.size() != before) secNotes.set(texts);
    return;
  }
  texts[n] = text;
  secNotes.set(texts);

  const QList<double> starts = secStarts();
  QList<NoteLine> rebuilt;
  // There is at least one text per section and indexIn() gives each note a single index, so the
  // rebuild neither drops nor doubles a note.
  for (qsizetype i = 0; i < texts.size(); ++i) {
    QList<NoteLine> old;
    for (const NoteLine& note : noteTimes) {
      if (indexIn(starts, note.t.value_or(0)) == i) old << note;
    }
    rebuilt << (i == n ? alignNotes(noteLines(text), old, stamp(n)) : old);
  }
  noteTimes = rebuilt;
  notes.set(joinedTexts(noteTimes));
  saveLive();
}

void Recorder::addNote(std::optional<double> t, const QString& text) {
  if (!started()) return;
  // A line break separates notes in the joined texts, so inside one note it becomes a space.
  const QString clean = trimBlanks(QString(text).replace('\n', ' '));
  if (clean.isEmpty()) return;
  qsizetype at = noteTimes.size();
  // A timed note goes right after the last one timed at or before it: among notes at 10, 20, 20, t
  // = 20 lands at index 3 and t = 5 at index 0. An untimed note goes to the end of the list,
  // though its text counts in section 0.
  if (t) {
    at = 0;
    for (qsizetype i = noteTimes.size() - 1; i >= 0; --i) {
      if (noteTimes[i].t && *noteTimes[i].t <= *t) {
        at = i + 1;
        break;
      }
    }
  }
  noteTimes.insert(at, NoteLine{t, clean});
  retextSection(secIndex(t.value_or(0)));
  saveLive();
}

void Recorder::editNote(const NoteLine& note, const std::optional<QString>& text) {
  if (!started()) return;
  const qsizetype at = noteTimes.indexOf(note);
  if (at < 0) return;
  const QString clean = trimBlanks(text.value_or(QString()).replace('\n', ' '));
  // A missing or blank text is the way to delete a note.
  if (clean.isEmpty())
    noteTimes.removeAt(at);
  else
    noteTimes[at].text = clean;
  retextSection(secIndex(note.t.value_or(0)));
  saveLive();
}

// The reverse of editNotes(): noteTimes is the source, and the text of section n and the joined
// notes are rebuilt from it. Callers change noteTimes before this and save after it.
void Recorder::retextSection(int n) {
  QStringList texts = secNotes();
  while (texts.size() < sectionCount()) texts << QString();
  if (n >= 0 && n < texts.size()) {
    const QList<double> starts = secStarts();
    QStringList lines;
    for (const NoteLine& note : noteTimes) {
      if (indexIn(starts, note.t.value_or(0)) == n) lines << note.text;
    }
    texts[n] = lines.join('\n');
  }
  secNotes.set(texts);
  notes.set(joinedTexts(noteTimes));
}

QString Recorder::speaker() const {
  const QList<Mark>& list = marks();
  const auto last =
      std::find_if(list.crbegin(), list.crend(), [](const Mark& m) { return m.kind == kSpeaker; });
  return last == list.crend() ? QString() : last->text.value_or(QString());
}

void Recorder::setSpeaker(const QString& name) {
  if (!started()) return;
  // Choosing the current speaker again adds no mark; neither does an empty name before anyone was
  // chosen.
  if (name == speaker()) return;
  const double t = elapsed(now());
  marks.update([&](QList<Mark>& list) { list.append(Mark{.kind = kSpeaker, .t = t, .text = name}); });
  saveLive();
}

// Only the newest mark of a kind listed in markKinds decides. If it is a task or question without
// text, its index goes to assign(); otherwise nothing waits, even when an older task is still
// unnamed. Marks of unlisted kinds are passed over.
std::optional<int> Recorder::toAssign() const {
  const QList<Mark>& list = marks();
  for (qsizetype i = list.size() - 1; i >= 0; --i) {
    const Mark& m = list[i];
    const bool keyed = std::any_of(markKinds.cbegin(), markKinds.cend(),
                                   [&](const MarkKind& k) { return k.kind == m.kind; });
    if (!keyed) continue;
    const bool waits = m.kind == kind::task || m.kind == kind::question;
    if (waits && !m.text) return int(i);
    return std::nullopt;
  }
  return std::nullopt;
}

// `i` is a position in marks(), so it must be used before the list shifts: nameSec() may prepend a
// mark and move each index up by one.
void Recorder::assign(int i, const QString& name) {
  if (i < 0 || i >= marks().size()) return;
  marks.update([&](QList<Mark>& list) { list[i].text = name; });
  saveLive();
}

void Recorder::saveLive() {
  if (stem.isEmpty() || !started()) return;
  const QString marksPath = meetingPath(globals().marksDir, stem, QStringLiteral(".json"));
  const QString textPath = meetingPath(globals().manualDir, stem, QStringLiteral(".txt"));
  const QString timesPath = notesTimeFile(stem);
  // All three paths are checked before the first write, so a stem that gives no path for one file
  // leaves the other two untouched.
  if (marksPath.isEmpty() || textPath.isEmpty() || timesPath.isEmpty()) return;
  // Failures are left for the next change, which writes everything again.
  const QString& root = globals().dataRoot;
  ignoreFailure(saveStore(marksPath, encodeMarks(marks()), root, storeCap::marks,
                          [](const QByteArray& bytes) { return decodeMarks(bytes).has_value(); }),
                lcRecorder(), "live marks");
  ignoreFailure(
      saveStore(textPath, notes().toUtf8(), root, storeCap::text, [](const QByteArray&) { return true; }),
      lcRecorder(), "live notes");
  ignoreFailure(saveStore(timesPath, encodeNoteLines(noteTimes), root, storeCap::notes,
                          [](const QByteArray& bytes) { return decodeNoteLines(bytes).has_value(); }),
                lcRecorder(), "live note times");
}

}  // namespace nork
