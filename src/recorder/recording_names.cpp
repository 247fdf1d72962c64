/*
 * Formats one start moment into the names of a recording's files and meeting, and gives the folder
 * for its chunks.
 */
#include "recorder/recording_names.h"

#include "core/globals.h"
#include "core/json_codec.h"

namespace nork {

QString recordingBase(const QDateTime& start) {
  return localStamp(start, "yyyyMMdd HHmmss") + "-Nork";
}

QString recordingName(const QDateTime& start) {
  return recordingBase(start) + ".aac";
}

// The seconds keep apart recordings begun within the same minute.
QString recordingStem(const QDateTime& start) {
  return localStamp(start, "yyyy-MM-dd HH-mm") + QString::fromUtf16(u" — Запис Nork ") +
         localStamp(start, "HHmmss");
}

QString recorderTmpDir() {
  return globals().audioDir + "/tmp";
}

}  // namespace nork
