/*
 * Maps a hub meeting onto local files and decides which side's text is kept. `fileForMeeting`
 * picks the transcript name, and `meetingTextFile` derives the paths of the five texts from that
 * transcript. A push gathers its texts with `sentTexts`; a pull goes through `takeHubTexts`, which
 * asks `hubTextWins` about each text and compares it with the echo of the last push. Names from
 * the hub are blanked and cut to a byte limit before they become part of a path.
 */
#include "hub/meeting_sync.h"

#include <QFileInfo>

#include "core/globals.h"
#include "core/graphemes.h"
#include "core/log.h"
#include "core/name_text.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"

namespace nork {

namespace {

constexpr int kMaxNameBytes = 255;  // the longest file name on Linux file systems

// Text from the hub that will be part of a file name: bytes that are not
// UTF-8 after all, control and format characters (NUL, line breaks, U+202E)
// become blanks, "/" too, so that the name stays one component.
QString blankOut(const QString& text, QStringView also = {}) {
  return blankForFileName(text, also);
}

// The bytes one code point takes in UTF-8: 2 for a Cyrillic letter, 3 for the dash U+2014, 4 for
// an emoji.
int utf8Size(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The longest start of `text` whose UTF-8 takes at most `bytes` bytes, never
// splitting a character.
QString cutToBytes(const QString& text, int bytes) {
  // `end` moves only after a whole character has fitted. "день" cut to 5 bytes gives "де": two
  // letters take 4 bytes, and the third would make 6.
  int used = 0;
  qsizetype end = 0;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is measured and stepped over as one character; half of it would not be
    // valid text.
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    used += utf8Size(c);
    if (used > bytes) break;
    i += pair ? 2 : 1;
    end = i;
  }
  return text.left(end);
}

}  // namespace

QString webPlaceholder() {
  // `sentTexts` knows a placeholder file by this exact wording. If it changes, files already
  // written with the old one count as real transcripts and are pushed.
  return QStringLiteral("Зустріч створена у вебі, тексту ще немає.");
}

// These strings are also the field names in the hub's JSON and the keys of the echo map, so
// renaming one breaks the match with both.
const QStringList& meetingTextKeys() {
  static const QStringList keys{QStringLiteral("transcript"), QStringLiteral("brief"),
                                QStringLiteral("details"), QStringLiteral("problems"),
                                QStringLiteral("notes")};
  return keys;
}

QString meetingTextFile(const TranscriptPath& transcript, const QString& key) {
  // Checked before any path is built from the stem. An unknown key also ends in "", which
  // `takeHubTexts` skips.
  if (!isSafeName(stemOf(transcript))) return {};
  if (key == QLatin1String("transcript")) return transcript;
  if (key == QLatin1String("brief")) return descFile(transcript, Kind::Short);
  if (key == QLatin1String("details")) return descFile(transcript, Kind::Long);
  if (key == QLatin1String("problems")) return descFile(transcript, Kind::Problems);
  if (key == QLatin1String("notes")) return meetingPath(globals().manualDir, stemOf(transcript), ".txt");
  return {};
}

// "# Короткий опис", a blank line and "**Тема**: план" come out as "Тема: план". A text that is
// only such a heading comes out empty, and `sentTexts` then leaves it out.
QString plain(const QString& markdown) {
  QStringList lines = markdown.split(QLatin1Char('\n'));
  // Only the first non-empty line can be dropped as the heading; the `break` leaves later headings
  // in place, and they lose just their marks.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const QString low = lines[i].toLower();
    // A heading with "опис" goes at any length, one with "проблем" only up to 29 graphemes; a
    // longer one stays as text.
    if (lines[i].startsWith(QLatin1Char('#')) &&
        (low.contains(QStringLiteral("опис")) ||
         (low.contains(QStringLiteral("проблем")) && graphemeCount(lines[i]) <= 29)))
      lines.removeAt(i);
    break;
  }
  for (QString& line : lines) {
    if (line.startsWith(QLatin1Char('#'))) {
      qsizetype hashes = 0;
      while (hashes < line.size() && line[hashes] == QLatin1Char('#')) ++hashes;
      // Spaces and tabs are trimmed only on lines that had "#", so the indentation of other lines
      // survives.
      line = line.mid(hashes);
      qsizetype from = 0, to = line.size();
      while (from < to && (line[from] == QLatin1Char(' ') || line[from] == QLatin1Char('\t'))) ++from;
      while (to > from && (line[to - 1] == QLatin1Char(' ') || line[to - 1] == QLatin1Char('\t'))) --to;
      line = line.mid(from, to - from);
    }
    line.remove(QStringLiteral("**"));
  }
  const QString joined = lines.join(QLatin1Char('\n'));
  const auto blank = [](QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
  };
  qsizetype from = 0, to = joined.size();
  while (from < to && blank(joined[from])) ++from;
  while (to > from && blank(joined[to - 1])) --to;
  return joined.mid(from, to - from);
}

