#pragma once

// One pass of the portable worker over the audio folder: every audio file not
// handled yet is recognised on a copy and becomes its meeting's transcript and
// subtitles; the list files tell the rest of the program how it went.

#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/meeting_id.h"

namespace nork {

// The meeting a recording becomes. A recorder name "yyyyMMdd HHmmss-Nork.ext"
// gives "yyyy-MM-dd HH-mm — Запис Nork HHmmss"; such a name with " — <topic>"
// gives "yyyy-MM-dd HH-mm — <topic>"; any other name loses its extension.
MeetingStem audioStem(const QString& fileName);

// "<size in bytes> <file name>": a file whose size or name changes is new.
QString audioKey(const QFileInfo& file);

// The audio files of the audio folder whose keys are not in `seen`, in the
// order of their names. Names with a control character are left out (and
// logged once per run): no list file can hold them.
// The audio files no pass takes because of their names (bytes that are not
// UTF-8, a control character), as the person can read them: any character
// that cannot be shown is U+FFFD.
QStringList refusedAudioNames();

QList<QFileInfo> newAudio(const QSet<QString>& seen);

// Recognises one audio file and writes its transcript, subtitles and list
// lines. Blocks for the whole recognition: never on the UI thread.
void handleAudio(const QFileInfo& audio);

// Every new file of the audio folder, one after the other, while whisper-cli
// and the model are in place. Blocking.
void recognizeNewAudio();

}  // namespace nork
