#pragma once

// A meeting is its transcript file <folder>/<stem>.txt; every other file of the
// meeting is found from the stem.

#include <QString>

namespace nork {

// The three forms of a meeting's identity. They are all text, so the names
// say in every signature which one is meant; they never stand for each other.
using TranscriptPath = QString;  // <folder>/<stem>.txt, the key of the model's maps
using TranscriptName = QString;  // <stem>.txt, the key of the per-folder stores
using MeetingStem = QString;     // the name without extension, shared by all its files

// The transcript's file name without its last extension.
MeetingStem stemOf(const TranscriptPath& transcript);

// A file name's extension: after the last dot, when that dot is not the first
// character; "" otherwise. stemOf gives the rest.
QString extensionOf(const QString& fileName);

// The transcript's file name with its extension, the key of several stores.
TranscriptName fileNameOf(const TranscriptPath& transcript);

// <folder>/<stem>.txt
TranscriptPath transcriptFor(const MeetingStem& stem);

// The path of a per-meeting file: <dir>/<stem><suffix>, or "" when the stem
// may not become part of a file name.
QString meetingPath(const QString& dir, const MeetingStem& stem, const QString& suffix);

// A stem or a stored name may become one path component only when it is not
// empty, not "." or "..", holds no "/" and no NUL, and is clean text.
bool isSafeName(const QString& name);

// Text that goes to UTF-8 and back unchanged and holds no U+FFFD, the mark of
// a file name whose bytes were not UTF-8.
bool isCleanText(const QString& name);

}  // namespace nork
