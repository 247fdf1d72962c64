/*
 * Reads AI answers into records and gathers the text about a meeting for the prompts. An answer
 * passes through jsonSpan, which cuts the JSON out of the prose, then the parser, then a fromJson
 * decoder that gives either a whole record or none. In the other direction timedText joins the
 * transcript, the person's clarifications and linkedContext, which adds what the linked earlier
 * meetings hold. Text files that cannot be read count as empty, so a prompt is still built without
 * them.
 */
#include "tasks/ai_items.h"

#include <QJsonArray>

#include "core/globals.h"
#include "core/graphemes.h"
#include "core/kinds.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "library/library_file.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"
#include "tasks/items_store.h"
#include "tasks/task_states.h"

namespace nork {

// Takes the texts at the length they come in; the cutting to the aiCap sizes happens in fromJson.
FormedItem::FormedItem(std::optional<qint64> mark, std::optional<bool> formed, std::optional<QString> title,
                       std::optional<QString> detail, std::optional<QString> who, std::optional<QString> due,
                       std::optional<qint64> problem, std::optional<QList<qint64>> problems)
    : mark(mark),
      formed(formed),
      title(std::move(title)),
      detail(std::move(detail)),
      who(std::move(who)),
      due(std::move(due)),
      problem(problem),
      problems(std::move(problems)) {}

namespace {
std::optional<QList<qint64>> asIntegers(const QJsonValue& v) {
  return asListOf(v, asInteger);
}

// An absent text stays absent and does not become an empty one, so a reader can still tell whether
// the AI gave the field.
std::optional<QString> cutField(const std::optional<QString>& text, int most, const char* what) {
  if (!text) return text;
  return cutAiText(*text, most, what);
}
}  // namespace

QString cutAiText(const QString& text, int most, const char* what) {
  if (text.size() <= most) return text;
  // One unit is kept free for the "…": with `most` at 200, a text of 250 keeps 199 and comes out
  // exactly 200 long.
  qsizetype keep = most - 1;
  // If the last kept unit is the first half of a surrogate pair, it goes too, as half a pair is
  // not a valid character. The result is then one unit shorter than `most`.
  if (keep > 0 && text[keep - 1].isHighSurrogate()) --keep;
  qCDebug(lcAi) << "an AI-written" << what << "of" << text.size() << "characters cut to" << most;
  return text.left(keep) + QStringLiteral("…");
}

// Entries past `most` are dropped from the end and the order stays: of 35 names with `most` at 30,
// the first 30 remain.
QStringList cutAiTexts(const QStringList& texts, int most, int each, const char* what) {
  if (texts.size() > most) qCDebug(lcAi) << "AI-written" << what << ": kept" << most << "of" << texts.size();
  QStringList out;
  for (qsizetype i = 0; i < texts.size() && i < most; ++i) out << cutAiText(texts[i], each, what);
  return out;
}

std::optional<FormedItem> FormedItem::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  FormedItem item;
  item.mark = f.maybe("mark", asInteger);
  item.formed = f.maybe("formed", asFlag);
  // Cut here, before any job stores them: one huge field would make the
  // meeting's whole items file unreadable.
  item.title = cutField(f.maybe("title", asText), aiCap::title, "title");
  item.detail = cutField(f.maybe("detail", asText), aiCap::detail, "detail");
  item.who = cutField(f.maybe("who", asText), aiCap::who, "assignee");
  item.due = cutField(f.maybe("due", asText), aiCap::due, "due date");
  item.problem = f.maybe("problem", asInteger);
  item.problems = f.maybe("problems", asIntegers);
  // f gathers the failures of all the reads above, so this test has to follow the last of them.
  if (!f.ok()) return std::nullopt;
  return item;
}

std::optional<TaskPlan::Link> TaskPlan::Link::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  Link link;
  link.task = f.maybe("task", asInteger);
  link.problem = f.maybe("problem", asInteger);
  if (!f.ok()) return std::nullopt;
  return link;
}

std::optional<TaskPlan> TaskPlan::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  TaskPlan plan;
  plan.links = f.maybe("links", [](const QJsonValue& x) { return asListOf(x, &Link::fromJson); });
  plan.fresh = f.maybe("new", [](const QJsonValue& x) { return asListOf(x, &FormedItem::fromJson); });
  if (!f.ok()) return std::nullopt;
  return plan;
}

// A list that is present but empty is written as [], so fromJson can tell it from an absent one.
QJsonObject Suggest::toJson() const {
  QJsonObject o;
  if (people) o.insert("people", QJsonArray::fromStringList(*people));
  if (tags) o.insert("tags", QJsonArray::fromStringList(*tags));
  return o;
}

// Leaves the texts at full length, unlike FormedItem::fromJson.
std::optional<Suggest> Suggest::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  Suggest s;
  s.people = f.maybe("people", asTexts);
  s.tags = f.maybe("tags", asTexts);
  if (!f.ok()) return std::nullopt;
  return s;
}

