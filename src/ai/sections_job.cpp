/*
 * Builds the request that describes a meeting's sections and turns the decoded reply into section
 * records. Problems and formed items are numbered from 0 in the prompt, and sectionsRequest
 * returns the same lists beside it. sectionInfos must be given exactly those lists, because the
 * reply refers to them by number; lists read afresh in between could give a number another
 * meaning.
 */
#include "ai/sections_job.h"

#include <QFileInfo>

#include "core/globals.h"
#include "core/timecode.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "library/timed_notes.h"
#include "library/titles.h"
#include "tasks/ai_items.h"
#include "tasks/items_store.h"
#include "tasks/problems.h"

namespace nork {

namespace {

const QString kInstruction = QStringLiteral(
    " Людина під час наради ділила її на розділи кнопкою, межі розділів подано тайм-кодами. Для КОЖНОГО "
    "розділу розбери лише ту частину стенограми, що потрапляє в його межі. name: якщо людина дала назву, "
    "поверни її без змін, інакше назва за змістом розділу до 6 слів і не більше 40 знаків. short: 2–4 пункти "
    "по одному короткому реченню, головне в розділі. long: детально, до 8 коротких пунктів, що сказали й "
    "вирішили. problems: номери проблем зустрічі, що звучали в цьому розділі. tasks: номери задач, що "
    "стосуються цього розділу. Поверни лише JSON-масив без пояснень: ");
const QString kTemplate = QStringLiteral(
    R"([{"i": номер розділу, "name": "назва", "short": ["..."], "long": ["..."], "problems": [0], "tasks": [0]}])");

// Turns the reply's numbers into entries of `from`, keeping their order and repeats: with three
// entries a, b, c, the numbers 2, 0, 7 give c, a. An absent list gives an empty one.
QStringList pick(const std::optional<QList<int>>& numbers, const QStringList& from) {
  QStringList out;
  for (const int n : numbers.value_or(QList<int>()))
    if (n >= 0 && n < from.size()) out << from.at(n);
  return out;
}

}  // namespace

QString sectionKey(const TranscriptPath& transcript) {
  return transcript + QStringLiteral("|section");
}

bool needsSections(const TranscriptPath& transcript) {
  if (sectionMarks(transcript).isEmpty()) return false;
  const QFileInfo sections(sectionsFile(transcript));
  const QDateTime sectionsTime = sections.exists() ? sections.lastModified() : QDateTime();
  // An invalid time stands for a missing sections file, so the first run is due even without a
  // problems description.
  if (!sectionsTime.isValid()) return true;
  const QFileInfo problems(descFile(transcript, Kind::Problems));
  if (!problems.exists()) return false;
  // Strictly newer, so equal times count as up to date and do not start the job again.
  return problems.lastModified() > sectionsTime;
}

SectionsRequest sectionsRequest(const TranscriptPath& transcript) {
  SectionsRequest r;
  const QList<MeetSection> sections = sectionsOf(transcript);
  r.sections = int(sections.size());
  // The request stays unfilled here; callers have to check `sections` before sending it.
  if (sections.isEmpty()) return r;
  r.problems = problemsOf(transcript);

  QStringList taskLines;
  for (const MeetItem& item : itemsOf(transcript)) {
    // Skipped items use up no number, so the numbering has no gaps.
    if (!item.formed) continue;
    // The number is the size of formedIds before this item's id is added, which keeps line n
    // matched to formedIds[n]. For a formed, an unformed and a formed item the lines are numbered
    // 0 and 1.
    QString line = QString::number(r.formedIds.size()) + QStringLiteral(": ") + markTitle(item.kind) +
                   QStringLiteral(": ") + item.title;
    if (item.t) line += QStringLiteral(" (натиснуто о ") + timecode(*item.t) + QLatin1Char(')');
    taskLines << line;
    r.formedIds << item.id;
  }
  QStringList problemLines;
  for (qsizetype i = 0; i < r.problems.size(); ++i)
    problemLines << QString::number(i) + QStringLiteral(": ") + r.problems.at(i);

  r.request.prompt = globals().rules + kInstruction + kTemplate + QLatin1Char('.');
  const QString input = QStringLiteral("Розділи:\n") +
                        sectionList(sections, timedNotes(transcript).value_or(QList<NoteLine>())) +
                        QStringLiteral("\n\nПроблеми зустрічі:\n") + problemLines.join(QLatin1Char('\n')) +
                        QStringLiteral("\n\nЗадачі:\n") + taskLines.join(QLatin1Char('\n')) +
                        QStringLiteral("\n\nСтенограма:\n") + timedText(transcript);
  r.request.input = input.toUtf8();
  return r;
}

QList<SectionInfo> sectionInfos(const QList<SectionRaw>& reply, int sections, const QStringList& problems,
                                const QStringList& formedIds) {
  QList<SectionInfo> infos;
  for (const SectionRaw& raw : reply) {
    // `sections` is the count from the request: with 3, the numbers 0 to 2 pass. An entry without
    // a number cannot be placed and is dropped. Two entries with the same number both stay.
    if (!raw.i || *raw.i < 0 || *raw.i >= sections) continue;
    SectionInfo info;
    info.i = *raw.i;
    // A field the reply leaves out keeps the record's default, so an incomplete entry is still
    // used.
    if (raw.name) info.name = fitTitle(*raw.name);
    if (raw.short_) info.short_ = cutAiTexts(*raw.short_, aiCap::lines, aiCap::line, "section line");
    if (raw.long_) info.long_ = cutAiTexts(*raw.long_, aiCap::lines, aiCap::line, "section line");
    info.problems = pick(raw.problems, problems);
    info.tasks = pick(raw.tasks, formedIds);
    infos << info;
  }
  return infos;
}

}  // namespace nork
