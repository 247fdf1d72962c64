// Every writer of the program against a disk that fills while it writes: the
// real writer, a file size limit in place of the full disk. Each must say it
// failed, must not crash, and must leave what was finished before (earlier
// chunks, the store file as it was) byte for byte.

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <functional>
#include <random>

#include "clipboard/clip_capture.h"
#include "clipboard/clip_store.h"
#include "core/defaults.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/stored_files.h"
#include "library/library_file.h"
#include "platform/ffmpeg/audio_file.h"
#include "platform/screen_video.h"
#include "recorder/audio_finish.h"
#include "recorder/recorder_doubles.h"
#include "recorder/sys_tap.h"
#include "support/audio_fixtures.h"
#include "support/full_disk.h"
#include "support/temp_home.h"
#include "support/xvfb.h"
#include "tasks/items_store.h"

namespace nork {
namespace {

using test::FullDisk;
using test::TempHome;

struct Env {
  TempHome& home;
  // What a row keeps from its first step to its second (a display).
  std::vector<std::shared_ptr<void>> held;
  QString dir(const QString& name) const {
    const QString path = home.file(name);
    QDir().mkpath(path);
    return path;
  }
};

struct Writer {
  const char* name;
  // Bytes a file may grow to while the disk is full.
  rlim_t room;
  // Writes what was finished before the disk filled; those files must outlive it.
  std::function<QStringList(Env&)> before;
  // Writes against the full disk; true when the writer said it succeeded.
  std::function<bool(Env&)> against;
};

// An hour's worth of meeting text for the stores: larger than the room.
QString longText() {
  return QString("Домовились — Олена Коваль перевіряє звіт до пʼятниці. ").repeated(200);
}

QList<MeetItem> items(int count) {
  QList<MeetItem> out;
  for (int i = 0; i < count; ++i)
    out << MeetItem(QStringLiteral("task"), true, QStringLiteral("Завдання %1 — звіт").arg(i), longText(),
                    QStringLiteral("Олена Коваль"));
  return out;
}

Library library(int folders) {
  Library lib;
  for (int i = 0; i < folders; ++i) lib.folders << Folder{QStringLiteral("F%1").arg(i), longText()};
  return lib;
}

ClipDB clips(int count) {
  ClipDB db;
  for (int i = 0; i < count; ++i) {
    ClipItem item = ClipItem::make();
    item.text = longText();
    item.app = QStringLiteral("Текстовий редактор");
    db.items << item;
  }
  return db;
}

// Audio the way the microphone coder hands it over: a tenth of a second at a
// time, pushed to the file every half second. True when every call succeeded.
bool writeLikeTheCoder(ffmpeg::AudioWriter& writer, const test::Pcm& pcm) {
  bool ok = true;
  const qint64 batch = pcm.rate / 10;
  qint64 sinceFlush = 0;
  for (qint64 at = 0; at < pcm.frames(); at += batch) {
    const qint64 n = std::min(batch, pcm.frames() - at);
    // Goes on after a failure, as a coder that has not noticed yet would.
    ok = writer.write(pcm.samples.data() + at * pcm.channels, n) && ok;
    sinceFlush += n;
    if (sinceFlush >= pcm.rate / 2) {
      sinceFlush = 0;
      ok = writer.flush() && ok;
    }
  }
  return writer.finish() && ok;
}

class PngReading final : public ClipboardReading {
 public:
  explicit PngReading(QByteArray png) : png_(std::move(png)) {}
  QStringList types() override { return {QStringLiteral("image/png")}; }
  QByteArray data(const QString& type) override { return type == "image/png" ? png_ : QByteArray(); }

