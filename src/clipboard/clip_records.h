#pragma once

// The clipboard history as it is kept in clip.json: entries, folders, tags and
// the whole store, with their strict JSON form.

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

namespace nork {

struct ClipItem {
  QString id;
  QString kind = QStringLiteral("text");
  QString text;
  std::optional<QString> image;
  std::optional<QStringList> files;
  QString app;
  std::optional<QString> bundle;
  QDateTime at;
  bool pinned = false;
  QStringList folders;
  QStringList tags;
  qint64 uses = 0;
  std::optional<QString> ocr;

  // A fresh entry: a new id, copied now.
  static ClipItem make();

  // Pinned, filed or tagged: retention never removes it.
  bool isProtected() const { return pinned || !folders.isEmpty() || !tags.isEmpty(); }

  friend bool operator==(const ClipItem&, const ClipItem&) = default;

  QJsonObject toJson() const;
  static std::optional<ClipItem> fromJson(const QJsonValue& v);
};

struct ClipFolder {
  QString id;
  QString name;

  friend bool operator==(const ClipFolder&, const ClipFolder&) = default;

  QJsonObject toJson() const;
  static std::optional<ClipFolder> fromJson(const QJsonValue& v);
};

struct ClipTag {
  QString id;
  QString name;
  qint64 color = 0;

  friend bool operator==(const ClipTag&, const ClipTag&) = default;

  QJsonObject toJson() const;
  static std::optional<ClipTag> fromJson(const QJsonValue& v);
};

struct ClipDB {
  QList<ClipItem> items;  // newest first
  QList<ClipFolder> folders;
  QList<ClipTag> tags;

  friend bool operator==(const ClipDB&, const ClipDB&) = default;

  QJsonObject toJson() const;
  static std::optional<ClipDB> fromJson(const QJsonValue& v);
};

// The space the panel shows; never stored.
struct ClipFilter {
  enum Case { all, pinned, folder, tag };
  Case kind = all;
  QString id;  // the folder's or tag's

  friend bool operator==(const ClipFilter&, const ClipFilter&) = default;
};

inline size_t qHash(const ClipFilter& f, size_t seed = 0) {
  return qHashMulti(seed, int(f.kind), f.id);
}

// clip.json's bytes: compact UTF-8 with "/" written as "\/".
QByteArray encodeClipDB(const ClipDB& db);
// One entry as it stands in clip.json.
QByteArray encodeClipItem(const ClipItem& item);
// encodeClipDB of `db` with the oldest unprotected entries left out until
// the bytes fit in `bound`; the ids of those left out go to `dropped`. Each
// entry is encoded once, over the cores, and the whole is never held twice.
QByteArray encodeBoundedClipDB(ClipDB& db, qint64 bound, QStringList& dropped);
// Drops the oldest unprotected entries of `db` until it encodes within
// `bound` bytes; returns their ids.
QStringList boundClipDB(ClipDB& db, qint64 bound);

// What a reading of stored bytes gave.
struct ClipReading {
  enum State { decoded, undecodable, unsure, stopped };
  State state = unsure;
  ClipDB db;
  // encodeClipDB gives back what was read (before any kind was brought up to
  // date), if perhaps with its keys in another order or other spacing: nothing
  // in it was lost to the reading, no key given twice, none this version does
  // not know.
  bool exact = false;
  // Oldest unprotected entries left out for the bound.
  qsizetype dropped = 0;
};

// A stored history decoded a run of bytes at a time, as a file too large to
// hold twice is read: the entries of each run are decoded over the cores as
// the run arrives, and an unprotected entry the bound would drop is never
// held. The verdict is the one a reading of the whole gives; where the shape
// leaves doubt (not one "items" key spelled without escapes) it is `unsure`
// and the whole must be read as one (readClipWhole).
class ClipReader {
 public:
  // `migrate`: the entries' kinds are brought up to date. `bound` below 0:
  // nothing is dropped. Once `stop` is set the reading ends as `stopped`.
  explicit ClipReader(bool migrate, qint64 bound = -1, const std::atomic<bool>* stop = nullptr);
  ~ClipReader();
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;

  void feed(QByteArrayView bytes);
  ClipReading finish();

 private:
  struct State;
  std::unique_ptr<State> d_;
};

// The bytes decoded as one; never `unsure`.
ClipReading readClipWhole(const QByteArray& bytes, bool migrate, qint64 bound = -1);
// Strict: one missing required key anywhere and the whole store does not decode.
std::optional<ClipDB> decodeClipDB(const QByteArray& bytes);

// Brings the kinds of entries written by earlier versions up to date, in place.
void migrateClipDB(ClipDB& db);
// decodeClipDB and migrateClipDB in one pass over the entries, as the load does.
std::optional<ClipDB> decodeCurrentClipDB(const QByteArray& bytes);

// The file name of a picture in the img folder: the first 10 bytes of the
// SHA-256 of its PNG bytes in lower-case hex, then ".png".
QString clipImageName(const QByteArray& png);
// A name clipImageName gives: the only files the picture sweep removes.
bool isClipImageName(const QString& name);

}  // namespace nork
