/*
 * Forwards an AI job's notification to the notifier set last.
 */
#include "ai/notify.h"

#include <QPointer>

#include "platform/notifications.h"

namespace nork {

namespace {
// The pointer does not own the notifier and turns null when that object is destroyed, so a later
// notify does nothing.
QPointer<Notifications>& notifier() {
  static QPointer<Notifications> current;
  return current;
}
}  // namespace

void setNotifier(Notifications* notifications) {
  notifier() = notifications;
}

void notify(const QString& title, const QString& body, const TranscriptPath& txt, bool buttons) {
  Notifications* n = notifier();
  if (!n) return;
  n->post({title, body, buttons ? QStringLiteral("new") : QString(), {{QStringLiteral("txt"), txt}}});
}

}  // namespace nork
