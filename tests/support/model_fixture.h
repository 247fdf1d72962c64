#pragma once

// A model in a temporary home with the AI jobs counted, the dialogs answered
// from a script, and a stand-in for the outside transcriber that writes its
// files the way it does, with chosen modification times.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

#include "ai/ai_tool.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "model/model.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

namespace nork::test {

// Every start the reload makes, as "<job> <file name>".
class CountingJobs : public AutoJobs {
 public:
  explicit CountingJobs(Model& m) : m_(m) {}

  void formFromMarks(const QString& t) override { starts << "form " + fileNameOf(t); }
  void makeSections(const QString& t) override { starts << "sections " + fileNameOf(t); }
  void makeTitle(const QString& t, bool final) override {
    starts << QString(final ? "final " : "title ") + fileNameOf(t);
    m_.naming.insert(fileNameOf(t));  // as the title job does on start
  }
  void shape(const QString& t) override {
    starts << "shape " + fileNameOf(t);
    if (holdShaping) m_.shaping.update([&](TextMap& s) { s.insert(t, "…"); });
  }
  void shortenTitle() override { starts << "shorten"; }
  void makeSuggest(const QString& t, std::function<void()> done) override {
    starts << "suggest " + fileNameOf(t);
    suggestDone.append(std::move(done));
  }

  // The starts of one kind ("title", "final", …), in order.
  QStringList of(const QString& kind) const {
    QStringList out;
    for (const QString& s : starts)
      if (s.section(' ', 0, 0) == kind) out << s.section(' ', 1);
    return out;
  }

  QStringList starts;
  bool holdShaping = true;
  QList<std::function<void()>> suggestDone;

 private:
  static QString fileNameOf(const QString& t) { return t.mid(t.lastIndexOf('/') + 1); }
  Model& m_;
};

// Writes what the outside transcription program writes.
class Transcriber {
 public:
  // A transcript in the transcript folder, last modified `age` seconds ago.
  QString transcript(const QString& stem, const QByteArray& text = "[00:01] текст\n",
                     qint64 age = 3600) const {
    const QString path = put(globals().folder + "/" + stem + ".txt", text);
    age_(path, age);
    return path;
  }
  void working(const QByteArray& text) const { put(globals().workingFile, text); }
  void failed(const QByteArray& text) const { put(globals().failedFile, text); }
  void seen(const QByteArray& text) const { put(globals().seenFile, text); }
  QString audio(const QString& name) const { return put(globals().audioDir + "/" + name, "audio"); }

  static void age_(const QString& path, qint64 seconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
  }
};

class ModelFixture : public ::testing::Test {
 protected:
  explicit ModelFixture(const QString& workspace = "stev") : workspace_(workspace) {}

  void SetUp() override {
    home.installGlobals(workspace_, hubBase_);
    m = std::make_unique<Model>();
    jobs = std::make_unique<CountingJobs>(*m);
    m->autoJobs = jobs.get();
  }

  // A job of the AI tool a test started and did not wait for ends here, in its
  // own home: left running it would call the next test's tool.
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([] { return aiAsksRunning() == 0; }, 30000)) << "an AI job outlived its test";
  }

  const Globals& g() const { return globals(); }
  QString t(const QString& stem) const { return g().folder + "/" + stem + ".txt"; }

  TempHome home;
  std::unique_ptr<Model> m;
  std::unique_ptr<CountingJobs> jobs;
  ScriptedDialogs dialogs;
  Transcriber transcriber;

 protected:
  QString hubBase_;  // NORK_HUB when set before SetUp

 private:
  QString workspace_;
};

}  // namespace nork::test
