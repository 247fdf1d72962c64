/*
 * Builds the task and problem tables of the report. problemsHtml first goes through the problem
 * chunks, matching each to the tasks that solve it and noting those links by task id; the task
 * rows are made afterwards from these notes, so the order of the two loops matters. Rows are then
 * divided by their `split` mark into four blocks. tasksHtml is independent of that and groups the
 * same formed tasks by person. Both take `today` from the caller and use dueClass for the colour
 * of a deadline. Cell text is shortened as plain text first and escaped after, so a cut cannot
 * fall inside an entity.
 */
#include "pdf/report_tables.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "library/meeting_files.h"
#include "pdf/markdown_html.h"
#include "pdf/section_bodies.h"
#include "tasks/parse_due.h"
#include "tasks/problems.h"

namespace nork {

namespace {

// Counted in graphemes of plain text by brief, before escaping.
constexpr int cellLimit = 190;

// Percentages that add up to 100, in the order of the headings: 24 + 24 + 28 + 13 + 11 here and 38
// + 34 + 28 below. The cells of a row are written in this order too, so a new column needs a
// change in all three places.
const QList<int> taskWidths = {24, 24, 28, 13, 11};
const QList<int> problemWidths = {38, 34, 28};

QStringList taskHeadings() {
  return {QStringLiteral("Проблема"), QStringLiteral("Задача"), QStringLiteral("Рішення"),
          QStringLiteral("Відповідальний"), QStringLiteral("Дедлайн")};
}

QStringList problemHeadings() {
  return {QStringLiteral("Проблема"), QStringLiteral("Що пропонували"), QStringLiteral("Задача")};
}

// One complete <tr> and the group it belongs to. For a task `split` means that both person and
// deadline are clear; for a problem, that at least one task solves it.
struct Row {
  QString html;
  bool split = false;
};

QString dueCell(const MeetItem* item, const QDate& today) {
  // A null item and a deadline that cannot be read end in the same "не визначено" cell.
  const std::optional<QDate> due = item ? parseDue(item->due, today) : std::nullopt;
  if (!due) return QStringLiteral(R"(<td class="due miss">не визначено</td>)");
  return QStringLiteral(R"(<td class="due )") + dueClass(*due, item->state(), today) +
         QStringLiteral(R"(">)") + escHtml(due->toString(QStringLiteral("dd.MM.yyyy"))) +
         QStringLiteral("</td>");
}

// An empty `body` asks for the heading row. Headings and rows are separate tables, so each repeats
// the column widths; without them the columns would not line up from one table to the next.
QString table(const QList<int>& widths, const QStringList& headings, const QString& body) {
  QString out = QStringLiteral(R"(<table class="grid"><colgroup>)");
  for (int width : widths)
    out += QStringLiteral(R"(<col style="width:)") + QString::number(width) + QStringLiteral(R"(%">)");
  out += QStringLiteral("</colgroup>");
  if (!body.isEmpty()) {
    out += body;
  } else {
    out += QStringLiteral("<tr>");
    for (const QString& heading : headings) out += QStringLiteral("<th>") + heading + QStringLiteral("</th>");
    out += QStringLiteral("</tr>");
  }
  return out + QStringLiteral("</table>");
}

QString block(const QString& title, const QStringList& rows, const QString& word, const QList<int>& widths,
              const QStringList& headings) {
  if (rows.isEmpty()) return {};
  // The title, the heading table and the first row share a "keep" box, so a page break does not
  // leave a title without a row under it. Three rows give four tables: two inside the box and two
  // after it. `title` and `word` go in unescaped and must be fixed texts.
  QString out = QStringLiteral(R"(<div class="keep"><div class="grp )") + word + QStringLiteral(R"(">)") +
                title + QStringLiteral(" · ") + QString::number(rows.size()) + QStringLiteral("</div>") +
                table(widths, headings, {}) + table(widths, headings, rows.first()) +
                QStringLiteral("</div>");
  for (qsizetype i = 1; i < rows.size(); ++i) out += table(widths, headings, rows.at(i));
  return out;
}

// Spaces, list markers and tabs around a cleaned line.
QString trimMarks(const QString& s) {
  qsizetype from = 0;
  qsizetype to = s.size();
  const auto mark = [](QChar c) { return c == u' ' || c == u'-' || c == u'*' || c == u'\t'; };
  while (from < to && mark(s.at(from))) ++from;
  while (to > from && mark(s.at(to - 1))) --to;
  return s.mid(from, to - from);
}

// Sentences in the order of the body, with their leading label taken off.
struct Sorted {
  QStringList reasons;
  QStringList proposals;
};

// The body's sentences as reasons and proposals; who said what is left out.
Sorted sortSentences(const QString& body) {
  static const QRegularExpression boldTitle(QStringLiteral(R"(\*\*.+?\*\*)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression label(
      QStringLiteral(R"(^(Чому це проблема|Що пропонували|Пропонували|Рішення):\s*)"),
      QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression offer(
      QStringLiteral("пропон|рішенн|вихід|домовил"),
      QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
  Sorted out;
  const QStringList lines = body.split(u'\n');
  for (qsizetype j = 0; j < lines.size(); ++j) {
    QString line = lines.at(j);
    // A bold title opens the first line only. It is cut off with everything before it, because the
    // caller prints the title itself: "**Назва** Текст" leaves " Текст".
    if (j == 0)
      if (const QRegularExpressionMatch title = boldTitle.match(line); title.hasMatch())
        line = line.mid(title.capturedEnd());
    const QString clean = trimMarks(line.remove(QStringLiteral("**")));
    if (clean.isEmpty()) continue;
    // A label is recognised only at the start of a sentence, so the markers are trimmed from the
    // line before it is cut.
    for (const QString& s : reportSentences(clean)) {
      const QString low = s.toLower();
      if (low.startsWith(QStringLiteral("хто сказав")) || low.startsWith(QStringLiteral("хто:"))) continue;
      const QString stripped = QString(s).replace(label, QString());
      // The test reads the sentence with its label still on. "Рішення: купити" counts as a
      // proposal because of the label, and "купити" is what gets stored; tested after stripping,
      // it would land among the reasons.
      if (offer.match(s).hasMatch()) {
        // A sentence saying that nothing was proposed goes to neither list, so the proposals cell
        // can fall back to "—".
        if (low.contains(QStringLiteral("не пропон")) || low.contains(QStringLiteral("не запропон")) ||
            low.contains(QStringLiteral("рішення не")))
          continue;
        out.proposals << stripped;
      } else {
        out.reasons << stripped;
      }
    }
  }
  return out;
}

}  // namespace

QString dueClass(const QDate& due, const QString& state, const QDate& today) {
  // The order of the tests matters, as a past date would pass the second one too. With today the
  // 10th, an open task due on the 9th is "late", the 10th to the 12th are "soon", and the 13th is
  // "ok".
  if (due < today && state != QLatin1String("done")) return QStringLiteral("late");
  if (due < today.addDays(3)) return QStringLiteral("soon");
  return QStringLiteral("ok");
}

QString problemsHtml(const TranscriptPath& txt, const QDate& today) {
  const std::optional<QString> text = fullText(txt, Kind::Problems);
  if (!text) return {};
  const QList<MeetItem> tasks = formedTasks(txt);
  const QStringList gone = dismissed(txt);

  // Both maps are keyed by task id and filled while the problems are read. They carry the problem
  // titles and a fallback solution over to the task rows.
  QHash<QString, QStringList> solvedTitles;
  QHash<QString, QString> firstProposal;
  QList<Row> problemRows;
  for (const ProblemChunk& chunk : problemChunks(*text)) {
    // A chunk without a title or with a dismissed one gives no row and no link, so its title does
    // not appear beside a task either.
    if (!chunk.title || isDismissed(gone, *chunk.title)) continue;
    const QString& title = *chunk.title;
    const Sorted sorted = sortSentences(chunk.body);
    QStringList solving;
    // The relation is many to many: one problem can list several tasks, and one task can collect
    // several problem titles.
    for (const MeetItem& task : tasks)
      if (task.solves(title)) {
        solving << task.title;
        solvedTitles[task.id] << title;
        // The first linked problem decides, even when its proposals are empty; later ones do not
        // replace the entry.
        if (!firstProposal.contains(task.id))
          firstProposal.insert(task.id, brief(sorted.proposals, cellLimit));
      }
    const QString proposals = brief(sorted.proposals, cellLimit);
    QString row = QStringLiteral(R"(<tr><td class="prob"><b>)") + escHtml(title) + QStringLiteral("</b>");
    if (!sorted.reasons.isEmpty())
      row += QStringLiteral(R"(<div class="tdet">)") + escHtml(brief(sorted.reasons, cellLimit)) +
             QStringLiteral("</div>");
    row += QStringLiteral(R"(</td><td class="tdet">)") +
           (proposals.isEmpty() ? QStringLiteral("—") : escHtml(proposals)) + QStringLiteral("</td>");
    if (!solving.isEmpty()) {
      QStringList escaped;
      // Each title is escaped before joining, since escaping the joined text would turn the <br>
      // into visible characters.
      for (const QString& name : solving) escaped << escHtml(name);
      row += QStringLiteral("<td>") + escaped.join(QStringLiteral("<br>")) + QStringLiteral("</td>");
    } else {
      row += QStringLiteral(R"(<td class="miss">задачі немає</td>)");
    }
    problemRows << Row{row + QStringLiteral("</tr>"), !solving.isEmpty()};
  }

  QList<Row> taskRows;
  for (const MeetItem& task : tasks) {
    // A task with no linked problem gets an empty list here, and its first cell then says that it
    // was assigned at the meeting.
    const QStringList solved = solvedTitles.value(task.id);
    const QString probs =
        solved.isEmpty() ? QStringLiteral("доручення на нараді") : solved.join(QStringLiteral("; "));
    // The task's own detail comes first. The proposal kept from its first problem was shortened
    // when it was stored, and for an unlinked task the lookup gives an empty string, shown as "—".
    const QString solution =
        !task.detail.isEmpty() ? brief({task.detail}, cellLimit) : firstProposal.value(task.id);
    const bool vagueWho = unclearWho(task);
    const QString who =
        vagueWho ? QStringLiteral(R"(<td class="miss">не визначено</td>)")
                 : QStringLiteral(R"(<td class="who">)") + escHtml(task.who) + QStringLiteral("</td>");
    const QString row = QStringLiteral(R"(<tr><td class="prob">)") + escHtml(probs) +
                        QStringLiteral("</td><td><b>") + escHtml(task.title) +
                        QStringLiteral(R"(</b></td><td class="tdet">)") +
                        (solution.isEmpty() ? QStringLiteral("—") : escHtml(solution)) +
                        QStringLiteral("</td>") + who + dueCell(&task, today) + QStringLiteral("</tr>");
    // One unclear value is enough to put the task into the second group: a named person with an
    // unclear deadline still counts as not split.
    taskRows << Row{row, !vagueWho && !unclearDue(task, today)};
  }

  // When neither loop produced a row, the problems text is printed as Markdown, so the section
  // does not come out empty.
  if (taskRows.isEmpty() && problemRows.isEmpty()) return mdHtml(*text, false);
  const auto pick = [](const QList<Row>& rows, bool split) {
    QStringList out;
    for (const Row& r : rows)
      if (r.split == split) out << r.html;
    return out;
  };
  // Tasks come before problems and the settled group before the open one. A group without rows
  // adds nothing, not even its title.
  return block(QStringLiteral("Розділені задачі"), pick(taskRows, true), QStringLiteral("yes"), taskWidths,
               taskHeadings()) +
         block(QStringLiteral("Нерозділені задачі"), pick(taskRows, false), QStringLiteral("no"), taskWidths,
               taskHeadings()) +
         block(QStringLiteral("Розділені проблеми"), pick(problemRows, true), QStringLiteral("yes"),
               problemWidths, problemHeadings()) +
         block(QStringLiteral("Нерозділені проблеми"), pick(problemRows, false), QStringLiteral("no"),
               problemWidths, problemHeadings());
}

QString tasksHtml(const TranscriptPath& txt, const QDate& today) {
  const QList<MeetItem> tasks = formedTasks(txt);
  // The hash has no order of its own, so this list remembers the persons as they first appear.
  // Tasks without a person are gathered under one shared name.
  QStringList persons;
  QHash<QString, QList<MeetItem>> byPerson;
  for (const MeetItem& task : tasks) {
    const QString person = task.who.isEmpty() ? QStringLiteral("Без відповідального") : task.who;
    if (!byPerson.contains(person)) persons << person;
    byPerson[person] << task;
  }
  // Equal counts keep the order in which the persons first appear.
  std::stable_sort(persons.begin(), persons.end(), [&](const QString& a, const QString& b) {
    // The person with the most tasks comes first.
    return byPerson.value(a).size() > byPerson.value(b).size();
  });
  QString out;
  for (const QString& person : persons) {
    QList<MeetItem> own = byPerson.value(person);
    const auto key = [&today](const MeetItem& task) {
      // A task without a readable deadline gets a far date as its key, which puts it after the
      // dated ones. The date is used only for sorting; the cell below parses the deadline again
      // and shows "—".
      return parseDue(task.due, today).value_or(QDate(9999, 12, 31));
    };
    // Stable, so tasks due on the same day, and those without a date, keep the order of
    // formedTasks.
    std::stable_sort(own.begin(), own.end(),
                     [&](const MeetItem& a, const MeetItem& b) { return key(a) < key(b); });
    out += QStringLiteral(R"(<div class="person"><div class="phead"><b>)") + escHtml(person) +
           QStringLiteral("</b><span>") + QString::number(own.size()) +
           QStringLiteral("</span></div><table>");
    for (const MeetItem& task : own) {
      const std::optional<QDate> due = parseDue(task.due, today);
      out += QStringLiteral("<tr><td><b>") + escHtml(task.title) + QStringLiteral("</b>");
      // The detail is printed in full here; the cell limit applies to the grid tables only.
      if (!task.detail.isEmpty())
        out += QStringLiteral(R"(<div class="tdet">)") + escHtml(task.detail) + QStringLiteral("</div>");
      out += QStringLiteral(R"(</td><td class="due )") +
             (due ? dueClass(*due, task.state(), today) : QStringLiteral("none")) + QStringLiteral(R"(">)") +
             (due ? escHtml(due->toString(QStringLiteral("dd.MM.yyyy"))) : QStringLiteral("—")) +
             QStringLiteral("</td></tr>");
    }
    out += QStringLiteral("</table></div>");
  }
  return out;
}

}  // namespace nork
