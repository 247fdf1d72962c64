#include "model/search.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <bit>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "core/blanks.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/attachments.h"
#include "library/day_groups.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "library/people.h"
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
constexpr size_t kKeptFormBytes = 4 << 20;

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

// The same table for UTF-8: the bytes of each character's search form, never
// more of them than the character has itself; none where the table has none.
struct FastLowerUtf8 {
  struct Form {
    char bytes[3] = {};
    quint8 size = 0;
  };
  Form form[FastLower::kEnd];

  FastLowerUtf8() {
    const FastLower& fast = fastLower();
    form[0] = {{0}, 1};
    for (char16_t c = 1; c < FastLower::kEnd; ++c) {
      const char16_t low = fast.lower[c];
      if (low == 0) continue;
      const QByteArray own = QString(QChar(c)).toUtf8();
      const QByteArray bytes = QString(QChar(low)).toUtf8();
      if (bytes.size() > own.size()) continue;
      std::memcpy(form[c].bytes, bytes.constData(), size_t(bytes.size()));
      form[c].size = quint8(bytes.size());
    }
  }
};

const FastLowerUtf8& fastLowerUtf8() {
  static const FastLowerUtf8 table;
  return table;
}

using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 load16(const unsigned char* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  return v;
}

// Writes the search form of the 16 bytes at p to `to` where they hold ASCII
// and the Cyrillic letters U+0400 to U+045F, the bulk of the text here, all
// sixteen at once. Gives how many bytes from p on were such, whole characters
// only; `clean` when all were. Reads p[-1] and p[16].
int foldBlock(const unsigned char* p, unsigned char* to, bool& clean) {
  const Bytes16 cur = load16(p);
  const Bytes16 prev = load16(p - 1);
  const Bytes16 next = load16(p + 1);
  const Bytes16 isCont = Bytes16((cur & 0xC0) == 0x80);
  const Bytes16 nextCont = Bytes16((next & 0xC0) == 0x80);
  const Bytes16 ascii = Bytes16(cur < 0x80);
  const Bytes16 leadD0 = Bytes16(cur == 0xD0) & nextCont;
  const Bytes16 leadD1 = Bytes16(cur == 0xD1) & nextCont & Bytes16(next < 0xA0);
  const Bytes16 afterD0 = isCont & Bytes16(prev == 0xD0);
  const Bytes16 afterD1 = isCont & Bytes16(prev == 0xD1) & Bytes16(cur < 0xA0);
  const Bytes16 ok = ascii | leadD0 | leadD1 | afterD0 | afterD1;
  // A to Z go to a to z; Ѐ to Џ to ѐ to џ and Р to Я to р to я, both with the
  // lead D0 turned D1; А to П to а to п.
  const Bytes16 upper = Bytes16(cur >= 'A') & Bytes16(cur <= 'Z');
  const Bytes16 high = cur & 0xF0;
  const Bytes16 nextHigh = next & 0xF0;
  const Bytes16 delta = (upper & 0x20) | (afterD0 & Bytes16(high == 0x80) & 0x10) |
                        (afterD0 & Bytes16(high == 0x90) & 0x20) | (afterD0 & Bytes16(high == 0xA0) & 0xE0) |
                        (leadD0 & (Bytes16(nextHigh == 0x80) | Bytes16(nextHigh == 0xA0)) & 0x01);
  const Bytes16 out = cur + delta;
  std::memcpy(to, &out, 16);
  quint64 half[2];
  std::memcpy(half, &ok, 16);
  clean = false;
  for (int i = 0; i < 2; ++i) {
    if (const quint64 bad = ~half[i])
      return i * 8 +
             (std::endian::native == std::endian::little ? std::countr_zero(bad) : std::countl_zero(bad)) / 8;
  }
  clean = true;
  // A character is never split between two blocks.
  return p[15] >= 0xC0 ? 15 : 16;
}

bool appendSearchFormAt(QByteArrayView text, std::string& out, bool blocks);

// Whether the blocks give what the table gives, for every character they take.
bool blocksAgree() {
  QString sample;
  for (char16_t c = 1; c < 0x80; ++c) sample += QChar(c);
  for (char16_t c = 0x400; c < 0x460; ++c) sample += QChar(c) + QStringLiteral(" ") + QChar(c) + QChar(c);
  const QByteArray bytes = sample.toUtf8();
  for (qsizetype from = 0; from < 32; ++from) {
    std::string byTable, byBlocks;
    const QByteArrayView part = QByteArrayView(bytes).sliced(from);
    if (appendSearchFormAt(part, byTable, false) != appendSearchFormAt(part, byBlocks, true) ||
        byTable != byBlocks)
      return false;
  }
  return true;
}

