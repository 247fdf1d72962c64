#pragma once

// A meeting's chat with the AI, as stored in <chatsDir>/<stem>.json.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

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

QByteArray encodeChatLines(const QList<ChatLine>& lines);
std::optional<QList<ChatLine>> decodeChatLines(const QByteArray& bytes);

}  // namespace nork
