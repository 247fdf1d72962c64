// The file viewer: which frame each file gets (and which unreadable files fall
// through to the card), the title and buttons, stepping with wrap and keys,
// closing, the host split between the main window and the live panel, the
// safe copy, and the web engine staying out of memory until a page is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include "audio_fixtures.h"
#include "file_fixture.h"
#include "hub_stub.h"
#include "model_fixture.h"
#include "platform/sound_output.h"
#include "pulse_daemon.h"
#include "scoped_env.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/look.h"
#include "ui/meeting/viewer.h"

namespace nork::test {
namespace {

QByteArray pngBytes(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void writePdf(const QString& path) {
  QPdfWriter writer(path);
  QPainter p(&writer);
  p.drawText(200, 200, "Звіт");
}

bool mapped(const QByteArray& library) {
  QFile maps("/proc/self/maps");
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains(library);
}

class ViewerTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    window.resize(1180, 760);
    host = new ViewerHost(*m, false, &window);
    window.show();
  }

  QString file(const QString& name, const QByteArray& bytes) {
    return put(home.file("files/" + name), bytes);
  }

  FileViewer* open(const QStringList& files, int index = 0, bool live = false) {
    m->viewer.set(Viewer(files, index, live));
    QCoreApplication::processEvents();
    return host->viewer();
  }

  void snapshot(const QString& name) {
    if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
      setLook(*qApp);  // the application's font and icons, as the pictures show them
      host->viewer()->update();
      QTest::qWait(250);  // the fade-in
      window.grab().save(dir + "/" + name);
    }
  }

  QWidget window;
  ViewerHost* host = nullptr;
};

// Which frame each file gets; a file that claims a kind it does not hold
// falls through to the later rules.
TEST_F(ViewerTest, ContentRulesInOrder) {
  const QString pdf = home.file("files/report.pdf");
  QDir().mkpath(home.file("files"));
  writePdf(pdf);
  struct Case {
    const char* name;
    QString file;
    ViewerContent content;
    bool copy;
  };
  const QList<Case> cases{
      {"a picture", file("photo.png", pngBytes(400, 200, Qt::red)), ViewerContent::image, false},
      {"a picture named in capitals", file("PHOTO.JPG", pngBytes(40, 20, Qt::blue)), ViewerContent::image,
       false},
      {"an unreadable picture ends as the card", file("broken.png", "not a picture"), ViewerContent::card,
       false},
      {"UTF-8 text", file("notes.txt", "Привіт, світ\n"), ViewerContent::text, true},
      {"JSON in capitals is text", file("DATA.JSON", "{\"a\": 1}"), ViewerContent::text, true},
      {"text that is not UTF-8 ends as the card", file("cp1251.txt", "\xcf\xf0\xe8\xe2\xb3\xf2"),
       ViewerContent::card, false},
      {"a PDF", pdf, ViewerContent::pdf, false},
      {"audio", file("voice.mp3", "ID3"), ViewerContent::media, false},
      {"video", file("clip.mp4", "...."), ViewerContent::media, false},
      {"an unknown kind", file("archive.qqz", "zz"), ViewerContent::card, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileViewer* v = open({c.file});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->content(), c.content);
    EXPECT_EQ(v->copyButton()->isVisible(), c.copy);
    EXPECT_TRUE(v->saveButton()->isVisible());
    EXPECT_TRUE(v->closeButton()->isVisible());
    EXPECT_FALSE(v->previousButton()->isVisible());
    EXPECT_EQ(v->titleLabel()->text(), QFileInfo(c.file).fileName());
    const QRect frame = v->contentWidget()->geometry();
    if (const auto most = FileViewer::widest(c.content)) {
      EXPECT_EQ(frame.width(), std::min(*most, 1180 - 48));
      EXPECT_EQ(frame.top(), 58);
      EXPECT_EQ(frame.bottom(), 760 - 24 - 1);
    }
    if (c.content == ViewerContent::card) {
      EXPECT_EQ(frame.width(), 340);
      QStringList texts;
      for (QLabel* l : v->contentWidget()->findChildren<QLabel*>()) texts << l->text();
      EXPECT_TRUE(texts.contains(QFileInfo(c.file).fileName()));
      EXPECT_TRUE(texts.contains("Цей файл не переглядається тут"));
      EXPECT_NE(v->contentWidget()->findChild<QLabel*>("fileSize"), nullptr);
      auto* button = v->contentWidget()->findChild<QAbstractButton*>("cardSave");
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), "Завантажити");
    }
    m->viewer.set(std::nullopt);
  }

  // The text frame holds the text as it is, never as markup.
  FileViewer* v = open({file("markup.md", "<b>жирний</b>")});
  auto* text = qobject_cast<QPlainTextEdit*>(v->contentWidget());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), "<b>жирний</b>");
  v->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "<b>жирний</b>");
}

