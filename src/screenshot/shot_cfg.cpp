/*
 * Supplies the screenshot tool's web addresses, which environment variables can replace, and its
 * stored settings with their fallbacks.
 */
#include "screenshot/shot_cfg.h"

#include <QDir>
#include <cmath>

#include "core/globals.h"
#include "core/settings.h"

namespace nork {

namespace {

QString overridden(const char* variable, const QString& built) {
  const QString value = qEnvironmentVariable(variable);
  // A variable set to nothing counts as unset.
  return value.isEmpty() ? built : value;
}

}  // namespace

QString shotHub() {
  return overridden("NORK_TEST_SHOT_HUB", hubSite());
}

QString shotPublic() {
  return overridden("NORK_TEST_SHOT_PUBLIC", QStringLiteral(NORK_SHOT_PUBLIC));
}

namespace ShotCfg {

QString dest() {
  return settings::shotDest.value();
}

int days() {
  const auto stored = settings::shotDays.stored();
  // Fractions, NaN and sizes above a million give 7, so the cast below cannot overflow: 2.5
  // becomes 7, 30 stays 30.
  if (!stored || !std::isfinite(*stored) || std::trunc(*stored) != *stored || std::abs(*stored) > 1e6)
    return 7;
  return int(*stored);
}

bool priv() {
  return settings::shotPrivate.value();
}

QString defaultFolder() {
  return QDir::homePath() + QStringLiteral("/Pictures/Скріни Nork");
}

QString folder() {
  return settings::shotFolder.stored().value_or(defaultFolder());
}

}  // namespace ShotCfg

}  // namespace nork
