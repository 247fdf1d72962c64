#include "model/search.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include "core/globals.h"
#include "library/attachments.h"
#include "core/blanks.h"
#include "core/graphemes.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/transcript_turns.h"
#include "tasks/items_store.h"

namespace nork {

Hit::Hit(QString t, QString kind, QString text, MeetingTab tab, std::optional<QString> task)
    : id(QUuid::createUuid()),
      t(std::move(t)),
      kind(std::move(kind)),
      text(std::move(text)),
      tab(tab),
      task(std::move(task)) {}

namespace {

constexpr int kSnippetLength = 170;
constexpr int kSnippetLead = 60;
constexpr int kLinesPerText = 2;

// Lower case of the characters that need no care in the search form: a
// character maps here when it is no combining mark, lower-cases to one
// character, and both it and its lower case stay as they are when composed.
// Only combining marks and Hangul jamo (left out with everything from them
// up) can join what comes before them. 0 marks the rest.
struct FastLower {
  static constexpr char16_t kEnd = 0x2C00;
  char16_t lower[kEnd] = {};

  FastLower() {
    const auto plain = [](char16_t c) {
      const QChar ch(c);
      if (c >= 0x1100 && c < 0x2000) return false;
      if (ch.isMark() || ch.isSurrogate() || ch.isNonCharacter()) return false;
      const QString one(ch);
      return one.normalized(QString::NormalizationForm_C) == one;
    };
    for (char16_t c = 0; c < kEnd; ++c) {
      if (!plain(c)) continue;
      const QString low = QString(QChar(c)).toLower();
      if (low.size() == 1 && low[0].unicode() < kEnd && plain(low[0].unicode())) lower[c] = low[0].unicode();
    }
  }
};

const FastLower& fastLower() {
  static const FastLower table;
  return table;
}

bool containsAll(const QString& formed, const QStringList& words) {
  for (const QString& word : words)
    if (!formed.contains(word)) return false;
  return true;
}

// Offsets in code units of every grapheme boundary, the end included.
QList<qsizetype> graphemeBounds(const QString& text) {
  QList<qsizetype> bounds{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) bounds << at;
  if (bounds.last() != text.size()) bounds << text.size();
  return bounds;
}

// The first matching lines of a text, as hits of one kind. The whole text is
// tested first, so a text without the words costs one pass.
void lineHits(const std::optional<QString>& text, const QStringList& words, const QString& t,
              const QString& kind, MeetingTab tab, QList<Hit>& hits) {
  if (!text || !containsAll(searchForm(*text), words)) return;
  int found = 0;
  qsizetype from = 0;
  while (found < kLinesPerText && from <= text->size()) {
    qsizetype end = text->indexOf(QLatin1Char('\n'), from);
    if (end < 0) end = text->size();
    const QString line = text->mid(from, end - from);
    if (matchesAll(line, words)) {
      hits << Hit(t, kind, snippet(line, words), tab);
      ++found;
    }
    from = end + 1;
  }
}

// The meeting's items, or none when no item can match. Without a backslash in
// the file every text of an item stands in it as written, so a file whose text
// lacks a word needs no decoding.
QList<MeetItem> candidateItems(const QString& t, const QStringList& words) {
  if (!isSafeName(stemOf(t))) return {};
  const auto bytes = readBytes(itemsFile(t));
  if (!bytes) return {};
  if (!bytes->contains('\\') && !containsAll(searchForm(QString::fromUtf8(*bytes)), words)) return {};
  return decodeItems(*bytes).value_or(QList<MeetItem>{});
}

void itemHits(const QString& t, const QStringList& words, QList<Hit>& hits) {
  for (const MeetItem& item : candidateItems(t, words)) {
    if (!item.formed) continue;
    QStringList parts{item.title, item.detail, item.who, item.due, item.problem.value_or(QString())};
    if (item.comments) parts << item.comments->join(QLatin1Char(' '));
    if (!matchesAll(parts.join(QLatin1Char(' ')), words)) continue;
    QString text = item.title;
    if (!item.who.isEmpty()) text += QStringLiteral(" · ") + item.who;
    hits << Hit(t, markTitle(item.kind), text, MeetingTab::overview, item.id);
  }
}

void meetingHits(const SearchMeeting& m, const QStringList& words, QList<Hit>& hits) {
  const QString& t = m.t;
  if (matchesAll(m.names, words))
    hits << Hit(t, QStringLiteral("Назва"), m.displayName, MeetingTab::overview);
  const auto named = [&](const QStringList& names, const QString& kind) {
    for (const QString& name : names)
      if (matchesAll(name, words)) hits << Hit(t, kind, name, MeetingTab::overview);
  };
  named(m.people, QStringLiteral("Учасник"));
  named(m.tags, QStringLiteral("Тег"));
  named(m.folders, QStringLiteral("Папка"));

  itemHits(t, words, hits);

  lineHits(fullText(t, Kind::Problems), words, t, QStringLiteral("Проблема"), MeetingTab::overview, hits);
  lineHits(fullText(t, Kind::Short), words, t, QStringLiteral("Короткий опис"), MeetingTab::overview, hits);
  lineHits(fullText(t, Kind::Long), words, t, QStringLiteral("Довгий опис"), MeetingTab::overview, hits);
  lineHits(readText(meetingPath(globals().manualDir, stemOf(t), ".txt")), words, t,
           QStringLiteral("Примітки"), MeetingTab::overview, hits);
  std::optional<QString> spoken = readText(shapedFile(t));
  if (!spoken) spoken = readText(t);
  lineHits(spoken, words, t, QStringLiteral("Транскрибація"), MeetingTab::transcript, hits);

  for (const Attachment& a : attachments(t)) {
    if (matchesAll(a.name, words) || matchesAll(a.url.value_or(QString()), words))
      hits << Hit(t, QStringLiteral("Файл"), a.name, MeetingTab::overview, a.task);
  }
}

}  // namespace

QString searchForm(const QString& text) {
  // Most text is Latin, Cyrillic and punctuation: one pass through a table
  // gives the same as lower-casing and composing, at a fraction of the cost.
  const FastLower& fast = fastLower();
  QString out(text.size(), Qt::Uninitialized);
  char16_t* to = reinterpret_cast<char16_t*>(out.data());
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    const char16_t low = c < FastLower::kEnd ? fast.lower[c] : 0;
    if (low == 0 && c != 0) return text.toLower().normalized(QString::NormalizationForm_C);
    *to++ = low;
  }
  return out;
}

