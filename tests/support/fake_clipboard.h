#pragma once

// A clipboard for tests off a display: contents set by the test, a count that
// moves with each copy, and reads run on a pool thread, as the real one does.

#include <QMap>
#include <QMimeData>
#include <QMutex>
#include <QThreadPool>

#include "platform/clipboard_source.h"

namespace nork::test {

class FakeClipboard : public ClipboardSource {
 public:
  FakeClipboard() { pool_.setMaxThreadCount(1); }
  ~FakeClipboard() override { pool_.waitForDone(); }

  // A new copy: the contents by type, with the application in front.
  void copy(QMap<QString, QByteArray> contents, FrontApp front = {"Нотатки", QStringLiteral("notes")}) {
    QMutexLocker lock(&mutex_);
    contents_ = std::move(contents);
    front_ = std::move(front);
    ++count_;
  }
  void waitForReads() { pool_.waitForDone(); }

  quint64 changeCount() const override { return count_; }
  FrontApp frontApp() const override {
    QMutexLocker lock(&mutex_);
    return front_;
  }
  // What the program itself put on the clipboard, by type.
  void write(QMimeData* data) override {
    QMap<QString, QByteArray> contents;
    for (const QString& type : data->formats()) contents.insert(type, data->data(type));
    delete data;
    copy(std::move(contents), {});
  }
  QMap<QString, QByteArray> contents() const {
    QMutexLocker lock(&mutex_);
    return contents_;
  }
  void read(std::function<void(ClipboardReading&)> job) override {
    QMap<QString, QByteArray> snapshot;
    {
      QMutexLocker lock(&mutex_);
      snapshot = contents_;
    }
    pool_.start([snapshot, job = std::move(job)] {
      Reading reading(snapshot);
      job(reading);
    });
  }

 private:
  class Reading : public ClipboardReading {
   public:
    explicit Reading(QMap<QString, QByteArray> c) : c_(std::move(c)) {}
    QStringList types() override { return c_.keys(); }
    QByteArray data(const QString& type) override { return c_.value(type); }

   private:
    QMap<QString, QByteArray> c_;
  };

  mutable QMutex mutex_;
  QMap<QString, QByteArray> contents_;
  FrontApp front_;
  std::atomic<quint64> count_{0};
  QThreadPool pool_;
};

}  // namespace nork::test
