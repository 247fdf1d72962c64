#pragma once

// Files and web links attached to a meeting or to one of its tasks. The copies
// lie in the meeting's attachments folder (<attachDir>/<stem>) beside
// "index.json", the list of attachments in the order they were added.
//
// The index lives in a shared folder, so its names are outside input: a name
// becomes a path only when it is one plain component and the path stays
// inside the folder.

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include "core/json_codec.h"
#include "core/result.h"

namespace nork {

// A file or web link attached to a meeting, or to one of its tasks; stored in
// "index.json" in the meeting's attachments folder.
struct Attachment {
  Attachment() = default;
  explicit Attachment(QString name, std::optional<QString> url = std::nullopt,
                      std::optional<QString> task = std::nullopt, std::optional<double> at = std::nullopt)
      : name(std::move(name)), url(std::move(url)), task(std::move(task)), at(at) {}

  QString id = newId();
  QString name;
  std::optional<QString> url;   // a web link; absent for a file
  std::optional<QString> task;  // the MeetItem id; absent for the meeting itself
  std::optional<double> at;     // recording second when attached while recording

  QJsonObject toJson() const;
  static std::optional<Attachment> fromJson(const QJsonValue& v);
};

QByteArray encodeAttachments(const QList<Attachment>& attachments);
std::optional<QList<Attachment>> decodeAttachments(const QByteArray& bytes);

// <attachDir>/<stem>/index.json; "" for a stem that cannot name a folder.
QString attachIndex(const QString& transcript);

// The index in order; empty when it is missing or does not decode.
QList<Attachment> attachments(const QString& transcript);

// Writes the whole index atomically, making the folder when missing. An index
// that no longer decodes is first copied aside, so its entries are not lost;
// nothing is written when that copy cannot be made, nor when the meeting's
// folder is a link. A failure says why.
Done saveAttachments(const QString& transcript, const QList<Attachment>& list);

// Where a file attachment lies, or "" for a link, for a name that could reach
// outside the meeting's folder (or name the index) and for a folder reached
// through a symbolic link.
QString attachmentPath(const QString& transcript, const Attachment& attachment);

// Audio and video stay out of the attachments: by extension, or by the media
// type the extension stands for.
bool isAudioVisual(const QString& fileName);

// Copies a file into the folder under its own name (composed, NFC), or
// "<base> <k>.<ext>" for k = 2, 3, … while that name is taken or is
// "index.json". A name taken meanwhile by another copy moves on to the next.
// The name used, or none when the copy failed. Blocks: run it off the main
// thread for anything but small files.
std::optional<QString> copyIntoFolder(const QString& folder, const QString& source);

// Moves a file to the user's Trash (the freedesktop one under XDG_DATA_HOME
// for files of the home's disk). False when it could not.
bool moveToUserTrash(const QString& path);

// What the person typed as a link: trimmed, "https://" put before it when it
// has no "://"; none when nothing is left or it makes no URL.
std::optional<QUrl> linkFromText(const QString& text);

// A link's entry: named by its host, or by the whole text when it has none;
// none unless the scheme is http or https.
std::optional<Attachment> linkAttachment(const QUrl& url, const std::optional<QString>& task,
                                         std::optional<double> at);

// The recording second for something added while the live panel shows the
// section [start, end): the running second in the current section, else just
// before the shown section's end and never before its start.
double liveSecond(double start, std::optional<double> end, double elapsed);

// Failure texts, each beginning with the file's name where there is one.
QString audioVisualText(const QString& fileName);
QString notAddedText(const QString& fileName);
QString onlyWebLinksText();

}  // namespace nork
