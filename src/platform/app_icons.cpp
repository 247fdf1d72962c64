/*
 * Resolves a window class to a picture in steps: find the desktop entry, take its icon value, then
 * read an absolute path directly or search the icon themes for a plain name. The search walks a
 * growing list of themes and, inside each, the folders, base directories and suffixes in turn, and
 * the first file that decodes wins. A step that finds nothing gives a null QImage. No result is
 * cached here, so each call reads the files again.
 */
#include "platform/app_icons.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>

#include "core/stored_files.h"
#include "platform/desktop_entries.h"

namespace nork {

namespace {

// Both limits are in bytes: 256 << 10 is 256 KiB for a theme's index, 4 << 20 is 4 MiB for one
// icon.
constexpr qint64 themeIndexCap = 256 << 10;
constexpr qint64 iconFileCap = 4 << 20;
// Themes inherit from themes; a loop or a long chain stops here.
constexpr int mostThemes = 8;

QImage decode(const QByteArray& bytes, int side) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  const bool drawn = reader.format().startsWith("svg");
  // Vector icons are scaled both up and down, raster ones only down. With side 64, a 128x96 PNG
  // becomes 64x48, a 32x32 PNG stays as it is and a 16x16 SVG is drawn at 64x64. The size has to
  // be set before read(); if the format can't tell its size, the image is read unscaled.
  if (size.isValid() && (drawn || size.width() > side || size.height() > side))
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
  return reader.read();
}

QImage iconFile(const QString& path, int side) {
  const std::optional<QByteArray> bytes = readBytes(path, iconFileCap);
  return bytes ? decode(*bytes, side) : QImage();
}

// A folder of a theme's index: "48x48/apps" and the like, never out of the theme.
bool isInsideName(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'));
  return std::all_of(parts.begin(), parts.end(), isPlainFileName);
}

// A distance of 0 means the folder suits the wanted side; size then settles ties between equal
// distances.
struct ThemeDir {
  QString path;
  int distance = 0;  // from the size asked for
  int size = 0;
};

struct Theme {
  QStringList inherits;
  QList<ThemeDir> dirs;  // nearest size first
};

using Groups = QHash<QString, QHash<QString, QString>>;

// Parses the index into group, key and value: "[48x48/apps]" followed by "Size=48" gives
// groups["48x48/apps"]["Size"] = "48". Keys above the first header land under an empty group name.
Groups groupsOf(const QByteArray& bytes) {
  Groups groups;
  QString group;
  for (const QByteArray& raw : bytes.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      group = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.startsWith(QLatin1Char('#'))) continue;
    auto& keys = groups[group];
    const QString key = line.left(eq).trimmed();
    // The first value of a repeated key stays, even when its group is opened again further down.
    if (!keys.contains(key)) keys.insert(key, line.mid(eq + 1).trimmed());
  }
  return groups;
}

// Gives how far the folder is from the wanted side, 0 being a fit. Scalable with sizes 16 to 256
// and side 300 gives 44. A missing Type counts as Threshold, and a missing or non-numeric Size as
// 0.
int distanceOf(const QHash<QString, QString>& keys, int side) {
  const int size = keys.value(QStringLiteral("Size")).toInt();
  const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
  if (type == QLatin1String("Scalable")) {
    const int least = keys.value(QStringLiteral("MinSize"), QString::number(size)).toInt();
    const int most = keys.value(QStringLiteral("MaxSize"), QString::number(size)).toInt();
    return side < least ? least - side : side > most ? side - most : 0;
  }
  if (type == QLatin1String("Threshold")) {
    const int threshold = keys.value(QStringLiteral("Threshold"), QStringLiteral("2")).toInt();
    // Past the threshold the distance is measured from Size, not from the edge: with Size 48 and
    // threshold 2, side 50 gives 0 but side 51 gives 3.
    if (std::abs(size - side) <= threshold) return 0;
  }
  return std::abs(size - side);
}

// Where a theme without an index (the user's own "hicolor" often has none)
// keeps the programs' icons.
Theme plainLayout(int side) {
  Theme theme;
  theme.dirs.append({QStringLiteral("scalable/apps"), 0, side});
  for (int size : {256, 128, 96, 64, 48, 32, 24, 22, 16})
    theme.dirs.append({QStringLiteral("%1x%1/apps").arg(size), std::abs(size - side), size});
  return theme;
}

