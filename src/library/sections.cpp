/*
 * Divides a meeting into sections at its section marks and joins them with generated names kept in
 * a JSON file of their own. sectionsOf is the centre: it takes start times and human names from
 * the sorted marks, and generated names from the SectionInfo records matched by index. The lookup,
 * note and text functions then work on its result. renameSection goes the other way and changes
 * the marks, finding later sections by the same threshold and time order, so their indexes agree
 * with sectionsOf. The JSON readers are strict: a wrongly typed field refuses its whole record.
 */
#include "library/sections.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/globals.h"
#include "core/json_decode.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "core/timecode.h"

namespace nork {

namespace {

// Marks at or before this second name the opening section instead of opening one.
constexpr double kOpening = 1.0;

bool isSection(const Mark& m) {
  return m.kind == kind::section;
}

// Absent and null are none; anything but the wanted type fails the element.
template <typename T, typename Read>
bool readOptional(const QJsonObject& o, const char* key, std::optional<T>& out, Read read) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return true;
  out = read(v);
  return out.has_value();
}

// JSON numbers arrive as doubles, so 3.0 is accepted and 3.5 is refused. The range is checked
// before the cast because converting a double that does not fit an int is undefined.
std::optional<int> readInt(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return int(d);
}

std::optional<QString> readString(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

// One element of another type refuses the whole list, so a partly read list is never returned.
std::optional<QStringList> readStrings(const QJsonValue& v) {
  if (!v.isArray()) return std::nullopt;
  QStringList list;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isString()) return std::nullopt;
    list.append(e.toString());
  }
  return list;
}

std::optional<QList<int>> readInts(const QJsonValue& v) {
  if (!v.isArray()) return std::nullopt;
  QList<int> list;
  for (const QJsonValue& e : v.toArray()) {
    const auto n = readInt(e);
    if (!n) return std::nullopt;
    list.append(*n);
  }
  return list;
}

// A list that is none writes no key, while an empty list writes an empty array, so the two remain
// distinct when read back.
void putStrings(QJsonObject& o, const QString& key, const std::optional<QStringList>& list) {
  if (list) o.insert(key, QJsonArray::fromStringList(*list));
}

// The sort is stable: marks with equal times keep their order in the file, which renameSection
// relies on to count them alike.
void sortByTime(QList<Mark>& marks) {
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.t < b.t; });
}

}  // namespace

QJsonObject SectionInfo::toJson() const {
  QJsonObject o{{"i", i}};
  putOptional(o, "name", name);
  putStrings(o, "short", short_);
  putStrings(o, "long", long_);
  putStrings(o, "problems", problems);
  putStrings(o, "tasks", tasks);
  return o;
}

// The index is required here, since it is what ties the record to a section; the other fields may
// be absent.
std::optional<SectionInfo> SectionInfo::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const auto i = readInt(o.value("i"));
  if (!i) return std::nullopt;
  SectionInfo info;
  info.i = *i;
  if (!readOptional(o, "name", info.name, readString) ||
      !readOptional(o, "short", info.short_, readStrings) ||
      !readOptional(o, "long", info.long_, readStrings) ||
      !readOptional(o, "problems", info.problems, readStrings) ||
      !readOptional(o, "tasks", info.tasks, readStrings)) {
    return std::nullopt;
  }
  return info;
}

std::optional<QList<SectionInfo>> decodeSectionInfos(const QByteArray& bytes) {
  return decodeJsonList(bytes, SectionInfo::fromJson);
}

QByteArray encodeSectionInfos(const QList<SectionInfo>& infos) {
  return encodeJsonList(infos);
}

// Differs from SectionInfo in two ways: the index may be absent, and problems and tasks are lists
// of whole numbers instead of texts.
std::optional<SectionRaw> SectionRaw::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  SectionRaw raw;
  if (!readOptional(o, "i", raw.i, readInt) || !readOptional(o, "name", raw.name, readString) ||
      !readOptional(o, "short", raw.short_, readStrings) ||
      !readOptional(o, "long", raw.long_, readStrings) ||
      !readOptional(o, "problems", raw.problems, readInts) ||
      !readOptional(o, "tasks", raw.tasks, readInts)) {
    return std::nullopt;
  }
  return raw;
}

std::optional<QList<SectionRaw>> decodeSectionRaws(const QByteArray& bytes) {
  return decodeJsonList(bytes, SectionRaw::fromJson);
}

QList<Mark> sectionMarks(const QString& transcript) {
  QList<Mark> marks = allMarks(transcript);
  marks.removeIf([](const Mark& m) { return !isSection(m); });
  sortByTime(marks);
  return marks;
}

QString sectionsFile(const QString& transcript) {
  return meetingPath(globals().sectionsDir, stemOf(transcript), ".json");
}

// A missing, unreadable or undecodable file gives an empty list, and sectionsOf then names
// sections from the marks or by number.
QList<SectionInfo> sectionInfo(const QString& transcript) {
  const auto bytes = readBytes(sectionsFile(transcript), storeCap::marks);
  if (!bytes) return {};
  return decodeSectionInfos(*bytes).value_or(QList<SectionInfo>{});
}

