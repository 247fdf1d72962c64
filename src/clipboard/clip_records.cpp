#include "clipboard/clip_records.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>
#include <atomic>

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

// The entries as `asListOf` would give them, each decoded on its own over the
// cores: a full history's records cost as much as parsing its bytes. The
// array is only read meanwhile.
std::optional<QList<ClipItem>> asItems(const QJsonValue& v) {
  if (!v.isArray()) return std::nullopt;
  const QJsonArray array = v.toArray();
  QList<ClipItem> out(array.size());
  ClipItem* const first = out.data();
  std::atomic<bool> whole = true;
  QtConcurrent::blockingMap(out, [&](ClipItem& item) {
    std::optional<ClipItem> one = ClipItem::fromJson(array.at(&item - first));
    if (one)
      item = std::move(*one);
    else
      whole = false;
  });
  if (!whole) return std::nullopt;
  return out;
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
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return ClipDB::fromJson(*root);
}

void migrateClipDB(ClipDB& db) {
  static const QStringList textKinds{"text", "code", "term", "req", "mail"};
  // Each entry on its own: a full history's kinds are most of its load, and
  // the entries are spread over the cores (the loading thread takes part).
  QtConcurrent::blockingMap(db.items, [](ClipItem& item) {
    const QString oldPicture = QStringLiteral("Картинка");
    if (item.files && !item.files->isEmpty()) {
      item.kind = clipFileKind(*item.files);
    } else if (item.kind == u"image" && item.text.startsWith(oldPicture)) {
      item.kind = QStringLiteral("shot");
      item.text.replace(oldPicture, QStringLiteral("Скрін"));
    } else if (textKinds.contains(item.kind)) {
      item.kind = clipKind(item.text);
    }
  });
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
