/*
 * Turns the clipboard history into the bytes of clip.json and back. Writing encodes the entries in
 * parallel, joins them with the text of the folders and tags, and can leave out old unprotected
 * entries to meet a byte bound. Reading goes through ClipReader: feed scans each run of bytes,
 * cuts out finished entries and decodes them in parallel, then finish parses what surrounded them
 * and applies the bound. When the scan cannot vouch for the shape, decodeStore turns to
 * readClipWhole. Both ways encode the result again and compare, to tell whether a rewrite would
 * lose anything.
 */
#include "clipboard/clip_records.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

#include "clipboard/clip_kinds.h"
#include "core/json_codec.h"
#include "core/json_decode.h"

namespace nork {

namespace {

QJsonArray textArray(const QStringList& list) {
  return QJsonArray::fromStringList(list);
}

}  // namespace

ClipItem ClipItem::make() {
  ClipItem item;
  item.id = newId();
  item.at = QDateTime::currentDateTimeUtc();
  return item;
}

QJsonObject ClipItem::toJson() const {
  QJsonObject o{{"id", id},
                {"kind", kind},
                {"text", text},
                {"app", app},
                {"at", toRefSeconds(at)},
                {"pinned", pinned},
                {"folders", textArray(folders)},
                {"tags", textArray(tags)},
                {"uses", uses}};
  putOptional(o, "image", image);
  // An unset list leaves the key out, while a set but empty one is written as [].
  if (files) o.insert("files", textArray(*files));
  putOptional(o, "bundle", bundle);
  putOptional(o, "ocr", ocr);
  return o;
}

std::optional<ClipItem> ClipItem::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  ClipItem c;
  c.id = f.need("id", asText);
  c.kind = f.need("kind", asText);
  c.text = f.need("text", asText);
  c.image = f.maybe("image", asText);
  c.files = f.maybe("files", asTexts);
  c.app = f.need("app", asText);
  c.bundle = f.maybe("bundle", asText);
  c.at = f.need("at", asDate);
  c.pinned = f.need("pinned", asFlag);
  c.folders = f.need("folders", asTexts);
  c.tags = f.need("tags", asTexts);
  c.uses = f.need("uses", asInteger);
  c.ocr = f.maybe("ocr", asText);
  // The fields are read without a check after each; ok() judges them together, so a half-filled
  // entry never gets out.
  if (!f.ok()) return std::nullopt;
  return c;
}

QJsonObject ClipFolder::toJson() const {
  return {{"id", id}, {"name", name}};
}

std::optional<ClipFolder> ClipFolder::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  ClipFolder c{f.need("id", asText), f.need("name", asText)};
  if (!f.ok()) return std::nullopt;
  return c;
}

QJsonObject ClipTag::toJson() const {
  return {{"id", id}, {"name", name}, {"color", color}};
}

std::optional<ClipTag> ClipTag::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  ClipTag c{f.need("id", asText), f.need("name", asText), f.need("color", asInteger)};
  if (!f.ok()) return std::nullopt;
  return c;
}

// encodeClipDB does not come through here: encodeItems and storeAround build the same layout by
// hand, so a new top-level key must be added there too, at its place in the sorted order
// QJsonObject keeps.
QJsonObject ClipDB::toJson() const {
  QJsonArray list;
  for (const ClipItem& i : items) list.append(i.toJson());
  QJsonArray fs;
  for (const ClipFolder& f : folders) fs.append(f.toJson());
  QJsonArray ts;
  for (const ClipTag& t : tags) ts.append(t.toJson());
  return {{"items", list}, {"folders", fs}, {"tags", ts}};
}

namespace {

std::optional<QList<ClipItem>> asItems(const QJsonValue& v) {
  return asListOf(v, ClipItem::fromJson);
}

// Brings one entry's kind up to date.
void migrateClipItem(ClipItem& item) {
  // Runs on several threads at once, so it may touch only its own item and constants. The cases
  // are tried in order: a non-empty file list outweighs the stored kind, and without one a kind
  // outside these cases, such as "link", stays.
  static const QStringList textKinds{"text", "code", "term", "req", "mail"};
  const QString oldPicture = QStringLiteral("Картинка");
  if (item.files && !item.files->isEmpty()) {
    item.kind = clipFileKind(*item.files);
  } else if (item.kind == u"image" && item.text.startsWith(oldPicture)) {
    // Kind "image" with text "Картинка 1" becomes "shot" with "Скрін 1"; the test no longer
    // matches then, so a second pass changes nothing.
    item.kind = QStringLiteral("shot");
    item.text.replace(oldPicture, QStringLiteral("Скрін"));
  } else if (textKinds.contains(item.kind)) {
    item.kind = clipKind(item.text);
  }
}

}  // namespace

