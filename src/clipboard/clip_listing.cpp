// The read side of the controller: spaces, counts, filters and the cards'
// pictures, all computed afresh from the store and the panel's state.

#include <QBuffer>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QMap>
#include <algorithm>

#include "clipboard/clip.h"
#include "core/async.h"
#include "core/stored_files.h"
#include "platform/app_icons.h"

namespace nork {

namespace {

// The category takes in the no-break space and the other Unicode blanks besides the plain one. A
// line feed is a control character, so it does not count.
bool isSearchSpace(QChar c) {
  return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Line breaks stay: only spaces and tabs are trimmed from the query.
QString trimSpaces(const QString& s) {
  // Neither index passes the other, so a query of blanks alone ends with from equal to to and
  // gives an empty string. For two blanks, "ab" and one blank, from is 2 and to is 4, and mid(2,
  // 2) returns "ab".
  qsizetype from = 0, to = s.size();
  while (from < to && isSearchSpace(s[from])) ++from;
  while (to > from && isSearchSpace(s[to - 1])) --to;
  return s.mid(from, to - from);
}

// Splits at the plain space only: a tab or a no-break space between two words leaves them one
// word. The words are lowercased here because listVisible() lowercases the text it searches.
QStringList searchWords(const QString& query) {
  return trimSpaces(query).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

// The single test of belonging to a space. The counts, the kinds, the apps and the visible list
// all go through it, so they agree on which entries a space holds.
bool Clip::matches(const ClipItem& item, const ClipFilter& space) const {
  switch (space.kind) {
    case ClipFilter::all:
      return true;
    case ClipFilter::pinned:
      return item.pinned;
    case ClipFilter::folder:
      return item.folders.contains(space.id);
    case ClipFilter::tag:
      return item.tags.contains(space.id);
  }
  // A kind outside the cases above matches nothing.
  return false;
}

QList<ClipFilter> Clip::spaces() const {
  QList<ClipFilter> out{{ClipFilter::all, {}}, {ClipFilter::pinned, {}}};
  for (const ClipFolder& f : db().folders) out.append({ClipFilter::folder, f.id});
  for (const ClipTag& t : db().tags) out.append({ClipFilter::tag, t.id});
  return out;
}

QString Clip::title(const ClipFilter& space) const {
  switch (space.kind) {
    case ClipFilter::all:
      return QStringLiteral("Історія");
    case ClipFilter::pinned:
      return QStringLiteral("Закріплені");
    case ClipFilter::folder:
      for (const ClipFolder& f : db().folders)
        if (f.id == space.id) return f.name;
      return {};
    case ClipFilter::tag:
      for (const ClipTag& t : db().tags)
        if (t.id == space.id) return t.name;
      return {};
  }
  return {};
}

int Clip::count(const ClipFilter& space) const {
  return int(std::count_if(db().items.begin(), db().items.end(),
                           [&](const ClipItem& i) { return matches(i, space); }));
}

// Looks at the space alone and ignores the chosen kinds, app and query, so choosing one kind does
// not make the others disappear from this list. The order comes from clipKinds(), and an entry
// whose kind is not listed there adds nothing.
QList<ClipKindInfo> Clip::kindsHere() const {
  QSet<QString> present;
  for (const ClipItem& i : db().items)
    if (matches(i, filter())) present.insert(i.kind);
  QList<ClipKindInfo> out;
  for (const ClipKindInfo& k : clipKinds())
    if (present.contains(k.id)) out.append(k);
  return out;
}

int Clip::kindCount(const QString& kind) const {
  return int(std::count_if(db().items.begin(), db().items.end(),
                           [&](const ClipItem& i) { return i.kind == kind && matches(i, filter()); }));
}

// Gives at most four apps of the current space, the most used first. Entries with no app name are
// left out.
QList<ClipAppHere> Clip::appsHere() const {
  QHash<QString, int> counts;
  QHash<QString, QString> bundles;
  for (const ClipItem& i : db().items) {
    if (i.app.isEmpty() || !matches(i, filter())) continue;
    ++counts[i.app];
    // The last entry in list order that has a bundle wins; one without a bundle leaves the value
    // already found.
    if (i.bundle) bundles[i.app] = *i.bundle;
  }
  QList<std::pair<QString, int>> pairs;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) pairs.append({it.key(), it.value()});
  // QHash has no fixed order, so equal counts are settled by name; otherwise the four that make
  // the cut could change from run to run.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  QList<ClipAppHere> out;
  for (qsizetype n = 0; n < std::min<qsizetype>(pairs.size(), 4); ++n) {
    const QString& name = pairs[n].first;
    out.append({name, bundles.contains(name) ? std::optional(bundles.value(name)) : std::nullopt});
  }
  return out;
}

// The list is computed on the first call and kept in visible_. Whatever changes the entries, the
// tag or folder names, the filter, the kinds, the app or the query has to empty visible_, or the
// old list is returned.
QList<ClipItem> Clip::visible() const {
  if (!visible_) visible_ = listVisible();
  return *visible_;
}

QList<ClipItem> Clip::listVisible() const {
  const QStringList words = searchWords(query());
  QHash<QString, QString> tagNames, folderNames;
  for (const ClipTag& t : db().tags)
    if (!tagNames.contains(t.id)) tagNames.insert(t.id, t.name.toLower());
  for (const ClipFolder& f : db().folders)
    if (!folderNames.contains(f.id)) folderNames.insert(f.id, f.name.toLower());

  // Each word must occur somewhere, but not all in the same field: "report work" finds an entry
  // with "report" in its text and a tag named Work. Parts of words match too. The fields are
  // joined by a space and no word contains one, so a match cannot run across two fields.
  const auto found = [&](const ClipItem& i) {
    if (words.isEmpty()) return true;
    QStringList parts{i.text, i.app, i.ocr.value_or(QString())};
    for (const QString& t : i.tags)
      if (tagNames.contains(t)) parts.append(tagNames.value(t));
    for (const QString& f : i.folders)
      if (folderNames.contains(f)) parts.append(folderNames.value(f));
    const QString haystack = parts.join(QLatin1Char(' ')).toLower();
    return std::all_of(words.begin(), words.end(), [&](const QString& w) { return haystack.contains(w); });
  };

  QList<ClipItem> out;
  for (const ClipItem& i : db().items) {
    if (!matches(i, filter())) continue;
    // An empty set of kinds means no restriction, not that nothing matches.
    if (!kinds().isEmpty() && !kinds().contains(i.kind)) continue;
    if (app() && *app() != i.app) continue;
    if (!found(i)) continue;
    out.append(i);
  }
  // Pinned entries come first only in the whole history with no query; both groups keep their own
  // order. This has to precede the cut below, or a pinned entry beyond visibleCap would be lost.
  if (filter().kind == ClipFilter::all && words.isEmpty())
    std::stable_partition(out.begin(), out.end(), [](const ClipItem& i) { return i.pinned; });
  if (out.size() > visibleCap) out.resize(visibleCap);
  return out;
}

namespace {

// A picture file larger than this makes no card.
constexpr qint64 pictureSourceCap = 64 << 20;

}  // namespace

// Returns none when the bytes cannot be read or do not decode. A side of 0 or less keeps the full
// size.
std::optional<QImage> readClipPicture(const QString& path, int side) {
  const std::optional<QByteArray> bytes = readBytes(path, pictureSourceCap);
  if (!bytes) return std::nullopt;
  QBuffer buffer;
  buffer.setData(*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // Only shrinks, never enlarges: with side 200, a 4000 by 1000 picture becomes 200 by 50. The
  // size has to be set before read(). When the format does not tell its size in advance, the
  // picture is decoded whole.
  if (side > 0 && size.isValid() && (size.width() > side || size.height() > side))
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

// Candidates in order of preference, as cache key and path. Only the first copied file counts,
// keyed by its full path; a stored picture is keyed by its bare name.
QList<std::pair<QString, QString>> Clip::pictureSources(const ClipItem& item) const {
  QList<std::pair<QString, QString>> out;
  if (item.files && !item.files->isEmpty()) out.append({item.files->first(), item.files->first()});
  if (item.image) out.append({*item.image, imgDir() + QLatin1Char('/') + *item.image});
  return out;
}

// A null image in the cache marks a source that failed, so the next one is tried. A source not yet
// in the cache starts a decode and ends the search, which means the second source is reached only
// after the first has failed.
std::optional<QImage> Clip::picture(const ClipItem& item) {
  for (const auto& [key, path] : pictureSources(item)) {
    if (const QImage* known = thumbs.object(key)) {
      if (known->isNull()) continue;
      return *known;
    }
    decodePicture(key, path);
    return std::nullopt;
  }
  return std::nullopt;
}

// Walks the sources as picture() does but never starts a decode, so it can be asked freely. It is
// true only while the source picture() would wait for is being decoded.
bool Clip::pictureWaiting(const ClipItem& item) const {
  for (const auto& [key, path] : pictureSources(item)) {
    if (const QImage* known = thumbs.object(key)) {
      if (known->isNull()) continue;
      return false;
    }
    return picturesDue_.contains(key);
  }
  return false;
}

// A copied file can name anything, a FIFO or a picture of a hundred million
// pixels: read and decoded on the pool, the panel never waits for it.
void Clip::decodePicture(const QString& key, const QString& path) {
  if (picturesDue_.contains(key)) return;
  picturesDue_.insert(key);
  onResultReady(
      asyncRun(&pictureJobs_, [path] { return readClipPicture(path, pictureSide).value_or(QImage()); }), this,
      [this, key](const QImage& image) {
        picturesDue_.remove(key);
        // A failed read is stored as a null image, which stops picture() from trying it again each
        // time. The cost is in KiB: 400 by 300 pixels of 4 bytes are 480000 bytes, so 468. The
        // least is 1, so null images count too. The cache owns the new image.
        thumbs.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() >> 10));
        announce(ClipField::pictures);
      });
}

// Drops only the failures, so the next picture() or icon() call tries them again. keys() returns a
// separate list, which makes removing inside the loop possible.
void Clip::forgetMissingPictures() {
  for (const QString& key : thumbs.keys())
    if (const QImage* known = thumbs.object(key); known && known->isNull()) thumbs.remove(key);
  for (const QString& key : icons.keys())
    if (const QImage* known = icons.object(key); known && known->isNull()) icons.remove(key);
}

std::optional<QImage> Clip::icon(const std::optional<QString>& bundle) {
  if (!bundle || bundle->isEmpty()) return std::nullopt;
  if (const QImage* known = icons.object(*bundle)) {
    if (known->isNull()) return std::nullopt;
    return *known;
  }
  lookUpIcon(*bundle);
  return std::nullopt;
}

// A window's class is whatever text its program chose, and an entry's icon can
// name a FIFO or a file of gigabytes: the lookup runs on a pool thread, the
// panel never waits for it. QIcon and QPixmap belong to the main thread (the
// theme's loader and the pixmap cache are not shared safely), so the worker
// finds the icon's file itself and hands back a QImage.
void Clip::lookUpIcon(const QString& bundle) {
  if (iconsDue_.contains(bundle)) return;
  // A name that is not a plain file name is recorded as a failure at once and never reaches the
  // worker.
  if (!isPlainFileName(bundle)) {
    icons.insert(bundle, new QImage());
    return;
  }
  iconsDue_.insert(bundle);
  // The theme's name is read here, on the calling thread, and handed to the worker by value.
  onResultReady(
      asyncRun(&iconJobs_,
               [bundle, theme = QIcon::themeName()] { return appIconImage(bundle, theme, iconSide); }),
      this, [this, bundle](const QImage& image) {
        iconsDue_.remove(bundle);
        icons.insert(bundle, new QImage(image));
        // A missing icon changes nothing on the cards, so only a found one is announced.
        // decodePicture() announces failures too, since another source may then have its turn.
        if (!image.isNull()) announce(ClipField::icons);
      });
}

}  // namespace nork