TEST_F(ViewerTest, PicturesFitAndZoom) {
  const QString big = file("big.png", pngBytes(2000, 500, Qt::darkGreen));
  const QString small = file("small.png", pngBytes(100, 100, Qt::yellow));
  FileViewer* v = open({big, small});
  ASSERT_NE(v, nullptr);
  // Fitted into the room left by the arrows (64 on each side): the width decides.
  EXPECT_EQ(v->contentWidget()->geometry().width(), 1180 - 128);
  EXPECT_EQ(v->contentWidget()->toolTip(), "Клік — збільшити");
  snapshot("viewer_picture.png");

  QTest::mouseClick(v->contentWidget(), Qt::LeftButton);
  EXPECT_TRUE(v->zoom());
  auto* scroll = qobject_cast<QScrollArea*>(v->contentWidget());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->widget()->size(), QSize(2000, 500));
  EXPECT_EQ(scroll->widget()->toolTip(), "Клік — зменшити");
  EXPECT_TRUE(m->viewer().has_value());  // the click went to the picture, not the dimming

  v->step(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(host->viewer(), v);
  EXPECT_FALSE(v->zoom());
  EXPECT_EQ(v->content(), ViewerContent::image);
  EXPECT_EQ(v->titleLabel()->text(), "small.png  ·  2 з 2");
}

TEST_F(ViewerTest, SteppingWrapsAndKeys) {
  const QStringList files{file("a.txt", "А"), file("b.txt", "Б"), file("c.txt", "В")};
  FileViewer* v = open(files, 2);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->titleLabel()->text(), "c.txt  ·  3 з 3");
  snapshot("viewer_text.png");
  EXPECT_TRUE(v->previousButton()->isVisible());
  EXPECT_TRUE(v->nextButton()->isVisible());
  EXPECT_EQ(v->previousButton()->toolTip(), "Попереднє, ←");
  EXPECT_EQ(v->nextButton()->toolTip(), "Наступне, →");
  EXPECT_EQ(v->contentWidget()->geometry().left(), 64 + (1180 - 128 - 900) / 2);
  const QString id = m->viewer()->id;

  v->nextButton()->click();
  EXPECT_EQ(m->viewer()->index, 0);
  EXPECT_EQ(m->viewer()->id, id);
  EXPECT_EQ(v->titleLabel()->text(), "a.txt  ·  1 з 3");
  QTest::keyClick(v, Qt::Key_Left);
  EXPECT_EQ(m->viewer()->index, 2);
  QTest::keyClick(v, Qt::Key_Right);
  QTest::keyClick(v, Qt::Key_Right);
  EXPECT_EQ(m->viewer()->index, 1);
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(v->contentWidget())->toPlainText(), "Б");

  // A single file does not step; Escape closes whatever is shown.
  v = open({files[0]});
  QTest::keyClick(v, Qt::Key_Right);
  EXPECT_EQ(m->viewer()->index, 0);
  QTest::keyClick(v, Qt::Key_Escape);
  EXPECT_FALSE(m->viewer().has_value());
  EXPECT_EQ(host->viewer(), nullptr);
  EXPECT_FALSE(host->isVisible());

  // A click on the dimming closes too.
  v = open(files);
  QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(5, 400));
  EXPECT_FALSE(m->viewer().has_value());
}

