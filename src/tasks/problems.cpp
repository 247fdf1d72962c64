/*
 * Cuts a meeting's problem text at its bold title lines, lists the titles, and edits or adds one
 * problem in the stored files. Two cutters do the work: problemChunks splits decoded text for
 * reading, and chunkSpans finds byte ranges for editing. Both ask problemTitle where a problem
 * starts, so a change to the title rule moves both cuts together. Dismissed titles live in a JSON
 * file of their own and only hide entries in problemsOf; the problem text is not touched by them.
 */
#include "tasks/problems.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "core/blanks.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/json_decode.h"
#include "core/kinds.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "tasks/items_store.h"

namespace nork {

namespace {

// The pattern is anchored at the line's first character and allows no blanks before the list mark,
// which is what keeps indented lines from being titles. The mark is optional: "- ", "* ", "1. "
// and "2) " all pass. The capture is lazy, so "- **A** and **B**" gives "A".
const QRegularExpression& titlePattern() {
  static const QRegularExpression re(QStringLiteral(R"(^(?:[-*]\s+|\d+[.)]\s+)?\*\*(.+?)\*\*)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Bold words that open a part of a problem ("**Чому:** …") rather than a new one.
const QStringList& labelWords() {
  static const QStringList words{QStringLiteral("чому"),           QStringLiteral("хто"),
                                 QStringLiteral("що пропонували"), QStringLiteral("пропонували"),
                                 QStringLiteral("рішення"),        QStringLiteral("сказав")};
  return words;
}

// As the program reads its texts: ill-formed UTF-8 and U+FFFD dropped.
QString cleanText(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  text.remove(QChar::ReplacementCharacter);
  return text;
}

QString notesFile(const TranscriptPath& t) {
  return meetingPath(globals().notesDir, stemOf(t), QStringLiteral(".md"));
}

// Byte ranges of the chunks of a file, cut at the same title lines as
// problemChunks, so that one chunk can be replaced without touching the rest.
struct ChunkSpan {
  qsizetype from = 0;
  qsizetype to = 0;
};

// The loop also runs when the position equals the size, so an empty file still yields one span,
// {0, 0}. A span ends before the line feed that parts it from the next title, so replacing a chunk
// leaves that break in place. For "a\n**B**\nc" the spans are {0, 1} and {2, 9}: the title line
// opens the second at {2, 7}, and the last line stretches it to 9.
QList<ChunkSpan> chunkSpans(const QByteArray& bytes) {
  QList<ChunkSpan> spans;
  qsizetype at = 0;
  while (at <= bytes.size()) {
    qsizetype end = bytes.indexOf('\n', at);
    if (end < 0) end = bytes.size();
    // Lines are cut in the raw bytes and decoded one at a time. This is sound because in UTF-8 the
    // line feed byte never occurs inside a longer character.
    const bool titled = problemTitle(cleanText(bytes.mid(at, end - at))).has_value();
    if (titled || spans.isEmpty())
      spans.append({at, end});
    else
      spans.last().to = end;
    at = end + 1;
  }
  return spans;
}

}  // namespace

// A label is refused only when the bold text also ends with a colon: "Чому:" is no title, but
// "Чому" without the colon is one. The label test looks at the start alone, so "Рішення групи:" is
// refused as well. One closing mark at most is dropped, so "A.." becomes "A.".
std::optional<QString> problemTitle(const QString& line) {
  const QRegularExpressionMatch match = titlePattern().match(line);
  if (!match.hasMatch()) return std::nullopt;
  QString title = trimBlanks(match.captured(1));
  if (title.isEmpty()) return std::nullopt;
  const QString lower = title.toLower();
  const bool endsWithColon = title.endsWith(':');
  for (const QString& word : labelWords())
    if (endsWithColon && lower.startsWith(word)) return std::nullopt;
  if (title.endsWith('.') || endsWithColon) title.chop(1);
  return title;
}

// The body of a titled chunk begins with the title line itself, as replaceProblem compares whole
// chunks and not titles. An untitled chunk can only be the first one, since later plain lines join
// the chunk before them.
QList<ProblemChunk> problemChunks(const QString& text) {
  QList<ProblemChunk> chunks;
  for (const QString& line : text.split('\n')) {
    if (auto title = problemTitle(line)) {
      chunks.append({std::move(title), line});
    } else if (!chunks.isEmpty()) {
      chunks.last().body += '\n' + line;
    } else {
      chunks.append({std::nullopt, line});
    }
  }
  QList<ProblemChunk> kept;
  // Only the untitled leading chunk can turn out blank here; a titled body holds at least its bold
  // marks.
  for (ProblemChunk& c : chunks) {
    c.body = c.body.trimmed();
    if (!c.body.isEmpty()) kept.append(std::move(c));
  }
  return kept;
}

// Blanks and punctuation inside the titles still count, so "Брак техніки" and "Брак техніки!" are
// two problems.
bool sameProblem(const std::optional<QString>& a, const QString& b) {
  return a && trimBlanks(*a).toLower() == trimBlanks(b).toLower();
}

bool isDismissed(const QStringList& list, const QString& title) {
  for (const QString& entry : list)
    if (sameProblem(entry, title)) return true;
  return false;
}

QString dismissFile(const TranscriptPath& t) {
  return meetingPath(globals().dismissDir, stemOf(t), QStringLiteral(".json"));
}

namespace {
// Serves both the loader and the check made on saving, so the two agree on what a valid list is.
std::optional<QStringList> decodeDismissed(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return asTexts(*root);
}
}  // namespace

// An empty path means the meeting has no usable file name. Reading then gives an empty list, while
// saveDismissed reports a failure for the same case.
QStringList dismissed(const TranscriptPath& t) {
  const QString file = dismissFile(t);
  if (file.isEmpty()) return {};
  return loadStore(file, storeCap::items, decodeDismissed);
}

Done saveDismissed(const TranscriptPath& t, const QStringList& list) {
  const QString file = dismissFile(t);
  if (file.isEmpty()) return Failure{unsafeNameText(fileNameOf(t))};
  const QByteArray bytes = QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
  return saveStore(file, bytes, globals().dataRoot, storeCap::items,
                   [](const QByteArray& b) { return decodeDismissed(b).has_value(); });
}

// A missing description counts as empty text. Repeats are found by exact comparison, while
// dismissal ignores letter case, so one dismissed entry hides all case variants of its title.
QStringList problemsOf(const TranscriptPath& t) {
  const QString text = fullText(t, Kind::Problems).value_or(QString());
  const QStringList hidden = dismissed(t);
  QStringList titles;
  for (const ProblemChunk& c : problemChunks(text)) {
    if (!c.title || titles.contains(*c.title) || isDismissed(hidden, *c.title)) continue;
    titles.append(*c.title);
  }
  return titles;
}

QList<MeetItem> tasksFor(const QList<MeetItem>& items, const QString& title) {
  QList<MeetItem> out;
  for (const MeetItem& m : items)
    if (m.kind == kind::task && m.solves(title)) out.append(m);
  return out;
}

QStringList orphanProblems(const QStringList& problems, const QList<MeetItem>& items) {
  QStringList out;
  for (const QString& title : problems)
    if (tasksFor(items, title).isEmpty()) out.append(title);
  return out;
}

// The first link is kept in `problem` and the others in `also`. With "A" and ["B"], renaming "B"
// to "C" gives "C" and ["A"]; removing "A" instead leaves "B" and no `also`. A new title is put in
// front even if the item never linked to the old one, so the caller must pick the items that do.
void relinkProblem(MeetItem& item, const QString& oldTitle, const std::optional<QString>& newTitle) {
  QStringList links;
  if (item.problem) links.append(*item.problem);
  if (item.also) links.append(*item.also);
  links.removeIf([&](const QString& link) { return sameProblem(link, oldTitle); });
  if (newTitle) links.prepend(*newTitle);
  item.problem = links.isEmpty() ? std::nullopt : std::optional(links.first());
  item.also = links.size() >= 2 ? std::optional(links.mid(1)) : std::nullopt;
}

// Chunks are matched by their cleaned, trimmed text, but the edit is made in the raw bytes. At
// most one file is written, because the first replacement returns at once.
Result<bool> replaceProblem(const TranscriptPath& t, const QString& old, const QString& text, int nth) {
  const QString wanted = old.trimmed();
  const QByteArray wantedBytes = wanted.toUtf8();
  const QList<std::pair<QString, QString>> files{{descFile(t, Kind::Problems), globals().folder},
                                                 {notesFile(t), globals().dataRoot}};
  for (const auto& [file, root] : files) {
    if (file.isEmpty()) continue;
    const auto bytes = readBytes(file);
    // An unreadable file is skipped and adds nothing to the count of twins, so the search goes on
    // in the notes.
    if (!bytes) continue;
    for (const ChunkSpan& span : chunkSpans(*bytes)) {
      const QByteArray chunk = bytes->mid(span.from, span.to - span.from);
      if (cleanText(chunk).trimmed() != wanted) continue;
      // The trimmed text starts after blanks only, so its first occurrence is the chunk itself.
      const qsizetype at = chunk.indexOf(wantedBytes);
      if (at < 0) continue;     // bytes that are not UTF-8 inside: not this chunk's text
      // With nth = 1 the first match lowers it to 0 and is passed over, and the second is edited.
      // The count is not reset between the two files.
      if (nth-- > 0) continue;  // an earlier twin of the edited chunk
      QByteArray edited = *bytes;
      // Only the trimmed text is swapped, so blanks around it inside the span survive.
      edited.replace(span.from + at, wantedBytes.size(), text.toUtf8());
      if (const Done written = writeFileAtomic(file, edited, root); !written) return Failure{written.error()};
      return true;
    }
  }
  return false;
}

QString problemNotFoundText() {
  return QStringLiteral("Проблему не змінено: її текст не знайдено ні в описі проблем, ні в примітках");
}

Done appendProblem(const TranscriptPath& t, const QString& text) {
  const QString file = descFile(t, Kind::Problems);
  if (file.isEmpty()) return Failure{unsafeNameText(fileNameOf(t))};
  const auto bytes = readBytes(file);
  // A file too large or otherwise unreadable is never replaced by the one new problem.
  if (!bytes && QFileInfo(file).exists())
    return Failure{QFileInfo(file).fileName() + QStringLiteral(": не вдалося прочитати")};
  // Trimming the old text keeps repeated additions from piling up empty lines. For a missing file
  // the result starts with two line feeds, which problemChunks drops as a blank chunk.
  const QByteArray current = bytes.value_or(QByteArray()).trimmed();
  return writeFileAtomic(file, current + "\n\n" + text.toUtf8() + "\n", globals().folder);
}

}  // namespace nork