 private:
  QByteArray png_;
};

// Noise, so that PNG cannot make it small.
QByteArray noisyPng(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) image.setPixel(x, y, random());
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

QString chunk(Env& env, int n) {
  return env.dir("whisper/kalyn/audio/tmp") + QString::asprintf("/20260307 101500-Nork.p%03d.aac", n);
}

const QList<Writer> writers = {
    {"microphone chunk", 16 << 10,
     [](Env& env) {
       test::writeAudio(chunk(env, 1), ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 3, 440, 0.5));
       return QStringList{chunk(env, 1)};
     },
     [](Env& env) {
       ffmpeg::AudioWriter writer;
       writer.setQuick(true);
       EXPECT_TRUE(writer.open(chunk(env, 2), ffmpeg::AudioFormat::Adts, 44100, 1, 128000));
       const bool ok = writeLikeTheCoder(writer, test::tone(44100, 1, 20, 440, 0.5));
       EXPECT_TRUE(writer.diskFull());
       // The piece being written keeps what reached the disk.
       const auto cut = test::decodeAudio(chunk(env, 2));
       EXPECT_TRUE(cut && cut->pcm.seconds() > 0.2) << "the cut chunk still plays up to the cut";
       return ok;
     }},
    {"system track", 64 << 10,
     [](Env& env) {
       test::writeAudio(chunk(env, 1), ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 3, 440, 0.5));
       return QStringList{chunk(env, 1)};
     },
     [](Env& env) {
       auto log = std::make_shared<test::AudioLog>();
       const QString url = env.dir("whisper/kalyn/audio/tmp") + "/20260307 101500-Nork.sys.caf";
       SysTap tap(url, QDateTime::currentDateTime(), std::make_unique<test::FakeSystemAudio>(log));
       EXPECT_TRUE(tap.start());
       for (int i = 0; i < 40; ++i) log->feed(4800, 0.25f);
       tap.stop();
       const auto cut = test::decodeAudio(url);
       EXPECT_TRUE(cut && cut->pcm.seconds() > 0.1) << "the track keeps what reached the disk";
       return !tap.diskFull();
     }},
    {"mix on threads", 48 << 10,
     [](Env& env) {
       const QString tmp = env.dir("whisper/kalyn/audio/tmp");
       test::writeAudio(tmp + "/a.mic.aac", ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 25, 440, 0.3));
       test::writeAudio(tmp + "/a.sys.caf", ffmpeg::AudioFormat::Caf16, test::tone(48000, 2, 25, 660, 0.3));
       return QStringList{tmp + "/a.mic.aac", tmp + "/a.sys.caf"};
     },
     [](Env& env) {
       const QString tmp = env.dir("whisper/kalyn/audio/tmp");
       const Done mixed = AudioFinish::mix(tmp + "/a.mic.aac", tmp + "/a.sys.caf", 0.5, tmp + "/a.mix.m4a");
       EXPECT_FALSE(QFileInfo::exists(tmp + "/a.mix.m4a")) << "no half-made mix left";
       return mixed.ok();
     }},
    {"join of the chunks", 80 << 10,
     [](Env& env) {
       test::writeAudio(chunk(env, 1), ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 5, 440, 0.5));
       test::writeAudio(chunk(env, 2), ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 5, 550, 0.5));
       return QStringList{chunk(env, 1), chunk(env, 2)};
     },
     [](Env& env) {
       const Result<QString> done =
           AudioFinish::finish({chunk(env, 1), chunk(env, 2)}, "20260307 101500-Nork",
                               env.dir("whisper/kalyn/audio/tmp"), false, 0);
       const QStringList left =
           QDir(env.dir("whisper/kalyn/audio/tmp")).entryList(QDir::Files | QDir::Hidden);
       EXPECT_EQ(left.filter(".join-").size(), 0) << left.join(", ").toStdString();
       return done.ok();
     }},
    {"screen video", 4 << 10,
     [](Env& env) {
       // The display and the video start before the disk fills: the server is
       // a child, which would inherit the limit, and the shared memory of the
       // grabs is sized by the same limit.
       auto xvfb = std::make_shared<test::Xvfb>();
       EXPECT_TRUE(xvfb->start("320x240x24"));
       env.held.push_back(xvfb);
       const QString earlier = env.dir("Відео") + "/Запис екрана — перший.mp4";
       EXPECT_TRUE(writeFileAtomic(earlier, QByteArray(100 << 10, 'v')).ok());
       auto video = std::make_shared<ScreenVideo>();
       QString error;
       EXPECT_TRUE(video->start(xvfb->display(), {}, env.dir("Відео") + "/Запис екрана — другий.mp4", &error))
           << error.toStdString();
       env.held.push_back(video);
       return QStringList{earlier};
     },
     [](Env& env) {
       auto video = std::static_pointer_cast<ScreenVideo>(env.held.back());
       EXPECT_TRUE(QTest::qWaitFor([&] { return !video->failure().isEmpty(); }, 30000));
       video->stop();
       return video->failure().isEmpty();
     }},
    {"clipboard history", 4 << 10,
     [](Env& env) {
       ClipSaver saver(env.dir("whisper/clipboard") + "/clip.json");
       saver.setDelay(0);
       saver.save(clips(1));
       saver.flush();
       return QStringList{env.dir("whisper/clipboard") + "/clip.json"};
     },
     [](Env& env) {
       ClipSaver saver(env.dir("whisper/clipboard") + "/clip.json");
       saver.setDelay(0);
       QSignalSpy written(&saver, &ClipSaver::written);
       saver.save(clips(20));
       saver.flush();
       EXPECT_TRUE(QTest::qWaitFor([&] { return !written.isEmpty(); }));
       return !written.isEmpty() && written.first().at(1).toBool();
     }},
    {"clipboard picture", 16 << 10,
     [](Env& env) {
       const QString earlier = env.dir("whisper/clipboard/img") + "/00112233445566778899.png";
       EXPECT_TRUE(writeFileAtomic(earlier, noisyPng(40)).ok());
       return QStringList{earlier};
     },
     [](Env& env) {
       PngReading reading(noisyPng(300));
       ClipPending pending;
       const QString img = env.dir("whisper/clipboard/img");
       const std::optional<ClipItem> item = captureClip(reading, FrontApp{"Переглядач", {}}, img, pending);
       EXPECT_EQ(QDir(img).entryList(QDir::Files | QDir::Hidden).size(), 1)
           << "no picture and no temporary left";
       return item.has_value();
     }},
    {"meeting tasks", 8 << 10,
     [](Env&) {
       const QString transcript = globals().folder + "/2026-03-07 10-15 — Планування.txt";
       EXPECT_TRUE(saveItems(transcript, items(1)).ok());
       return QStringList{itemsFile(transcript)};
     },
     [](Env&) {
       const QString transcript = globals().folder + "/2026-03-07 10-15 — Планування.txt";
       return saveItems(transcript, items(30)).ok();
     }},
    {"library", 8 << 10,
     [](Env&) {
       EXPECT_TRUE(saveLibrary(globals().libraryFile, library(1)).ok());
       return QStringList{globals().libraryFile};
     },
     [](Env&) { return saveLibrary(globals().libraryFile, library(30)).ok(); }},
    {"settings", 1 << 10,
     [](Env&) {
       EXPECT_TRUE(settings::partMinutes.set(5));
       return QStringList{defaultsPath()};
     },
     [](Env&) { return settings::mainFrame.set(longText()); }},
};

class FullDiskTest : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override { home.installGlobals("kalyn"); }
  TempHome home;
};

TEST_P(FullDiskTest, FailsAndKeepsWhatWasFinishedBefore) {
  Env env{home};
  const Writer& w = GetParam();
  const QStringList finished = w.before(env);
  QList<QByteArray> bytes;
  for (const QString& path : finished) {
    bytes << test::readBytes(path);
    ASSERT_FALSE(bytes.last().isEmpty()) << path.toStdString();
  }
  bool succeeded = true;
  {
    const FullDisk full(w.room);
    succeeded = w.against(env);
  }
  EXPECT_FALSE(succeeded) << "a write the disk refused was reported as done";
  for (qsizetype i = 0; i < finished.size(); ++i)
    EXPECT_EQ(test::readBytes(finished[i]), bytes[i]) << finished[i].toStdString() << " changed";
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskTest, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                           QString name = QString::fromLatin1(info.param.name);
                           name.replace(' ', '_');
                           return name.toStdString();
                         });

}  // namespace
}  // namespace nork
