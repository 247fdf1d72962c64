#pragma once

// Delivery of recognised recordings to the hub. The queue is "done.tsv": one
// "<audio name>\t<stem>" line per recording, to which the hub meeting's id is
// added as a third field once the hub made it. Each entry sends the meeting
// record (once), then the audio (streamed from disk, its SHA-256 echoed back),
// after which the local audio goes, then the transcript; the line leaves the
// queue when all three are on the hub. An entry the hub refused waits before
// its next try.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include "core/meeting_id.h"
#include "core/result.h"

namespace nork {

// One line of the upload queue.
struct UploadEntry {
  QString audio;  // the file's name in the audio folder
  MeetingStem stem;
  std::optional<QJsonValue> id;  // the hub meeting, as the hub named it
};

// None for a line that is not two or three tab-separated fields, names no
// plain audio file, or whose id is not one JSON value.
std::optional<UploadEntry> parseUploadLine(const QString& line);
QString uploadLine(const UploadEntry& entry);

// The wait after the hub refused an entry `refusals` times in a row: from the
// worker's own 10 seconds, doubling, up to four hours.
inline constexpr std::chrono::milliseconds uploadRetryStart{10000};
inline constexpr std::chrono::milliseconds uploadRetryMost{4 * 3600 * 1000};
std::chrono::milliseconds uploadRetryDelay(int refusals, std::chrono::milliseconds first = uploadRetryStart);
// For tests that cannot wait.
void setUploadRetryStart(std::chrono::milliseconds first);

// {"key": stem, "day": its first word, "t_from": its second word with ":" for
// "-", or "" when there is none}
QJsonObject recordBody(const MeetingStem& stem);

// <hub base>nork_audio?key=<stem>&sha=<digest>&ext=<extension>
QUrl audioUploadUrl(const MeetingStem& stem, const QString& sha, const QString& ext);

// The file's SHA-256 as 64 lower-case hexadecimal digits, read in blocks.
// Blocks for the whole file: never on the UI thread.
Result<QString> fileSha256(const QString& path);

}  // namespace nork
