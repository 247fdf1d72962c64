#pragma once

// What the description jobs send the AI tool: the prompt and the material of
// one description of a meeting.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "core/meeting_id.h"
#include "library/attachments.h"
#include "library/meeting_files.h"

namespace nork {

struct AiRequest {
  QString prompt;
  QByteArray input;  // UTF-8
  bool operator==(const AiRequest&) const = default;
};

// The job key of a meeting's description: "<path>|<kind id>".
QString key(const TranscriptPath& transcript, Kind kind);

// The timed attachments, by time (stable), one "[m:ss] name" line each under
// their heading, which begins with two line breaks; "" when none has a time.
QString attachmentBlock(const QList<Attachment>& attachments);

// Reads the meeting's files; none when its transcript is blank. Reads files:
// off the main thread.
std::optional<AiRequest> describeRequest(const TranscriptPath& transcript, Kind kind);

}  // namespace nork
