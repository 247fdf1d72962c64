#pragma once

// The dictation history, "dictation.json" under the data root: newest first,
// at most flowHistCap records, written whole and readable by the user alone,
// since it holds everything that was said.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace nork {

inline constexpr int flowHistCap = 1000;

// "<dataRoot>/dictation.json".
QString flowHistFile();

// The stored records; empty when the file is missing, unreadable, not JSON or
// not an array of objects.
QList<QJsonObject> flowHistory();

// Puts `record` first and saves, dropping the oldest past the cap. A file that
// does not read as a history is kept aside before it is replaced; every
// failure is silent. Main thread only: a read, change and write of the whole.
void flowHistAdd(const QJsonObject& record);

}  // namespace nork
