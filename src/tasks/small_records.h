#pragma once

// Small records that other parts of the program store or pass around: a line
// of a meeting's AI chat, a planned meeting, an attachment and a search hit.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "hub/sync_records.h"
#include "library/json_codec.h"

namespace nork {

// One line of a meeting's chat with the AI; stored in <chatsDir>/<stem>.json.
struct ChatLine {
  ChatLine() = default;
  ChatLine(bool mine, QString text) : mine(mine), text(std::move(text)) {}

  QUuid id = QUuid::createUuid();
  bool mine = false;  // the user's question; false for the AI's answer
  QString text;

  QJsonObject toJson() const;
  // Strict; "id" must be a UUID in its 36-character form.
  static std::optional<ChatLine> fromJson(const QJsonValue& v);
};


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

// One result of the global search; never stored. Each hit is new.
struct Hit {
  Hit(QString t, QString kind, QString text, int tab, std::optional<QString> task = std::nullopt);

  QUuid id;
  QString t;  // the meeting's transcript, or looseTasks
  QString kind;
  QString text;
  int tab = 0;  // meeting page tab to open
  std::optional<QString> task;
};

QByteArray encodeChatLines(const QList<ChatLine>& lines);
std::optional<QList<ChatLine>> decodeChatLines(const QByteArray& bytes);
QByteArray encodeAttachments(const QList<Attachment>& attachments);
std::optional<QList<Attachment>> decodeAttachments(const QByteArray& bytes);

}  // namespace nork
