#include "library/transcript_turns.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "core/blanks.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/marks.h"

namespace nork {

namespace {

// (*ANY): "." stops at every kind of line break and "$" may stand before a
// final one, so a line from a CRLF file still matches as a whole.
QRegularExpression linePattern(const char* body) {
  return QRegularExpression(QStringLiteral("(*ANY)") + QString::fromLatin1(body),
                            QRegularExpression::UseUnicodePropertiesOption);
}

// Where the first n user-perceived characters of `text` end. When `text` is
// only the beginning of a longer text, a boundary at its very end may not be
// one once more follows: then -1, as when it holds fewer than n characters.
qsizetype endOfCharacters(const QString& text, int n, bool whole) {
  // Most characters are one code unit, so a short window usually tells.
  qsizetype size = std::min<qsizetype>(text.size(), n + n / 4 + 16);
  for (;;) {
    if (size < text.size() && text[size - 1].isHighSurrogate()) ++size;
    const bool all = whole && size == text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), size);
    qsizetype end = 0;
    int found = 0;
    for (; found < n; ++found) {
      const qsizetype next = finder.toNextBoundary();
      if (next < 0) break;
      end = next;
    }
    if (found == n && (end < size || all)) return end;
    if (all) return size;
    if (size == text.size()) return -1;
    size = std::min(text.size(), size * 2);
  }
}

QString decoded(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  text.remove(QChar::ReplacementCharacter);
  return text;
}

// The first n user-perceived characters of the file's text as readText gives
// it, read from a prefix of the file that is only as long as they need.
QString headOf(const QString& path, int n) {
  if (path.isEmpty()) return {};
  const Result<std::unique_ptr<QFile>> opened = openRegular(path);
  if (!opened) return {};
  QFile& file = **opened;
  // Enough for n characters of one code point each, the common case.
  qint64 want = qint64(n) * 4 + 64;
  QByteArray bytes;
  for (;;) {
    bytes += file.read(want - bytes.size());
    const bool whole = bytes.size() < want;
    qsizetype cut = bytes.size();
    if (!whole) {
      // The last sequence may be cut; the bytes before it decode as they do
      // in the whole file.
      cut = bytes.size() - 1;
      while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80) --cut;
    }
    const QString text = decoded(bytes.left(cut));
    if (const qsizetype end = endOfCharacters(text, n, whole); end >= 0) return text.left(end);
    want *= 2;
  }
}

QString srtFile(const QString& transcript) {
  return meetingPath(globals().srtDir, stemOf(transcript), ".srt");
}

}  // namespace

const QRegularExpression& turnPattern() {
  static const QRegularExpression pattern = linePattern(R"(^\[([\d:]+)\]\s*([^:]{1,40}):\s*(.*)$)");
  return pattern;
}

const QRegularExpression& timedLinePattern() {
  static const QRegularExpression pattern = linePattern(R"(^\[([\d:]+)[^\]]*\]\s*(.*)$)");
  return pattern;
}

QList<Turn> parseTurns(const QString& text) {
  QList<Turn> turns;
  for (const QString& raw : text.split('\n')) {
    const QString line = trimBlanks(raw);
    if (line.isEmpty()) continue;
    Turn turn;
    turn.id = int(turns.size());
    if (line.startsWith('#')) {
      qsizetype hashes = 0;
      while (hashes < line.size() && line[hashes] == u'#') ++hashes;
      turn.text = trimBlanks(line.mid(hashes));
      turn.topic = true;
    } else if (const auto match = turnPattern().match(line); match.hasMatch()) {
      turn.time = match.captured(1);
      turn.who = match.captured(2);
      turn.text = match.captured(3);
    } else {
      turn.text = line;
    }
    turns.append(std::move(turn));
  }
  return turns;
}

bool hasSpeakers(const QString& transcript) {
  const QList<Turn> turns = parseTurns(headOf(transcript, 3000));
  if (turns.isEmpty()) return false;
  const auto named =
      std::count_if(turns.cbegin(), turns.cend(), [](const Turn& t) { return t.who.has_value(); });
  return 2 * named > turns.size();
}

QString shapedFile(const QString& transcript) {
  return meetingPath(globals().folder, stemOf(transcript), QStringLiteral(" · оформлено.md"));
}

QString speakerFile(const QString& transcript) {
  return hasSpeakers(transcript) ? transcript : shapedFile(transcript);
}

QString rawTimed(const QString& transcript) {
  auto srt = readText(srtFile(transcript));
  if (!srt) return readText(transcript).value_or(QString());
  // Subtitles written on another system may end their lines with CRLF.
  srt->replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines;
  for (const QString& cue : srt->split(QLatin1String("\n\n"))) {
    const QStringList parts = cue.split('\n', Qt::SkipEmptyParts);
    if (parts.size() < 3) continue;
    const qsizetype arrow = parts[1].indexOf(QLatin1String(" --> "));
    const QString start = arrow < 0 ? parts[1] : parts[1].left(arrow);
    lines.append("[" + start.left(8) + "] " + parts.mid(2).join(' '));
  }
  return lines.join('\n');
}

QList<TLine> timedLines(const QString& transcript) {
  const QString source = hasSpeakers(transcript) ? transcript : shapedFile(transcript);
  QList<TLine> lines;
  for (const Turn& turn : parseTurns(readText(source).value_or(QString()))) {
    if (turn.topic || !turn.who) continue;
    if (const auto t = seconds(turn.time)) lines.append({*t, turn.who, turn.text});
  }
  if (!lines.isEmpty()) return lines;

  for (const QString& line : rawTimed(transcript).split('\n')) {
    const auto match = timedLinePattern().match(line);
    if (!match.hasMatch()) continue;
    if (const auto t = seconds(match.captured(1))) lines.append({*t, std::nullopt, match.captured(2)});
  }
  return lines;
}

}  // namespace nork
