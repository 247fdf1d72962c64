#pragma once

// The number of open tasks across the library, shared by every view that
// shows it (the rail's badge, the all-tasks button). Counting reads every
// meeting's items file, so it runs on the thread pool when the meeting list or
// the items change (tick counts every save), and the views show the last
// count that landed. One count runs at a time; changes during it ask for one
// more when it ends, and only that one lands.

#include <QObject>

#include "core/latest_read.h"

namespace nork {

class Model;

class OpenTaskCount : public QObject {
  Q_OBJECT
 public:
  // The model's one count, made on first use; it lives as long as the model.
  static OpenTaskCount& of(Model& m);

  // 0 until the first count lands.
  int value() const { return value_; }
  // A count is running or asked for.
  bool busy() const { return counting_.busy(); }
  void recount() { counting_.ask(); }

 Q_SIGNALS:
  // A count landed; `value` may be the same as before.
  void counted(int value);

 private:
  explicit OpenTaskCount(Model& m);

  Model& m_;
  int value_ = 0;
  LatestRead<int> counting_;
};

}  // namespace nork
