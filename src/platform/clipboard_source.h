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
  // What this reading fetched stays on offer should its owner go away before
  // another copy comes, as a desktop's clipboard keeps the copy of a program
  // that quits. Only for a copy the user is to have again: a recorded one.
  virtual void keepIfOwnerGoes() {}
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
  // Runs `job` off the main thread; jobs run one at a time, in order. The
  // newest copy wins: a job asked before a later change of the clipboard is
  // called off (its reading answers nothing from then on), and every job is
  // bounded in time, so a slow or silent owner holds no later copy back.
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
