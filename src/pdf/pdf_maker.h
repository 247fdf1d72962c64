#pragma once

// The printer of a meeting report: the HTML goes into a private temporary
// file, an off-screen web page loads it and prints it to an A4 landscape PDF
// with 36-point margins. The web engine is loaded only now.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace nork {

class PdfMaker : public QObject {
 public:
  using OnDone = std::function<void(bool written)>;

  // Starts at once. `done` is called once, on the main thread: true only when
  // the printer wrote a non-empty file at `dest`.
  PdfMaker(const QString& html, const QString& dest, OnDone done);
  ~PdfMaker() override;

  // The running maker; storing a new one ends the one before with false.
  static PdfMaker* current();
  static void setCurrent(std::unique_ptr<PdfMaker> maker);

 private:
  // The printer's outcome; the file is checked and moved into place off the
  // main thread before `finish`.
  void report(bool ok);
  void finish(bool written);

  QString dest_;
  QString folder_;
  QString printed_;
  OnDone done_;
  bool moving_ = false;
  std::shared_ptr<std::atomic<bool>> dropped_ = std::make_shared<std::atomic<bool>>(false);
};

// The order every caller keeps: any file at `dest` is removed, `html` is made
// for the file name, the maker starts and becomes the current one.
void startPdf(const QString& dest, const std::function<QString(const QString& fileName)>& html,
              PdfMaker::OnDone done);

}  // namespace nork
