/*
 * Attaches one counter to the model as a named child object, so a later lookup by that name finds
 * it again and the model deletes it with its other children. Each count copies the meeting list
 * before the pool work begins, so the worker does not read the model.
 */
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

OpenTaskCount::OpenTaskCount(Model& m)
    : QObject(&m),
      m_(m),
      counting_(
          this,
          [this] { return asyncRun([meetings = m_.items()] { return openTaskCount(allItems(meetings)); }); },
          [this](int value) {
            value_ = value;
            Q_EMIT counted(value);
          }) {
  // of() finds the counter by this name; without it every call would make another one.
  setObjectName(QString::fromLatin1(countName));
  observe(&m_, {ModelField::items, ModelField::tick}, this, [this] { recount(); });
  recount();
}

}  // namespace nork