TEST_F(ViewerTest, WhatEachHostShows) {
  const QString f = file("a.txt", "А");
  QWidget panel;
  panel.resize(400, 600);
  ViewerHost liveHost(*m, true, &panel);
  panel.show();

  // Nothing to show: no host shows it.
  open({});
  EXPECT_EQ(host->viewer(), nullptr);
  EXPECT_EQ(liveHost.viewer(), nullptr);

  // A live record belongs to the live panel; the main window stays usable.
  open({f}, 0, true);
  EXPECT_EQ(host->viewer(), nullptr);
  EXPECT_FALSE(host->isVisible());
  ASSERT_NE(liveHost.viewer(), nullptr);
  EXPECT_EQ(liveHost.geometry(), panel.rect());

  // An index past the end shows the last file and counts from it.
  FileViewer* v = open({f, file("b.txt", "Б")}, 7);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(liveHost.viewer(), nullptr);
  EXPECT_EQ(v->pick().file, home.file("files/b.txt"));
  EXPECT_EQ(v->titleLabel()->text(), "b.txt  ·  2 з 2");

  // The host follows its window's size.
  window.resize(1300, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(host->geometry(), QRect(0, 0, 1300, 800));

  // Web pages: "Хаб", only http(s).
  Viewer web({}, 0, false, QUrl("https://hub.example/task/5"));
  EXPECT_EQ(viewerTitle(web), "Хаб");
  EXPECT_TRUE(hostShows(web, false));
  EXPECT_FALSE(hostShows(web, true));
  EXPECT_FALSE(hostShows(Viewer({}, 0, false, QUrl("file:///etc/passwd")), false));
  EXPECT_FALSE(hostShows(Viewer({}, 0, false, QUrl("javascript:alert(1)")), false));
}

// Saving never loses a file: not the shown one when it is chosen as the
// target, not the old target when the copy fails.
TEST_F(ViewerTest, SafeSave) {
  const QString shown = file("notes.txt", "нове");
  const QString target = put(home.file("saved/notes.txt"), "старе");
  FileViewer* v = open({shown});
  ASSERT_NE(v, nullptr);

  // Cancelled: nothing happens.
  QFuture<Done> done = v->save();
  ASSERT_EQ(dialogs.savesAsked.size(), 1);
  EXPECT_EQ(dialogs.savesAsked[0], qMakePair(QString("notes.txt"), QString("Завантажити")));
  EXPECT_TRUE(done.isFinished());

  // An existing file is replaced; no temporary file stays beside it.
  dialogs.onSave = [&](const QString&, const QString&) { return target; };
  done = v->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
  EXPECT_TRUE(done.result());
  EXPECT_EQ(bytesOf(target), "нове");
  EXPECT_EQ(treeOf(home.file("saved")), QStringList{"notes.txt"});

  // The shown file itself as the target: it stays whole.
  dialogs.onSave = [&](const QString&, const QString&) { return shown; };
  done = v->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
  EXPECT_EQ(bytesOf(shown), "нове");

  // The same through another path to it.
  dialogs.onSave = [&](const QString&, const QString&) { return home.file("files/../files/notes.txt"); };
  done = v->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
  EXPECT_EQ(bytesOf(shown), "нове");
  EXPECT_TRUE(dialogs.informed.isEmpty());

  // A copy that cannot be made is told, and the old target stays.
  put(home.file("locked/notes.txt"), "старе");
  QFile::setPermissions(home.file("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  dialogs.onSave = [&](const QString&, const QString&) { return home.file("locked/notes.txt"); };
  done = v->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(done.result());
    EXPECT_EQ(bytesOf(home.file("locked/notes.txt")), "старе");
    ASSERT_EQ(dialogs.informed.size(), 1);
    EXPECT_TRUE(dialogs.informed[0].startsWith("Не вдалося зберегти копію файлу: "));
  }
  QFile::setPermissions(home.file("locked"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // A folder that does not exist fails the same way.
  dialogs.informed.clear();
  dialogs.onSave = [&](const QString&, const QString&) { return home.file("nowhere/notes.txt"); };
  done = v->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
  EXPECT_FALSE(done.result());
  EXPECT_EQ(dialogs.informed.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(home.file("nowhere")));

  // The card's "Завантажити" saves the same way.
  const QString odd = file("data.qqz", "дані");
  v = open({odd});
  dialogs.onSave = [&](const QString&, const QString&) { return home.file("saved/data.qqz"); };
  v->contentWidget()->findChild<QAbstractButton*>("cardSave")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(home.file("saved/data.qqz")); }, 10000));
  EXPECT_EQ(bytesOf(home.file("saved/data.qqz")), "дані");
  snapshot("viewer_card.png");
}

TEST_F(ViewerTest, PdfFrame) {
  const QString pdf = home.file("files/report.pdf");
  QDir().mkpath(home.file("files"));
  writePdf(pdf);
  FileViewer* v = open({pdf});
  ASSERT_NE(v, nullptr);
  auto* view = qobject_cast<QPdfView*>(v->contentWidget());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->document(), nullptr);
  EXPECT_EQ(view->document()->status(), QPdfDocument::Status::Ready);
  EXPECT_EQ(view->document()->pageCount(), 1);
  EXPECT_EQ(view->pageMode(), QPdfView::PageMode::MultiPage);
  EXPECT_EQ(v->contentWidget()->width(), 980);
  EXPECT_FALSE(v->copyButton()->isVisible());
  EXPECT_TRUE(v->saveButton()->isVisible());
  snapshot("viewer_pdf.png");
}

