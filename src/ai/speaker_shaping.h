#pragma once

// The text work of speaker shaping: the speaker marks written into the timed
// lines as markers, the lines cut into chunks for the AI tool, the prompt of
// one chunk, and the markers taken out of the tool's replies again.

#include <QList>
#include <QString>
#include <QStringList>

#include "library/marks.h"

namespace nork {

// The most characters a chunk holds before the next line starts a new one.
inline constexpr int shapeChunkSize = 14000;

// Appends "  {далі говорить: <name>}" (or "  {далі загальне обговорення}") to
// each timed line where the speaker the marks fix changes; other lines stay.
QStringList markSpeakers(const QStringList& lines, const QList<Mark>& marksByTime);

// The lines, each followed by "\n", in chunks of about `limit` characters. A
// line longer than `limit` is cut at blanks first (hard at `limit` when it has
// none), so no chunk grows past `limit` + 1; a chunk with nothing but blanks
// is never made.
QStringList shapeChunks(const QStringList& lines, int limit = shapeChunkSize);

// "Оформлюю <n> з <of>…", n counted from 1.
QString shapeProgress(int n, int of);

// The prompt of one chunk: the known participants, the speakers found in the
// chunks before (none for the first), and the marker rule when there are marks.
QString shapePrompt(const QStringList& participants, const QStringList& known, bool marked);

// `known` with the speakers of the reply's turns added, once each, sorted.
QStringList knownSpeakers(const QStringList& known, const QString& reply);

// The text without any speaker marker and the white space before it.
QString withoutMarkers(QString text);

}  // namespace nork
