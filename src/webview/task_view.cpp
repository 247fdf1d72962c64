// The quick task's web view, in the web module: the hub's task-chat page with
// the bridge the page posts its requests to. The page calls
// window.webkit.messageHandlers.nork.postMessage(object); a script given to
// the main frame only carries that over a web channel, with a key of this
// view's that frames of other sites cannot know.

#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <memory>

#include "platform/task_web.h"

namespace {

// The quick task's pages keep no cached copies: every load asks the hub.
QWebEngineProfile* taskProfile() {
  static QWebEngineProfile* profile = [] {
    auto* made = new QWebEngineProfile(QStringLiteral("quicktask"));
    made->setHttpCacheType(QWebEngineProfile::NoCache);
    return made;
  }();
  return profile;
}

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
  if (!view || !bridge || !url) return;
  // One timer per view: a later load replaces the earlier one's time.
  delete view->findChild<QTimer*>(QStringLiteral("norkLoadTimer"), Qt::FindDirectChildrenOnly);
  auto* timer = new QTimer(view);
  timer->setObjectName(QStringLiteral("norkLoadTimer"));
  timer->setSingleShot(true);
  // The engine's cold start is its own: the page's time counts only once
  // the engine has started a load in this view; after that it is up.
  auto started = std::make_shared<bool>(view->property("norkEngineUp").toBool());
  QObject::connect(timer, &QTimer::timeout, view, [view, bridge, timer, started] {
    timer->deleteLater();
    view->stop();
    bridge->fail(*started ? nork::TaskWebFailure::page : nork::TaskWebFailure::engine);
  });
  QObject::connect(view->page(), &QWebEnginePage::loadingChanged, timer,
                   [view, timer, started, pageMs](const QWebEngineLoadingInfo& info) {
                     view->setProperty("norkEngineUp", true);
                     if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus || *started) return;
                     *started = true;
                     timer->start(pageMs);
                   });
  QObject::connect(view, &QWebEngineView::loadFinished, timer, [timer](bool) { timer->deleteLater(); });
  timer->start(*started ? pageMs : engineMs);
  view->load(*url);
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
