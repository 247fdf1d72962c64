/*
 * Supplies a meeting's timed text with the person's clarifications, and the titles of its problems
 * that were not dismissed. Files are read on each call and nothing is cached, so a result reflects
 * the files as they are at that moment. A problem is known only by its bold title, which is why
 * dismissals are matched by text.
 */
#include "ai/meeting_text.h"

#include <QRegularExpression>

#include "core/globals.h"
#include "core/json_decode.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"

namespace nork {

namespace {

// Openings of bold labels that structure a problem's text and are not titles themselves. They must
// stay in lower case, because problemTitle compares them with a lowered copy.
const QStringList kLabels{QStringLiteral("чому"),           QStringLiteral("хто"),
                          QStringLiteral("що пропонували"), QStringLiteral("пропонували"),
                          QStringLiteral("рішення"),        QStringLiteral("сказав")};

// Blanks other than line breaks.
QString trimBlanks(const QString& s) {
  qsizetype a = 0, b = s.size();
  while (a < b && s[a].isSpace() && s[a] != QLatin1Char('\n') && s[a] != QLatin1Char('\r')) ++a;
  while (b > a && s[b - 1].isSpace() && s[b - 1] != QLatin1Char('\n') && s[b - 1] != QLatin1Char('\r')) --b;
  return s.mid(a, b - a);
}

// Takes the bold text that opens a line, after an optional bullet or number: "2) **Budget is
// late.** More" gives "Budget is late". An indented line or bold text further along gives none.
std::optional<QString> problemTitle(const QString& line) {
  static const QRegularExpression title(QStringLiteral(R"(^(?:[-*]\s+|\d+[.)]\s+)?\*\*(.+?)\*\*)"));
  const QRegularExpressionMatch match = title.match(line);
  if (!match.hasMatch()) return std::nullopt;
  QString t = trimBlanks(match.captured(1));
  if (t.isEmpty()) return std::nullopt;
  const QString lower = t.toLower();
  // Both conditions are needed: "Хто:" is a label, while "Хто платить" begins the same way but
  // stays a title.
  for (const QString& label : kLabels)
    if (lower.startsWith(label) && t.endsWith(QLatin1Char(':'))) return std::nullopt;
  // Comes after the label test, which needs the colon. One closing mark is removed at most.
  if (t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char(':'))) t.chop(1);
  return t;
}

bool sameProblem(const QString& a, const QString& b) {
  return trimBlanks(a).toLower() == trimBlanks(b).toLower();
}

}  // namespace

QString contextOf(const TranscriptPath& transcript) {
  const QString file = meetingPath(globals().contextDir, stemOf(transcript), QStringLiteral(".txt"));
  return file.isEmpty() ? QString() : readText(file).value_or(QString());
}

QString timedText(const TranscriptPath& transcript) {
  QString text = readText(shapedFile(transcript)).value_or(rawTimed(transcript));
  if (const QString context = contextOf(transcript); !context.isEmpty())
    text += QStringLiteral("\n\nУточнення людини до цієї зустрічі, вони мають пріоритет:\n") + context;
  return text;
}

QStringList problemsOf(const TranscriptPath& transcript) {
  const QString text = fullText(transcript, Kind::Problems).value_or(QString());
  const QString dismissFile = meetingPath(globals().dismissDir, stemOf(transcript), QStringLiteral(".json"));
  QStringList dismissed;
  // A dismissal file that cannot be read or parsed leaves the list empty, so no title is hidden.
  if (const auto bytes = readBytes(dismissFile, storeCap::small))
    if (const auto root = parseJson(*bytes)) dismissed = asTexts(*root).value_or(QStringList());

  QStringList titles;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const std::optional<QString> title = problemTitle(line);
    // Repeats are found by exact text, while dismissals ignore case and outer blanks.
    if (!title || titles.contains(*title)) continue;
    if (std::any_of(dismissed.cbegin(), dismissed.cend(),
                    [&](const QString& d) { return sameProblem(d, *title); }))
      continue;
    titles << *title;
  }
  return titles;
}

}  // namespace nork
