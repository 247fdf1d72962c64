/*
 * Prepares timed transcript lines for the AI tool to divide by speaker, and cleans the text that
 * comes back. Speaker marks are written into the lines before these are packed into chunks, so
 * each marker travels with its line. Every prompt can name the speakers found so far, which
 * knownSpeakers gathers from the replies, so chunks have to be processed in order. The marker
 * wording is shared by markSpeakers, the prompt rule and withoutMarkers, and must change in all
 * three together.
 */
#include "ai/speaker_shaping.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/constants.h"
#include "library/transcript_turns.h"

namespace nork {

namespace {

const QString kIntro = QStringLiteral(
    "Це частина стенограми наради, зроблена автоматичним розпізнаванням. Голосів розпізнавання не "
    "розрізняє, тому визнач зміну мовця за змістом. Мовців може бути скільки завгодно, не зводь розмову "
    "до двох; відомі учасники: ");
const QString kFormat = QStringLiteral(
    ". Коли не певен, що говорить той самий, став нового Спікера N, а не приписуй попередньому. Об'єднай "
    "рядки в репліки. Формат кожної репліки один рядок: [мм:сс] Спікер N: текст. Якщо ім'я мовця ясно з "
    "розмови, пиши ім'я замість Спікер N. Перед зміною теми додай рядок: ## коротка тема. Не скорочуй і не "
    "переказуй, збережи всі слова, виправ лише очевидні помилки розпізнавання й розділові знаки. Поверни "
    "лише цей текст без вступу. ");
const QString kMarkerRule = QStringLiteral(
    " Позначка {далі говорить: Імʼя} в кінці рядка поставлена людиною під час наради: з цього рядка "
    "говорить ця людина, доки не буде наступної позначки. Ці імена точні, використовуй їх, не зливай в одну "
    "репліку рядки різних мовців. Позначка {далі загальне обговорення} означає, що говорять різні люди: "
    "там мовців визначай за змістом. Самі позначки в текст не переноси.");

// The pieces of a line longer than `limit`: each cut at the last blank that
// keeps it within `limit`, or at `limit` itself when there is none.
QStringList splitLong(const QString& line, int limit) {
  QStringList pieces;
  QString rest = line;
  while (rest.size() > limit) {
    // The search starts at index `limit` itself, so a blank right after `limit` characters still
    // allows a full-length piece.
    qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), limit);
    if (const qsizetype tab = rest.lastIndexOf(QLatin1Char('\t'), limit); tab > cut) cut = tab;
    // A blank at index 0 counts as none, since cutting there would give an empty piece.
    if (cut <= 0) {
      cut = limit;
      // Never between the halves of one character.
      if (rest[cut - 1].isHighSurrogate()) --cut;
      pieces << rest.left(cut);
      rest = rest.mid(cut);
    } else {
      pieces << rest.left(cut);
      // The blank at the cut is dropped: with a limit of 5, "abc def" becomes "abc" and "def".
      rest = rest.mid(cut + 1);
    }
  }
  pieces << rest;
  return pieces;
}

}  // namespace

// The marks must be sorted by rising time, because the search runs from the end and takes the
// first that fits. The lag lets a press that comes slightly late still count for the line being
// spoken: if it were 3 seconds, a line at 10 would accept marks up to 13.
QStringList markSpeakers(const QStringList& lines, const QList<Mark>& marksByTime) {
  if (marksByTime.isEmpty()) return lines;
  static const QRegularExpression timed(QStringLiteral(R"(^\[([\d:]+)\])"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  QStringList out = lines;
  std::optional<QString> current;
  for (QString& line : out) {
    const auto match = timed.match(line);
    if (!match.hasMatch()) continue;
    const auto t = seconds(match.captured(1));
    if (!t) continue;
    // The latest mark pressed at most speakerLag seconds after the line began.
    const auto mark = std::find_if(marksByTime.crbegin(), marksByTime.crend(),
                                   [&](const Mark& m) { return m.t - speakerLag <= *t; });
    // When the latest mark has no text, the line stays as it is; the search does not fall back to
    // an earlier mark.
    if (mark == marksByTime.crend() || !mark->text || mark->text->isEmpty()) continue;
    const QString name = *mark->text;
    // `current` is the speaker of the last marker written, so another press for the same person
    // adds no second marker.
    if (current == name) continue;
    line += name == generalTalk ? QStringLiteral("  {далі загальне обговорення}")
                                : QStringLiteral("  {далі говорить: ") + name + QLatin1Char('}');
    current = name;
  }
  return out;
}

QStringList shapeChunks(const QStringList& lines, int limit) {
  QStringList chunks;
  QString last;
  // Ends the chunk being filled. One that holds only blanks is discarded, which also covers the
  // last call when there were no lines.
  const auto close = [&] {
    if (!last.trimmed().isEmpty()) chunks << last;
    last.clear();
  };
  for (const QString& whole : lines) {
    for (const QString& line : whole.size() > limit ? splitLong(whole, limit) : QStringList{whole}) {
      // The line break is not counted, which is where the extra character over `limit` comes from.
      // With a limit of 10, a 4-character line takes up 5; a 5-character line still joins it and
      // makes 11, while a 6-character one starts a new chunk.
      if (!last.isEmpty() && last.size() + line.size() > limit) close();
      last += line + QLatin1Char('\n');
    }
  }
  close();
  return chunks;
}

QString shapeProgress(int n, int of) {
  return QStringLiteral("Оформлюю %1 з %2…").arg(n).arg(of);
}

QString shapePrompt(const QStringList& participants, const QStringList& known, bool marked) {
  QString prompt = kIntro + participants.join(QStringLiteral(", ")) + kFormat;
  // Without this list, each chunk's reply could number the same voices differently.
  if (!known.isEmpty())
    prompt += QStringLiteral("Уже відомі мовці: ") + known.join(QStringLiteral(", ")) +
              QStringLiteral(". Продовжуй ті самі позначення.");
  if (marked) prompt += kMarkerRule;
  return prompt;
}

QStringList knownSpeakers(const QStringList& known, const QString& reply) {
  QStringList all = known;
  for (const Turn& turn : parseTurns(reply))
    if (turn.who && !all.contains(*turn.who)) all << *turn.who;
  // The order is by character, not by number: "Спікер 10" comes before "Спікер 2".
  std::sort(all.begin(), all.end());
  return all;
}

// Matches only the two openings markSpeakers writes, so other text in braces stays.
QString withoutMarkers(QString text) {
  static const QRegularExpression marker(QStringLiteral(R"(\s*\{далі (говорить:|загальне)[^}]*\})"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  return text.remove(marker);
}

}  // namespace nork