// No section marks means no sections, but a single mark is enough for the list to begin at 0.
// Marks at 0.5 "Intro" and 120 "Budget" give Intro from 0 to 120 and Budget from 120 with no end;
// with the second mark alone, the first section exists without a given name.
QList<MeetSection> sectionsOf(const QString& transcript) {
  const QList<Mark> marks = sectionMarks(transcript);
  if (marks.isEmpty()) return {};

  struct Start {
    double t;
    std::optional<QString> text;
  };
  QList<Start> starts{{0.0, std::nullopt}};
  const auto opening =
      std::find_if(marks.cbegin(), marks.cend(), [](const Mark& m) { return m.t <= kOpening; });
  if (opening != marks.cend()) starts[0].text = opening->text;
  for (const Mark& m : marks) {
    if (m.t > kOpening) starts.append({m.t, m.text});
  }

  const QList<SectionInfo> infos = sectionInfo(transcript);
  QList<MeetSection> sections;
  for (qsizetype k = 0; k < starts.size(); ++k) {
    MeetSection s;
    s.id = int(k);
    s.start = starts[k].t;
    if (k + 1 < starts.size()) s.end = starts[k + 1].t;
    s.given = starts[k].text.value_or(QString()).trimmed();
    QString aiName;
    // Records are matched by their index and not by position, so gaps and disorder in the file do
    // no harm; of two records with the same index the first counts.
    const auto info =
        std::find_if(infos.cbegin(), infos.cend(), [k](const SectionInfo& i) { return i.i == k; });
    if (info != infos.cend() && info->name) aiName = info->name->trimmed();
    // A human name wins over a generated one, and `ai` is set just when the generated one is
    // shown. Both were trimmed, so a name of blanks counts as none. The numbered fallback counts
    // from 1 although the id counts from 0.
    if (!s.given.isEmpty()) {
      s.name = s.given;
    } else if (!aiName.isEmpty()) {
      s.name = aiName;
      s.ai = true;
    } else {
      s.name = QStringLiteral("Розділ %1").arg(k + 1);
    }
    sections.append(std::move(s));
  }
  return sections;
}

// The start belongs to the section and the end does not, so a moment at exactly 120 falls into the
// section starting there and not into the one ending there.
bool inSection(double t, const MeetSection& section) {
  return t >= section.start && (!section.end || t < *section.end);
}

// Searches from the end for the last section begun by `t`, which needs the starts in ascending
// order, as sectionsOf gives them. It also returns 0 for an empty list, so that result alone does
// not prove a section exists.
int sectionAt(const QList<MeetSection>& sections, double t) {
  for (qsizetype k = sections.size() - 1; k >= 0; --k) {
    if (sections[k].start <= t) return int(k);
  }
  return 0;
}

// Notes without a time belong to no section and are left out, which is why sectionList can read
// the time of its notes unchecked.
QList<NoteLine> notesIn(const QList<NoteLine>& notes, const MeetSection& section) {
  QList<NoteLine> inside;
  for (const NoteLine& n : notes) {
    if (n.t && inSection(*n.t, section)) inside.append(n);
  }
  return byTime(inside);
}

QString sectionRange(const MeetSection& section) {
  return timecode(section.start) + "–" + (section.end ? timecode(*section.end) : QStringLiteral("кінець"));
}

Done renameSection(const QString& transcript, int index, const QString& name) {
  const QString path = marksFile(transcript);
  // Without a path for the marks there is nothing to write, and this counts as success.
  if (path.isEmpty()) return {};
  QList<Mark> marks = allMarks(transcript);
  const QString trimmed = name.trimmed();

  if (index >= 1) {
    // Positions are sorted instead of the marks themselves, so the marks are written back in their
    // existing order.
    QList<qsizetype> later;
    for (qsizetype p = 0; p < marks.size(); ++p) {
      if (isSection(marks[p]) && marks[p].t > kOpening) later.append(p);
    }
    std::stable_sort(later.begin(), later.end(),
                     [&](qsizetype a, qsizetype b) { return marks[a].t < marks[b].t; });
    // Section 0 has no entry in `later`, hence the shift: index 2 renames later[1], the second
    // mark past the opening. An index beyond the last section changes no mark.
    if (index - 1 < later.size()) marks[later[index - 1]].text = trimmed;
  } else if (index == 0) {
    const auto opening = std::find_if(marks.begin(), marks.end(),
                                      [](const Mark& m) { return isSection(m) && m.t <= kOpening; });
    if (opening != marks.end()) {
      opening->text = trimmed;
    } else {
      // An opening section may exist without a mark of its own, so naming it adds one at 0. In a
      // meeting with no section marks this creates the first section.
      marks.append(Mark{.kind = QString(kind::section), .t = 0, .text = trimmed});
    }
  }

  // An undecodable file reads as no marks; keep its bytes before writing over it.
  return saveStore(path, encodeMarks(marks), globals().dataRoot, storeCap::marks,
                   [](const QByteArray& bytes) { return decodeMarks(bytes).has_value(); });
}

QString sectionList(const QList<MeetSection>& sections, const QList<NoteLine>& notes) {
  QStringList blocks;
  for (const MeetSection& s : sections) {
    // The number printed is the id, so the first section appears as 0. The texts are filled in by
    // one call, which keeps a "%1" inside a human name from being taken for a placeholder.
    QString block = QStringLiteral("Розділ %1: з %2 до %3; назва від людини: %4")
                        .arg(s.id)
                        .arg(timecode(s.start), s.end ? timecode(*s.end) : QStringLiteral("кінця"),
                             s.given.isEmpty() ? QStringLiteral("немає") : s.given);
    const QList<NoteLine> inside = notesIn(notes, s);
    if (!inside.isEmpty()) {
      QStringList lines;
      for (const NoteLine& n : inside) lines.append("  - [" + timecode(*n.t) + "] " + n.text);
      block += "\n  Нотатки людини в цьому розділі:\n" + lines.join('\n');
    }
    blocks.append(block);
  }
  return blocks.join('\n');
}

}  // namespace nork
