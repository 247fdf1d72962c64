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

// Where the entries lie in the bytes of a stored history: the brackets of
// its "items" array and the commas between its elements, found in one pass
// that follows strings and nesting. Nothing when the shape is not a plain
// object with one "items" key spelled without escapes.
struct ItemsSpan {
  qsizetype open = -1;
  qsizetype close = -1;
  QList<qsizetype> commas;
};

std::optional<ItemsSpan> itemsSpan(const QByteArray& b) {
  ItemsSpan span;
  int depth = 0;
  bool expectKey = false;
  bool inItems = false;
  bool lastKeyItems = false;
  int itemsKeys = 0;
  const char* const p = b.constData();
  const qsizetype n = b.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '"') {
      const qsizetype start = i + 1;
      bool escaped = false;
      for (++i; i < n && p[i] != '"'; ++i)
        if (p[i] == '\\') {
          escaped = true;
          ++i;
        }
      if (i >= n) return std::nullopt;
      if (depth == 1 && expectKey) {
        if (escaped) return std::nullopt;
        lastKeyItems = QByteArrayView(p + start, i - start) == "items";
        if (lastKeyItems && ++itemsKeys > 1) return std::nullopt;
        expectKey = false;
      }
      continue;
    }
    switch (c) {
      case '{':
      case '[':
        if (depth == 0 && c != '{') return std::nullopt;
        if (depth == 1 && c == '[' && lastKeyItems) {
          span.open = i;
          inItems = true;
        }
        ++depth;
        if (depth == 1) expectKey = true;
        break;
      case '}':
      case ']':
        --depth;
        if (depth < 0) return std::nullopt;
        if (depth == 1 && inItems) {
          span.close = i;
          inItems = false;
        }
        break;
      case ',':
        if (depth == 1) {
          expectKey = true;
          lastKeyItems = false;
        } else if (depth == 2 && inItems) {
          span.commas.append(i);
        }
        break;
      default:
        break;
    }
  }
  if (depth != 0 || span.open < 0 || span.close < 0) return std::nullopt;
  return span;
}

// Brings one entry's kind up to date.
void migrateClipItem(ClipItem& item) {
  static const QStringList textKinds{"text", "code", "term", "req", "mail"};
  const QString oldPicture = QStringLiteral("Картинка");
  if (item.files && !item.files->isEmpty()) {
    item.kind = clipFileKind(*item.files);
  } else if (item.kind == u"image" && item.text.startsWith(oldPicture)) {
    item.kind = QStringLiteral("shot");
    item.text.replace(oldPicture, QStringLiteral("Скрін"));
  } else if (textKinds.contains(item.kind)) {
    item.kind = clipKind(item.text);
  }
}

// A large history decoded in pieces over the cores: the object around the
// entries once, each run of entries as an array of its own. Any doubt ends
// in nothing, and the whole bytes are then decoded as one. With `migrate`
// each piece brings its entries' kinds up to date as well.
std::optional<ClipDB> decodeInPieces(const QByteArray& bytes, bool migrate) {
  constexpr qsizetype fewEntries = 512;
  const std::optional<ItemsSpan> span = itemsSpan(bytes);
  if (!span || span->commas.size() + 1 < fewEntries) return std::nullopt;
  const auto around = parseJson(bytes.left(span->open + 1) + bytes.mid(span->close));
  std::optional<ClipDB> db = around ? ClipDB::fromJson(*around) : std::nullopt;
  if (!db || !db->items.isEmpty()) return std::nullopt;

  const qsizetype entries = span->commas.size() + 1;
  const qsizetype pieces = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, 16);
  const auto startOf = [&](qsizetype e) { return e == 0 ? span->open + 1 : span->commas[e - 1] + 1; };
  const auto endOf = [&](qsizetype e) { return e == entries - 1 ? span->close : span->commas[e]; };
  QList<QPair<qsizetype, qsizetype>> runs;
  for (qsizetype k = 0; k < pieces; ++k) {
    const qsizetype first = entries * k / pieces, last = entries * (k + 1) / pieces;
    if (first < last) runs.append({startOf(first), endOf(last - 1)});
  }
  QList<std::optional<QList<ClipItem>>> decoded =
      QtConcurrent::blockingMapped(runs, [&bytes, migrate](const QPair<qsizetype, qsizetype>& run) {
        QByteArray piece;
        piece.reserve(run.second - run.first + 2);
        piece.append('[').append(bytes.constData() + run.first, run.second - run.first).append(']');
        const auto array = parseJson(piece);
        std::optional<QList<ClipItem>> items = array ? asItems(*array) : std::nullopt;
        if (items && migrate) std::for_each(items->begin(), items->end(), migrateClipItem);
        return items;
      });
  db->items.reserve(entries);
  for (std::optional<QList<ClipItem>>& part : decoded) {
    if (!part) return std::nullopt;
    db->items.append(std::move(*part));
  }
  return db;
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

QByteArray encodeClipDB(const ClipDB& db) {
  // Outside strings compact JSON has no "/", so every one is inside a text.
  return compactJson(db.toJson()).replace("/", "\\/");
}

std::optional<ClipDB> decodeClipDB(const QByteArray& bytes) {
  if (std::optional<ClipDB> db = decodeInPieces(bytes, false)) return db;
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return ClipDB::fromJson(*root);
}

std::optional<ClipDB> decodeCurrentClipDB(const QByteArray& bytes) {
  if (std::optional<ClipDB> db = decodeInPieces(bytes, true)) return db;
  std::optional<ClipDB> db = decodeClipDB(bytes);
  if (db) migrateClipDB(*db);
  return db;
}

void migrateClipDB(ClipDB& db) {
  // A full history's kinds are most of its load: the entries are spread over
  // the cores (the calling thread takes part).
  QtConcurrent::blockingMap(db.items, migrateClipItem);
}

QString clipImageName(const QByteArray& png) {
  const QByteArray digest = QCryptographicHash::hash(png, QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.left(10).toHex()) + QStringLiteral(".png");
}

bool isClipImageName(const QString& name) {
  static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{20}\\.png$"));
  return shape.match(name).hasMatch();
}

}  // namespace nork
