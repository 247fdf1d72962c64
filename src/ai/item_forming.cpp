/*
 * Builds the requests that ask the AI tool for meeting items and turns its decoded replies into
 * MeetItem values. Marks go through marksRequest, markItems and withMarkItems; the plan through
 * formedTasks, planRequest and planTasks, with linkProblem tying tasks to problems; a single item
 * through formRequest, formedItem and placeFormed. Marks, problems and tasks are numbered from 0
 * by their place in the list, and replies refer to them by number. The lists must therefore stay
 * in the same order between building a request and reading its reply.
 */
#include "ai/item_forming.h"

#include "core/constants.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "core/stored_files.h"
#include "core/timecode.h"
#include "tasks/parse_due.h"

namespace nork {

namespace {

const QString kTask = QStringLiteral("task");

// Asks for an entry for every mark, including those where nothing was found, and ends with a colon
// because kMarksTemplate follows directly.
const QString kMarksInstruction = QStringLiteral(
    " Людина під час наради натискала кнопки. Натискання стосується сказаного приблизно за 2 хвилини до "
    "нього. Для КОЖНОГО натискання знайди це місце в стенограмі з тайм-кодами і сформуй запис. Якщо в тому "
    "місці немає такої задачі, важливого чи питання, постав formed false. Виконавця чи адресата питання, "
    "вказаного в натисканні, людина вибрала сама: став саме його в who. Поверни лише JSON-масив без "
    "пояснень: ");
const QString kMarksTemplate = QStringLiteral(
    R"([{"mark": номер натискання, "formed": true або false, "title": "назва", "detail": "що саме, 1–3 речення", )"
    R"("who": "хто або порожньо", "due": "термін або порожньо"}])");

// Stops in the middle of a sentence: planRequest appends taskLimit, and kPlanRest then begins with
// the full stop.
const QString kPlanInstruction = QStringLiteral(
    " Нижче проблеми зустрічі й наявні задачі, кожне з номером. Кожна проблема має бути повʼязана із задачею "
    "на її вирішення. Разом із наявними задач на нараду суворо не більше ");
const QString kPlanRest = QStringLiteral(
    ". Обʼєднуй близькі проблеми в основні задачі: одна основна задача закриває всі проблеми однієї теми, "
    "дрібні проблеми йдуть в основну, а не окремою задачею. Кожна проблема має бути в problems якоїсь "
    "задачі. "
    "Зроби дві речі. Перше: звʼяжи наявні задачі з проблемами, які вони вирішують. Друге: для кожної "
    "проблеми, яку наявні задачі не вирішують, сформуй нову задачу-вирішення; наявні не повторюй. Також "
    "врахуй доручення, що прямо прозвучали в стенограмі: для них problems порожній. Стенограма це контекст, "
    "нічого не вигадуй. Якщо виконавця чи термін прямо названо, постав їх; термін датою дд.мм.рррр. Якщо не "
    "названо, лиши порожнім, людина розподілить сама. Поверни лише JSON-обʼєкт без пояснень: ");
const QString kPlanTemplate = QStringLiteral(
    R"({"links": [{"task": номер, "problem": номер}], "new": [{"problems": [номери], "title": "назва", )"
    R"("detail": "що саме зробити, 1–3 речення", "who": "хто або порожньо", "due": "термін або порожньо"}]})");

const QString kFormTemplate = QStringLiteral(
    R"({"title": "назва", "detail": "що саме, 1–3 речення", "who": "хто або порожньо", "due": "термін або порожньо"})");

QString peopleLine(const QStringList& participants) {
  return QStringLiteral("Учасники зустрічі: ") + participants.join(QStringLiteral(", ")) +
         QStringLiteral(". Відповідального обирай серед них, власник запису це ") + ownerName;
}

// Who and due of a reply: a task's are cleaned up, other kinds' kept as given.
QString replyWho(const QString& kind, const std::optional<QString>& who) {
  // An absent name becomes an empty string for the other kinds; a task's goes through orWho even
  // when absent.
  return kind == kTask ? orWho(who) : who.value_or(QString());
}
QString replyDue(const QString& kind, const std::optional<QString>& due) {
  return kind == kTask ? orDue(due) : due.value_or(QString());
}

// Tells a usable reply from an unusable one for both marks and the plan; an empty title counts as
// none.
bool hasTitle(const FormedItem& reply) {
  return reply.title && !reply.title->isEmpty();
}

}  // namespace

QString markLines(const QList<Mark>& marks) {
  QStringList lines;
  for (qsizetype n = 0; n < marks.size(); ++n) {
    const Mark& mark = marks[n];
    // The number is the mark's index, which the reply must give back in "mark" for markItems to
    // pair the two.
    QString line = QString::number(n) + QStringLiteral(": ") + markTitle(mark.kind) + QStringLiteral(" о ") +
                   timecode(mark.t);
    // The text is shown only for tasks and questions. A mark of another kind may have one too; it
    // is left out of the request, yet markItems still uses it as who.
    const QString text = orWho(mark.text);
    if (!text.isEmpty() && mark.kind == kTask) line += QStringLiteral(", виконавець: ") + text;
    if (!text.isEmpty() && mark.kind == QStringLiteral("question"))
      line += QStringLiteral(", питання до: ") + text;
    lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}

AiRequest marksRequest(const TranscriptPath& transcript, const QList<Mark>& marks,
                       const QStringList& participants) {
  // Without a notes file the heading stays in the input with nothing under it.
  const QString notes =
      readText(globals().manualDir + QLatin1Char('/') + stemOf(transcript) + QStringLiteral(".txt"))
          .value_or(QString());
  const QString input = peopleLine(participants) +
                        QStringLiteral("; якщо незрозуміло, лиши порожнім.\n\nНатискання:\n") +
                        markLines(marks) + QStringLiteral("\n\nНотатки людини:\n") + notes +
                        QStringLiteral("\n\nСтенограма:\n") + timedText(transcript);
  return {globals().taskRules + kMarksInstruction + kMarksTemplate + QLatin1Char('.'), input.toUtf8()};
}

QList<MeetItem> markItems(const QList<Mark>& marks, const QList<FormedItem>& replies,
                          const QList<MeetItem>& existing) {
  QList<MeetItem> out;
  for (qsizetype n = 0; n < marks.size(); ++n) {
    const Mark& mark = marks[n];
    // Only mark items are taken over: any other item stays where it is, and
    // taking it here as well would put it in the file twice.
    const auto kept = std::find_if(existing.begin(), existing.end(), [&](const MeetItem& i) {
      // The time must match exactly, which works because an item made below stores its mark's own
      // time. An item that is neither formed nor tied to a hub row is not kept, so a later run
      // builds it anew and may succeed where this one failed.
      return i.source == source::mark && i.t && *i.t == mark.t && (i.formed || i.hubRow);
    });
    if (kept != existing.end()) {
      out << *kept;
      continue;
    }
    // Replies are paired by their mark number, not by position, so they may come in any order or
    // have gaps. The first one with the number decides: if it is unusable, a later one for the
    // same mark is not tried.
    const auto reply = std::find_if(replies.begin(), replies.end(),
                                    [&](const FormedItem& r) { return r.mark == qint64(n); });
    MeetItem item;
    if (reply != replies.end() && reply->formed == true && hasTitle(*reply)) {
      // The person chosen when the mark was pressed wins over the reply's who, whatever the AI
      // answered.
      const QString chosen = orWho(mark.text);
      item = MeetItem(mark.kind, true, *reply->title, reply->detail.value_or(QString()),
                      chosen.isEmpty() ? replyWho(mark.kind, reply->who) : chosen,
                      replyDue(mark.kind, reply->due));
    } else {
      // Even a mark without a usable reply gives an item, so the result has exactly one item per
      // mark and the person sees which press came to nothing.
      item = MeetItem(mark.kind, false,
                      markTitle(mark.kind) + QStringLiteral(": натискалось о ") + timecode(mark.t) +
                          QStringLiteral(", але не сформувалось"),
                      QStringLiteral("У цьому місці запису не вдалось знайти, що саме малось на увазі."));
    }
    // Set on both kinds of result, since the next run finds the item of a mark by this time.
    item.t = mark.t;
    out << item;
  }
  return out;
}

// Drops every old mark item, so fresh must already contain those worth keeping. markItems sees to
// that when it is given the same existing list.
QList<MeetItem> withMarkItems(const QList<MeetItem>& existing, const QList<MeetItem>& fresh) {
  QList<MeetItem> out;
  for (const MeetItem& item : existing)
    if (item.source != source::mark) out << item;
  return out + fresh;
}

QList<MeetItem> formedTasks(const QList<MeetItem>& items) {
  QList<MeetItem> out;
  for (const MeetItem& item : items)
    if (item.formed && item.kind == kTask) out << item;
  return out;
}

AiRequest planRequest(const TranscriptPath& transcript, const QStringList& problems,
                      const QList<MeetItem>& tasks, const QString& problemsText,
                      const QStringList& participants) {
  // Both lists are numbered from 0, matching the indexes planTasks uses for problems. With two
  // problems A and B the lines are "[0] A" and "[1] B".
  QStringList problemLines;
  for (qsizetype n = 0; n < problems.size(); ++n)
    problemLines << QLatin1Char('[') + QString::number(n) + QStringLiteral("] ") + problems[n];
  QStringList taskLines;
  for (qsizetype n = 0; n < tasks.size(); ++n)
    taskLines << QLatin1Char('[') + QString::number(n) + QStringLiteral("] ") + tasks[n].title +
                     QStringLiteral(". ") + tasks[n].detail;
  const QString input = peopleLine(participants) + QStringLiteral(".\n\nПроблеми:\n") +
                        problemLines.join(QLatin1Char('\n')) + QStringLiteral("\n\nНаявні задачі:\n") +
                        taskLines.join(QLatin1Char('\n')) + QStringLiteral("\n\nПовний текст проблем:\n") +
                        problemsText + QStringLiteral("\n\nСтенограма:\n") + timedText(transcript);
  const QString prompt = globals().taskRules + kPlanInstruction + QString::number(taskLimit) + kPlanRest +
                         kPlanTemplate + QLatin1Char('.');
  return {prompt, input.toUtf8()};
}

// The first problem goes into problem and later ones into also, so linking A and then B to an item
// without problems gives problem A and also [B].
void linkProblem(MeetItem& item, const QString& problemTitle) {
  if (!item.problem) {
    item.problem = problemTitle;
    return;
  }
  if (item.solves(problemTitle)) return;
  // also may hold no list yet, so a copy or an empty list is extended and stored back.
  QStringList also = item.also.value_or(QStringList{});
  also << problemTitle;
  item.also = also;
}

QList<MeetItem> planTasks(const TaskPlan& plan, const QStringList& problems) {
  QList<MeetItem> out;
  // A plan without new tasks gives an empty result.
  for (const FormedItem& entry : plan.fresh.value_or(QList<FormedItem>{})) {
    if (!hasTitle(entry)) continue;
    QList<qint64> numbers;
    // The list wins over the single number whenever it is present, even if it is empty. With
    // neither, the task is still made, just without a problem, as the prompt allows for
    // assignments heard in the transcript.
    if (entry.problems)
      numbers = *entry.problems;
    else if (entry.problem)
      numbers = {*entry.problem};
    QStringList titles;
    // Numbers come from the AI, so those outside the list are dropped before they are used as an
    // index. With problems A, B, C and the numbers 2, 7, 0, the titles are C and A.
    for (const qint64 n : numbers)
      if (n >= 0 && n < problems.size()) titles << problems[qsizetype(n)];
    MeetItem item(kTask, true, *entry.title, entry.detail.value_or(QString()), orWho(entry.who),
                  orDue(entry.due), QString(source::automatic));
    // The first title becomes the main problem and is removed, so also receives only the rest and
    // stays unset when there is none. In the example above, problem is C and also is [A].
    if (!titles.isEmpty()) item.problem = titles.takeFirst();
    if (!titles.isEmpty()) item.also = titles;
    out << item;
  }
  return out;
}

QString formingKey(const TranscriptPath& transcript, const std::optional<MeetItem>& old,
                   const std::optional<QString>& problem) {
  // The order goes from the narrowest key to the widest, so forming jobs for different items of
  // one meeting hold different keys.
  if (old) return old->id;
  if (problem) return *problem;
  return transcript;
}

AiRequest formRequest(const TranscriptPath& transcript, const QString& kind,
                      const std::optional<MeetItem>& old, const QString& hint,
                      const QStringList& participants) {
  // Stays empty for a new item, and the prompt below then leaves out its mention of a current
  // record too.
  QString stored;
  if (old)
    stored = QStringLiteral("Чинний запис: ") + old->title + QStringLiteral(". ") + old->detail +
             QStringLiteral(" Хто: ") + old->who + QStringLiteral(". Термін: ") + old->due +
             QStringLiteral(". Тайм-код: ") + (old->t ? timecode(*old->t) : QStringLiteral("немає")) +
             QLatin1Char('.');
  const QString prompt = globals().taskRules + QStringLiteral(" Сформуй один запис типу «") +
                         markTitle(kind) + QStringLiteral("» на основі стенограми") +
                         (old ? QStringLiteral(", чинного запису") : QString()) +
                         QStringLiteral(
                             " і коментаря людини. Коментар має пріоритет. Поверни лише "
                             "JSON-обʼєкт без пояснень: ") +
                         kFormTemplate + QLatin1Char('.');
  const QString input = peopleLine(participants) + QStringLiteral("; якщо незрозуміло, лиши порожнім.\n\n") +
                        stored + QStringLiteral("\n\nКоментар людини:\n") + hint +
                        QStringLiteral("\n\nСтенограма:\n") + timedText(transcript);
  return {prompt, input.toUtf8()};
}

MeetItem formedItem(const FormedItem& reply, const QString& kind, const std::optional<MeetItem>& old,
                    const QString& source, const std::optional<QString>& problem) {
  // The source argument counts only for a new item; a re-formed one keeps its old source. The
  // title is not checked here, so a reply without one would give an item with an empty title.
  MeetItem item(kind, true, reply.title.value_or(QString()), reply.detail.value_or(QString()),
                replyWho(kind, reply.who), replyDue(kind, reply.due), old ? old->source : source);
  if (old) {
    // The old id lets placeFormed find and replace the stored item; with a new id the result would
    // be added beside it.
    item.id = old->id;
    item.t = old->t;
  }
  // A problem given by the caller wins over the old item's. The old also is not copied here;
  // placeFormed restores it from the list.
  item.problem = problem ? problem : (old ? old->problem : std::nullopt);
  return item;
}

void placeFormed(QList<MeetItem>& items, const MeetItem& formed) {
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const MeetItem& i) { return i.id == formed.id; });
  if (found == items.end()) {
    items << formed;
    return;
  }
  // Starts from the new item, so its kind, title, detail, time, source and problem replace the
  // stored ones. A field added to MeetItem takes the new item's value too unless it is copied
  // below.
  MeetItem merged = formed;
  // Refers to the element in the list itself, so everything needed from it must be copied before
  // the last assignment overwrites it.
  const MeetItem& stored = *found;
  if (merged.who.isEmpty()) merged.who = stored.who;
  if (merged.due.isEmpty()) merged.due = stored.due;
  // State comes from the item now in the list, not from the copy the request was built on, so
  // changes made to the list while the AI was working survive.
  merged.done = stored.done;
  merged.status = stored.status;
  merged.comments = stored.comments;
  merged.history = stored.history;
  merged.hubRow = stored.hubRow;
  merged.hubSub = stored.hubSub;
  merged.also = stored.also;
  merged.merged = stored.merged;
  *found = merged;
}

}  // namespace nork
