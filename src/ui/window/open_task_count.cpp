#include "ui/window/open_task_count.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "model/model.h"
#include "tasks/item_queries.h"
#include "ui/window/layout_rules.h"

namespace nork {

namespace {
const char* countName = "openTaskCount";
}  // namespace

OpenTaskCount& OpenTaskCount::of(Model& m) {
  if (auto* found = m.findChild<OpenTaskCount*>(QString::fromLatin1(countName), Qt::FindDirectChildrenOnly))
    return *found;
  return *new OpenTaskCount(m);
}

OpenTaskCount::OpenTaskCount(Model& m) : QObject(&m), m_(m) {
  setObjectName(QString::fromLatin1(countName));
  observe(&m_, {ModelField::items, ModelField::tick}, this, [this] { recount(); });
  recount();
}

void OpenTaskCount::recount() {
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  again_ = false;
  QPointer<OpenTaskCount> self(this);
  QThreadPool::globalInstance()->start([self, meetings = m_.items()] {
    const int n = openTaskCount(allItems(meetings));
    // Back on the main thread; the model may be gone by then.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [self, n] {
          if (self) self->landed(n);
        },
        Qt::QueuedConnection);
  });
}

void OpenTaskCount::landed(int value) {
  running_ = false;
  value_ = value;
  Q_EMIT counted(value);
  if (again_) recount();
}

}  // namespace nork
