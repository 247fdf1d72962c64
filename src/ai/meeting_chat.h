#pragma once

// A meeting's chat with the AI: its file, and what one question sends.

#include <QList>
#include <QString>
#include <optional>

#include "ai/chat_line.h"
#include "ai/descriptions.h"
#include "core/meeting_id.h"
#include "core/result.h"

namespace nork {

// The chat as stored; empty when the file is missing or does not decode.
QList<ChatLine> readChat(const TranscriptPath& transcript);

// Writes the whole chat atomically; a file that no longer decodes is first
// copied aside, and nothing is written when that copy cannot be made.
Done writeChat(const TranscriptPath& transcript, const QList<ChatLine>& lines);

// The meeting's transcript, short description, manual notes and linked
// meetings, then the whole conversation, the last question at its end.
// Reads files: off the main thread.
AiRequest chatRequest(const TranscriptPath& transcript, const QList<ChatLine>& lines);

// The tool's text unchanged, or the line that says why there is none.
QString chatAnswer(const Result<QString>& reply);

}  // namespace nork
