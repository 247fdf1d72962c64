#pragma once

// The Markdown text each report section prints for a meeting, read afresh
// from the meeting's files.

#include <QList>
#include <QString>
#include <optional>

#include "core/meeting_id.h"
#include "library/meeting_files.h"
#include "pdf/pdf_section.h"
#include "tasks/meet_item.h"

namespace nork {

// None when the meeting has nothing for the section.
std::optional<QString> pdfBody(const TranscriptPath& txt, PdfSection section);

// Whether pdfBody gives a text, without reading a transcript whole: one that
// is a readable file counts.
bool hasPdfBody(const TranscriptPath& txt, PdfSection section);

// The description job that writes the section: short, long and problems.
std::optional<Kind> pdfKind(PdfSection section);

// Whether the AI tool can write the section: the descriptions always, the
// tasks when the meeting has marks to form them from.
bool canMake(const TranscriptPath& txt, PdfSection section);

// The items of kind "task" that the AI formed, in file order.
QList<MeetItem> formedTasks(const TranscriptPath& txt);

}  // namespace nork
