/*
 * Stores the marks of a recording and lays the names of its speaker marks over the transcript.
 * speakerMarks takes the decoded file from allMarks, filters it and sorts it by time;
 * applySpeakerMarks then reads each turn line's clock with seconds() and asks fixedSpeaker for the
 * name. fixedSpeaker needs its list in ascending time, so marks from allMarks must not go to it
 * unsorted.
 */
#include "library/marks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/constants.h"
#include "core/globals.h"
#include "core/json_decode.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/transcript_turns.h"

namespace nork {

QJsonObject Mark::toJson() const {
  QJsonObject o{{"id", id}, {"kind", kind}, {"t", t}};
  putOptional(o, "text", text);
  return o;
}

std::optional<Mark> Mark::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const QJsonValue id = o.value("id"), kind = o.value("kind"), t = o.value("t"), text = o.value("text");
  if (!id.isString() || !kind.isString() || !t.isDouble()) return std::nullopt;
  Mark m{id.toString(), kind.toString(), t.toDouble(), std::nullopt};
  // A null text counts as absent, but a value of another type rejects the whole mark.
  if (text.isString()) {
    m.text = text.toString();
  } else if (!text.isUndefined() && !text.isNull()) {
    return std::nullopt;
  }
  return m;
}

std::optional<QList<Mark>> decodeMarks(const QByteArray& bytes) {
  return decodeJsonList(bytes, Mark::fromJson);
}

QByteArray encodeMarks(const QList<Mark>& marks) {
  return encodeJsonList(marks);
}

QString marksFile(const QString& transcript) {
  return meetingPath(globals().marksDir, stemOf(transcript), ".json");
}

QString markTitle(const QString& kind) {
  if (kind == nork::kind::section) return QStringLiteral("Розділ");
  if (kind == nork::kind::speaker) return QStringLiteral("Говорить");
  for (const MarkKind& k : markKinds) {
    if (k.kind == kind) return k.title;
  }
  return kind;
}

QList<Mark> allMarks(const QString& transcript) {
  const auto bytes = readBytes(marksFile(transcript), storeCap::marks);
  if (!bytes) return {};
  return decodeMarks(*bytes).value_or(QList<Mark>{});
}

QList<Mark> speakerMarks(const QString& transcript) {
  QList<Mark> marks = allMarks(transcript);
  // A speaker mark without a name is dropped here, so it does not end the name before it.
  marks.removeIf([](const Mark& m) { return m.kind != kind::speaker || !m.text || m.text->isEmpty(); });
  // Marks with equal times keep their stored order, and since fixedSpeaker searches from the back,
  // the one stored last wins.
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.t < b.t; });
  return marks;
}

std::optional<QString> fixedSpeaker(const QList<Mark>& marksByTime, double t) {
  for (auto it = marksByTime.crbegin(); it != marksByTime.crend(); ++it) {
    // With a lag of 2, for example, and t = 10, a mark at 13 is skipped (11 > 10) and one at 12
    // counts (10 is not above 10).
    if (it->t - speakerLag > t) continue;
    // The latest qualifying mark decides alone: general talk ends every earlier name.
    if (!it->text || *it->text == generalTalk) return std::nullopt;
    return it->text;
  }
  return std::nullopt;
}

QString applySpeakerMarks(const QString& text, const QList<Mark>& marksByTime) {
  if (marksByTime.isEmpty()) return text;
  QStringList lines = text.split('\n');
  for (QString& line : lines) {
    const auto match = turnPattern().match(line);
    if (!match.hasMatch()) continue;
    const auto t = seconds(match.captured(1));
    if (!t) continue;
    const auto name = fixedSpeaker(marksByTime, *t);
    if (!name) continue;
    // The clock is kept as written and the turn's words are carried over; only the name between
    // them changes.
    line = "[" + match.captured(1) + "] " + *name + ": " + match.captured(3);
  }
  return lines.join('\n');
}

namespace {

// A validated decimal number; out of range it is infinite, whatever the locale.
double parseDecimal(const QString& piece) {
  const QByteArray bytes = piece.toLatin1();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over.
  const char* begin = bytes.constData() + (bytes.startsWith('+') ? 1 : 0);
  double value = 0;
  const auto [end, error] = std::from_chars(begin, bytes.constData() + bytes.size(), value);
  Q_UNUSED(end);
  // A range error leaves value at 0, so the exponent's sign decides: 1e-999 gives 0 and 1e999
  // gives infinity.
  if (error == std::errc::result_out_of_range) {
    // Tiny values round to zero; only huge ones make the clock unusable.
    return piece.contains(QRegularExpression("[eE]-")) ? 0.0 : HUGE_VAL;
  }
  return value;
}

}  // namespace

std::optional<double> seconds(const QString& clock) {
  // Plain decimal numbers only; "inf", "nan" and hexadecimal forms are not clocks.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  std::optional<double> value;
  for (const QString& piece : clock.split(':', Qt::SkipEmptyParts)) {
    if (!number.match(piece).hasMatch()) continue;
    // Each further piece shifts the sum by 60: "1:02:03" runs 1, 62, 3723. Skipped pieces shift
    // nothing, so "1:x:05" gives 65.
    value = value.value_or(0.0) * 60.0 + parseDecimal(piece);
  }
  // A clock of hundreds of digits overflows; such a value is no time at all.
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace nork
