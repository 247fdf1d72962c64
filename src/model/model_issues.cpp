// Problems, duties and the count of what a meeting still lacks before its
// work counts as split into clear tasks.

#include <algorithm>

#include "core/globals.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "tasks/duties.h"
#include "tasks/parse_due.h"
#include "tasks/problems.h"
#include "tasks/split_issues.h"

namespace nork {

namespace {
// List rows ask for the count of every visible meeting on each redraw.
constexpr qint64 issueWindowMs = 2000;
}  // namespace

int Model::issues(const TranscriptPath& t) {
  const QDateTime now = issueClock();
  const qint64 age = issueTime.msecsTo(now);
  // A clock set back counts as a window gone by, so counts never freeze.
  if (age > issueWindowMs || age < 0) {
    issueCache.clear();
    issueTime = now;
  }
  if (const auto cached = issueCache.constFind(t); cached != issueCache.constEnd()) return *cached;
  const int count =
      int(badTasks(t).size() + orphanProblems(t).size() + unnamedSpeakers(t).size() + vagueDuties(t).size());
  issueCache.insert(t, count);
  return count;
}

QList<MeetItem> Model::badTasks(const TranscriptPath& t) const {
  return nork::badTasks(itemsOf(t), today());
}

QList<MeetItem> Model::tasksFor(const TranscriptPath& t, const QString& title) const {
  return nork::tasksFor(itemsOf(t), title);
}

QStringList Model::orphanProblems(const TranscriptPath& t) const {
  return nork::orphanProblems(problemsOf(t), itemsOf(t));
}

void Model::setDismissed(const TranscriptPath& t, const QString& title, bool on) {
  QStringList list = dismissed(t);
  list.removeIf([&](const QString& entry) { return sameProblem(entry, title); });
  if (on) list.append(title);
  reportSave(saveDismissed(t, list));
  issueCache.clear();
  tick.set(tick() + 1);
}

void Model::saveProblem(const TranscriptPath& t, const QString& old, const std::optional<QString>& text,
                        int nth) {
  const auto firstLine = [](const QString& s) { return s.left(s.indexOf('\n')); };
  const std::optional<QString> oldTitle = problemTitle(firstLine(old));
  const QString fresh = text.value_or(QString()).trimmed();
  const std::optional<QString> newTitle = problemTitle(firstLine(fresh));

  if (!old.isEmpty()) {
    const Result<bool> replaced = replaceProblem(t, old, fresh, nth);
    // Tasks follow a problem only once its text has really changed: moved to a
    // title that is in no file, they would solve nothing.
    if (!replaced || !*replaced) {
      if (!replaced)
        reportSave(Failure{replaced.error()});
      else
        importError.set(problemNotFoundText());
      return;
    }
  } else {
    if (fresh.isEmpty()) return;
    reportSave(appendProblem(t, fresh));
  }

  if (oldTitle) {
    const QString log =
        newTitle ? QStringLiteral("Проблему змінено") : QStringLiteral("Проблему прибрано: ") + *oldTitle;
    for (const MeetItem& linked : itemsOf(t)) {
      if (!linked.solves(*oldTitle)) continue;
      // Read again: each save below has changed the file.
      QList<MeetItem> items = itemsOf(t);
      const auto it =
          std::find_if(items.begin(), items.end(), [&](const MeetItem& m) { return m.id == linked.id; });
      if (it == items.end()) continue;
      const MeetItem before = *it;
      relinkProblem(*it, *oldTitle, newTitle);
      const QString line = stampNow() + QStringLiteral(" · ") + log;
      if (it->history)
        it->history->prepend(line);
      else
        it->history = QStringList{line};
      ignoreFailure(saveItems(t, items), lcModel, "items file (importError shows it)");
      if (globals().isKalyn && echoTaskEdit) echoTaskEdit(before, *it);
    }
  }
  issueCache.clear();
  tick.set(tick() + 1);
}

Done Model::setDuty(const TranscriptPath& t, int line, const QString& raw,
                    const std::optional<QString>& given, const std::optional<QString>& due) {
  std::optional<QString> who = given;
  if (who && !who->trimmed().isEmpty()) {
    // The name goes between "**" marks on one line: a line break or a "*" of
    // its own would end the duty's line or its bold name early.
    QString clean = *who;
    for (QChar& c : clean)
      if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    clean = clean.remove(u'*').simplified();
    if (clean.isEmpty()) return Failure{QStringLiteral("Таке імʼя не можна записати в короткий опис.")};
    who = clean;
  }
  const Result<QByteArray> rewritten = rewriteDuty(t, line, raw, who, due);
  if (!rewritten) return Failure{rewritten.error()};
  const Done written = writeFileAtomic(dutyFile(t), *rewritten, globals().folder);
  reportSave(written);
  issueCache.clear();
  // A cleared person is nobody to remember.
  if (who && !who->trimmed().isEmpty()) joinMeeting(t, *who);
  tick.set(tick() + 1);
  return written;
}

void Model::joinMeeting(const TranscriptPath& t, const QString& name) {
  remember(name);
  if (!participants(t).contains(name)) togglePerson(t, name);
}

}  // namespace nork