// Appends the search form of the UTF-8 text to `out`, as UTF-8. False, with
// `out` as it was, where the table cannot say: an ill-formed sequence or a
// character it has no form for.
bool appendSearchFormAt(QByteArrayView text, std::string& out, bool blocks) {
  const FastLowerUtf8& table = fastLowerUtf8();
  const size_t start = out.size();
  out.resize(start + size_t(text.size()) + 16);  // a block is written whole
  auto* to = reinterpret_cast<unsigned char*>(out.data() + start);
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = begin;
  const auto* const end = begin + text.size();
  while (p < end) {
    if (blocks && p > begin && end - p > 16) {
      bool clean = false;
      const int done = foldBlock(p, to, clean);
      p += done;
      to += done;
      if (clean) continue;
    }
    const unsigned lead = *p;
    unsigned c = lead;
    int length = 1;
    if (lead >= 0x80) {
      // Two bytes, or three up to U+2BFF (leads E0 to E2); the rest is beyond the table.
      if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        c = ((lead & 0x1F) << 6) | (p[1] & 0x3F);
        length = 2;
      } else if (lead >= 0xE0 && lead <= 0xE2 && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
                 (p[2] & 0xC0) == 0x80) {
        c = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        length = 3;
        if (c < 0x800 || c >= FastLower::kEnd) break;
      } else {
        break;
      }
    }
    const FastLowerUtf8::Form& f = table.form[c];
    if (f.size == 0) break;
    std::memcpy(to, f.bytes, 3);
    to += f.size;
    p += length;
  }
  if (p != end) {
    out.resize(start);
    return false;
  }
  out.resize(size_t(reinterpret_cast<char*>(to) - out.data()));
  return true;
}

// Most text is read this way without ever becoming a QString.
bool appendSearchForm(QByteArrayView text, std::string& out) {
  static const bool blocks = blocksAgree();
  return appendSearchFormAt(text, out, blocks);
}

bool containsAll(const QString& formed, const QStringList& words) {
  for (const QString& word : words)
    if (!formed.contains(word)) return false;
  return true;
}

// The folders a walk reads from. Those held open are read from by name,
// without walking their path again for each file; those listed once have no
// missing entry looked up, also where the entry is a folder of their own.
class OpenFolders {
 public:
  OpenFolders(const QStringList& held, const QStringList& listed) {
    // A folder that is not there holds nothing to look up.
    const auto missing = [] { return errno == ENOENT || errno == ENOTDIR; };
    for (const QString& dir : held) {
      const int fd = ::open(QFile::encodeName(dir).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0)
        folders_.append({dir, fd, std::nullopt});
      else if (missing())
        folders_.append({dir, -1, QSet<QString>()});
    }
    for (const QString& dir : listed) {
      if (DIR* d = ::opendir(QFile::encodeName(dir).constData())) {
        QSet<QString> names;
        while (const dirent* e = ::readdir(d)) names.insert(QFile::decodeName(e->d_name));
        ::closedir(d);
        folders_.append({dir, -1, std::move(names)});
      } else if (missing()) {
        folders_.append({dir, -1, QSet<QString>()});
      }
    }
  }
  ~OpenFolders() {
    for (const Folder& f : folders_)
      if (f.fd >= 0) ::close(f.fd);
  }
  OpenFolders(const OpenFolders&) = delete;
  OpenFolders& operator=(const OpenFolders&) = delete;

  std::optional<QByteArray> read(const QString& path, qint64 cap = storeCap::text) const {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return readBytes(path, cap);
    const QStringView dir = QStringView(path).left(slash);
    const qsizetype up = dir.lastIndexOf(QLatin1Char('/'));
    for (const Folder& f : folders_) {
      if (!f.names) continue;
      if (dir == f.path && !f.names->contains(path.mid(slash + 1))) return std::nullopt;
      if (up > 0 && dir.left(up) == f.path && !f.names->contains(dir.mid(up + 1).toString()))
        return std::nullopt;
    }
    for (const Folder& f : folders_)
      if (f.fd >= 0 && dir == f.path) return readBytesIn(f.fd, QFile::encodeName(path.mid(slash + 1)), cap);
    return readBytes(path, cap);
  }

