/*
 * Supports refining a description with the person's comments. contextEntry words one comment
 * together with the line it is about, appendContext adds it to the meeting's context file, and
 * refineRequest asks the AI tool to rewrite the current description. The new text must keep its
 * bold names, because tasks are tied to them.
 */
#include "ai/line_refine.h"

#include "core/file_moves.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "core/stored_files.h"
#include "tasks/ai_items.h"

namespace nork {

QString contextEntry(const QString& line, const QString& comment) {
  // Cutting by graphemes keeps a letter and its combining marks together; the closing line break
  // keeps entries apart in the file.
  return QStringLiteral("До «") + leftGraphemes(line, 160) + QStringLiteral("»: ") + comment +
         QLatin1Char('\n');
}

Done appendContext(const TranscriptPath& transcript, const QString& entry) {
  const QString file = meetingPath(globals().contextDir, stemOf(transcript), QStringLiteral(".txt"));
  // An empty path means the meeting's name cannot be used for a file, so nothing is written.
  if (file.isEmpty()) return Failure{unsafeNameText(fileNameOf(transcript))};
  // The whole file is rewritten from the text just read plus the entry, so two calls for one
  // meeting must not overlap, or one entry is lost.
  return writeFileAtomic(file, (contextOf(transcript) + entry).toUtf8(), globals().dataRoot);
}

AiRequest refineRequest(const TranscriptPath& transcript, Kind kind) {
  AiRequest request;
  request.prompt =
      kind.prompt() +
      QStringLiteral(
          " Нижче чинний текст, стенограма й уточнення людини. Перепиши чинний текст з урахуванням уточнень: "
          "прибери (?) там, де стало ясно, онови цей пункт і всі пов'язані з ним, решту збережи без змін. "
          "Назви "
          "жирним не змінюй: за ними тримаються задачі. Поверни лише оновлений текст.");
  // With no stored description the section is left empty and the request is still made.
  const QString current = readText(descFile(transcript, kind)).value_or(QString());
  request.input =
      (QStringLiteral("Чинний текст:\n") + current + QStringLiteral("\n\n") + timedText(transcript)).toUtf8();
  return request;
}

}  // namespace nork
