#pragma once

// The quick task's web page, as the web module (nork-web.so) makes it: the
// functions are looked up by name through webModuleFunction, so this header
// carries only plain types and the web engine stays out of the program until
// the panel first opens.

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace nork {

// Which part let a load of the hub's page down.
enum class TaskWebFailure {
  engine,  // the web engine made no request for the page in time, or its page process died
  page,    // the engine asked the hub's address for the page and no page came in time
  hub,     // no connection to the hub's address
};

struct TaskWebHooks {
  // A message the page's main frame posted to the "nork" handler, with the
  // main frame's address at that moment.
  std::function<void(const QUrl& page, const QJsonValue& body)> message;
  // The hub answered the load with a page (whatever its status).
  std::function<void()> loaded;
  // A load of a web address failed or ran out of time.
  std::function<void(TaskWebFailure)> failed;
};

// "nork_task_view": a web view under `parent` with the page bridge; null
// without the module.
using MakeTaskWeb = QWidget* (*)(QWidget* parent, const TaskWebHooks* hooks);
// "nork_task_load": loads `url` past any cached copy. The engine has
// `engineMs` to make the page's request (its first start can be slow), and
// the page `pageMs` from that request on; a load past either limit is
// stopped and fails.
using LoadTaskWeb = void (*)(QWidget* view, const QUrl* url, int engineMs, int pageMs);
// "nork_task_html": shows the markup, with no base address.
using HtmlTaskWeb = void (*)(QWidget* view, const QString* html);
// "nork_task_run": runs a script in the page, not waiting for it.
using RunTaskWeb = void (*)(QWidget* view, const QString* script);

}  // namespace nork
