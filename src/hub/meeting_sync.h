#pragma once

// A meeting's five texts as the hub holds them: what a push sends, when a
// pull may overwrite a local file, and which local file a hub meeting lands in.

#include <QMap>
#include <QString>
#include <QStringList>

#include "core/meeting_id.h"
#include "hub/hub_records.h"
#include "hub/sync_records.h"

namespace nork {

// Written for a meeting made on the hub that has no transcript yet.
QString webPlaceholder();

// The hub keys of the five texts, in the order they are sent and taken.
const QStringList& meetingTextKeys();

// The local file of one of the five texts; "" when the stem cannot name a file.
QString meetingTextFile(const TranscriptPath& transcript, const QString& key);

// Markdown of a description as the plain text the hub keeps: the AI tool's
// heading over the text dropped, "#" and "**" marks removed.
QString plain(const QString& markdown);

// The texts a push sends, read from disk now: the non-empty ones only, the
// descriptions through `plain`. The placeholder transcript stays local.
QMap<QString, QString> sentTexts(const TranscriptPath& transcript);

// A hub text replaces the local one only when it is something, differs from
// the local text, and is not what the hub echoed after our last push: local
// edits made since that push stay.
bool hubTextWins(const QString& hubText, const QString& local, const QMap<QString, QString>& echo,
                 const QString& key);

// Writes into the meeting's files the texts of the hub record that win, and the
// placeholder when no transcript exists afterwards. Failed writes are skipped
// one by one. Returns the keys written (the placeholder as "transcript").
QStringList takeHubTexts(const TranscriptPath& transcript, const HubMeeting& record,
                         const QMap<QString, QString>& echo);

// The key names a transcript file as it is, with nothing blanked out or cut.
bool keyIsFileName(const QString& key);

// The local transcript file name of a hub meeting: its key, else the file
// already linked to it, else a name built from its day, time and name (with
// " <id>" when that is taken in `folder`). Whatever the hub sent, the result is
// one safe file name ending in ".txt", at most 255 bytes long.
TranscriptName fileForMeeting(const Meeting& meeting, const SyncMap& synced, const QString& folder);

}  // namespace nork
