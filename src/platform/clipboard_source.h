#pragma once

// The system clipboard as the clipboard history watches it: a count that
// moves with every new copy (cheap, on the main thread), the copy's contents
// read off the main thread (a copy may be very large), and the application
// in front.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class QMimeData;

namespace nork {

// The contents of the clipboard at the time of reading, by MIME type. Used
// only on the thread a read job runs on.
class ClipboardReading {
 public:
  virtual ~ClipboardReading() = default;
  virtual QStringList types() = 0;
  // Empty when the type is not offered or its transfer failed.
  virtual QByteArray data(const QString& type) = 0;
};

struct FrontApp {
  QString name;                   // empty when there is none
  std::optional<QString> bundle;  // an identifier of the application
};

class ClipboardSource {
 public:
  virtual ~ClipboardSource() = default;
  // Moves with every change of the clipboard's owner or contents.
  virtual quint64 changeCount() const = 0;
  // Runs `job` off the main thread; jobs run one at a time, in order.
  virtual void read(std::function<void(ClipboardReading&)> job) = 0;
  virtual FrontApp frontApp() const = 0;
  // Puts `data` on the clipboard (taking it), on the main thread; the count
  // has moved past this write when it returns.
  virtual void write(QMimeData* data) = 0;
};

// The process's own, created on first use once the application object exists;
// off X11 it never changes and reads nothing.
ClipboardSource& clipboardSource();

}  // namespace nork
