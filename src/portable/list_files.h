#pragma once

// The list files under the data root ("seen.txt", "failed.txt", "done.tsv" …)
// have more than one writer: the portable worker appends in the background
// while the main thread may rewrite a list. Every change happens under one
// lock file, so no writer loses another's line.

#include <QString>
#include <QStringList>
#include <functional>

#include "core/result.h"

namespace nork {

// Held for one change of a list file: a lock on the open lock file, which the
// system drops when its holder ends, however it ends. A lock file that is not
// a regular file is never waited on: the lock is then not held.
class ListLock {
 public:
  // Waits at most `waitMs` for another writer; the main thread waits briefly.
  explicit ListLock(int waitMs = 10000);
  ~ListLock();
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// <data root>/lists.lock
QString listLockPath();

// Why no list can be changed now (a lock file that is a FIFO, a link or a
// folder), for the person to read; empty when the lock file is usable. A pass
// that recorded nothing would take the same recordings again and again.
QString listsGap();

// Appends `text` (UTF-8) at the end of the file, or writes it as the whole
// file (atomically) when it cannot be opened for appending. Takes the lock.
Done appendToList(const QString& path, const QString& text);

// The file's lines with empty ones dropped; none when it is missing.
QStringList listLines(const QString& path);

// Reads the file's lines, lets `change` edit them and writes the rest back
// atomically, each followed by a line feed, all under the lock.
Done rewriteList(const QString& path, const std::function<QStringList(QStringList)>& change);

}  // namespace nork