QMap<QString, QString> sentTexts(const TranscriptPath& transcript) {
  QMap<QString, QString> out;
  const auto add = [&](const QString& key, const QString& text) {
    if (!text.isEmpty()) out.insert(key, text);
  };
  // A file that cannot be read counts as empty and is not sent. The transcript and the notes go as
  // they are on disk, without `plain`.
  QString text = readText(meetingTextFile(transcript, QStringLiteral("transcript"))).value_or(QString());
  // The placeholder is ours, not the meeting's: sent, it would replace the
  // hub's own (empty) transcript with our note.
  if (text.trimmed() == webPlaceholder()) text.clear();
  add(QStringLiteral("transcript"), text);
  add(QStringLiteral("brief"), plain(readText(meetingTextFile(transcript, "brief")).value_or(QString())));
  add(QStringLiteral("details"), plain(readText(meetingTextFile(transcript, "details")).value_or(QString())));
  // `fullText` takes the transcript itself, without the stem check in `meetingTextFile`, so the
  // check is made here.
  if (isSafeName(stemOf(transcript)))
    add(QStringLiteral("problems"), plain(fullText(transcript, Kind::Problems).value_or(QString())));
  add(QStringLiteral("notes"), readText(meetingTextFile(transcript, "notes")).value_or(QString()));
  return out;
}

bool hubTextWins(const QString& hubText, const QString& local, const QMap<QString, QString>& echo,
                 const QString& key) {
  // Suppose the last push echoed "A" and the local text is now "B". If the hub still has "A", "B"
  // stays; if it has "C", that wins over "B". With no echo for the key, a differing hub text wins.
  if (hubText.isEmpty() || hubText == local) return false;
  const auto echoed = echo.constFind(key);
  return echoed == echo.cend() || *echoed != hubText;
}

QStringList takeHubTexts(const TranscriptPath& transcript, const HubMeeting& record,
                         const QMap<QString, QString>& echo) {
  QStringList written;
  for (const QString& key : meetingTextKeys()) {
    const QString path = meetingTextFile(transcript, key);
    if (path.isEmpty()) continue;
    const QString hubText = record.texts.value(key);
    const QString local = readText(path).value_or(QString());
    if (hubTextWins(hubText, local, echo, key)) {
      const QString root = key == QLatin1String("notes") ? globals().dataRoot : QString();
      const Done saved = writeFileAtomic(path, hubText.toUtf8(), root);
      ignoreFailure(saved, lcHub(), "hub text not written");
      if (saved) written << key;
    }
    // Looked at after the hub's transcript had its chance to be written, so the placeholder also
    // fills in when that write failed. An existing transcript, even an empty one, is left alone.
    if (key == QLatin1String("transcript") && !QFileInfo::exists(path)) {
      const Done saved = writeFileAtomic(path, webPlaceholder().toUtf8());
      ignoreFailure(saved, lcHub(), "placeholder transcript not written");
      if (saved) written << key;
    }
  }
  return written;
}

bool keyIsFileName(const QString& key) {
  // 251 bytes remain beside ".txt", the same room `fileForMeeting` gives a key: 125 Cyrillic
  // letters fit, 126 do not.
  const int room = kMaxNameBytes - int(QStringLiteral(".txt").size());
  return isSafeName(key) && blankOut(key) == key && cutToBytes(key, room) == key;
}

TranscriptName fileForMeeting(const Meeting& meeting, const SyncMap& synced, const QString& folder) {
  const QString txt = QStringLiteral(".txt");
  // The hub may name any local transcript by its key, whose texts the pull
  // then takes: the hub is trusted with that, but only inside the folder.
  if (meeting.key && !meeting.key->isEmpty()) {
    const QString stem = cutToBytes(blankOut(*meeting.key), kMaxNameBytes - int(txt.size()));
    // A key that still makes no safe name is passed over, and the search goes on with the links.
    if (isSafeName(stem)) return stem + txt;
  }
  for (auto it = synced.cbegin(); it != synced.cend(); ++it) {
    if (it->id == meeting.id && isSafeName(it.key())) return it.key();
  }
  const QString time = meeting.t_from && !meeting.t_from->isEmpty()
                           ? blankOut(*meeting.t_from).replace(QLatin1Char(':'), QLatin1Char('-'))
                           : QStringLiteral("00-00");
  const QString name = leftGraphemes(blankOut(meeting.name(), u":\\\"*?<>|"), 70);
  // For id 42 the suffix takes 3 bytes and ".txt" 4, which leaves 248 for the stem.
  const QString idPart = QLatin1Char(' ') + QString::number(meeting.id);
  // Room for the id is kept even when unused, so the cut never depends on
  // what the folder holds.
  const int room = kMaxNameBytes - int(txt.size() + idPart.toUtf8().size());
  // Gives a name like "2024-05-07 10-30 — Планерка". The cut works from the end, so a long title
  // shrinks before the day and time do.
  QString stem =
      cutToBytes(blankOut(meeting.day) + QLatin1Char(' ') + time + QStringLiteral(" — ") + name, room);
  // `exists()` is false for a symbolic link whose target is missing, so the link is asked about
  // separately. Once the file is on disk, a later call without a key or a link for this id would
  // add the id; the link keeps the name stable.
  const QFileInfo taken(folder + QLatin1Char('/') + stem + txt);
  if (taken.exists() || taken.isSymLink()) stem += idPart;
  return stem + txt;
}

}  // namespace nork
