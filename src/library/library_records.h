#pragma once

// The organisation the user lays over the meetings: folders, tags, kinds,
// people, groups and each meeting's placement. Meetings are named here by the
// transcript's file name with ".txt".

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/json_codec.h"

namespace nork {

struct Folder {
  QString id = newId();
  QString name;

  bool operator==(const Folder&) const = default;
  QJsonObject toJson() const;
  static std::optional<Folder> fromJson(const QJsonValue& v);
};

// A tag of the library; colour as 0xRRGGBB, stored as a plain JSON integer.
struct Tag {
  QString id = newId();
  QString name;
  quint32 color = 0;

  bool operator==(const Tag&) const = default;
  QJsonObject toJson() const;
  static std::optional<Tag> fromJson(const QJsonValue& v);
};

// The built-in tag of meetings whose tasks still wait to be split.
extern const Tag unsplitTag;

// Where one meeting is filed.
struct Placement {
  QStringList folders;  // folder ids
  QStringList tags;     // tag ids
  QStringList people;   // participants' names
  std::optional<QString> kind;
  std::optional<QStringList> linked;  // file names of earlier meetings given as context

  bool operator==(const Placement&) const = default;
  QJsonObject toJson() const;
  // Takes a single old-style "folder" id when "folders" is absent or null.
  static std::optional<Placement> fromJson(const QJsonValue& v);
};

struct Library {
  QList<Folder> folders;
  QList<Tag> tags;
  QMap<QString, Placement> items;  // by transcript file name
  std::optional<QStringList> people;
  std::optional<QStringList> kinds;  // beyond the built-in ones
  std::optional<QMap<QString, QStringList>> groups;

  bool operator==(const Library&) const = default;
  QJsonObject toJson() const;
  static std::optional<Library> fromJson(const QJsonValue& v);
};

}  // namespace nork
