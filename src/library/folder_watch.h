#pragma once

// Tells which entries of one folder were written, created, removed or renamed
// since the last look, so that answers kept about files in it need no stat of
// each file at every pass.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace nork {

class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  FolderWatch(FolderWatch&& other) noexcept;
  FolderWatch& operator=(FolderWatch&& other) noexcept;

  struct Changes {
    // Nothing can be told about the time before this look (no watch until now,
    // a lost watch, dropped events): every kept answer must be checked again.
    bool all = false;
    QSet<QByteArray> names;
  };

  // The changes since the last call. Watches `dir` from now on where the
  // kernel reports every change to it (local file systems only); elsewhere
  // every call answers `all`.
  Changes poll(const QString& dir);

  // Whether the changes of the folder given last are being reported.
  bool live() const { return wd_ >= 0; }

 private:
  void stop();

  QString dir_;
  int fd_ = -1;
  int wd_ = -1;
  quint64 dev_ = 0, ino_ = 0;
};

}  // namespace nork
