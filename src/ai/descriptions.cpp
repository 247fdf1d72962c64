/*
 * Builds the prompt and input from which the AI tool writes one description of a meeting.
 * describeRequest first makes sure there is a transcript to describe, then gathers the sections
 * with the person's notes, the timed attachments and the timed text. Only the long description of
 * a meeting that has sections gets the extra instruction to follow them; the others get the
 * sections as plain context. Nothing is kept between calls, so each request reflects the files as
 * they are when it is built.
 */
#include "ai/descriptions.h"

#include <algorithm>
#include <cmath>

#include "core/stored_files.h"
#include "library/sections.h"
#include "library/timed_notes.h"
#include "library/transcript_turns.h"
#include "tasks/ai_items.h"
#include "tasks/problems.h"

namespace nork {

namespace {

const QString kAttachHead = QStringLiteral(
    "\n\nПід час наради додано (секунда запису → файл; скріншоти й відео показують, що було на екрані):\n");
const QString kLongBySections = QStringLiteral(
    " Нарада ділилась на розділи, межі поставила людина. Теми подавай по розділах: для кожного розділу "
    "заголовок ## з номером, назвою і часом розділу, під ним пункти; далі спільні «Рішення», «Доручення», "
    "«Відкриті питання».");

// Whole seconds, the fraction dropped.
QString clock(double at) {
  // A negative or non-finite time becomes 0, and the upper bound keeps the cast within the range
  // of long long. For example, 3725.9 becomes 3725 and is shown as 1:02:05, while 65 is shown as
  // 1:05.
  const long long s = std::isfinite(at) ? static_cast<long long>(std::clamp(at, 0.0, 9.0e15)) : 0;
  if (s < 3600) return QString::asprintf("%lld:%02lld", s / 60, s % 60);
  return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

}  // namespace

QString key(const TranscriptPath& transcript, Kind kind) {
  return transcript + QLatin1Char('|') + kind.id();
}

QString attachmentBlock(const QList<Attachment>& attachments) {
  QList<Attachment> timed;
  for (const Attachment& a : attachments)
    if (a.at) timed << a;
  if (timed.isEmpty()) return {};
  // The comparison may dereference at because only attachments that have a time were copied into
  // the list.
  std::stable_sort(timed.begin(), timed.end(),
                   [](const Attachment& a, const Attachment& b) { return *a.at < *b.at; });
  QStringList lines;
  for (const Attachment& a : timed) lines << QLatin1Char('[') + clock(*a.at) + QStringLiteral("] ") + a.name;
  return kAttachHead + lines.join(QLatin1Char('\n'));
}

std::optional<AiRequest> describeRequest(const TranscriptPath& transcript, Kind kind) {
  // This text only decides whether there is anything to describe; the material sent is timedText
  // below. The raw transcript is used only when readText gives no value, so a shaped file that
  // reads as blank ends the request here.
  const QString text = readText(shapedFile(transcript)).value_or(rawTimed(transcript));
  if (text.trimmed().isEmpty()) return std::nullopt;

  const QList<MeetSection> sections = sectionsOf(transcript);
  const QString block = attachmentBlock(attachments(transcript));
  const QString list = sectionList(sections, timedNotes(transcript).value_or(QList<NoteLine>()));
  const QString timed = timedText(transcript);

  AiRequest request;
  QString input;
  if (kind == Kind::Long && !sections.isEmpty()) {
    request.prompt = kind.prompt() + kLongBySections;
    // The block starts with its own two line breaks, so it follows the list without a separator.
    input = QStringLiteral("Розділи наради:\n") + list + block + QStringLiteral("\n\n") + timed;
  } else {
    request.prompt = kind.prompt();
    if (!sections.isEmpty())
      input += QStringLiteral("Розділи наради з нотатками людини:\n") + list + QStringLiteral("\n\n");
    // Here the block opens the input or follows a separator, so its two leading line breaks are
    // cut off.
    if (!block.isEmpty()) input += block.mid(2) + QStringLiteral("\n\n");
    input += timed;
  }
  request.input = input.toUtf8();
  return request;
}

}  // namespace nork