 private:
  struct Folder {
    QString path;
    int fd = -1;
    std::optional<QSet<QString>> names;
  };
  QList<Folder> folders_;
};

// The query's words, also as UTF-8 for the texts that are tested as bytes.
struct Query {
  explicit Query(const QStringList& forms) : words(forms) {
    for (const QString& word : forms) {
      for (const QChar ch : word) foreign = foreign || ch.unicode() >= FastLower::kEnd;
      utf8.push_back(word.toUtf8());
    }
  }
  QStringList words;
  std::vector<QByteArray> utf8;
  bool foreign = false;  // a word has a character that no text read as bytes holds
};

// The texts of one kind of a meeting, in their order, as read from their files.
using Parts = std::initializer_list<const QByteArray*>;

// A file's bytes as readText gives them.
QString textOf(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  text.remove(QChar::ReplacementCharacter);
  return text.isNull() ? QStringLiteral("") : text;
}

// Whether the search form of the texts, one after the other, holds every word;
// none when the bytes cannot answer it and the text must be decoded.
std::optional<bool> bytesHoldAll(Parts parts, const Query& query) {
  // One buffer a thread, kept for the next text unless an unusually long one grew it.
  thread_local std::string formed;
  struct Trim {
    ~Trim() {
      if (formed.capacity() > kKeptFormBytes) std::string().swap(formed);
    }
  } trim;
  formed.clear();
  for (const QByteArray* part : parts)
    if (!appendSearchForm(*part, formed)) return std::nullopt;
  if (query.foreign) return false;
  for (const QByteArray& word : query.utf8)
    if (!::memmem(formed.data(), formed.size(), word.constData(), size_t(word.size()))) return false;
  return true;
}

// Whether the text readText gives is blank; a visible ASCII character settles
// it without decoding.
bool isBlankText(const QByteArray& bytes) {
  for (const char c : bytes)
    if (c > 0x20 && c < 0x7F) return false;
  return textOf(bytes).trimmed().isEmpty();
}

// Offsets in code units of every grapheme boundary, the end included.
QList<qsizetype> graphemeBounds(const QString& text) {
  QList<qsizetype> bounds{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) bounds << at;
  if (bounds.last() != text.size()) bounds << text.size();
  return bounds;
}

// The first matching lines of the texts, as hits of one kind. The whole text
// is tested first, mostly on its bytes, so a text without the words costs one
// pass and is never decoded.
void lineHits(Parts parts, const Query& query, const QString& t, const QString& kind, MeetingTab tab,
              QList<Hit>& hits) {
  const std::optional<bool> quick = bytesHoldAll(parts, query);
  if (quick == false) return;
  QString text;
  for (const QByteArray* part : parts) text += textOf(*part);
  if (!quick && !containsAll(searchForm(text), query.words)) return;
  int found = 0;
  qsizetype from = 0;
  while (found < kLinesPerText && from <= text.size()) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), from);
    if (end < 0) end = text.size();
    const QString line = text.mid(from, end - from);
    if (matchesAll(line, query.words)) {
      hits << Hit(t, kind, snippet(line, query.words), tab);
      ++found;
    }
    from = end + 1;
  }
}

void lineHits(const std::optional<QByteArray>& bytes, const Query& query, const QString& t,
              const QString& kind, MeetingTab tab, QList<Hit>& hits) {
  if (bytes) lineHits({&*bytes}, query, t, kind, tab, hits);
}

// Whether a JSON store can hold an entry that matches: without a backslash in
// the file every text of an entry stands in it as written, so a file whose
// text lacks a word needs no decoding.
bool jsonMayMatch(const QByteArray& bytes, const Query& query) {
  if (bytes.contains('\\')) return true;
  if (const std::optional<bool> quick = bytesHoldAll({&bytes}, query)) return *quick;
  return containsAll(searchForm(QString::fromUtf8(bytes)), query.words);
}

// The meeting's items, or none when no item can match.
QList<MeetItem> candidateItems(const QString& t, const Query& query, const OpenFolders& files) {
  if (!isSafeName(stemOf(t))) return {};
  const auto bytes = files.read(itemsFile(t));
  if (!bytes || !jsonMayMatch(*bytes, query)) return {};
  return decodeItems(*bytes).value_or(QList<MeetItem>{});
}

