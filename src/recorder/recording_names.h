#pragma once

// Names of a recording, all taken from its start moment in local time.

#include <QDateTime>
#include <QString>

namespace nork {

// "yyyyMMdd HHmmss-Nork": names the chunk files and the final audio file.
QString recordingBase(const QDateTime& start);

// The audio file's name in audioDir: the base followed by ".aac".
QString recordingName(const QDateTime& start);

// The meeting's stem: "yyyy-MM-dd HH-mm — Запис Nork HHmmss".
QString recordingStem(const QDateTime& start);

// <audioDir>/tmp, where a running recording keeps its chunk files.
QString recorderTmpDir();

}  // namespace nork