// Audio plays while it is on screen and pauses when it leaves it, whatever
// the name holds; after the sound server went away and another came up, the
// next recording opened plays again.
TEST_F(ViewerTest, AudioPlaysWhileShownAndAfterTheSoundServerCameBack) {
  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  auto pulse = std::make_unique<PulseDaemon>();
  ASSERT_TRUE(pulse->start()) << pulse->failure().toStdString();
  // An attachment named as users name them: Qt's backend cannot open such a path by itself.
  const QString audio = home.file("files/Вкладення — нарада/20260311 153000 — Нарада.m4a");
  QDir().mkpath(QFileInfo(audio).path());
  writeAudio(audio, ffmpeg::AudioFormat::M4a, tone(44100, 1, 5, 440, 0.3));
  FileViewer* v = open({audio});
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->content(), ViewerContent::media);
  EXPECT_EQ(v->contentWidget()->width(), 1100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->mediaPosition() > 0.3; }, 20000)) << "the position never moved";
  EXPECT_TRUE(v->mediaPlaying());
  EXPECT_TRUE(pulse->waitForSound("spk.monitor", 20000)) << "nothing reached the sound server";
  v->hide();
  EXPECT_FALSE(v->mediaPlaying());
  m->viewer.set(std::nullopt);
  QCoreApplication::processEvents();

  pulse.reset();
  PulseDaemon again;
  ASSERT_TRUE(again.start()) << again.failure().toStdString();
  v = open({audio});
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->mediaPosition() > 0.3; }, 20000))
      << "no sound after the restart";
  EXPECT_TRUE(again.waitForSound("spk.monitor", 20000));
}

// A video plays through Qt's player, read from a file the viewer opened.
TEST_F(ViewerTest, VideoWithACyrillicNamePlays) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
    GTEST_FAIL() << "no ffmpeg (scripts/deps.sh installs it)";
  const QString video = home.file("files/Відео — екран/Запис екрана 15-30.mp4");
  QDir().mkpath(QFileInfo(video).path());
  ASSERT_EQ(
      QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc=size=160x120:rate=10:duration=4", "-pix_fmt", "yuv420p", video}),
      0);
  FileViewer* v = open({video});
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->content(), ViewerContent::media);
  QPointer<QMediaPlayer> player = v->contentWidget()->findChild<QMediaPlayer*>();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 300; }, 20000))
      << "the video never moved: position " << player->position() << ", status " << int(player->mediaStatus())
      << ", state " << int(player->playbackState()) << ", error " << player->errorString().toStdString();
  m->viewer.set(std::nullopt);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
}

