#pragma once

// A meeting's problems: the bold-titled list items of its problems
// description (with its notes after it), the titles the user dismissed as not
// being problems, and the edit of one problem in the files. Tasks link to
// problems by title, so the title is the key every rule here compares.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/meeting_id.h"
#include "core/result.h"
#include "tasks/meet_item.h"

namespace nork {

struct ProblemChunk {
  std::optional<QString> title;
  QString body;  // the chunk's lines, its title line included, trimmed at both ends

  bool operator==(const ProblemChunk&) const = default;
};

// The bold title at the start of a list item ("- **Брак техніки.** …"), its
// last "." or ":" dropped; none for other lines, indented ones and bold
// sub-headings such as "**Чому:**".
std::optional<QString> problemTitle(const QString& line);

// The text cut at its title lines; lines before the first title form a chunk
// without one. Chunks that are blank once trimmed are left out.
QList<ProblemChunk> problemChunks(const QString& text);

// Two titles name one problem when they match with blanks at the ends and
// letter case aside. False when the first is absent.
bool sameProblem(const std::optional<QString>& a, const QString& b);
bool isDismissed(const QStringList& list, const QString& title);

// <dismissDir>/<stem>.json
QString dismissFile(const TranscriptPath& t);
// The dismissed titles as the user gave them; empty when the file is missing
// or is not a JSON array of texts.
QStringList dismissed(const TranscriptPath& t);
// Writes the whole list atomically; an undecodable file is kept aside first.
Done saveDismissed(const TranscriptPath& t, const QStringList& list);

// The meeting's problem titles in text order, each once, dismissed ones left out.
QStringList problemsOf(const TranscriptPath& t);

// The tasks (kind "task") among the items that solve the problem, in order.
QList<MeetItem> tasksFor(const QList<MeetItem>& items, const QString& title);
// The titles among problems that no task of the items solves, in order.
QStringList orphanProblems(const QStringList& problems, const QList<MeetItem>& items);

// The item's links after a problem was renamed (to a new title) or removed
// (none): the old title leaves the links, the new one goes in front.
void relinkProblem(MeetItem& item, const QString& oldTitle, const std::optional<QString>& newTitle);

// Replaces the chunk whose trimmed text is `old` with `text`: the nth such
// chunk (from 0) counting through the problems description, then the notes
// file; the rest of the file stays byte for byte. True when a file changed;
// false when the two hold no such chunk. A failure is a write that did not happen.
Result<bool> replaceProblem(const TranscriptPath& t, const QString& old, const QString& text, int nth = 0);
// Why an edit changed nothing: the problem's text is whole in neither file.
QString problemNotFoundText();

// Adds a problem at the end of the problems description, after a blank line.
// A description that exists but cannot be read is left alone.
Done appendProblem(const TranscriptPath& t, const QString& text);

}  // namespace nork
