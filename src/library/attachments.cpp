/*
 * Keeps each meeting's list of attached files and links in an index, and decides which files may
 * be copied beside it. Paths start from attachBox, whose empty answer for an unusable name stops
 * the callers before they build one. Reading an index entry's path and copying a new file share
 * the check in isCopyTarget. Copying leaves the index alone: the caller puts the returned name
 * into an Attachment and hands the whole list to saveAttachments.
 */
#include "library/attachments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "core/constants.h"
#include "core/file_copy.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/json_decode.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"

namespace nork {

QJsonObject Attachment::toJson() const {
  QJsonObject o{{"id", id}, {"name", name}};
  putOptional(o, "url", url);
  putOptional(o, "task", task);
  putOptional(o, "at", at);
  return o;
}

std::optional<Attachment> Attachment::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  Attachment a;
  // The default constructor has just made a fresh id; the stored one replaces it, so an attachment
  // keeps its identity from one load to the next.
  a.id = f.need("id", asText);
  a.name = f.need("name", asText);
  a.url = f.maybe("url", asText);
  a.task = f.maybe("task", asText);
  a.at = f.maybe("at", asNumber);
  if (!f.ok()) return std::nullopt;
  return a;
}

QByteArray encodeAttachments(const QList<Attachment>& attachments) {
  return encodeJsonList(attachments);
}
std::optional<QList<Attachment>> decodeAttachments(const QByteArray& bytes) {
  return decodeJsonList(bytes, Attachment::fromJson);
}

namespace {

// The one name in a meeting's folder that a copy may not take; it would overwrite or pose as the
// list itself.
const QString kIndexName = QStringLiteral("index.json");

// Video and audio formats that the audio list of the program does not name.
const QStringList kMediaExts = {"mp4", "mov", "m4v", "mkv", "avi", "webm", "ogg", "opus",
                                "oga", "wma", "amr", "3gp", "mpg", "mpeg", "qta"};

bool isWebScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A copy's target inside the folder: a plain name, not the index, and no
// symbolic link on the way from the attachments root.
bool isCopyTarget(const QString& folder, const QString& name) {
  // The check runs from the attachments root, not from `folder`, so that a meeting's folder that
  // is itself a link is caught too.
  return isSafeName(name) && name != kIndexName && staysInside(folder + "/" + name, globals().attachDir);
}

}  // namespace

QString attachIndex(const QString& transcript) {
  const QString box = attachBox(transcript);
  // Without the test an empty box would give "/index.json", a path at the root of the file system.
  return box.isEmpty() ? QString() : box + "/" + kIndexName;
}

QList<Attachment> attachments(const QString& transcript) {
  const auto bytes = readBytes(attachIndex(transcript), storeCap::attachments);
  if (!bytes) return {};
  // An undecodable index looks the same as a missing one to the caller; the difference counts in
  // saveAttachments, whose last argument tests whether stored bytes decode.
  return decodeAttachments(*bytes).value_or(QList<Attachment>{});
}

Done saveAttachments(const QString& transcript, const QList<Attachment>& list) {
  const QString box = attachBox(transcript);
  if (box.isEmpty()) return Failure{unsafeNameText(fileNameOf(transcript))};
  // The attachments folder is shared: the meeting's folder inside it must not
  // lead anywhere else.
  return saveStore(box + "/" + kIndexName, encodeAttachments(list), globals().attachDir,
                   storeCap::attachments,
                   [](const QByteArray& bytes) { return decodeAttachments(bytes).has_value(); });
}

// Says where the copy belongs, not that it is there: the file may have been removed since.
QString attachmentPath(const QString& transcript, const Attachment& attachment) {
  if (attachment.url) return {};
  const QString box = attachBox(transcript);
  if (box.isEmpty() || !isCopyTarget(box, attachment.name)) return {};
  return box + "/" + attachment.name;
}

bool isAudioVisual(const QString& fileName) {
  const QString ext = extensionOf(fileName).toLower();
  if (ext.isEmpty()) return false;
  if (audioExts.contains(ext) || kMediaExts.contains(ext)) return true;
  static const QMimeDatabase db;
  // With MatchExtension the type comes from the name alone, so a made-up "x.<ext>" will do and no
  // file is opened.
  const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
  // allAncestors leaves out the type itself, so it is put in front; the ancestors catch a format
  // whose own name is not audio or video but which derives from one.
  QStringList names = type.allAncestors();
  names.prepend(type.name());
  for (const QString& name : names)
    if (name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"))) return true;
  return false;
}

std::optional<QString> copyIntoFolder(const QString& folder, const QString& source) {
  const QString raw = QFileInfo(source).fileName();
  QString name = raw.normalized(QString::NormalizationForm_C);
  // Enough for any real folder; the bound only keeps a broken disk from looping.
  for (int k = 2; k < 100000; ++k) {
    // A taken name only moves the loop on, "report.pdf" to "report 2.pdf"; a free name that fails
    // isCopyTarget ends it.
    if (name != kIndexName && !entryExists(folder + "/" + name)) {
      if (!isCopyTarget(folder, name)) return std::nullopt;
      const QString target = folder + "/" + name;
      if (copyRegular(source, target)) return name;
      // A failed copy with the target now present means another copy took the name after the
      // check, so the next number is tried. With no target the copy itself failed, and another
      // name would not help.
      if (!entryExists(target)) return std::nullopt;
    }
    name = stemOf(raw) + " " + QString::number(k) + "." + extensionOf(raw);
  }
  return std::nullopt;
}

bool moveToUserTrash(const QString& path) {
  // Without the home Trash in place, Qt moves the file into "files" under the
  // working folder instead of failing; make sure it is there first.
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
  // The Trash keeps the file in "files" and the record of its origin in "info". If either cannot
  // be made, the file is left where it is.
  if (!QDir().mkpath(trash + "/files") || !QDir().mkpath(trash + "/info")) return false;
  return QFile::moveToTrash(path);
}

std::optional<QUrl> linkFromText(const QString& text) {
  QString link = text.trimmed();
  if (link.isEmpty()) return std::nullopt;
  // A text with its own "://" keeps its scheme, whatever that is; linkAttachment is what turns
  // away the ones that are not web links.
  if (!link.contains(QLatin1String("://"))) link.prepend(QLatin1String("https://"));
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

std::optional<Attachment> linkAttachment(const QUrl& url, const std::optional<QString>& task,
                                         std::optional<double> at) {
  if (!isWebScheme(url)) return std::nullopt;
  const QString text = url.toString();
  const QString host = url.host();
  return Attachment(host.isEmpty() ? text : host, text, task, at);
}

double liveSecond(double start, std::optional<double> end, double elapsed) {
  if (!end) return elapsed;
  // For the section [30, 60) this gives 59.9. For one shorter than a tenth, [60, 60.05), the
  // subtraction gives 59.95 and the start, 60, wins.
  return std::max(start, *end - 0.1);
}

QString audioVisualText(const QString& fileName) {
  return fileName +
         QStringLiteral(": аудіо й відео до картки не додаються, вони лишаються лише на компʼютері");
}

QString notAddedText(const QString& fileName) {
  return fileName + QStringLiteral(": не вдалося додати");
}

QString onlyWebLinksText() {
  return QStringLiteral("Додаються лише вебпосилання");
}

}  // namespace nork
