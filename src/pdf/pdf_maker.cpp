#include "pdf/pdf_maker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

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
  const QPointer<PdfMaker> self(this);
  // Outcomes are handed on from the event loop, never inside the constructor.
  const auto fail = [self] {
    QTimer::singleShot(0, self, [self] {
      if (self) self->report(false);
    });
  };
  const auto print = reinterpret_cast<PrintPdf>(webModuleFunction("nork_pdf_print"));
  if (!print) {
    qCDebug(lcApp) << "no web engine for the PDF";
    fail();
    return;
  }
  // The report holds the meeting's text: a folder of the user's own, and a
  // file, since a long report is too large to hand over in an address.
  folder_ = makePrivateFolder(QStringLiteral("work"), true);
  const QString page = folder_ + QStringLiteral("/report.html");
  if (folder_.isEmpty() || !writeFileAtomic(page, html.toUtf8())) {
    qCDebug(lcApp) << "the report page could not be written";
    fail();
    return;
  }
  const QUrl url = QUrl::fromLocalFile(page);
  const std::function<void(bool)> printed = [self](bool ok) {
    if (self) self->report(ok);
  };
  // Printed beside the page and moved into place whole: the printer writes
  // in pieces, and a reader of `dest` must never find half a PDF.
  printed_ = folder_ + QStringLiteral("/report.pdf");
  print(this, &url, &printed_, &printed);
}

PdfMaker::~PdfMaker() {
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

void PdfMaker::report(bool ok) {
  OnDone done = std::exchange(done_, nullptr);
  if (!done) return;
  // The printer's word alone is not enough: the file must be there and hold something.
  bool written = false;
  if (ok && !printed_.isEmpty()) {
    const auto bytes = readBytes(printed_, storeCap::text);
    // Into an existing folder only, as the printer itself would.
    written = bytes && !bytes->isEmpty() && QFileInfo(dest_).absoluteDir().exists() &&
              writeFileAtomic(dest_, *bytes).ok();
  }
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
    old->report(false);
    old.release()->deleteLater();
  }
}

void startPdf(const QString& dest, const std::function<QString(const QString& fileName)>& html,
              PdfMaker::OnDone done) {
  if (QFile::exists(dest) && !QFile::remove(dest)) qCDebug(lcApp) << "old PDF not removed";
  PdfMaker::setCurrent(std::make_unique<PdfMaker>(html(QFileInfo(dest).fileName()), dest, std::move(done)));
}

}  // namespace nork
