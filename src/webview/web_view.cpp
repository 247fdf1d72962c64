// The web view of the file viewer, built as a module of its own: the program
// loads it the first time a web page is shown, so the web engine stays out of
// its memory until then. Only Qt headers here; the functions are looked up by
// name (see ui/meeting/web_frame.cpp).

#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

namespace {

// The viewer's pages live in a profile of their own, apart from any other web
// content of the program.
QWebEngineProfile* viewerProfile() {
  static QWebEngineProfile* profile = new QWebEngineProfile(QStringLiteral("viewer"));
  return profile;
}

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* nork_web_view(QWidget* parent) {
  auto* view = new QWebEngineView(viewerProfile(), parent);
  return view;
}

// Loads `url` unless the view already has an address: the pages the person
// opened inside it stay. A load that takes longer than `timeoutMs` is stopped.
extern "C" Q_DECL_EXPORT void nork_web_load(QWidget* widget, const QUrl* url, int timeoutMs) {
  auto* view = qobject_cast<QWebEngineView*>(widget);
  // The address counts from the moment it is asked for, before the page answers.
  if (!view || !url || !view->url().isEmpty() || view->property("norkAsked").toBool()) return;
  view->setProperty("norkAsked", true);
  auto* timer = new QTimer(view);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, view, [view] { view->stop(); });
  QObject::connect(view, &QWebEngineView::loadFinished, timer, [timer](bool) { timer->deleteLater(); });
  timer->start(timeoutMs);
  view->load(*url);
}
