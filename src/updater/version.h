#pragma once

// The program's own version and the comparison of dotted version texts.

#include <QList>
#include <QString>

namespace nork {

// The running program's version, the build's own: shown in the settings and
// compared with the version the hub announces.
extern const QString norkVersion;

// The numeric form of a dotted version: the pieces between dots, empty pieces
// dropped, each read as a signed decimal integer (0 when it is not one).
QList<qint64> norkVerT(const QString& version);

// Whether `a` is strictly newer than `than`; missing places count as 0.
bool norkNewer(const QString& a, const QString& than);

}  // namespace nork
