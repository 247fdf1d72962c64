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

struct TaskWebHooks {
  // A message the page's main frame posted to the "nork" handler, with the
  // main frame's address at that moment.
  std::function<void(const QUrl& page, const QJsonValue& body)> message;
  // A load of a web address failed or ran out of time.
  std::function<void()> failed;
};

// "nork_task_view": a web view under `parent` with the page bridge; null
// without the module.
using MakeTaskWeb = QWidget* (*)(QWidget* parent, const TaskWebHooks* hooks);
// "nork_task_load": loads `url` past any cached copy; a load still going
// after `timeoutMs` is stopped and counts as failed.
using LoadTaskWeb = void (*)(QWidget* view, const QUrl* url, int timeoutMs);
// "nork_task_html": shows the markup, with no base address.
using HtmlTaskWeb = void (*)(QWidget* view, const QString* html);
// "nork_task_run": runs a script in the page, not waiting for it.
using RunTaskWeb = void (*)(QWidget* view, const QString* script);

}  // namespace nork
