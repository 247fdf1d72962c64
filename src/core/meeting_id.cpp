#include "core/meeting_id.h"

#include "core/globals.h"

namespace nork {

TranscriptName fileNameOf(const TranscriptPath& transcript) {
  return transcript.mid(transcript.lastIndexOf('/') + 1);
}

QString extensionOf(const QString& fileName) {
  const QString name = fileNameOf(fileName);
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.mid(dot + 1) : QString();
}

MeetingStem stemOf(const TranscriptPath& transcript) {
  const QString name = fileNameOf(transcript);
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.left(dot) : name;
}

TranscriptPath transcriptFor(const MeetingStem& stem) {
  return globals().folder + "/" + stem + ".txt";
}

QString meetingPath(const QString& dir, const MeetingStem& stem, const QString& suffix) {
  return isSafeName(stem) ? dir + "/" + stem + suffix : QString();
}

bool isSafeName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains('/') && !name.contains(QChar(0)) && isCleanText(name);
}

bool isCleanText(const QString& name) {
  // U+FFFD stands for bytes that were not UTF-8: two such names would read as
  // one, and the name would lead to no file on disk.
  return !name.contains(QChar::ReplacementCharacter) && QString::fromUtf8(name.toUtf8()) == name;
}

}  // namespace nork