QStringList searchWords(const QString& query) {
  QStringList words;
  for (const QString& piece : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) words << searchForm(piece);
  return words;
}

bool matchesAll(const QString& text, const QStringList& words) {
  return containsAll(searchForm(text), words);
}

QString snippet(const QString& line, const QStringList& words) {
  QString text = trimBlanks(line);
  text.remove(QStringLiteral("**"));
  if (text.startsWith(QLatin1String("- "))) text.remove(0, 2);
  const QList<qsizetype> bounds = graphemeBounds(text);
  const int count = int(bounds.size()) - 1;
  if (count <= kSnippetLength) return text;
  const QString formed = searchForm(text);
  const qsizetype at = words.isEmpty() ? -1 : formed.indexOf(words.first());
  const int m = at < 0 ? 0 : graphemeCount(formed.left(at));
  if (m <= kSnippetLead) return text.left(bounds[kSnippetLength]);
  const int from = std::min(m - kSnippetLead, count);
  const int to = std::min(from + kSnippetLength, count);
  return QStringLiteral("…") + text.mid(bounds[from], bounds[to] - bounds[from]);
}

QThreadPool* searchReadPool() {
  static QThreadPool* const pool = [] {
    auto* p = new QThreadPool;  // lives as long as the process: reads may still run at exit
    p->setObjectName(QStringLiteral("search reads"));
    return p;
  }();
  return pool;
}

QList<Hit> searchLibrary(const SearchInput& input, const QStringList& words,
                         const std::function<bool()>& stopped) {
  QList<Hit> hits;
  if (words.isEmpty()) return hits;
  itemHits(input.looseTasks, words, hits);
  // A pool of their own for the reads: the caller may itself be a task of the
  // shared pool, and a task waiting on its own pool can wait for ever.
  const auto perMeeting = QtConcurrent::blockingMapped<QList<QList<Hit>>>(
      searchReadPool(), input.meetings, [&words, &stopped](const SearchMeeting& m) {
        QList<Hit> found;
        if (!stopped || !stopped()) meetingHits(m, words, found);
        return found;
      });
  if (stopped && stopped()) return {};
  for (const QList<Hit>& found : perMeeting) hits += found;
  return hits;
}

QList<HitGroup> groupHits(const QList<Hit>& hits, int perMeeting) {
  QList<HitGroup> groups;
  QHash<QString, qsizetype> at;
  for (const Hit& hit : hits) {
    auto it = at.constFind(hit.t);
    if (it == at.cend()) {
      it = at.insert(hit.t, groups.size());
      groups << HitGroup{hit.t, {}};
    }
    QList<Hit>& list = groups[*it].hits;
    if (list.size() < perMeeting) list << hit;
  }
  return groups;
}

}  // namespace nork
