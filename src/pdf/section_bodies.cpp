/*
 * Turns a meeting's stored files into Markdown, one builder for each report section. pdfBody picks
 * the builder; nullopt means there is nothing to print. hasPdfBody runs that same builder for all
 * sections but the transcript, so asking costs as much as building. Nothing is kept between calls,
 * so two calls can differ if the files change in between.
 */
#include "pdf/section_bodies.h"

#include <QFileInfo>
#include <QStringList>

#include "core/globals.h"
#include "core/kinds.h"
#include "core/stored_files.h"
#include "core/timecode.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "library/sections.h"
#include "library/timed_notes.h"
#include "library/transcript_turns.h"
#include "tasks/duties.h"
#include "tasks/item_queries.h"
#include "tasks/items_store.h"
#include "tasks/problems.h"
#include "tasks/split_issues.h"

namespace nork {

namespace {

// The warning goes in front of the summary only when at least one count is above zero, and a count
// of zero is left out. With 2 unnamed speakers and no vague duties it ends in "; спікерів без
// імені: 2." and a blank line, then the text follows.
std::optional<QString> shortBody(const TranscriptPath& txt) {
  const std::optional<QString> text = fullText(txt, Kind::Short);
  if (!text) return std::nullopt;
  const qsizetype speakers = unnamedSpeakers(txt).size();
  const qsizetype duties = vagueDuties(txt).size();
  if (speakers + duties == 0) return text;
  QString warning = QStringLiteral("**Увага:** хто що казав визначено за змістом, не за голосом");
  if (speakers > 0) warning += QStringLiteral("; спікерів без імені: ") + QString::number(speakers);
  if (duties > 0) warning += QStringLiteral("; дій без імені: ") + QString::number(duties);
  return warning + QStringLiteral(".\n\n") + *text;
}

// The brackets appear only if there is a name or a deadline. Title "T" with no name and deadline
// "D" gives "- **Задача:** T (D)".
QString taskLine(const MeetItem& task) {
  QString line = QStringLiteral("- **Задача:** ") + task.title;
  QStringList parts;
  if (!task.who.isEmpty()) parts << task.who;
  if (!task.due.isEmpty()) parts << task.due;
  if (!parts.isEmpty()) line += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
  return line;
}

std::optional<QString> problemsBody(const TranscriptPath& txt) {
  const std::optional<QString> text = fullText(txt, Kind::Problems);
  if (!text) return std::nullopt;
  const QList<MeetItem> items = itemsOf(txt);
  QStringList chunks;
  for (const ProblemChunk& chunk : problemChunks(*text)) {
    // Without a title there is nothing to match tasks by, so the chunk passes through unchanged
    // and gets no task line.
    if (!chunk.title) {
      chunks << chunk.body;
      continue;
    }
    QStringList lines;
    for (const MeetItem& task : tasksFor(items, *chunk.title)) lines << taskLine(task);
    // Each titled problem ends with at least one task line, so one that nobody took is stated and
    // not just left bare.
    if (lines.isEmpty()) lines << QStringLiteral("- **Задача:** не призначена");
    chunks << chunk.body + u'\n' + lines.join(u'\n');
  }
  return chunks.join(QStringLiteral("\n\n"));
}

// Lists the items of every kind, formed or not, unlike formedTasks. An item reads "- **Kind,
// time.** title. detail (хто: A, термін: B)", and the parts it lacks are dropped along with their
// punctuation.
std::optional<QString> tasksBody(const TranscriptPath& txt) {
  const QList<MeetItem> items = itemsOf(txt);
  if (items.isEmpty()) return std::nullopt;
  QStringList lines;
  for (const MeetItem& item : items) {
    QString line = QStringLiteral("- **") + markTitle(item.kind);
    // Tests that a time is present, not its value: an item at second 0 still shows its timecode.
    if (item.t) line += QStringLiteral(", ") + timecode(*item.t);
    line += QStringLiteral(".** ") + item.title + QStringLiteral(". ") + item.detail;
    QStringList parts;
    if (!item.who.isEmpty()) parts << QStringLiteral("хто: ") + item.who;
    if (!item.due.isEmpty()) parts << QStringLiteral("термін: ") + item.due;
    if (!parts.isEmpty())
      line += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    lines << line;
  }
  return lines.join(u'\n');
}

QString noteLine(const NoteLine& note) {
  QString line = QStringLiteral("- ");
  if (note.t) line += QStringLiteral("**") + timecode(*note.t) + QStringLiteral("** ");
  return line + note.text;
}

QString noteLines(const QList<NoteLine>& notes) {
  QStringList lines;
  for (const NoteLine& note : notes) lines << noteLine(note);
  return lines.join(u'\n');
}

// Timed notes come first. If there are none, the meeting's plain .txt in manualDir is returned as
// it stands, and an empty or unreadable one counts as no notes. Timed notes are grouped under the
// meeting's sections when it has some.
std::optional<QString> notesBody(const TranscriptPath& txt) {
  const std::optional<QList<NoteLine>> notes = timedNotes(txt);
  if (!notes || notes->isEmpty()) {
    const QString plain = meetingPath(globals().manualDir, stemOf(txt), QStringLiteral(".txt"));
    const std::optional<QString> text = plain.isEmpty() ? std::nullopt : readText(plain);
    if (text && !text->isEmpty()) return text;
    return std::nullopt;
  }
  const QList<MeetSection> sections = sectionsOf(txt);
  // With no sections to group by, all notes form one list put through byTime.
  if (sections.isEmpty()) return noteLines(byTime(*notes));
  QStringList blocks;
  for (const MeetSection& section : sections) {
    const QList<NoteLine> inside = notesIn(*notes, section);
    // A section with no notes gets no heading.
    if (inside.isEmpty()) continue;
    // Section ids count from 0 and the printed number from 1, so id 0 reads "Розділ 1". The
    // newline after the heading starts the list, and blocks are later joined by a blank line.
    blocks << QStringLiteral("**Розділ ") + QString::number(section.id + 1) + QStringLiteral(". ") +
                  section.name + QStringLiteral(", ") + sectionRange(section) + QStringLiteral("**\n") +
                  noteLines(inside);
  }
  // Notes without a time are gathered into a last block of their own, in the order they were read.
  QList<NoteLine> untimed;
  for (const NoteLine& note : *notes)
    if (!note.t) untimed << note;
  if (!untimed.isEmpty()) blocks << QStringLiteral("**Без тайм-коду**\n") + noteLines(untimed);
  return blocks.join(QStringLiteral("\n\n"));
}

std::optional<QString> transcriptBody(const TranscriptPath& txt) {
  // The shaped text is preferred. Both an empty path and a failed read fall through to the
  // transcript itself.
  if (const QString shaped = shapedFile(txt); !shaped.isEmpty())
    if (std::optional<QString> text = readText(shaped)) return text;
  return readText(txt);
}

}  // namespace

QList<MeetItem> formedTasks(const TranscriptPath& txt) {
  QList<MeetItem> out;
  for (const MeetItem& item : itemsOf(txt))
    if (item.kind == kind::task && item.formed) out << item;
  return out;
}

bool hasPdfBody(const TranscriptPath& txt, PdfSection section) {
  if (section != PdfSection::Transcript) return pdfBody(txt, section).has_value();
  // Looks only at the file's metadata, so an empty file counts as present. The path is tested
  // first because an empty one names no file.
  const auto readable = [](const QString& path) {
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.isReadable();
  };
  return readable(shapedFile(txt)) || readable(txt);
}

std::optional<Kind> pdfKind(PdfSection section) {
  switch (section) {
    case PdfSection::Short:
      return Kind::Short;
    case PdfSection::Long:
      return Kind::Long;
    case PdfSection::Problems:
      return Kind::Problems;
    default:
      return std::nullopt;
  }
}

bool canMake(const TranscriptPath& txt, PdfSection section) {
  if (pdfKind(section)) return true;
  // Marks are loaded only for the tasks section, since && stops at the first false. Notes and the
  // transcript always give false here.
  return section == PdfSection::Tasks && !marksOf(txt).isEmpty();
}

std::optional<QString> pdfBody(const TranscriptPath& txt, PdfSection section) {
  switch (section) {
    case PdfSection::Short:
      return shortBody(txt);
    case PdfSection::Long:
      return fullText(txt, Kind::Long);
    case PdfSection::Problems:
      return problemsBody(txt);
    case PdfSection::Tasks:
      return tasksBody(txt);
    case PdfSection::Notes:
      return notesBody(txt);
    case PdfSection::Transcript:
      return transcriptBody(txt);
  }
  // Reached only by a value outside the enumerators. Without a default case, a compiler that warns
  // about switches can point at a section left unhandled.
  return std::nullopt;
}

}  // namespace nork
