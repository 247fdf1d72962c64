/*
 * Builds and checks the names of people and rewrites speaker labels in transcript text, as pure
 * functions that read and write no file. personName refuses typed text that would break a stored
 * line, while speakerName repairs its input by turning the breaking characters into blanks. The
 * two label rewriters take the whole transcript and return it changed: renameSpeakerIn replaces
 * all matching labels, setSpeakerIn a single run of turns. Neither examines the new name, so it
 * must be fit for a turn line beforehand.
 */
#include "library/people.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

#include "core/blanks.h"
#include "core/constants.h"
#include "core/graphemes.h"

namespace nork {

namespace {
// The longest speaker the turn pattern takes.
constexpr int kSpeakerLimit = 40;
}  // namespace

QStringList participants(const Placement& placement) {
  QStringList out{ownerName};
  for (const QString& person : placement.people) {
    if (!out.contains(person)) out.append(person);
  }
  return out;
}

QStringList sortedGroupNames(const QMap<QString, QStringList>& groups) {
  QStringList names = groups.keys();
  const QCollator collator{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
  std::stable_sort(names.begin(), names.end(),
                   [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  return names;
}

bool groupOn(const QStringList& members, const QStringList& people) {
  return !members.isEmpty() &&
         std::all_of(members.cbegin(), members.cend(), [&](const QString& m) { return people.contains(m); });
}

Result<QString> personName(const QString& typed) {
  QString out;
  out.reserve(typed.size());
  bool blank = false;
  for (const QChar c : typed) {
    // Blanks are tested before control characters because tabs and line feeds are both; the other
    // order would drop them and glue two words together. The space is added when a further
    // character arrives, so the ends need no trimming.
    if (c.isSpace()) {
      blank = true;
      continue;
    }
    const QChar::Category cat = c.category();
    if (cat == QChar::Other_Control || cat == QChar::Other_Format) continue;
    if (blank && !out.isEmpty()) out += u' ';
    blank = false;
    out += c;
  }
  if (out.isEmpty()) return Failure{QStringLiteral("Імʼя порожнє.")};
  // The first bracket is enough: a colon after a later one also follows the first.
  const qsizetype bracket = out.indexOf(u']');
  if (out.contains(QStringLiteral("**")) || (bracket >= 0 && out.indexOf(u':', bracket) >= 0))
    return Failure{
        QStringLiteral("Імʼя не може містити «**» або «]» перед «:»: такі знаки зламають записи "
                       "зустрічі. Введіть імʼя без них.")};
  return out;
}

std::optional<QString> speakerName(const QString& name) {
  QString clean = name;
  for (QChar& c : clean) {
    if (c == u':' || c == u']' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator || c == u'\v' || c == u'\f' || c == QChar(0x85)) {
      c = u' ';
    }
  }
  // The inner trim keeps leading blanks from using up the limit, the outer one removes a blank the
  // cut may leave at the end.
  clean = trimBlanks(leftGraphemes(trimBlanks(clean), kSpeakerLimit));
  if (clean.isEmpty()) return std::nullopt;
  return clean;
}

QString renameSpeakerIn(QString text, const QString& from, const QString& to) {
  return text.replace("] " + from + ":", "] " + to + ":");
}

QString setSpeakerIn(const QString& text, int turn, const QString& name) {
  QStringList lines = text.split('\n');
  int count = -1;
  std::optional<QString> runSpeaker;
  for (QString& line : lines) {
    const QString shown = trimBlanks(line);
    if (shown.isEmpty()) continue;
    if (++count < turn) continue;
    // Prefixes are tested on the line without its leading blanks, as turns are
    // counted, so an indented turn line is still a turn.
    if (shown.startsWith('#')) {
      if (runSpeaker) break;
      continue;
    }
    if (!shown.startsWith('[')) break;
    const qsizetype open = line.indexOf(QLatin1String("] "));
    if (open < 0) break;
    const qsizetype start = open + 2;
    const qsizetype colon = line.indexOf(':', start);
    if (colon < 0) break;
    const QString current = line.mid(start, colon - start);
    if (runSpeaker && current != *runSpeaker) break;
    if (!runSpeaker) runSpeaker = current;
    line = line.left(start) + name + line.mid(colon);
  }
  return lines.join('\n');
}

}  // namespace nork
