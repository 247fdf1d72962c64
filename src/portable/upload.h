#pragma once

// Delivery of recognised recordings to the hub. The queue is "done.tsv": one
// "<audio name>\t<stem>" line per recording. Each entry sends the meeting
// record, then the audio (streamed from disk, its SHA-256 echoed back), then
// the transcript; only after all three does the local audio go.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include "core/meeting_id.h"
#include "core/result.h"

namespace nork {

// {"key": stem, "day": its first word, "t_from": its second word with ":" for
// "-", or "" when there is none}
QJsonObject recordBody(const MeetingStem& stem);

// <hub base>nork_audio?key=<stem>&sha=<digest>&ext=<extension>
QUrl audioUploadUrl(const MeetingStem& stem, const QString& sha, const QString& ext);

// The file's SHA-256 as 64 lower-case hexadecimal digits, read in blocks.
// Blocks for the whole file: never on the UI thread.
Result<QString> fileSha256(const QString& path);

}  // namespace nork
