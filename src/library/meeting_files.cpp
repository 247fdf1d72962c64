/*
 * Maps a meeting to its files: the paths of its descriptions, chat, suggestions and attachments,
 * the text to show for a description kind, and the full list of what goes to the trash with it.
 * Most paths are the meeting's stem plus a folder and a suffix. Audio is named by another scheme,
 * so audioOf searches the audio folder by date, time and title taken from the stem. The kinds rest
 * on one constant table, which Kind's methods read through rowOf.
 */
#include "library/meeting_files.h"

#include "core/blanks.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHashFunctions>
#include <QTextBoundaryFinder>

#include "core/constants.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/transcript_turns.h"

namespace nork {

namespace {

// The id is more than a label: fromId matches it and descFile puts it into the file name, so
// changing one makes descriptions already on disk unreachable under that kind.
struct KindRow {
  const char16_t* id;
  const char16_t* title;
  const char16_t* instruction;
};

// Rows are found by position, so their order must follow the numeric values of Kind.
constexpr KindRow kKinds[] = {
    {u"короткий опис", u"Короткий опис",
     u" Напиши короткий опис із заголовками ##: «Головне» 3–5 пунктів по одному короткому реченню, "
     u"«Рішення», «Хто що робить». У «Хто що робить» кожен пункт: **Імʼя:** що робить. Якщо не "
     u"прозвучало, хто саме, пиши **Не визначено:** і дію, імені не вгадуй. Без довгих абзаців."},
    {u"довгий опис", u"Довгий опис",
     u" Напиши детальний опис із заголовками ##: теми по порядку, під кожною короткі пункти, що "
     u"сказали; далі «Рішення», «Доручення» (хто, що, термін), «Відкриті питання». Без довгих "
     u"абзаців."},
    {u"проблеми зустрічі", u"Проблеми",
     u" Випиши проблеми цієї зустрічі: що заважає, ризики, розбіжності, чого бракує, невирішені "
     u"питання. Лише те, що реально прозвучало, від найважливішого. Кожна проблема окремим "
     u"пунктом: - **назва** з унікальною назвою жирним, далі чому це проблема, хто про це сказав і "
     u"що пропонували. Списком, без вступу. Якщо проблем немає, так і напиши."},
};

const KindRow& rowOf(Kind kind) {
  // There is no bounds check: a Kind value without a row would read past the table.
  return kKinds[kind.value()];
}

// <dir>/<stem><suffix>, or "" when the stem cannot name a file.
// Splits a text into its grapheme clusters, the characters a reader sees.
QStringList clustersOf(const QString& text) {
  QStringList out;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype next = finder.toNextBoundary();
    // toNextBoundary() returns -1 when no boundary is left; taking the rest of the text then
    // ensures that the loop moves on and ends.
    if (next <= pos) next = text.size();
    out << text.mid(pos, next - pos);
    pos = next;
  }
  return out;
}

// Of the characters [from, from + count) of the stem, those that are numbers
// in any script.
QString numbersOf(const QStringList& clusters, int from, int count) {
  // Positions count clusters, not UTF-16 units, and a cluster is judged by its first code point
  // but added whole. The range may run past the end of a short stem.
  QString out;
  for (qsizetype i = from; i < from + count && i < clusters.size(); ++i)
    if (QChar::isNumber(clusters[i].toUcs4().value(0))) out += clusters[i];
  return out;
}

// The audio files of audioDir that belong to the meeting: first those of the
// recording rule, then those of the title rule, each in listing order.
QList<QString> audioOf(const QString& stem) {
  // The folder is listed once and both rules below scan the same names.
  QStringList names;
  QDirIterator it(globals().audioDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) names << it.nextFileInfo().fileName();

  const QStringList clusters = clustersOf(stem);
  // For "2024-05-07 09-30 — Plan" the first ten clusters give "20240507", and the five after the
  // blank give "0930".
  const QString dateKey = numbersOf(clusters, 0, 10);
  const QString timeKey = numbersOf(clusters, 11, 5);
  QList<QString> found;

  static const QString recorded = QStringLiteral("Запис Nork");
  if (const qsizetype at = stem.indexOf(recorded); at >= 0) {
    const QString tail = trimBlanks(stem.mid(at + recorded.size()));
    // Text after the fixed words takes the place of the time: a tail of "093015" looks for
    // "20240507 093015", and no tail for "20240507 0930".
    const QString prefix = dateKey + " " + (tail.isEmpty() ? timeKey : tail);
    for (const QString& name : names) {
      const QString ext = extensionOf(name);
      // "caf": a system track kept beside its recording when it could not be mixed.
      if ((ext == "m4a" || ext == "aac" || ext == "caf") && name.startsWith(prefix))
        found << globals().audioDir + "/" + name;
    }
  }

  static const QString dash = QStringLiteral(" — ");
  if (const qsizetype at = stem.indexOf(dash); at >= 0) {
    // The ending keeps its dash so that the whole title must match: " — Plan" does not fit audio
    // titled "Big Plan".
    const QString ending = dash + stem.mid(at + dash.size());
    // The stem has no seconds, so the prefix stops at the minute: "20240507 0930" also finds
    // "20240507 093015 — Plan.m4a".
    const QString prefix = dateKey + " " + timeKey;
    for (const QString& name : names) {
      if (audioExts.contains(extensionOf(name).toLower()) && name.startsWith(prefix) &&
          stemOf(name).endsWith(ending))
        found << globals().audioDir + "/" + name;
    }
  }
  return found;
}

// Earlier texts kept beside the new one when a recording was recognised
// again or speakers were named ("<stem>.txt.before-<stamp>", "<stem> ·
// оформлено.md.before-<stamp>"), in name order.
QStringList keptAside(const QString& stem) {
  // The suffix is part of the prefix, so copies of a meeting "A 2" are not taken for those of "A".
  const QString prefix = stem + QStringLiteral(".txt.before-");
  const QString shaped =
      QFileInfo(shapedFile(globals().folder + "/" + stem + ".txt")).fileName() + QStringLiteral(".before-");
  QStringList found;
  QDirIterator it(globals().folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString name = it.nextFileInfo().fileName();
    if (name.startsWith(prefix) || name.startsWith(shaped)) found << globals().folder + "/" + name;
  }
  // A directory listing promises no order, so the paths are sorted.
  found.sort();
  return found;
}

}  // namespace

