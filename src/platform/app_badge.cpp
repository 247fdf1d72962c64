/*
 * Holds one text for the whole process and signals only real changes.
 */
#include "platform/app_badge.h"

namespace nork {

AppBadge& AppBadge::instance() {
  static AppBadge badge;
  return badge;
}

void AppBadge::set(const QString& text) {
  if (text == text_) return;
  text_ = text;
  Q_EMIT changed(text_);
}

}  // namespace nork