std::optional<ClipDB> ClipDB::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  ClipDB db;
  db.items = f.need("items", asItems);
  db.folders = f.need("folders", [](const QJsonValue& x) { return asListOf(x, ClipFolder::fromJson); });
  db.tags = f.need("tags", [](const QJsonValue& x) { return asListOf(x, ClipTag::fromJson); });
  if (!f.ok()) return std::nullopt;
  return db;
}

namespace {

// Must run once per piece: a second pass would turn "\/" into "\\/", which reads back as a
// backslash and a slash.
QByteArray escapedSlashes(QByteArray bytes) {
  // Outside strings compact JSON has no "/", so every one is inside a text.
  return bytes.replace("/", "\\/");
}

// The store's bytes around its entries: "…"items":[" and "],"tags":…}".
QPair<QByteArray, QByteArray> storeAround(const ClipDB& db) {
  QJsonArray fs;
  for (const ClipFolder& f : db.folders) fs.append(f.toJson());
  QJsonArray ts;
  for (const ClipTag& t : db.tags) ts.append(t.toJson());
  // The keys in the order a compact document writes them.
  return {"{\"folders\":" + escapedSlashes(compactJson(fs)) + ",\"items\":[",
          "],\"tags\":" + escapedSlashes(compactJson(ts)) + "}"};
}

// blockingMapped keeps the order of its input, so part i belongs to items[i]; encodeBoundedClipDB
// relies on that.
QList<QByteArray> encodeItems(const QList<ClipItem>& items) {
  return QtConcurrent::blockingMapped<QList<QByteArray>>(items, encodeClipItem);
}

// Joins the parts, letting each go once it is copied.
QByteArray joinStore(const QPair<QByteArray, QByteArray>& around, QList<QByteArray>& parts) {
  // The exact final size, so that the appends never reallocate. Three parts need two commas; the
  // max keeps an empty list from counting as minus one.
  qsizetype total = around.first.size() + around.second.size() + std::max<qsizetype>(parts.size() - 1, 0);
  for (const QByteArray& part : std::as_const(parts)) total += part.size();
  QByteArray out;
  out.reserve(total);
  out.append(around.first);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i) out.append(',');
    out.append(parts[i]);
    parts[i] = QByteArray();
  }
  out.append(around.second);
  return out;
}

// Only JSON's four whitespace characters count. No bytes at all are blank too, which is what the
// scan cuts out of "[]".
bool isBlank(QByteArrayView bytes) {
  for (const char c : bytes)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

}  // namespace

// Called from worker threads by encodeItems and State::decode, so it must not touch shared state.
QByteArray encodeClipItem(const ClipItem& item) {
  return escapedSlashes(compactJson(item.toJson()));
}

QByteArray encodeClipDB(const ClipDB& db) {
  QList<QByteArray> parts = encodeItems(db.items);
  return joinStore(storeAround(db), parts);
}

// `db` is cut down along with the bytes, so the two agree on return. Ids are added to `dropped`
// oldest first, without clearing it. Protected entries stay even when they alone exceed the bound.
QByteArray encodeBoundedClipDB(ClipDB& db, qint64 bound, QStringList& dropped) {
  const QPair<QByteArray, QByteArray> around = storeAround(db);
  QList<QByteArray> parts = encodeItems(db.items);
  qint64 size = around.first.size() + around.second.size() + std::max<qsizetype>(parts.size() - 1, 0);
  for (const QByteArray& part : std::as_const(parts)) size += part.size();
  if (bound >= 0 && size > bound) {
    // With 30 bytes around three entries of 100, size is 30 + 2 + 300 = 332. For a bound of 250,
    // over is 82; dropping the oldest takes 101 and makes it -19, so the other two stay in 231
    // bytes.
    qint64 over = size - bound;
    QList<ClipItem> keptItems;
    QList<QByteArray> keptParts;
    // Items lie newest first, so walking from the back meets the oldest first; prepending restores
    // the order.
    for (qsizetype i = db.items.size() - 1; i >= 0; --i) {
      const ClipItem& item = std::as_const(db.items)[i];
      if (over > 0 && !item.isProtected()) {
        // Its object and the comma before it.
        over -= parts[i].size() + 1;
        dropped.append(item.id);
      } else {
        keptItems.prepend(item);
        keptParts.prepend(std::move(parts[i]));
      }
    }
    db.items = std::move(keptItems);
    parts = std::move(keptParts);
  }
  return joinStore(around, parts);
}