// "Here: [1, 2] ok" has first = 6 and last = 11, which gives the 6 characters "[1, 2]". A bracket
// in the prose widens the span: "see [1]: {}" gives "[1]: {}", which jsonOfAnswer then fails to
// parse.
std::optional<QByteArray> jsonSpan(const QString& text) {
  qsizetype first = -1, last = -1;
  for (qsizetype i = 0; i < text.size() && first < 0; ++i)
    if (text[i] == '[' || text[i] == '{') first = i;
  for (qsizetype i = text.size() - 1; i >= 0 && last < 0; --i)
    if (text[i] == ']' || text[i] == '}') last = i;
  // Without a closing bracket last stays -1, below any valid first, so the second test covers that
  // case as well as the wrong order.
  if (first < 0 || last < first) return std::nullopt;
  return text.mid(first, last - first + 1).toUtf8();
}

std::optional<QJsonValue> jsonOfAnswer(const QString& text) {
  const std::optional<QByteArray> span = jsonSpan(text);
  if (!span) return std::nullopt;
  return parseJson(*span);
}

QString contextOf(const TranscriptPath& t) {
  const QString file = meetingPath(globals().contextDir, stemOf(t), QStringLiteral(".txt"));
  if (file.isEmpty()) return QString();
  return readText(file).value_or(QString());
}

namespace {

QMap<QString, QString> loadTitles() {
  return loadStore(globals().titlesFile, storeCap::titles,
                   [](const QByteArray& bytes) -> std::optional<QMap<QString, QString>> {
                     const auto root = parseJson(bytes);
                     if (!root) return std::nullopt;
                     return asTextMap(*root);
                   });
}

// One line per formed task, with assignee, due text and state; marks not yet formed into a task
// are left out.
QString taskLines(const TranscriptPath& t) {
  QStringList lines;
  for (const MeetItem& m : itemsOf(t))
    if (m.kind == kind::task && m.formed)
      lines.append("- " + m.title + " (" + m.who + ", " + m.due + ", " + stateTitle(m.state()) + ")");
  // The limit of 2000 holds for the joined list, not for each task, so a long list may end in the
  // middle of a line.
  return leftGraphemes(lines.join('\n'), 2000);
}

}  // namespace

QString linkedContext(const TranscriptPath& t) {
  const Library lib = loadLibrary(globals().libraryFile);
  const QMap<QString, QString> titles = loadTitles();
  // A meeting unknown to the library, or one without links, gives an empty list and so an empty
  // result.
  const QStringList linked = lib.items.value(fileNameOf(t)).linked.value_or(QStringList());
  QString blocks;
  for (const TranscriptName& name : linked) {
    // Names come from a file anyone may edit: a path must not lead out of the transcript folder.
    if (!isSafeName(name)) continue;
    // The stem has to pass the same check as the name before a path is built for this meeting.
    const MeetingStem stem = stemOf(name);
    if (!isSafeName(stem)) continue;
    const TranscriptPath other = globals().folder + "/" + name;
    // A description that cannot be read leaves its section empty; the block and its headings are
    // still written.
    const QString shortText = readText(descFile(other, Kind::Short)).value_or(QString());
    const QString problems = readText(descFile(other, Kind::Problems)).value_or(QString());
    // A meeting without a stored title appears under its stem, and the stem's first ten characters
    // serve as its date.
    blocks += QStringLiteral("\n\n=== Попередня зустріч: ") + titles.value(name, stem) + ", " +
              leftGraphemes(stem, 10) + QStringLiteral(" ===\nКороткий опис:\n") + shortText +
              QStringLiteral("\nПроблеми:\n") + problems + QStringLiteral("\nЗадачі:\n") + taskLines(other);
  }
  // Also the way out when each linked name was skipped: the instruction below must not stand in a
  // prompt with no meetings after it.
  if (blocks.isEmpty()) return QString();
  return QStringLiteral(
             "\n\nКонтекст попередніх зустрічей. Використовуй для звʼязку тем, не приписуй сказане там цій "
             "нараді. Проблеми й задачі, що вже є в цих зустрічах, не дублюй як нові: пиши лише справді "
             "нове, а "
             "якщо по наявному щось змінилось, зазнач тільки цю зміну:") +
         blocks;
}

QString timedText(const TranscriptPath& t) {
  // The raw text is the fallback only when the shaped one cannot be read; a shaped text that is
  // there but empty is used as it is.
  auto shaped = readText(shapedFile(t));
  QString text = shaped ? *shaped : rawTimed(t);
  const QString context = contextOf(t);
  if (!context.isEmpty())
    text += QStringLiteral("\n\nУточнення людини до цієї зустрічі, вони мають пріоритет:\n") + context;
  // linkedContext starts with its own blank line or is empty, so no separator is needed here.
  return text + linkedContext(t);
}

}  // namespace nork
