#pragma once

// The mark the program shows on itself while it records ("●", paused "❚❚",
// none when idle). Linux has no dock tile: the window shows it in its title.

#include <QtCore/QObject>
#include <QtCore/QString>

namespace nork {

class AppBadge : public QObject {
  Q_OBJECT
 public:
  static AppBadge& instance();
  QString text() const { return text_; }
  void set(const QString& text);

 Q_SIGNALS:
  void changed(const QString& text);

 private:
  QString text_;
};

}  // namespace nork
