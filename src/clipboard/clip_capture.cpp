/*
 * Turns one clipboard reading into at most one history entry and tracks the picture files that no
 * entry names yet. A concealed copy is refused first; then files, text and a picture are tried in
 * turn, and the first that yields something wins. Only the picture branch writes to disk: it marks
 * the file's name as pending before writing, so a sweep running on another thread leaves the file
 * alone. The mark outlives a successful capture, and the caller must take it off once the entry is
 * in the history.
 */
#include "clipboard/clip_capture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include "clipboard/clip_kinds.h"
#include "core/dialogs.h"
#include "core/graphemes.h"
#include "core/log.h"
#include "core/name_text.h"
#include "core/own_files.h"
#include "core/stored_files.h"
#include "platform/desktop_entries.h"

namespace nork {

void ClipPending::add(const QString& name) {
  QMutexLocker lock(&mutex_);
  // Counted, not merely present: the same picture captured twice before either entry is added has
  // one name and two marks, and the first remove must leave it protected.
  ++names_[name];
}

void ClipPending::remove(const QString& name) {
  QMutexLocker lock(&mutex_);
  // The name goes when its count reaches zero, because removeUnlessPending asks only whether it is
  // there. Removing an unknown name does nothing.
  if (auto it = names_.find(name); it != names_.end() && --*it <= 0) names_.erase(it);
}

bool ClipPending::removeUnlessPending(const QString& path) {
  QMutexLocker lock(&mutex_);
  const QFileInfo file(path);
  // Marks are kept by bare file name, so the folder part of the path plays no role in this check.
  if (names_.contains(file.fileName())) return false;
  return removeOwnFile(file.path(), file.fileName());
}

namespace {

// Any program sets its window's class to any text: only a class that can
// name a desktop entry is kept with every entry it copies.
std::optional<QString> plausibleBundle(const std::optional<QString>& bundle) {
  // A missing class stays missing, while a refused one becomes an empty string: the optional is
  // still set.
  if (!bundle || isPlainFileName(*bundle)) return bundle;
  return QString();
}

ClipItem fresh(const FrontApp& front) {
  ClipItem item = ClipItem::make();
  item.bundle = plausibleBundle(front.bundle);
  // The name the user knows the program by, not its window's class.
  const std::optional<DesktopEntry> entry =
      front.name.isEmpty() ? std::nullopt : desktopEntryFor({front.name, item.bundle.value_or(QString())});
  // The window's own name stands in when no desktop entry is found or the entry has no name.
  item.app = entry && !entry->name.isEmpty() ? entry->name : front.name;
  return item;
}

QStringList filePaths(ClipboardReading& reading) {
  QStringList paths;
  const QByteArray list = reading.data(QStringLiteral("text/uri-list"));
  for (QByteArray line : list.split('\n')) {
    // Lines of a URI list end in CR LF; the split leaves the CR, and trimming takes it off. Lines
    // that begin with # are comments in this format.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(line);
    // Web addresses are passed over, so a list of nothing but links comes back empty and
    // captureClip goes on to the text.
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  return paths;
}

std::optional<QString> plainText(ClipboardReading& reading) {
  const QStringList types = reading.types();
  // The first type on offer decides, UTF-8 ones before the rest; if its data turns out empty, the
  // others are not tried.
  for (const char* type : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
    if (types.contains(QLatin1String(type))) return QString::fromUtf8(reading.data(QLatin1String(type)));
  if (types.contains(QLatin1String("STRING")))
    return QString::fromLatin1(reading.data(QStringLiteral("STRING")));
  return std::nullopt;
}

std::optional<ClipItem> picture(ClipboardReading& reading, const FrontApp& front, const QString& imgDir,
                                ClipPending& pending) {
  const QStringList types = reading.types();
  QByteArray data;
  if (types.contains(QLatin1String("image/png"))) data = reading.data(QStringLiteral("image/png"));
  // TIFF is read when PNG is not offered, and also when it is offered but delivers no data.
  if (data.isEmpty() && types.contains(QLatin1String("image/tiff")))
    data = reading.data(QStringLiteral("image/tiff"));
  if (data.isEmpty()) return std::nullopt;
  // A picture offered along with HTML or an address is filed as an image from a page; one that
  // comes alone is filed as a screenshot.
  const bool fromPage = types.contains(QLatin1String("text/html")) ||
                        types.contains(QLatin1String("text/x-moz-url")) ||
                        types.contains(QLatin1String("text/uri-list"));
  // Decoded and encoded again, so that what is stored is PNG whatever arrived, and bytes that are
  // no picture make no entry.
  const QImage image = QImage::fromData(data);
  if (image.isNull()) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  // The limit applies to the PNG to be stored, not to the data as it came.
  if (png.size() > clipPngLimit) return std::nullopt;
  // A link in the folder's place leads somewhere not the program's: nothing
  // is written there, as nothing there is swept. A missing folder is made.
  const QFileInfo folder(imgDir);
  // A link whose target is missing does not count as existing, so it has to be asked about
  // separately; otherwise it would pass for a missing folder.
  if ((folder.exists() || folder.isSymLink()) && !isOwnFolder(imgDir)) {
    if (pending.firstRefusal())
      flash(
          QStringLiteral("Картинки з буфера не зберігаються: «%1» — не справжня папка програми").arg(imgDir),
          6);
    qCWarning(lcClip) << "a clipboard picture is not kept: its folder is no real folder of the program";
    return std::nullopt;
  }
  const QString name = clipImageName(png);
  // Marked before the look at the disk: a file found there could otherwise be swept before its
  // entry is added. From here on, a return without an entry must take the mark off again.
  pending.add(name);
  const QString path = QDir(imgDir).filePath(name);
  if (!QFileInfo::exists(path)) {
    // An entry whose picture is not on disk would show nothing and paste
    // nothing: a picture that could not be written (a full disk) is not kept.
    if (const Done written = writeFileAtomic(path, png, QFileInfo(imgDir).path()); !written) {
      qCWarning(lcClip).noquote() << "the copied picture is not kept:" << written.error();
      pending.remove(name);
      return std::nullopt;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  }
  ClipItem item = fresh(front);
  item.image = name;
  item.kind = fromPage ? QStringLiteral("image") : QStringLiteral("shot");
  item.text = (fromPage ? QStringLiteral("Фото ") : QStringLiteral("Скрін ")) +
              QString::number(image.width()) + QStringLiteral("×") + QString::number(image.height());
  return item;
}

}  // namespace

bool clipIsConcealed(ClipboardReading& reading) {
  const QStringList types = reading.types();
  for (const char* marker : {"org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType",
                             "org.nspasteboard.AutoGeneratedType"})
    if (types.contains(QLatin1String(marker))) return true;
  const QString hint = QStringLiteral("x-kde-passwordManagerHint");
  // Offering the hint is not enough; its content has to say so.
  return types.contains(hint) && reading.data(hint).trimmed() == "secret";
}

bool clipIsPasswordManager(const FrontApp& app) {
  // Class and name are lowercased before the lookup, so an entry here must be in lower case to
  // match.
  static const QSet<QString> managers{"com.apple.keychainaccess", "com.apple.passwords",
                                      "com.1password.1password", "com.agilebits.onepassword7",
                                      "com.bitwarden.desktop",
                                      // Their counterparts on Linux, by window class.
                                      "keepassxc", "org.keepassxc.keepassxc", "keepass2", "1password",
                                      "bitwarden", "seahorse", "org.gnome.seahorse.application"};
  return (app.bundle && managers.contains(app.bundle->toLower())) || managers.contains(app.name.toLower());
}

std::optional<ClipItem> captureClip(ClipboardReading& reading, const FrontApp& front, const QString& imgDir,
                                    ClipPending& pending) {
  if (clipIsConcealed(reading)) {
    qCDebug(lcClip) << "a concealed copy is not recorded";
    return std::nullopt;
  }
  const QStringList types = reading.types();
  if (types.contains(QLatin1String("text/uri-list"))) {
    if (const QStringList paths = filePaths(reading); !paths.isEmpty()) {
      ClipItem item = fresh(front);
      item.files = paths;
      item.kind = clipFileKind(paths);
      QStringList names;
      for (const QString& p : paths) names.append(QFileInfo(p).fileName());
      item.text = names.join('\n');
      return item;
    }
  }
  // Text of whitespace alone does not count, so a picture offered beside it still gets its turn.
  if (const std::optional<QString> text = plainText(reading); text && !text->trimmed().isEmpty()) {
    ClipItem item = fresh(front);
    // A character is one code unit or more, so a text no longer in code units is never cut.
    item.text = text->size() > clipTextLimit ? leftGraphemes(*text, clipTextLimit) : *text;
    // Judged by the whole text, not by the shortened one the entry keeps.
    item.kind = clipKind(*text);
    return item;
  }
  return picture(reading, front, imgDir, pending);
}

}  // namespace nork
