/*
 * Reads duties out of a meeting's short description and composes one line of it anew. dutiesIn
 * finds the section and builds a Duty from each list item, whose constructor splits the line into
 * person, action and due; duties and vagueDuties work on the stored file through it. rewriteDuty
 * runs the same parse on fresh bytes, so the line index and raw text of a listed duty are what tie
 * an edit to its place.
 */
#include "tasks/duties.h"

#include <QRegularExpression>

#include "core/blanks.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "tasks/parse_due.h"

namespace nork {

namespace {

QRegularExpression pattern(const char16_t* text) {
  return QRegularExpression(QString::fromUtf16(text), QRegularExpression::UseUnicodePropertiesOption);
}

// The colon may stand inside or outside the bold: "**Оля:**" and "**Оля**:" both match.
const QRegularExpression& boldName() {
  static const QRegularExpression re = pattern(uR"(^\*\*(.+?):?\*\*:?\s*)");
  return re;
}

const QRegularExpression& duePart() {
  static const QRegularExpression re = pattern(uR"(\s*\(до \d{2}\.\d{2}\.\d{4}\))");
  return re;
}

// "(термін не вказано)", "(відповідального не визначено)": said that nothing was said.
const QRegularExpression& vagueParenthesis() {
  static const QRegularExpression re = pattern(uR"(\s*\([^)]*(не вказан|не назван|не визначен)[^)]*\))");
  return re;
}

QString trimmedOf(QString s, const QString& chars) {
  qsizetype from = 0, to = s.size();
  while (from < to && chars.contains(s[from])) ++from;
  while (to > from && chars.contains(s[to - 1])) --to;
  return s.mid(from, to - from);
}

bool isDutyLine(const QString& line) {
  return line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "));
}

}  // namespace

// "- **Оля:** звіт (до 05.03.2025)" gives who "Оля", due "05.03.2025" and text "звіт". Each part
// is cut from `rest` once read, so what remains is the action. A vague name is cut too, but who
// stays empty.
Duty::Duty(int line, const QString& raw) : line(line), raw(raw) {
  QString rest = trimBlanks(raw.mid(2));
  if (const QRegularExpressionMatch name = boldName().match(rest); name.hasMatch()) {
    const QString person = trimmedOf(name.captured(0).remove('*'), QStringLiteral(" :"));
    if (!isGap(person)) who = person;
    rest = rest.mid(name.capturedEnd(0));
  }
  if (const QRegularExpressionMatch when = duePart().match(rest); when.hasMatch()) {
    for (const QChar c : when.captured(0))
      if (c.isDigit() || c == '.') due += c;
    rest.remove(when.capturedStart(0), when.capturedLength(0));
  }
  text = rest.remove(vagueParenthesis());
}

bool Duty::unclear() const {
  return who.isEmpty() || isGap(text);
}

QList<Duty> dutiesIn(const QString& text) {
  QList<Duty> out;
  bool inSection = false;
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // Any line starting with "#" decides anew, so a subheading without the phrase ends the
    // section. Indented list items are not duties.
    if (line.startsWith('#'))
      inSection = line.contains(QStringLiteral("Хто що робить"));
    else if (inSection && isDutyLine(line))
      out.append(Duty(i, line));
  }
  return out;
}

QList<Duty> duties(const TranscriptPath& t) {
  const QString file = dutyFile(t);
  if (file.isEmpty()) return {};
  return dutiesIn(readText(file).value_or(QString()));
}

QStringList vagueDuties(const TranscriptPath& t) {
  QStringList out;
  for (const Duty& d : duties(t))
    if (d.unclear()) out.append(d.raw);
  return out;
}

// With a person the " (?)" marks are dropped from the action. Without one the line says "Не
// визначено", which isGap recognises, so reading it back again gives an empty who.
QString dutyLine(const Duty& duty, const std::optional<QString>& who, const std::optional<QString>& due) {
  const QString person = who.value_or(duty.who);
  const QString day = due.value_or(duty.due);
  QString line = QStringLiteral("- **");
  if (!person.isEmpty())
    line += person + QStringLiteral(":** ") + QString(duty.text).remove(QStringLiteral(" (?)"));
  else
    line += QStringLiteral("Не визначено:** ") + duty.text;
  if (!day.isEmpty()) line += QStringLiteral(" (до ") + day + ')';
  return line;
}

QString dutyFile(const TranscriptPath& t) {
  return descFile(t, Kind::Short);
}

Result<QByteArray> rewriteDuty(const TranscriptPath& t, int line, const QString& raw,
                               const std::optional<QString>& who, const std::optional<QString>& due) {
  const QString file = dutyFile(t);
  const auto bytes = file.isEmpty() ? std::nullopt : readBytes(file);
  if (!bytes) return Failure{QStringLiteral("Короткий опис наради не вдалося прочитати.")};

  // Line feeds never occur inside a UTF-8 sequence, so byte lines and text lines match one to one.
  QString text = QString::fromUtf8(*bytes);
  // No line feed is removed here, so the line numbers still fit the bytes.
  text.remove(QChar::ReplacementCharacter);
  std::optional<Duty> current;
  for (const Duty& d : dutiesIn(text))
    if (d.line == line) current = d;
  if (!current || current->raw != raw)
    return Failure{
        QStringLiteral("Короткий опис змінився, і цей рядок уже інший. Оновіть список і спробуйте ще раз.")};

  qsizetype from = 0;
  // Steps past `line` line feeds to the start of the line. They are sure to exist, since a duty
  // was found at that index; without that check a failed search would restart from 0.
  for (int i = 0; i < line; ++i) from = bytes->indexOf('\n', from) + 1;
  qsizetype to = bytes->indexOf('\n', from);
  // The last line may have no line feed. Where there is one it stays outside the replaced range.
  if (to < 0) to = bytes->size();
  QByteArray edited = *bytes;
  edited.replace(from, to - from, dutyLine(*current, who, due).toUtf8());
  return edited;
}

}  // namespace nork