void itemHits(const QString& t, const Query& query, const OpenFolders& files, QList<Hit>& hits) {
  const QStringList& words = query.words;
  for (const MeetItem& item : candidateItems(t, query, files)) {
    if (!item.formed) continue;
    QStringList parts{item.title, item.detail, item.who, item.due, item.problem.value_or(QString())};
    if (item.comments) parts << item.comments->join(QLatin1Char(' '));
    if (!matchesAll(parts.join(QLatin1Char(' ')), words)) continue;
    QString text = item.title;
    if (!item.who.isEmpty()) text += QStringLiteral(" · ") + item.who;
    hits << Hit(t, markTitle(item.kind), text, MeetingTab::overview, item.id);
  }
}

// What the search needs to know of one meeting besides its files.
struct SearchMeeting {
  QString t;            // the transcript
  QString displayName;  // the name the list shows
  QString names;        // every name of the meeting joined with blanks
  QStringList people;   // participants other than the owner
  QStringList tags;     // names of its tags, in the library's order
  QStringList folders;  // names of its folders, in the library's order
};

SearchMeeting meetingOf(const SearchInput& input, const QString& t) {
  SearchMeeting s;
  s.t = t;
  const QString file = fileNameOf(t);
  const RowParts row = rowParts(t);
  const auto title = input.titles.constFind(file);
  s.displayName = title != input.titles.cend() ? *title : row.name;
  const auto link = input.synced.constFind(file);
  const QString hubKind = link != input.synced.cend() ? link->kind.value_or(QString()) : QString();
  s.names = QStringList{s.displayName, input.fullTitles.value(file), row.name, row.when, hubKind}.join(' ');
  const Placement placement = input.lib.items.value(file);
  for (const QString& person : participants(placement))
    if (person != ownerName) s.people << person;
  for (const Tag& tag : input.lib.tags)
    if (placement.tags.contains(tag.id)) s.tags << tag.name;
  for (const Folder& folder : input.lib.folders)
    if (placement.folders.contains(folder.id)) s.folders << folder.name;
  return s;
}

void meetingHits(const SearchMeeting& m, const Query& query, const OpenFolders& files, QList<Hit>& hits) {
  const QStringList& words = query.words;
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

  itemHits(t, query, files, hits);

  // The problems are searched together with the meeting's notes, unless there are none.
  if (const auto problems = files.read(descFile(t, Kind::Problems)); problems && !isBlankText(*problems)) {
    const QByteArray notes =
        files.read(meetingPath(globals().notesDir, stemOf(t), ".md")).value_or(QByteArray());
    lineHits({&*problems, &notes}, query, t, QStringLiteral("Проблема"), MeetingTab::overview, hits);
  }
  lineHits(files.read(descFile(t, Kind::Short)), query, t, QStringLiteral("Короткий опис"),
           MeetingTab::overview, hits);
  lineHits(files.read(descFile(t, Kind::Long)), query, t, QStringLiteral("Довгий опис"), MeetingTab::overview,
           hits);
  lineHits(files.read(meetingPath(globals().manualDir, stemOf(t), ".txt")), query, t,
           QStringLiteral("Примітки"), MeetingTab::overview, hits);
  std::optional<QByteArray> spoken = files.read(shapedFile(t));
  if (!spoken) spoken = files.read(t);
  lineHits(spoken, query, t, QStringLiteral("Транскрибація"), MeetingTab::transcript, hits);

  const auto index = files.read(attachIndex(t), storeCap::attachments);
  if (!index || !jsonMayMatch(*index, query)) return;
  for (const Attachment& a : decodeAttachments(*index).value_or(QList<Attachment>{})) {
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
  const Query query(words);
  const Globals& g = globals();
  const OpenFolders files({g.folder, g.notesDir, g.tasksDir}, {g.manualDir, g.attachDir});
  itemHits(input.looseTasks, query, files, hits);
  // A pool of their own for the reads: the caller may itself be a task of the
  // shared pool, and a task waiting on its own pool can wait for ever.
  const auto perMeeting = QtConcurrent::blockingMapped<QList<QList<Hit>>>(
      searchReadPool(), input.meetings, [&input, &query, &files, &stopped](const QString& t) {
        QList<Hit> found;
        if (!stopped || !stopped()) meetingHits(meetingOf(input, t), query, files, found);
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
