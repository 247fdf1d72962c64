// The report printer of the web module: an off-screen page loads the report
// and prints it to an A4 landscape PDF. Only Qt headers here; the program
// looks the function up by name (see pdf/pdf_maker.cpp).

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <functional>
#include <memory>

// Loads `page` (a local file) into a page owned by `owner` and prints it to
// `dest`; `done` is called once, on the main thread, with whether the printer
// wrote the file. Deleting `owner` first drops the page and calls nothing.
extern "C" Q_DECL_EXPORT void nork_pdf_print(QObject* owner, const QUrl* page, const QString* dest,
                                             const std::function<void(bool)>* done) {
  // A profile without storage: the report leaves nothing behind in the web
  // engine's caches.
  // The page goes before its profile, as the web engine wants.
  auto* profile = new QWebEngineProfile;
  auto* web = new QWebEnginePage(profile, owner);
  profile->setParent(web);
  QWebEngineSettings* settings = web->settings();
  // The report is plain markup; no script runs and nothing is fetched.
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

  auto report = std::make_shared<std::function<void(bool)>>(*done);
  const QString path = *dest;
  QObject::connect(web, &QWebEnginePage::loadFinished, web, [web, report, path](bool ok) {
    if (!ok) {
      if (auto call = std::exchange(*report, nullptr)) call(false);
      return;
    }
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(36, 36, 36, 36),
                             QPageLayout::Point);
    web->printToPdf(path, layout);
  });
  QObject::connect(web, &QWebEnginePage::pdfPrintingFinished, web, [report](const QString&, bool ok) {
    if (auto call = std::exchange(*report, nullptr)) call(ok);
  });
  web->load(*page);
}
