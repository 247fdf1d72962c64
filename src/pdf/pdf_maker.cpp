#include "pdf/pdf_maker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "core/async.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "platform/private_folders.h"
#include "platform/web_module.h"

namespace nork {

namespace {

using PrintPdf = void (*)(QObject*, const QUrl*, const QString*, const std::function<void(bool)>*);

std::unique_ptr<PdfMaker>& slot() {
  static std::unique_ptr<PdfMaker> maker;
  return maker;
}

}  // namespace

PdfMaker::PdfMaker(const QString& html, const QString& dest, OnDone done)
    : dest_(dest), done_(std::move(done)) {
  const auto print = reinterpret_cast<PrintPdf>(webModuleFunction("nork_pdf_print"));
  if (!print) {
    qCDebug(lcApp) << "no web engine for the PDF";
    // Outcomes are handed on from the event loop, never inside the constructor.
    QTimer::singleShot(0, this, [this] { report(false); });
    return;
  }
  // The report holds the meeting's text: a folder of the user's own, and a
  // file, since a long report is too large to hand over in an address. A long
  // meeting's page is megabytes: written off the main thread.
  folder_ = makePrivateFolder(QStringLiteral("work"), true);
  const QString folder = folder_;
  const QByteArray bytes = html.toUtf8();
  onResultReady(asyncRun([folder, bytes] {
                  const QString page = folder + QStringLiteral("/report.html");
                  return !folder.isEmpty() && writeFileAtomic(page, bytes).ok() ? page : QString();
                }),
                this, [this, print](const QString& page) {
                  if (page.isEmpty()) {
                    qCDebug(lcApp) << "the report page could not be written";
                    report(false);
                    return;
                  }
                  const QUrl url = QUrl::fromLocalFile(page);
                  const QPointer<PdfMaker> self(this);
                  const std::function<void(bool)> printed = [self](bool ok) {
                    if (self) self->report(ok);
                  };
                  // Printed beside the page and moved into place whole: the printer
                  // writes in pieces, and a reader of `dest` must never find half a PDF.
                  printed_ = folder_ + QStringLiteral("/report.pdf");
                  print(this, &url, &printed_, &printed);
                });
}

PdfMaker::~PdfMaker() {
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

void PdfMaker::report(bool ok) {
  if (!done_ || moving_) return;
  if (!ok || printed_.isEmpty()) return finish(false);
  // The printer's word alone is not enough: the file must be there and hold
  // something. Reading it back and writing it whole takes a while for a long
  // meeting: off the main thread.
  moving_ = true;
  onResultReady(asyncRun([printed = printed_, dest = dest_, dropped = dropped_] {
                  const auto bytes = readBytes(printed, storeCap::text);
                  // Into an existing folder only, as the printer itself would.
                  return bytes && !bytes->isEmpty() && QFileInfo(dest).absoluteDir().exists() && !*dropped &&
                         writeFileAtomic(dest, *bytes).ok();
                }),
                this, [this](bool written) {
                  moving_ = false;
                  finish(written);
                });
}

void PdfMaker::finish(bool written) {
  OnDone done = std::exchange(done_, nullptr);
  if (!done) return;
  // A move still under way must not bring a file its caller was told failed.
  *dropped_ = true;
  // Released after this call returns: the page that called may still be on the stack.
  if (slot().get() == this) slot().release()->deleteLater();
  done(written);
}

PdfMaker* PdfMaker::current() {
  return slot().get();
}

void PdfMaker::setCurrent(std::unique_ptr<PdfMaker> maker) {
  std::unique_ptr<PdfMaker> old = std::exchange(slot(), std::move(maker));
  // A replaced maker still tells its caller, so nobody waits for ever.
  if (old) {
    old->finish(false);
    old.release()->deleteLater();
  }
}

void startPdf(const QString& dest, const std::function<QString(const QString& fileName)>& html,
              PdfMaker::OnDone done) {
  if (QFile::exists(dest) && !QFile::remove(dest)) qCDebug(lcApp) << "old PDF not removed";
  PdfMaker::setCurrent(std::make_unique<PdfMaker>(html(QFileInfo(dest).fileName()), dest, std::move(done)));
}

}  // namespace nork
