#pragma once

#include <QString>

namespace nork {

// The transcript folder of the "stev" workspace under `home`.
QString stevFolder(const QString& home);

}  // namespace nork
