/*
 * Moves text between this program and the focused one by way of the clipboard and synthetic keys.
 * Pasting writes the clipboard on the main thread and leaves the timed key presses to a background
 * task. Copying works off the main thread: it presses the copy keys, polls the clipboard's change
 * counter, then asks for the contents and waits on a semaphore until the reader's callback has
 * filled in the text.
 */
#include "flow/flow_paste.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <memory>

#include "core/async.h"
#include "platform/clipboard_source.h"
#include "platform/paste_desk.h"
#include "platform/paste_key.h"

namespace nork {

namespace {

constexpr int pasteDelayMs = 40;
constexpr int returnDelayMs = 150;
constexpr int copyChecks = 30;
constexpr int copyCheckMs = 20;
// The owner has answered or given up well within this.
constexpr int readWaitMs = 10'000;

bool onMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void putOnClipboard(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  clipboardSource().write(data);
}

void pressPasteKeys(bool enter) {
  PasteDesk& desk = pasteDesk();
  QThread::msleep(pasteDelayMs);
  // Looked up after the delay, so the window in front just before the press decides the chord;
  // with no window known the plain paste is pressed.
  const std::optional<PasteWindow> front = desk.front();
  if (front && flowIsTerminal(front->bundle))
    desk.pressTerminalPaste();
  else
    desk.pressPaste();
  if (!enter) return;
  QThread::msleep(returnDelayMs);
  desk.pressReturn();
}

QString plainText(ClipboardReading& reading) {
  const QStringList types = reading.types();
  for (const char* type : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
    if (types.contains(QLatin1String(type))) return QString::fromUtf8(reading.data(QLatin1String(type)));
  if (types.contains(QLatin1String("STRING")))
    return QString::fromLatin1(reading.data(QStringLiteral("STRING")));
  return {};
}

}  // namespace

bool flowIsTerminal(const QString& windowClass) {
  return pasteKeyFor(windowClass) == PasteKey::ctrlShiftV;
}

void flowPaste(const QString& text, bool enter) {
  Q_ASSERT(onMainThread());
  putOnClipboard(text);
  // Nothing comes back: the main thread goes on serving the clipboard meanwhile.
  asyncRun([enter] { pressPasteKeys(enter); });
}

QString flowCopySelection() {
  Q_ASSERT(!onMainThread());
  ClipboardSource& source = clipboardSource();
  // Read before the keys go out; taken later, it could already include the change being waited
  // for.
  const quint64 before = source.changeCount();
  pasteDesk().pressCopy();
  for (int i = 0; i < copyChecks && source.changeCount() == before; ++i) QThread::msleep(copyCheckMs);
  if (source.changeCount() == before) return {};

  struct Shared {
    QSemaphore done;
    QString text;
  };
  // Shared ownership lets a callback that comes after the timeout still write to live memory once
  // this function has returned.
  const auto shared = std::make_shared<Shared>();
  source.read([shared](ClipboardReading& reading) {
    shared->text = plainText(reading);
    shared->done.release();
  });
  if (!shared->done.tryAcquire(1, readWaitMs)) return {};
  return shared->text;
}

}  // namespace nork
