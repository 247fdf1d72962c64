#pragma once

// A meeting is its transcript file <folder>/<stem>.txt; every other file of the
// meeting is found from the stem.

#include <QString>

namespace nork {

// The transcript's file name without its last extension.
QString stemOf(const QString& transcript);

// A file name's extension: after the last dot, when that dot is not the first
// character; "" otherwise. stemOf gives the rest.
QString extensionOf(const QString& fileName);

// The transcript's file name with its extension, the key of several stores.
QString fileNameOf(const QString& transcript);

// <folder>/<stem>.txt
QString transcriptFor(const QString& stem);

// The path of a per-meeting file: <dir>/<stem><suffix>, or "" when the stem
// may not become part of a file name.
QString meetingPath(const QString& dir, const QString& stem, const QString& suffix);

// A stem or a stored name may become one path component only when it is not
// empty, not "." or "..", holds no "/" and no NUL, and is clean text.
bool isSafeName(const QString& name);

// Text that goes to UTF-8 and back unchanged and holds no U+FFFD, the mark of
// a file name whose bytes were not UTF-8.
bool isCleanText(const QString& name);

}  // namespace nork