// Wanted for its effect on `db`: the encoded bytes are thrown away.
QStringList boundClipDB(ClipDB& db, qint64 bound) {
  QStringList dropped;
  encodeBoundedClipDB(db, bound, dropped);
  return dropped;
}

// All of it belongs to the thread that calls feed and finish. The workers run only decode, which
// is const and reads just migrate, bound and stop.
struct ClipReader::State {
  bool migrate;
  qint64 bound;
  const std::atomic<bool>* stop;

  bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }

  // The scan: the bytes not yet let go, from the entry under way (or the
  // start, before the entries), and where it goes on.
  QByteArray buf;
  // An index into buf, not into the file: feed shifts it when it trims the front. File positions
  // are kept in offset.
  qsizetype pos = 0;
  enum Phase { before, entries, after } phase = before;
  // 1 inside the root object, 2 directly inside the list of entries. Both bracket kinds count
  // alike; a mismatched pair is left for the parser to refuse.
  int depth = 0;
  bool inString = false, escapeNext = false;
  // expectKey tells a key from a string value at depth 1: in {"a":"items"} the second string is
  // not taken for the key.
  bool expectKey = false, lastKeyItems = false, keyEscaped = false;
  int itemsKeys = 0;
  // Indexes into buf, -1 while unset.
  qsizetype keyStart = -1, entryStart = -1, afterStart = -1;
  // The shape is not the plain one: a reading of the whole decides.
  bool doubt = false;
  // The bytes around the entries: before them, "[" included, then from "]" on.
  QByteArray around;

  // An entry's bytes and where in the file it ends.
  struct Found {
    QByteArray bytes;
    qint64 end;
  };
  QList<Found> found;
  qint64 offset = 0;  // where the next entry starts
  qsizetype count = 0;

  // What one worker reports. A result with neither ok nor blank set counts as a failure.
  struct Decoded {
    std::optional<ClipItem> item;  // held
    bool ok = false, blank = false, exact = false, prot = false;
    qint64 size = 0, end = 0;
  };
  struct Held {
    ClipItem item;
    qint64 size;
    bool prot;
  };
  QList<Held> held;
  qsizetype dropped = 0;
  qint64 droppedBytes = 0;
  qsizetype blanks = 0;
  bool failed = false, exact = true;

  // `at` is the comma or bracket that ends the entry. In {"items":[{},{}]} the entries start at
  // offset 10; the first ends at 12 and the next starts at 13, past the comma. The bytes are
  // copied out because feed trims buf afterwards.
  void endEntry(qsizetype at) {
    const qsizetype length = at - entryStart;
    found.append({buf.mid(entryStart, length), offset + length});
    offset += length + 1;
    ++count;
  }

  // Goes on from pos with the string, escape and depth state of the last run, so a run may end
  // anywhere, even inside an escape. It finds boundaries only and checks no syntax.
  void scan() {
    const char* const p = buf.constData();
    const qsizetype n = buf.size();
    for (; pos < n && !doubt; ++pos) {
      const char c = p[pos];
      if (inString) {
        if (escapeNext) {
          escapeNext = false;
        } else if (c == '\\') {
          escapeNext = true;
          keyEscaped = keyEscaped || keyStart >= 0;
        } else if (c == '"') {
          inString = false;
          if (keyStart >= 0) {
            // An escaped key could spell "items" in another way, which the byte comparison below
            // would miss.
            if (keyEscaped) doubt = true;
            lastKeyItems = QByteArrayView(p + keyStart, pos - keyStart) == "items";
            if (lastKeyItems && ++itemsKeys > 1) doubt = true;
            keyStart = -1;
            expectKey = false;
          }
        }
        continue;
      }
      switch (c) {
        case '"':
          inString = true;
          if (depth == 1 && expectKey) {
            keyStart = pos + 1;
            keyEscaped = false;
          }
          break;
        case '{':
        case '[':
          if (depth == 0 && c != '{') doubt = true;
          // Only an array directly under "items" opens the entries. With {"items":5} the phase
          // never leaves `before`, and finish answers unsure.
          if (depth == 1 && c == '[' && lastKeyItems && phase == before) {
            phase = entries;
            around = buf.left(pos + 1);
            // Nothing has been trimmed from buf yet, so the index is also the position in the
            // file.
            offset = pos + 1;
            entryStart = pos + 1;
          }
          ++depth;
          if (depth == 1) expectKey = true;
          break;
        case '}':
        case ']':
          --depth;
          if (depth < 0) doubt = true;
          if (depth == 1 && phase == entries) {
            endEntry(pos);
            phase = after;
            afterStart = pos;
          }
          break;
        case ',':
          if (depth == 1) {
            expectKey = true;
            lastKeyItems = false;
          } else if (depth == 2 && phase == entries) {
            // Commas deeper than 2 are inside an entry and do not split it.
            endEntry(pos);
            entryStart = pos + 1;
          }
          break;
        default:
          break;
      }
    }
  }

  Decoded decode(const Found& f) const {
    Decoded r;
    r.size = f.bytes.size();
    r.end = f.end;
    // An empty result looks like a failure, but finish tests for the stop before it looks at
    // `failed`.
    if (stopped()) return r;
    if (isBlank(f.bytes)) {
      r.blank = true;
      return r;
    }
    // As deep as it lies in the whole: inside the object and the list.
    QByteArray piece;
    piece.reserve(f.bytes.size() + 4);
    piece.append("[[").append(f.bytes).append("]]");
    const auto root = parseJson(piece);
    if (!root) return r;
    const QJsonArray inner = root->toArray().at(0).toArray();
    if (inner.size() != 1) return r;
    std::optional<ClipItem> item = ClipItem::fromJson(inner.at(0));
    if (!item) return r;
    r.ok = true;
    // Compared before migrateClipItem runs, since a changed kind would make a faithful reading
    // look inexact.
    r.exact = sameJson(f.bytes, encodeClipItem(*item));
    r.prot = item->isProtected();
    // Past the bound only what is protected can stay.
    if (bound < 0 || r.prot || r.end <= bound) {
      if (migrate) migrateClipItem(*item);
      r.item = std::move(item);
    }
    return r;
  }

  void decodeFound() {
    if (found.isEmpty() || failed) {
      found.clear();
      return;
    }
    QList<Decoded> decoded =
        QtConcurrent::blockingMapped<QList<Decoded>>(found, [this](const Found& f) { return decode(f); });
    found.clear();
    for (Decoded& r : decoded) {
      if (r.blank) {
        // An empty list yields one blank entry, which is fine; a blank beside others comes from a
        // stray comma, as in [{},], and finish refuses it.
        ++blanks;
        exact = exact && r.size == 0;
        continue;
      }
      if (!r.ok) {
        failed = true;
        return;
      }
      exact = exact && r.exact;
      if (r.item) {
        held.append({std::move(*r.item), r.size, r.prot});
      } else {
        ++dropped;
        // The extra byte is the comma, as in encodeBoundedClipDB.
        droppedBytes += r.size + 1;
      }
    }
  }

  void feed(QByteArrayView bytes) {
    if (doubt || stopped()) return;
    buf.append(bytes);
    scan();
    decodeFound();
    // Only the entry under way is kept of the bytes seen.
    if (phase == entries) {
      // Entries already cut out were copied, so only the unfinished one stays, now at index 0. In
      // the other phases buf is left whole, because keyStart and afterStart point into it.
      buf.remove(0, entryStart);
      pos -= entryStart;
      entryStart = 0;
    }
  }

  // Call it once, after the last feed: it empties buf and moves the held entries out.
  ClipReading finish() {
    if (stopped()) return {ClipReading::stopped};
    if (doubt || phase != after || depth != 0 || inString) return {ClipReading::unsure};
    // Where the file ends: its "]" and what follows.
    const qint64 total = offset - 1 + (buf.size() - afterStart);
    // The text now reads as a store with an empty "items" list, so ClipDB::fromJson can check the
    // folders, tags and remaining syntax without the entries.
    around.append(buf.constData() + afterStart, buf.size() - afterStart);
    buf = QByteArray();
    const auto root = parseJson(around);
    std::optional<ClipDB> db = root ? ClipDB::fromJson(*root) : std::nullopt;
    // Around a plain list of entries, what fails here fails in the whole.
    if (!db || !db->items.isEmpty() || failed || (blanks > 0 && count > 1)) return {ClipReading::undecodable};
    ClipReading out{ClipReading::decoded};
    const QPair<QByteArray, QByteArray> wrote = storeAround(*db);
    out.exact = exact && sameJson(around, wrote.first + wrote.second);
    if (bound >= 0 && total > bound) {
      // Those past the bound are gone already; then the oldest held, as the writer would.
      qint64 over = total - bound - droppedBytes;
      for (qsizetype i = held.size() - 1; i >= 0 && over > 0; --i) {
        if (held[i].prot) continue;
        over -= held[i].size + 1;
        held.removeAt(i);
        ++dropped;
      }
    }
    out.dropped = dropped;
    db->items.reserve(held.size());
    for (Held& h : held) db->items.append(std::move(h.item));
    out.db = std::move(*db);
    return out;
  }
};

