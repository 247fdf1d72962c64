#include "ui/window/open_task_count.h"

#include "core/async.h"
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
  QFuture<int> counting = asyncRun([meetings = m_.items()] { return openTaskCount(allItems(meetings)); });
  onResultReady(counting, this, [this](int n) { landed(n); });
}

void OpenTaskCount::landed(int value) {
  running_ = false;
  value_ = value;
  Q_EMIT counted(value);
  if (again_) recount();
}

}  // namespace nork