QString Kind::id() const {
  return QString::fromUtf16(rowOf(*this).id);
}

QString Kind::title() const {
  return QString::fromUtf16(rowOf(*this).title);
}

QString Kind::prompt() const {
  // Each instruction in the table begins with a space, which separates it from the rules before
  // it.
  return globals().rules + QString::fromUtf16(rowOf(*this).instruction);
}

std::optional<Kind> Kind::fromId(const QString& id) {
  for (const Kind kind : allCases())
    if (kind.id() == id) return kind;
  return std::nullopt;
}

const QList<Kind>& Kind::allCases() {
  static const QList<Kind> all{Kind::Short, Kind::Long, Kind::Problems};
  return all;
}

size_t qHash(Kind kind, size_t seed) {
  // Hashing the id keeps equal kinds on equal hashes.
  return qHash(kind.id(), seed);
}

QString descFile(const QString& transcript, Kind kind) {
  return meetingPath(globals().folder, stemOf(transcript), QString::fromUtf16(u" · ") + kind.id() + ".md");
}

// Without a kind this is the transcript itself. The problems description also gets the meeting's
// notes appended, while the other kinds are returned as read.
std::optional<QString> fullText(const QString& transcript, std::optional<Kind> kind) {
  if (!kind) return readText(transcript);
  auto text = readText(descFile(transcript, *kind));
  if (!text || *kind != Kind::Problems) return text;
  // A blank problems description gives none even when notes exist.
  if (text->trimmed().isEmpty()) return std::nullopt;
  return *text + readText(meetingPath(globals().notesDir, stemOf(transcript), ".md")).value_or(QString());
}

QList<TrashPart> trashParts(const QString& stem) {
  // The paths below are joined by plain concatenation, so a stem that cannot name a file has to be
  // turned away here.
  if (!isSafeName(stem)) return {};
  const Globals& g = globals();
  const QString transcript = g.folder + "/" + stem + ".txt";
  // Parts with fixed names are listed whether or not they exist, so the caller must expect missing
  // ones. The second value is a group label that several parts can share.
  QList<TrashPart> parts{
      {transcript, "doc"},
      {g.folder + "/" + stem + ".pdf", "doc"},
  };
  // Going through allCases() brings in a newly added kind without a change here.
  for (const Kind kind : Kind::allCases()) parts.append({descFile(transcript, kind), "doc"});
  parts << TrashPart{g.notesDir + "/" + stem + ".md", "notes"}
        << TrashPart{g.chatsDir + "/" + stem + ".json", "chats"}
        << TrashPart{g.manualDir + "/" + stem + ".txt", "manual"}
        << TrashPart{g.manualDir + "/" + stem + ".json", "manual"}
        << TrashPart{g.sectionsDir + "/" + stem + ".json", "sections"}
        << TrashPart{g.folder + "/" + stem + QString::fromUtf16(u" · оформлено.md"), "doc"}
        << TrashPart{g.marksDir + "/" + stem + ".json", "marks"}
        << TrashPart{g.contextDir + "/" + stem + ".txt", "context"}
        << TrashPart{g.suggestDir + "/" + stem + ".json", "suggest"}
        << TrashPart{g.dismissDir + "/" + stem + ".json", "dismiss"}
        << TrashPart{g.attachDir + "/" + stem, "attach"}
        << TrashPart{g.tasksDir + "/" + stem + ".json", "tasks"}
        << TrashPart{g.srtDir + "/" + stem + ".srt", "srt"};
  // Kept copies and audio have no fixed names, so they come from folder listings and are present
  // when listed.
  for (const QString& copy : keptAside(stem)) parts.append({copy, "doc"});
  for (const QString& audio : audioOf(stem)) parts.append({audio, "audio"});
  return parts;
}

QString chatFile(const QString& transcript) {
  return meetingPath(globals().chatsDir, stemOf(transcript), ".json");
}

QString suggestFile(const QString& transcript) {
  return meetingPath(globals().suggestDir, stemOf(transcript), ".json");
}

QString attachBox(const QString& transcript) {
  // The empty suffix leaves the bare stem as the name, the same path that trashParts lists under
  // "attach"; the two must stay in step.
  return meetingPath(globals().attachDir, stemOf(transcript), {});
}

}  // namespace nork
