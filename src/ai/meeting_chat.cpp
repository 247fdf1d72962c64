/*
 * Loads and stores a meeting's chat and builds the request that answers its last question. Reading
 * and writing share one codec and one size cap. The request combines files read at call time with
 * the lines passed in, so the new question has to be in `lines` before chatRequest is called.
 */
#include "ai/meeting_chat.h"

#include "core/file_moves.h"
#include "core/globals.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "tasks/ai_items.h"

namespace nork {

namespace {

// Answers are kept whole, so a chat may grow well past the item stores.
constexpr qint64 kChatCap = storeCap::text;

// An empty path or an unreadable file gives "", so a missing description or note leaves its
// heading with nothing below it and does not stop the request.
QString textOf(const QString& path) {
  return path.isEmpty() ? QString() : readText(path).value_or(QString());
}

}  // namespace

QList<ChatLine> readChat(const TranscriptPath& transcript) {
  const QString file = chatFile(transcript);
  if (file.isEmpty()) return {};
  const std::optional<QByteArray> bytes = readBytes(file, kChatCap);
  if (!bytes) return {};
  return decodeChatLines(*bytes).value_or(QList<ChatLine>{});
}

Done writeChat(const TranscriptPath& transcript, const QList<ChatLine>& lines) {
  const QString file = chatFile(transcript);
  if (file.isEmpty()) return Failure{unsafeNameText(fileNameOf(transcript))};
  // The check uses the same decoder as readChat, so a stored file counts as sound here only when
  // readChat could decode it too.
  return saveStore(file, encodeChatLines(lines), globals().dataRoot, kChatCap,
                   [](const QByteArray& bytes) { return decodeChatLines(bytes).has_value(); });
}

AiRequest chatRequest(const TranscriptPath& transcript, const QList<ChatLine>& lines) {
  AiRequest request;
  request.prompt =
      QStringLiteral(
          "Ти помічник по цій нараді. Нижче стенограма, зроблена автоматичним розпізнаванням мовлення, тому "
          "в ній "
          "є помилки, далі її описи й розмова з користувачем. Відповідай українською, коротко і по суті, на "
          "останнє питання. Рахуй точно і показуй розрахунок. Спирайся на стенограму, цифри з неї це слова "
          "учасників, а не документ. Чого там немає, так і скажи, нічого не вигадуй. Для таблиць не "
          "використовуй markdown-таблиці, пиши списками.") +
      globals().firmRule;

  QStringList talk;
  // The whole conversation goes out as one plain text, so these labels are the only sign of who
  // said what.
  for (const ChatLine& line : lines)
    talk << (line.mine ? QStringLiteral("Користувач: ") : QStringLiteral("Nork AI: ")) + line.text;
  const QString input =
      QStringLiteral("Стенограма:\n") + textOf(transcript) + QStringLiteral("\n\nКороткий опис:\n") +
      textOf(descFile(transcript, Kind::Short)) + QStringLiteral("\n\nРучні примітки:\n") +
      textOf(meetingPath(globals().manualDir, stemOf(transcript), QStringLiteral(".txt"))) +
      linkedContext(transcript) + QStringLiteral("\n\nРозмова:\n") + talk.join(QStringLiteral("\n\n"));
  request.input = input.toUtf8();
  return request;
}

// Both outcomes come back as plain text; a caller that must tell a failure from an answer has to
// look at `reply` itself.
QString chatAnswer(const Result<QString>& reply) {
  return reply ? *reply : QStringLiteral("Не вдалося отримати відповідь: ") + reply.error();
}

}  // namespace nork