Theme themeOf(const QString& name, const QStringList& bases, int side) {
  for (const QString& base : bases) {
    const std::optional<QByteArray> bytes =
        readBytes(base + QLatin1Char('/') + name + QStringLiteral("/index.theme"), themeIndexCap);
    // The first base with a readable index describes the theme. Its icons may still lie under
    // other bases, which themeIcon searches as well.
    if (!bytes) continue;
    const Groups groups = groupsOf(*bytes);
    const QHash<QString, QString> head = groups.value(QStringLiteral("Icon Theme"));
    Theme theme;
    theme.inherits = head.value(QStringLiteral("Inherits")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& dir :
         head.value(QStringLiteral("Directories")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString path = dir.trimmed();
      const QHash<QString, QString> keys = groups.value(path);
      const QString context = keys.value(QStringLiteral("Context"));
      // The folder name comes from the index and becomes part of a path, so it is checked first. A
      // folder with no Context is kept; one with a Context other than Applications is skipped.
      if (!isInsideName(path) || (!context.isEmpty() && context != QLatin1String("Applications"))) continue;
      theme.dirs.append({path, distanceOf(keys, side), keys.value(QStringLiteral("Size")).toInt()});
    }
    std::stable_sort(theme.dirs.begin(), theme.dirs.end(), [](const ThemeDir& a, const ThemeDir& b) {
      // At equal distance the larger folder goes first, since shrinking keeps detail: for side 48,
      // both 32 and 64 are 16 away and 64 wins. The stable sort leaves full ties in index order.
      return a.distance != b.distance ? a.distance < b.distance : a.size > b.size;
    });
    return theme;
  }
  return plainLayout(side);
}

QStringList iconBases() {
  QStringList bases{QDir::homePath() + QStringLiteral("/.icons")};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    bases.append(data + QStringLiteral("/icons"));
  bases.removeDuplicates();
  return bases;
}

const QStringList iconSuffixes{QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".xpm")};

// The icon named `name` in `theme`, the themes it inherits, then "hicolor",
// then the old shared "pixmaps" folders.
QImage themeIcon(const QString& name, const QString& theme, int side) {
  const QStringList bases = iconBases();
  QStringList themes{theme};
  QSet<QString> seen;
  // The list grows while it is walked, so parents are tried after the themes already queued. Only
  // distinct accepted names count towards the limit.
  for (qsizetype i = 0; i < themes.size() && seen.size() < mostThemes; ++i) {
    const QString current = themes[i].trimmed();
    if (isPlainFileName(current) && !seen.contains(current)) {
      seen.insert(current);
      const Theme found = themeOf(current, bases, side);
      for (const ThemeDir& dir : found.dirs)
        for (const QString& base : bases)
          for (const QString& suffix : iconSuffixes) {
            QImage image = iconFile(base + QLatin1Char('/') + current + QLatin1Char('/') + dir.path +
                                        QLatin1Char('/') + name + suffix,
                                    side);
            if (!image.isNull()) return image;
          }
      themes.append(found.inherits);
    }
    // Tested after the parents are appended, so "hicolor" joins only when the list has run out. If
    // A inherits B and B nothing, the order is A, B, hicolor.
    if (i + 1 == themes.size() && !seen.contains(QStringLiteral("hicolor")))
      themes.append(QStringLiteral("hicolor"));
  }
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    for (const QString& suffix : iconSuffixes) {
      QImage image = iconFile(data + QStringLiteral("/pixmaps/") + name + suffix, side);
      if (!image.isNull()) return image;
    }
  return {};
}

}  // namespace

QImage appIconImage(const QString& bundle, const QString& theme, int side) {
  // The class is only compared with the names of the entries listed in the
  // applications folders; it never becomes a path.
  if (!isPlainFileName(bundle)) return {};
  const std::optional<DesktopEntry> entry = desktopEntryFor({bundle});
  if (!entry || entry->icon.isEmpty()) return {};
  if (QDir::isAbsolutePath(entry->icon)) return iconFile(entry->icon, side);
  QString name = entry->icon;
  for (const QString& suffix : iconSuffixes)
    if (name.endsWith(suffix)) name.chop(suffix.size());
  if (!isPlainFileName(name)) return {};
  return themeIcon(name, theme.isEmpty() ? QStringLiteral("hicolor") : theme, side);
}

}  // namespace nork