// With no sound server at all the viewer still opens and closes a recording.
TEST_F(ViewerTest, MediaWithoutASoundServer) {
  ScopedEnv server("PULSE_SERVER", "unix:" + home.file("no-such-socket").toUtf8());
  const QString wav = home.file("files/voice.wav");
  QDir().mkpath(home.file("files"));
  writeAudio(wav, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 2, 440, 0.3));
  FileViewer* v = open({wav});
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->content(), ViewerContent::media);
  // The frame says why nothing is heard.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const QLabel* l : v->contentWidget()->findChildren<QLabel*>())
          if (l->text() == noSoundText()) return true;
        return false;
      },
      5000));
  EXPECT_FALSE(v->mediaPlaying());
  m->viewer.set(std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_EQ(host->viewer(), nullptr);
}

// The web engine is a module of its own: showing files never maps it, the
// first web page does, and the page is really asked for.
TEST_F(ViewerTest, WebEngineOnlyWhenAPageOpens) {
  ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", "1");
  ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  // The engine's profile keeps writing where it started until the process
  // ends, long after this test's home is gone.
  const QByteArray lasting = QFile::encodeName(TempHome::processRoot() + "/home");
  ScopedEnv cache("XDG_CACHE_HOME", lasting + "/.cache");
  ScopedEnv data("XDG_DATA_HOME", lasting + "/.local/share");
  // An earlier test of the same process may have mapped the engine for good.
  const bool mappedBefore = mapped("libQt6WebEngineCore");
  open({file("a.txt", "А")});
  open({file("b.png", pngBytes(10, 10, Qt::red))});
  if (!mappedBefore) {
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
  }
  m->viewer.set(std::nullopt);

  HubStub hub;
  ASSERT_TRUE(hub.isListening());
  hub.on("/task/5", HubReply::raw(200, "<html><body>Задача</body></html>", "text/html; charset=utf-8"));
  m->viewer.set(Viewer({}, 0, false, QUrl(hub.base() + "/task/5")));
  QCoreApplication::processEvents();
  FileViewer* v = host->viewer();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->content(), ViewerContent::web);
  ASSERT_NE(v->contentWidget(), nullptr);
  EXPECT_TRUE(mapped("libQt6WebEngineCore"));
  EXPECT_EQ(v->titleLabel()->text(), "Хаб");
  EXPECT_FALSE(v->copyButton()->isVisible());
  EXPECT_FALSE(v->saveButton()->isVisible());
  EXPECT_TRUE(v->closeButton()->isVisible());
  EXPECT_FALSE(v->previousButton()->isVisible());
  EXPECT_EQ(v->contentWidget()->width(), 1180 - 48);
  EXPECT_TRUE(hub.waitForRequests(1, 60000));
  const int asked = hub.requestsTo("/task/5").size();
  EXPECT_EQ(asked, 1);
  // The same record again loads nothing new.
  m->viewer.set(m->viewer());
  v->setViewer(*m->viewer());
  QTest::qWait(300);
  EXPECT_EQ(hub.requestsTo("/task/5").size(), asked);
}

// Without the web engine a page goes to the browser and the viewer closes.
TEST_F(ViewerTest, WithoutTheWebEngineThePageGoesToTheBrowser) {
  // An earlier test of the same process may have mapped the engine for good.
  const bool mappedBefore = mapped("libQt6WebEngineCore");
  ScopedEnv module("NORK_TEST_WEB_MODULE", home.file("no/nork-web.so").toUtf8());
  const QUrl page("https://hub.example/task/5");
  m->viewer.set(Viewer({}, 0, false, page));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m->viewer().has_value(); }, 5000));
  EXPECT_EQ(dialogs.opened, QList<QUrl>{page});
  ASSERT_EQ(dialogs.toasts.size(), 1);
  EXPECT_EQ(dialogs.toasts.first().first,
            "Вбудований переглядач сторінок не запустився — сторінку відкрито в браузері");
  if (!mappedBefore) {
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(host->viewer(), nullptr);
}

}  // namespace
}  // namespace nork::test
