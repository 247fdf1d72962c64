#include "flow/call_probe.h"

#include <unistd.h>

#include "platform/app_icons.h"
#include "platform/mic_streams.h"
#include "platform/window_of_pid.h"

namespace nork {

QList<FlowMicUser> flowMicUsers() {
  return flowMicUsersFrom(MicStreams::shared().current(), qint64(::getpid()));
}

QIcon flowAppIcon(const FlowMicUser& user) {
  QIcon icon = windowIconOfPid(user.pid);
  if (!icon.isNull()) return icon;
  // Names the stream's program announces: the theme's loader joins them to
  // its folders, so only a plain file name goes there.
  for (const QString& name : {user.icon, user.bundle})
    if (isPlainFileName(name) && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return {};
}

QString flowWindowTitle(qint64 pid) {
  return windowTitleOfPid(pid);
}

}  // namespace nork
