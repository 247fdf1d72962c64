#pragma once

// What the AI jobs and the item store share: the records an AI answer is
// read into, the reading of JSON out of free text, and the text about a
// meeting that goes into every prompt (the person's clarifications and what
// earlier linked meetings already hold).

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

#include "core/json_decode.h"
#include "core/meeting_id.h"

namespace nork {

// The most of an AI-written text that is stored, in UTF-16 code units. The
// stores holding these texts are read back only up to a cap (4 MiB for the
// items, the sections and the suggestions): at these sizes a hundred items
// with every field at its longest, or thirty sections with full summaries,
// take about half a megabyte of Cyrillic text, a full suggestion list 10 KB.
namespace aiCap {
inline constexpr int title = 200;
inline constexpr int detail = 2000;
inline constexpr int who = 80;
inline constexpr int due = 80;
inline constexpr int line = 300;  // one line of a section's summary
inline constexpr int lines = 20;  // lines of one summary
inline constexpr int name = 80;   // a proposed person or tag
inline constexpr int names = 30;  // proposed people, or tags
}  // namespace aiCap

// `text` when it is at most `most` long; else its start and "…" in `most`,
// with a line in the AI log naming `what` was cut.
QString cutAiText(const QString& text, int most, const char* what);
// The first `most` entries, each cut to `each`.
QStringList cutAiTexts(const QStringList& texts, int most, int each, const char* what);

// Every key is optional; a key of the wrong JSON type fails the whole decode.
// The texts come cut to their aiCap sizes.
struct FormedItem {
  FormedItem() = default;
  FormedItem(std::optional<qint64> mark, std::optional<bool> formed, std::optional<QString> title,
             std::optional<QString> detail, std::optional<QString> who, std::optional<QString> due,
             std::optional<qint64> problem, std::optional<QList<qint64>> problems);

  std::optional<qint64> mark;  // number of the recording mark the item answers
  std::optional<bool> formed;  // false: nothing to form at the mark
  std::optional<QString> title;
  std::optional<QString> detail;
  std::optional<QString> who;
  std::optional<QString> due;
  std::optional<qint64> problem;  // read when problems is absent
  std::optional<QList<qint64>> problems;

  static std::optional<FormedItem> fromJson(const QJsonValue& v);
  bool operator==(const FormedItem&) const = default;
};

// The answer of task planning: existing tasks linked to problems, and new tasks.
struct TaskPlan {
  struct Link {
    std::optional<qint64> task;
    std::optional<qint64> problem;

    static std::optional<Link> fromJson(const QJsonValue& v);
    bool operator==(const Link&) const = default;
  };

  std::optional<QList<Link>> links;
  std::optional<QList<FormedItem>> fresh;  // JSON key "new"

  static std::optional<TaskPlan> fromJson(const QJsonValue& v);
  bool operator==(const TaskPlan&) const = default;
};

// People and tags proposed for a meeting; also its stored suggestion file.
struct Suggest {
  std::optional<QStringList> people;
  std::optional<QStringList> tags;

  QJsonObject toJson() const;  // absent fields left out
  static std::optional<Suggest> fromJson(const QJsonValue& v);
  bool operator==(const Suggest&) const = default;
};

// From the first "[" or "{" to the last "]" or "}" of an AI answer, with no
// pairing of brackets: prose and code fences around it are cut off, but what
// lies between must be one valid JSON value. None when there is no such span.
std::optional<QJsonValue> jsonOfAnswer(const QString& text);

// The span from the first opening bracket to the last closing one, both
// included, as UTF-8; none when either is missing or they stand the wrong way
// round. The kinds of bracket are not matched.
std::optional<QByteArray> jsonSpan(const QString& text);

namespace detail {
template <typename T>
struct AiDecode {
  static std::optional<T> from(const QJsonValue& v) { return T::fromJson(v); }
};
template <typename T>
struct AiDecode<QList<T>> {
  static std::optional<QList<T>> from(const QJsonValue& v) { return asListOf(v, &AiDecode<T>::from); }
};
}  // namespace detail

// The JSON in an AI answer decoded as T (a record or a QList of records);
// none on any failure.
template <typename T>
std::optional<T> parseItems(const QString& text) {
  const auto root = jsonOfAnswer(text);
  if (!root) return std::nullopt;
  return detail::AiDecode<T>::from(*root);
}

// The span decoded by `decode`, which gives an optional record as the
// decoders of the stored records do (decodeSectionRaws, …).
template <typename Decode>
auto parseItems(const QString& text, Decode decode) -> std::invoke_result_t<Decode, const QByteArray&> {
  const std::optional<QByteArray> span = jsonSpan(text);
  if (!span) return std::nullopt;
  return decode(*span);
}

// The person's clarifications to the meeting (<contextDir>/<stem>.txt); "" when missing.
QString contextOf(const TranscriptPath& t);

// A block per earlier meeting linked to this one (title, date, short
// description, problems, tasks) under a fixed heading; "" when none is linked.
// Only plain file names in the transcript folder are followed.
QString linkedContext(const TranscriptPath& t);

// The shaped transcript (else the timed text), then the clarifications, then
// the linked meetings.
QString timedText(const TranscriptPath& t);

}  // namespace nork
