/*
 * Writes the weekly protocol as lines of text, and finds earlier copies of it in a meeting's
 * details so that a new one can take their place. handIns, plan and goals append to one shared
 * list in that order, and blockEnd walks the same sections in the same order, asking fits about
 * each line. Writers and recognisers therefore depend on each other: a heading or line prefix
 * changed on one side alone leaves old blocks behind. Text already saved in the old shape needs to
 * be recognised too.
 */
#include "tasks/proto_text.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace nork {

namespace {

// These starts serve the search for old blocks. The writers below spell the same words out again,
// so both places must stay equal.
const QString titleStart = QStringLiteral("Протокол наради ");
const QString planStart = QStringLiteral("# План на тиждень (дедлайн ");
const QString goalsStart = QStringLiteral("# Плани на кінець місяця (");

// A line break inside a name or a comment would end the block early when it
// is looked for again, and the rest of the old protocol would stay behind.
QString oneLine(const QString& text) {
  // A whole run of breaks becomes one space, so "\r\n" doesn't leave two.
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  QString out = text;
  return out.replace(breaks, QStringLiteral(" "));
}

QString head(const PTask& t) {
  return QString::number(t.row) + QStringLiteral(". ") + oneLine(t.name);
}

template <typename T, typename Key>
QStringList distinct(const QList<T>& list, Key key) {
  QStringList out;
  for (const T& one : list) {
    const QString k = key(one);
    if (!out.contains(k)) out.append(k);
  }
  return out;
}

// Lists hand-ins by group, then person, then rank. The empty line before each group heading is
// needed by blockEnd, which accepts "## " only after one. The section has no heading of its own:
// its groups follow the title directly.
void handIns(const ProtoRules& r, const QMap<qint64, QString>& notes, QStringList& lines) {
  const QList<PTask> week = r.L();
  for (const QString& group : r.order(distinct(week, ProtoRules::grp))) {
    lines << QString() << QStringLiteral("## ") + oneLine(group);
    QList<PTask> ofGroup;
    for (const PTask& t : week)
      if (ProtoRules::grp(t) == group) ofGroup.append(t);
    QStringList names = distinct(ofGroup, ProtoRules::who);
    std::sort(names.begin(), names.end(), codePointLess);
    for (const QString& name : names) {
      lines << QStringLiteral("### ") + oneLine(name);
      for (const PTask& t : ProtoRules::sorted(ofGroup)) {
        if (ProtoRules::who(t) != name) continue;
        // The state goes through oneLine as well, because it may carry a reject reason with line
        // breaks.
        QString line = QStringLiteral("- ") + head(t) + QStringLiteral(" — ") + oneLine(savedState(t));
        const QString note = notes.value(t.row);
        if (!note.isEmpty()) line += QStringLiteral(". Коментар: ") + oneLine(note);
        lines << line;
      }
    }
  }
}

// The section heading is written even when nobody has a plan.
void plan(const ProtoRules& r, QStringList& lines) {
  const QString week = r.planEnd();
  lines << QString() << QStringLiteral("# План на тиждень (дедлайн ") + ProtoRules::d(week) + u')';
  const QList<PUser> people = r.people();
  auto sideOf = [](const PUser& u) { return u.side.value_or(QStringLiteral("Без групи")); };
  for (const QString& group : r.order(distinct(people, sideOf))) {
    QList<PUser> planned;
    // People who are listed only for their hand-ins or standing goals have no open tasks here, and
    // a group left with none of its people gets no heading.
    for (const PUser& u : people)
      if (sideOf(u) == group && !r.openOf(u.id).isEmpty()) planned.append(u);
    if (planned.isEmpty()) continue;
    lines << QString() << QStringLiteral("## ") + oneLine(group);
    for (const PUser& u : planned) {
      const QList<PTask> open = r.openOf(u.id);
      // Counts overdue and undated tasks along with those due this week, while the lines below
      // show all open ones. With the week ending 2024-06-07 and tasks due 06-05, 06-20 and
      // undated, the heading says 2 above three lines.
      const auto count = std::count_if(open.cbegin(), open.cend(), [&](const PTask& t) {
        return t.plan_end.isEmpty() || t.plan_end <= week;
      });
      lines << QStringLiteral("### ") + oneLine(u.name) + QStringLiteral(" — на тиждень: ") +
                   QString::number(count);
      for (const PTask& t : open) {
        QString line = QStringLiteral("- ↷ ") + head(t);
        if (!t.plan_end.isEmpty()) line += QStringLiteral(" — до ") + ProtoRules::d(t.plan_end);
        lines << line;
      }
    }
  }
}

// People follow each other without empty lines or group headings, since blockEnd closes the block
// at the first empty line after the goals heading.
void goals(const ProtoRules& r, QStringList& lines) {
  lines << QString()
        << QStringLiteral("# Плани на кінець місяця (") + ProtoRules::d(r.monthEnd()) +
               QStringLiteral(") і квартал (") + ProtoRules::d(r.qEnd()) + u')';
  for (const PUser& u : r.people()) {
    const Horizon h = r.horizon(u.id);
    if (h.m.isEmpty() && h.q.isEmpty() && h.g.isEmpty()) continue;
    lines << QStringLiteral("### ") + oneLine(u.name);
    // Used only for the month and quarter lists, where horizon admits no task without a planned
    // end.
    auto until = [](const PTask& t) { return QStringLiteral(" — до ") + ProtoRules::d(t.plan_end); };
    for (const PTask& t : h.m) lines << QStringLiteral("- місяць: ") + head(t) + until(t);
    for (const PTask& t : h.q) lines << QStringLiteral("- квартал: ") + head(t) + until(t);
    for (const PTask& t : h.g) lines << QStringLiteral("- ♾ ") + head(t);
  }
}

// Only digits and dots may follow the fixed words, and at least one must. "Протокол наради
// 01.06.24" opens a block, while the same line with a remark after the date is the meeting's own
// text.
bool isTitle(const QString& line) {
  if (!line.startsWith(titleStart) || line.size() == titleStart.size()) return false;
  return std::all_of(line.cbegin() + titleStart.size(), line.cend(),
                     [](QChar c) { return c.isDigit() || c == u'.'; });
}

enum class Section { handIns, plan, goals };

// In the first two sections nothing fits until a group heading was seen, so text written straight
// under the title or the plan heading ends the block. The plan takes only "- ↷ " items, so an
// ordinary list there isn't swallowed.
bool fits(Section section, bool inGroup, const QString& line) {
  switch (section) {
    case Section::handIns:
      return inGroup && (line.startsWith(QStringLiteral("### ")) || line.startsWith(QStringLiteral("- ")));
    case Section::plan:
      return inGroup && (line.startsWith(QStringLiteral("### ")) || line.startsWith(QStringLiteral("- ↷ ")));
    case Section::goals:
      return line.startsWith(QStringLiteral("### ")) || line.startsWith(QStringLiteral("- місяць: ")) ||
             line.startsWith(QStringLiteral("- квартал: ")) || line.startsWith(QStringLiteral("- ♾ "));
  }
  return false;
}

// The index of the last line of the block whose title is lines[first]. An
// empty line belongs to it only when a heading of the protocol follows; after
// the goals heading none does, so whatever follows the block stays.
qsizetype blockEnd(const QStringList& lines, qsizetype first) {
  // For a title, an empty line, "## A", "### B", "- 1. x", an empty line and then free text, the
  // indexes run from 0 to 6 and the result is 4: the second empty line has no heading after it, so
  // it stays outside.
  Section section = Section::handIns;
  bool inGroup = false;
  qsizetype last = first;
  for (qsizetype i = first + 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (!line.isEmpty()) {
      if (!fits(section, inGroup, line)) break;
      last = i;
      continue;
    }
    if (section == Section::goals || i + 1 >= lines.size()) break;
    const QString& next = lines[i + 1];
    if (next.startsWith(QStringLiteral("## "))) {
      inGroup = true;
    } else if (section == Section::handIns && next.startsWith(planStart)) {
      section = Section::plan;
      // The plan's lines need a group heading of their own; the one seen among the hand-ins no
      // longer counts.
      inGroup = false;
    } else if (next.startsWith(goalsStart)) {
      section = Section::goals;
    } else {
      break;
    }
    // Takes the empty line and its heading in one step, so the heading never reaches fits, which
    // would refuse it.
    last = ++i;
  }
  return last;
}

}  // namespace