ClipReader::ClipReader(bool migrate, qint64 bound, const std::atomic<bool>* stop)
    : d_(std::make_unique<State>()) {
  d_->migrate = migrate;
  d_->bound = bound;
  d_->stop = stop;
}

// Defined here because unique_ptr needs the complete State to destroy it.
ClipReader::~ClipReader() = default;

void ClipReader::feed(QByteArrayView bytes) {
  d_->feed(bytes);
}

ClipReading ClipReader::finish() {
  return d_->finish();
}

ClipReading readClipWhole(const QByteArray& bytes, bool migrate, qint64 bound) {
  const auto root = parseJson(bytes);
  std::optional<ClipDB> db = root ? ClipDB::fromJson(*root) : std::nullopt;
  if (!db) return {ClipReading::undecodable};
  ClipReading out{ClipReading::decoded};
  // Exactness is judged first, since bounding and migrating both alter the store. The bound comes
  // before the migration, so sizes are measured with the stored kinds.
  out.exact = sameJson(bytes, encodeClipDB(*db));
  if (bound >= 0) out.dropped = boundClipDB(*db, bound).size();
  if (migrate) migrateClipDB(*db);
  out.db = std::move(*db);
  return out;
}

namespace {

std::optional<ClipDB> decodeStore(const QByteArray& bytes, bool migrate) {
  ClipReader reader(migrate);
  reader.feed(bytes);
  ClipReading read = reader.finish();
  if (read.state == ClipReading::unsure) read = readClipWhole(bytes, migrate);
  if (read.state != ClipReading::decoded) return std::nullopt;
  // The move is needed: returning a member of a local would otherwise copy it into the optional.
  return std::move(read.db);
}

}  // namespace

std::optional<ClipDB> decodeClipDB(const QByteArray& bytes) {
  return decodeStore(bytes, false);
}

std::optional<ClipDB> decodeCurrentClipDB(const QByteArray& bytes) {
  return decodeStore(bytes, true);
}

void migrateClipDB(ClipDB& db) {
  // A full history's kinds are most of its load: the entries are spread over
  // the cores (the calling thread takes part).
  QtConcurrent::blockingMap(db.items, migrateClipItem);
}

// The name follows from the content, so identical PNG bytes always share one file name.
QString clipImageName(const QByteArray& png) {
  const QByteArray digest = QCryptographicHash::hash(png, QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.left(10).toHex()) + QStringLiteral(".png");
}

bool isClipImageName(const QString& name) {
  // Twenty digits are the ten digest bytes in hex. If clipImageName changes, this must follow, or
  // sweepClipImages will no longer recognise its pictures.
  static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{20}\\.png$"));
  return shape.match(name).hasMatch();
}

}  // namespace nork
