/*
 * Works out where section heads and timed notes go among the turns, and folds recognised lines
 * into paragraphs. The layout first gives every turn an owning section, then sets a head wherever
 * the owner changes, and last places each note by its own section and time.
 */
#include "library/transcript_layout.h"

#include <QStringList>

#include "core/graphemes.h"
#include "library/marks.h"

namespace nork {

int sectionOf(double t, const QList<MeetSection>& sections) {
  for (qsizetype i = sections.size() - 1; i >= 0; --i) {
    if (sections[i].start <= t) return int(i);
  }
  return 0;
}

TurnLayout layout(const QList<Turn>& turns, const QList<MeetSection>& sections,
                  const std::optional<QList<NoteLine>>& notes) {
  TurnLayout out;
  QList<NoteLine> timed;
  for (const NoteLine& note : notes.value_or(QList<NoteLine>())) {
    if (note.t) timed << note;
  }
  timed = byTime(timed);
  if (sections.isEmpty() && timed.isEmpty()) return out;

  const qsizetype n = turns.size();
  QList<std::optional<double>> starts(n);
  for (qsizetype i = 0; i < n; ++i) starts[i] = seconds(turns[i].time);

  QList<int> owner(n, 0);
  if (!sections.isEmpty()) {
    int carried = -1;
    // Going backwards, a turn without a readable time joins the section of the next timed turn, so
    // a heading stays with what follows it. Turns after the last timed one still hold -1 and take
    // the previous owner below.
    for (qsizetype i = n - 1; i >= 0; --i) {
      if (starts[i]) carried = sectionOf(*starts[i], sections);
      owner[i] = carried;
    }
    int previous = -1;
    for (qsizetype i = 0; i < n; ++i) {
      if (owner[i] == -1) owner[i] = i == 0 ? 0 : previous;
      // `previous` starts at -1, so the first turn always gets a head.
      if (owner[i] != previous) out.heads.insert(int(i), sections.value(owner[i]));
      previous = owner[i];
    }
  }

  for (const NoteLine& note : timed) {
    if (n == 0) break;
    const double tn = *note.t;
    const int s = sections.isEmpty() ? 0 : sectionOf(tn, sections);
    qsizetype at = -1;
    for (qsizetype i = n - 1; i >= 0; --i) {
      // The turn must share the note's section, or a note made early in a section would land above
      // that section's head. When no turn qualifies, the note goes before the section's first
      // turn, or after the last turn of all if the section owns none.
      if (owner[i] == s && starts[i] && *starts[i] <= tn) {
        at = i;
        break;
      }
    }
    if (at >= 0) {
      out.after[int(at)] << note;
      continue;
    }
    const qsizetype first = owner.indexOf(s);
    if (first >= 0) {
      out.before[int(first)] << note;
    } else {
      out.after[int(n - 1)] << note;
    }
  }
  return out;
}

namespace {

bool isBlank(QChar c) {
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmed(const QString& line) {
  qsizetype from = 0, to = line.size();
  while (from < to && isBlank(line[from])) ++from;
  while (to > from && isBlank(line[to - 1])) --to;
  return line.mid(from, to - from);
}

// Needs a non-empty line, which paragraphs ensures by skipping blank ones first.
bool endsSentence(const QString& line) {
  const QChar last = line.back();
  return last == u'.' || last == u'?' || last == u'!' || last == QChar(0x2026);
}

}  // namespace

QString paragraphs(const QString& text) {
  QStringList done;
  QString current;
  int count = 0;  // user-perceived characters of `current`
  for (const QStringView raw : QStringView(text).split(u'\n')) {
    const QString line = trimmed(raw.toString());
    if (line.isEmpty()) continue;
    if (current.isEmpty()) {
      current = line;
      count = graphemeCount(line);
    } else {
      // Counted with its space: a line may open with a mark that joins it.
      const QString joined = u' ' + line;
      current += joined;
      count += graphemeCount(joined);
    }
    // Checked after whole lines, which are never split: a full stop at 380 characters keeps the
    // paragraph open, one at 381 closes it, and a single line of 900 stands as its own paragraph.
    if (count > 700 || (count >= 381 && endsSentence(line))) {
      done << current;
      current.clear();
      count = 0;
    }
  }
  if (!current.isEmpty()) done << current;
  return done.join(QStringLiteral("\n\n"));
}

}  // namespace nork