// The verdict is tested before completion, so an accepted task that is also done doesn't read as
// still being checked. Unlike ProtoRules::state, this leaves out the number in `subs`.
QString savedState(const PTask& t) {
  if (t.accepted == u"ok") return QStringLiteral("✓ прийнято");
  if (t.accepted == u"no") {
    QString text = QStringLiteral("✗ не прийнято");
    if (!t.reject_reason.isEmpty()) text += QStringLiteral(": ") + t.reject_reason;
    return text;
  }
  if (!t.proof_need.isEmpty()) return QStringLiteral("⏳ чекає здачі");
  if (t.done()) return QStringLiteral("на перевірці");
  return QStringLiteral("в роботі");
}

QString protocolText(const ProtoRules& rules, const QMap<qint64, QString>& notes) {
  QStringList lines{QStringLiteral("Протокол наради ") + ProtoRules::d(rules.sat())};
  handIns(rules, notes, lines);
  plan(rules, lines);
  goals(rules, lines);
  return lines.join(u'\n');
}

// Looks at the details line by line and skips from each title to the end of its block. A break is
// added before each kept line or removed block except the first, so "A", a block and "B" leave
// "A\n\nB".
QString mergeProtocol(const QString& details, const QString& text) {
  const QStringList lines = details.split(u'\n');
  // Each block leaves the line feeds around it, as cutting its span out would.
  QString rest;
  bool pendingBreak = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (pendingBreak) rest += u'\n';
    pendingBreak = true;
    // A title needs a line after it, as the block it opens always has one.
    if (isTitle(lines[i]) && i + 1 < lines.size()) {
      // Moves to the block's last line; the loop's own step then goes past it.
      i = blockEnd(lines, i);
      continue;
    }
    rest += lines[i];
  }
  // Trimming what remains keeps repeated saves from adding empty lines between the protocol and
  // the meeting's text.
  rest = rest.trimmed();
  return rest.isEmpty() ? text : text + QStringLiteral("\n\n") + rest;
}

}  // namespace nork
