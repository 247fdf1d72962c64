// The quick task's web view, in the web module: the hub's task-chat page with
// the bridge the page posts its requests to. The page calls
// window.webkit.messageHandlers.nork.postMessage(object); a script given to
// the main frame only carries that over a web channel, with a key of this
// view's that frames of other sites cannot know.

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <memory>

#include "platform/task_web.h"

namespace {

// The quick task's pages in a profile of their own that keeps nothing on disk
// and is left as it is made: a change of a profile's cache type rebuilds its
// network side in the background, and a load started meanwhile is lost
// without a word (the engine says it started, and no request ever leaves).
// Its cache lives in memory only, and the page request skips it.
QWebEngineProfile* taskProfile() {
  static QWebEngineProfile* profile = new QWebEngineProfile;
  return profile;
}

// Sees each request of the page as the engine makes it: the page's time
// counts from its own request, not from the engine's start.
class TaskRequests : public QWebEngineUrlRequestInterceptor {
 public:
  explicit TaskRequests(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}
  std::function<void(const QUrl&)> mainFrame;

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && mainFrame)
      mainFrame(info.requestUrl());
  }
};

class TaskBridge : public QObject {
  Q_OBJECT

 public:
  TaskBridge(QWebEngineView* view, nork::TaskWebHooks hooks, QString key)
      : QObject(view), view_(view), hooks_(std::move(hooks)), key_(std::move(key)) {}

  Q_INVOKABLE void post(const QString& key, const QJsonValue& body) {
    if (key != key_ || !hooks_.message) return;
    hooks_.message(view_->page()->url(), body);
  }

  void fail(nork::TaskWebFailure why) {
    if (hooks_.failed) hooks_.failed(why);
  }
  void loaded() {
    if (hooks_.loaded) hooks_.loaded();
  }

 private:
  QWebEngineView* view_;
  nork::TaskWebHooks hooks_;
  QString key_;
};

QString bridgeScript(const QString& key) {
  QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!channel.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(channel.readAll()) + QStringLiteral(R"JS(
;(function () {
  var key = "%1", waiting = [], bridge = null;
  function send(m) { bridge.post(key, m); }
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.nork = {
    postMessage: function (m) {
      if (bridge) send(m); else waiting.push(JSON.parse(JSON.stringify(m)));
    }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.nork;
    waiting.splice(0).forEach(send);
  });
})();
)JS")
                                                    .arg(key);
}

TaskBridge* bridgeOf(QWidget* view) {
  return view ? view->findChild<TaskBridge*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* nork_task_view(QWidget* parent, const nork::TaskWebHooks* hooks) {
  auto* view = new QWebEngineView(taskProfile(), parent);
  const QString key = QString::number(QRandomGenerator::system()->generate64(), 36) +
                      QString::number(QRandomGenerator::system()->generate64(), 36);
  auto* bridge = new TaskBridge(view, hooks ? *hooks : nork::TaskWebHooks{}, key);
  auto* channel = new QWebChannel(view);
  channel->registerObject(QStringLiteral("nork"), bridge);
  QWebEnginePage* page = view->page();
  page->setWebChannel(channel);
  page->setBackgroundColor(Qt::transparent);
  QWebEngineScript script;
  script.setName(QStringLiteral("nork-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(bridgeScript(key));
  page->scripts().insert(script);
  QObject::connect(
      page, &QWebEnginePage::loadingChanged, bridge, [bridge](const QWebEngineLoadingInfo& info) {
        // Only web addresses count: the notices the program shows have none,
        // and the engine's own error page is no answer of the hub's.
        const QString scheme = info.url().scheme();
        if (info.url().host().isEmpty() || (scheme != "http" && scheme != "https")) return;
        // A page the hub answered with, whatever its status, is shown as it is:
        // only a load that got no answer fails.
        const bool answered = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                              (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                               info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain);
        if (answered) {
          bridge->loaded();
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
          const bool unreachable = info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain ||
                                   info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain;
          bridge->fail(unreachable ? nork::TaskWebFailure::hub : nork::TaskWebFailure::page);
        }
      });
  page->setUrlRequestInterceptor(new TaskRequests(view));
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, bridge,
                   [bridge](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                     if (status != QWebEnginePage::NormalTerminationStatus)
                       bridge->fail(nork::TaskWebFailure::engine);
                   });
  return view;
}

extern "C" Q_DECL_EXPORT void nork_task_load(QWidget* widget, const QUrl* url, int engineMs, int pageMs) {
  auto* view = qobject_cast<QWebEngineView*>(widget);
  TaskBridge* bridge = bridgeOf(widget);
  auto* requests = view ? view->findChild<TaskRequests*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!view || !bridge || !requests || !url) return;
  // One timer per view: a later load replaces the earlier one's time.
  delete view->findChild<QTimer*>(QStringLiteral("norkLoadTimer"), Qt::FindDirectChildrenOnly);
  auto* timer = new QTimer(view);
  timer->setObjectName(QStringLiteral("norkLoadTimer"));
  timer->setSingleShot(true);
  // Until the engine has made the page's request the time is the engine's;
  // from that request on it is the page's.
  auto asked = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, view, [view, bridge, timer, asked] {
    timer->deleteLater();
    view->stop();
    bridge->fail(*asked ? nork::TaskWebFailure::page : nork::TaskWebFailure::engine);
  });
  const QUrl wanted = *url;
  requests->mainFrame = [timer = QPointer<QTimer>(timer), asked, wanted, pageMs](const QUrl& made) {
    if (!timer || *asked || made.adjusted(QUrl::RemoveFragment) != wanted.adjusted(QUrl::RemoveFragment))
      return;
    *asked = true;
    timer->start(pageMs);
  };
  // Only this load's end ends its time: one it replaced may report after it.
  QObject::connect(view->page(), &QWebEnginePage::loadingChanged, timer,
                   [timer, wanted](const QWebEngineLoadingInfo& info) {
                     if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus &&
                         info.url().adjusted(QUrl::RemoveFragment) == wanted.adjusted(QUrl::RemoveFragment))
                       timer->deleteLater();
                   });
  timer->start(engineMs);
  // Past any copy a cache holds: the hub's page as it is now.
  QWebEngineHttpRequest request(wanted);
  request.setHeader("Cache-Control", "no-cache");
  request.setHeader("Pragma", "no-cache");
  view->load(request);
}

extern "C" Q_DECL_EXPORT void nork_task_html(QWidget* widget, const QString* html) {
  auto* view = qobject_cast<QWebEngineView*>(widget);
  if (view && html) view->setHtml(*html);
}

extern "C" Q_DECL_EXPORT void nork_task_run(QWidget* widget, const QString* script) {
  auto* view = qobject_cast<QWebEngineView*>(widget);
  if (view && script) view->page()->runJavaScript(*script);
}

#include "task_view.moc"
