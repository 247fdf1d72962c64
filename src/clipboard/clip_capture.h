#pragma once

// Turns what is on the clipboard into a history entry, off the main thread:
// files first, then text, then a picture, which is written once under its
// content's name.

#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <optional>

#include "clipboard/clip_records.h"
#include "platform/clipboard_source.h"

namespace nork {

// Picture files written but not yet in the history; the sweep leaves them.
class ClipPending {
 public:
  void add(const QString& name);
  void remove(const QString& name);
  // Deletes the picture file unless its name is pending; true when it went.
  // Under the same lock as add, so a picture named meanwhile is never lost.
  bool removeUnlessPending(const QString& path);
  // True the first time only: a picture folder refused is told once per history.
  bool firstRefusal() { return !refused_.exchange(true); }

 private:
  mutable QMutex mutex_;
  QHash<QString, int> names_;
  std::atomic<bool> refused_ = false;
};

// The longest text kept of a copy, in characters; and the largest picture.
inline constexpr int clipTextLimit = 200'000;
inline constexpr qsizetype clipPngLimit = 29'999'999;

// Copies that ask not to be kept (password fields, password managers).
bool clipIsConcealed(ClipboardReading& reading);
bool clipIsPasswordManager(const FrontApp& app);

// The entry for the clipboard's contents; none when nothing is to be kept.
// A picture's file is written into `imgDir` and its name put into `pending`,
// which the caller clears once the entry is in the history.
std::optional<ClipItem> captureClip(ClipboardReading& reading, const FrontApp& front, const QString& imgDir,
                                    ClipPending& pending);

}  // namespace nork
